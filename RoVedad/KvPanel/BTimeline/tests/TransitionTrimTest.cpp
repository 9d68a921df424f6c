// Transitions on a row with the real engine: the block follows the model,
// trimming it resizes it about its middle within its limits, and it goes
// away once a neighbour becomes too short to carry it.
#include "TimelineFixture.h"

#include <QCursor>
#include <QMouseEvent>

#include "BClip.h"
#include "BTransitionClip.h"
#include "clipwidget/BTransitionClipWidget.h"
#include "trackrules/BTrackListWidgetTrimDelegate.h"

using namespace timeline_test;

namespace {

class TransitionTrimTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
        trim = list()->findChild<BTrackListWidgetTrimDelegate*>();
        ASSERT_NE(nullptr, trim);
        track = list()->InsertTrack(1, BTrackGeneral);
        ASSERT_NE(nullptr, track);
        a = track->AddClipWidget(Asset(Video(), 1), 0, 0, 4000);
        b = track->AddClipWidget(Asset(Video(), 1), 400, 0, 4000);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(4000, b->GetClip()->GetInPoint());
        BAssetInfo fx = Asset(QString(), qma::ClipTransition);
        fx.type = qma::ClipTransition;
        track->AddClipWidget(fx, 390);
        Settle(50);
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            if (auto* t = qobject_cast<BTransitionClipWidget*>(w.data())) {
                block = t;
            }
        }
        ASSERT_NE(nullptr, block);
    }

    QPoint PointAt(int x)
    {
        const QPoint global = track->mapToGlobal(QPoint(x, block->y() + block->height() / 2));
        QCursor::setPos(global);
        QTest::qWaitFor([&global] { return QCursor::pos() == global; }, 2000);
        return list()->mapFromGlobal(global);
    }

    BTrackListWidgetTrimDelegate* trim = nullptr;
    BTrackWidget* track = nullptr;
    QPointer<BClipWidget> a;
    QPointer<BClipWidget> b;
    QPointer<BTransitionClipWidget> block;
};

TEST_F(TransitionTrimTest, BlockSitsOverTheCutAndGrowsAboutItsMiddleUpToItsLimit)
{
    QPointer<BClip> clip = block->GetClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(3500, clip->GetInPoint());
    EXPECT_EQ(1000, clip->GetVisibleDuration());
    EXPECT_NEAR(350, block->x(), 1);
    EXPECT_NEAR(100, block->width(), 1);
    const QPair<int64_t, int64_t> limits = clip->GetDurationLimits();
    ASSERT_GT(limits.second, 1000);

    // The clip's own edge under the transition is not a handle of the clip.
    const QPoint edge = PointAt(a->x() + a->width() - 2);
    QMouseEvent onEdge(QEvent::MouseButtonPress, edge, list()->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    EXPECT_FALSE(trim->pressEvent(&onEdge, {a.data(), nullptr}));

    // Pull the right handle far past the limit: the block stops at the
    // longest duration, centred on the cut.
    const QPoint press = PointAt(block->x() + block->width() - 2);
    QMouseEvent down(QEvent::MouseButtonPress, press, list()->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    ASSERT_TRUE(trim->pressEvent(&down, {nullptr, block.data()}));
    const QPoint far = PointAt(700);
    QMouseEvent move(QEvent::MouseMove, far, list()->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(trim->moveEvent({}, &move));
    EXPECT_NEAR(limits.second * 0.1, block->width(), 1);
    QMouseEvent up(QEvent::MouseButtonRelease, far, list()->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    ASSERT_TRUE(trim->releaseEvent(&up));
    EXPECT_NEAR(limits.second, clip->GetVisibleDuration(), 34);
    EXPECT_NEAR(4000, clip->GetInPoint() + clip->GetVisibleDuration() / 2, 17);
    EXPECT_EQ(QStringLiteral("updateSwitchSDK"), helper()->History().at(helper()->CurrentStep()).operation);
    // The neighbours stay where they were.
    EXPECT_EQ(0, a->GetClip()->GetInPoint());
    EXPECT_EQ(4000, b->GetClip()->GetInPoint());
}

TEST_F(TransitionTrimTest, BlockGoesWhenANeighbourBecomesTooShort)
{
    QPointer<BClip> next = b->GetClip();
    next->UpdateTrimOut(next->GetTrimIn() + BTransitionClip::kMinNeighbourDuration - 50);
    QTRY_VERIFY_WITH_TIMEOUT(block.isNull(), 3000);
}

}  // namespace
