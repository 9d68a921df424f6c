// Trimming clip edges with the pointer on the real engine: the handle hit
// test, the media, neighbour and frame-grid limits, the magnet ripple of the
// main track and the undo step of a finished trim.
#include "TimelineFixture.h"

#include <QCursor>
#include <QMouseEvent>

#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "trackrules/BTrackListWidgetTrimDelegate.h"

using namespace timeline_test;

namespace {

class TrimDelegateTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
        trim = list()->findChild<BTrackListWidgetTrimDelegate*>();
        ASSERT_NE(nullptr, trim);
    }

    void SetMagnet(bool on)
    {
        if (QAbstractButton* button = widget->magnetSwitch()) {
            button->setChecked(on);
        }
        widget->Config()->setMagnet(on);
    }

    BClipWidget* Add(BTrackWidget* track, long long atMs)
    {
        BClipWidget* w = track->AddClipWidget(Asset(Video(), 1), atMs * 0.1, 0, 10000);
        EXPECT_NE(nullptr, w);
        return w;
    }

    // Puts the pointer at x (pixels of the clip's row) in the row's middle.
    QPoint PointAt(BClipWidget* w, int x)
    {
        QWidget* track = w->parentWidget();
        const QPoint global = track->mapToGlobal(QPoint(x, w->y() + w->height() / 2));
        QCursor::setPos(global);
        QTest::qWaitFor([&global] { return QCursor::pos() == global; }, 2000);
        return list()->mapFromGlobal(global);
    }

    QMouseEvent Event(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) const
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        return QMouseEvent(type, pos, list()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    }

    bool Press(BClipWidget* w, int x, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent press = Event(QEvent::MouseButtonPress, PointAt(w, x), buttons);
        return trim->pressEvent(&press, {w, nullptr});
    }

    // Press at fromX, move to toX (row pixels), release.
    bool Drag(BClipWidget* w, int fromX, int toX)
    {
        if (!Press(w, fromX)) {
            return false;
        }
        QMouseEvent move = Event(QEvent::MouseMove, PointAt(w, toX), Qt::LeftButton);
        trim->moveEvent({}, &move);
        QMouseEvent release = Event(QEvent::MouseButtonRelease, PointAt(w, toX), Qt::NoButton);
        return trim->releaseEvent(&release);
    }

    QString LastStep() const
    {
        return helper()->History().isEmpty() ? QString() : helper()->History().at(helper()->CurrentStep()).operation;
    }

    BTrackListWidgetTrimDelegate* trim = nullptr;
};

TEST_F(TrimDelegateTest, HandleZonesPickTheNearerEdge)
{
    BTrackWidget* track = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(nullptr, track);
    BClipWidget* w = Add(track, 0);
    ASSERT_NE(nullptr, w);
    Settle(30);
    w->resize(100, w->height());
    const struct {
        int width;
        int x;
        int edge;
    } cases[] = {{100, 5, -1}, {100, 95, 1}, {100, 50, 0}, {15, 7, -1}, {15, 8, 1}};
    for (const auto& c : cases) {
        w->resize(c.width, w->height());
        EXPECT_EQ(c.edge != 0, Press(w, w->x() + c.x)) << c.width << " px at " << c.x;
        EXPECT_EQ(c.edge, trim->direction()) << c.width << " px at " << c.x;
        EXPECT_FALSE(trim->endTrim());
    }
    // A clip narrower than one frame on screen gets a frame-wide handle.
    timeline->SetCurPixPerMSecond(1.0);
    w->resize(20, w->height());
    EXPECT_EQ(34, trim->getProperHandleWidth(w));
    timeline->SetCurPixPerMSecond(0.1);
    EXPECT_EQ(10, trim->getProperHandleWidth(w));
}

TEST_F(TrimDelegateTest, RightEdgeFollowsThePointerUpToTheMediaEndAndTheNextClip)
{
    BTrackWidget* track = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(nullptr, track);
    BClipWidget* a = Add(track, 0);
    BClipWidget* b = Add(track, 12000);
    ASSERT_TRUE(a && b);
    Settle(30);
    const QPointer<BClip> clip = a->GetClip();

    // A left press together with another button starts nothing.
    EXPECT_FALSE(Press(a, 995, Qt::LeftButton | Qt::RightButton));
    EXPECT_EQ(0, trim->direction());

    // 200 px left at 0.1 px/ms.
    const int steps = helper()->History().size();
    ASSERT_TRUE(Drag(a, 995, 795));
    EXPECT_NEAR(8000, clip->GetTrimOut(), 34);
    EXPECT_EQ(0, clip->GetInPoint());
    EXPECT_EQ(QStringLiteral("rightResizing"), LastStep());
    EXPECT_EQ(steps + 1, helper()->History().size());
    EXPECT_EQ(0, widget->Config()->trimingClipWidget());

    // Past the media end it stops at the end of the file.
    ASSERT_TRUE(Drag(a, a->x() + a->width() - 3, 1150));
    EXPECT_NEAR(10000, clip->GetOutPoint(), 1);
    EXPECT_EQ(10000, clip->GetTrimOut());

    // Left of the next clip's start (b moved to 10500) it stops there.
    ASSERT_EQ(0, b->GetClip()->UpdateInPoint(10500));
    clip->UpdateTrimOut(9000);
    a->UpdateGeo();
    b->UpdateGeo();
    Settle(30);
    ASSERT_TRUE(Drag(a, a->x() + a->width() - 3, 1150));
    EXPECT_LE(clip->GetOutPoint(), 10500);
    EXPECT_EQ(10500, b->GetClip()->GetInPoint());

    // A press that never moves far enough changes nothing and records nothing.
    const long long out = clip->GetOutPoint();
    const int before = helper()->History().size();
    EXPECT_FALSE(Drag(a, a->x() + a->width() - 3, a->x() + a->width() - 2));
    EXPECT_EQ(out, clip->GetOutPoint());
    EXPECT_EQ(before, helper()->History().size());
}

TEST_F(TrimDelegateTest, LeftEdgeLandsOnTheFrameGrid)
{
    const struct {
        int toX;
        long long trimIn;
    } cases[] = {{101, 1000}, {102, 1033}};
    for (const auto& c : cases) {
        BTrackWidget* track = list()->InsertTrack(1, BTrackGeneral);
        ASSERT_NE(nullptr, track);
        BClipWidget* w = Add(track, 0);
        ASSERT_NE(nullptr, w);
        Settle(30);
        const QPointer<BClip> clip = w->GetClip();
        ASSERT_TRUE(Drag(w, 3, c.toX)) << c.toX;
        EXPECT_EQ(c.trimIn, clip->GetTrimIn()) << c.toX;
        EXPECT_EQ(c.trimIn, clip->GetInPoint()) << c.toX;
        EXPECT_EQ(10000, clip->GetOutPoint()) << c.toX;
        EXPECT_EQ(QStringLiteral("leftResizing"), LastStep());
        // The media cannot start before its first frame.
        ASSERT_TRUE(Drag(w, w->x() + 3, 0));
        EXPECT_EQ(0, clip->GetTrimIn());
        EXPECT_EQ(0, clip->GetInPoint());
    }
}

TEST_F(TrimDelegateTest, MagnetMainTrackFollowsARightEdge)
{
    SetMagnet(true);
    BMiddleTrackWidget* main = list()->MainTrack();
    ASSERT_NE(nullptr, main);
    BClipWidget* a = Add(main, 0);
    BClipWidget* b = Add(main, 10000);
    BClipWidget* c = Add(main, 20000);
    ASSERT_TRUE(a && b && c);
    Settle(30);
    ASSERT_EQ(10000, b->GetClip()->GetInPoint());
    ASSERT_EQ(20000, c->GetClip()->GetInPoint());

    // Shortening closes the gap (the main track keeps 1 ms between clips) ...
    ASSERT_TRUE(Drag(a, 997, 800));
    EXPECT_EQ(8000, a->GetClip()->GetOutPoint());
    EXPECT_EQ(8001, b->GetClip()->GetInPoint());
    EXPECT_EQ(18002, c->GetClip()->GetInPoint());
    // ... and lengthening pushes both followers by the same amount, the
    // first one onto the new end.
    ASSERT_TRUE(Drag(a, 797, 840));
    EXPECT_EQ(8400, a->GetClip()->GetOutPoint());
    EXPECT_EQ(8400, b->GetClip()->GetInPoint());
    EXPECT_EQ(18401, c->GetClip()->GetInPoint());
    EXPECT_EQ(QStringLiteral("rightResizing"), LastStep());
}

}  // namespace
