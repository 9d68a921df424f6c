// The track list's layout after a speed edit on the real engine: the clips
// joined to the edited clip by transitions follow its new out point, and a
// chain that would overlap another clip of its row moves to a new row.
#include <QJsonDocument>
#include <QJsonObject>

#include "BClip.h"
#include "MagnetOffFixture.h"
#include "clipwidget/BTransitionClipWidget.h"

using namespace timeline_test;

namespace {

class TrackSpeedRelayoutTest : public MagnetOffTest {
protected:
    // Slows the selected clip to rate and announces the edit as the main
    // window does, with the clip's JSON from before.
    void SlowDown(BClipWidget* w, double rate)
    {
        const QJsonObject before{{"outPoint", w->GetClip()->GetOutPoint()}};
        BSpeedInfo speed;
        speed.speedRate = rate;
        ASSERT_TRUE(w->GetClip()->SetSpeed(speed, true));
        widget->Config()->setClipWidgetListSelected({w});
        emit timeline->sigClipSpeedEdited(QString::fromUtf8(QJsonDocument(before).toJson()));
        Settle(50);
    }
};

}  // namespace

TEST_F(TrackSpeedRelayoutTest, TheChainFollowsAndLeavesARowItWouldOverlap)
{
    BTrackWidget* row = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* a = Add(row, 0, 4000);
    BClipWidget* b = Add(row, 4000, 2000);
    BClipWidget* c = Add(row, 12000, 1000);
    ASSERT_TRUE(a && b && c);
    BAssetInfo fx = Asset(QString(), qma::ClipTransition);
    fx.type = qma::ClipTransition;
    row->AddClipWidget(fx, 390);
    Settle(50);
    QPointer<BClipWidget> block;
    for (const QPointer<BClipWidget>& w : row->clipWidgets()) {
        if (qobject_cast<BTransitionClipWidget*>(w.data())) {
            block = w;
        }
    }
    ASSERT_TRUE(block);
    const int rows = list()->GetTrackCount();

    // Half speed: a ends 4000 later; b (joined by the block) follows and
    // the chain [0, 10000) still clears c: nothing changes row.
    SlowDown(a, 0.5);
    const long long delta = a->GetClip()->GetOutPoint() - 4000;
    ASSERT_GT(delta, 0) << "the engine did not lengthen the clip";
    EXPECT_EQ(4000 + delta, b->GetClip()->GetInPoint());
    EXPECT_EQ(rows, list()->GetTrackCount());
    EXPECT_EQ(row, list()->GetTrackWidgetByClipWidget(b));

    // Slower again: the chain would reach over c, so it moves to a new row
    // above, keeping its times; c stays.
    const long long outBefore = a->GetClip()->GetOutPoint();
    const long long bBefore = b->GetClip()->GetInPoint();
    SlowDown(a, 0.25);
    const long long more = a->GetClip()->GetOutPoint() - outBefore;
    ASSERT_GT(more, 0);
    EXPECT_EQ(rows + 1, list()->GetTrackCount());
    BTrackWidget* fresh = list()->GetTrackWidgetByClipWidget(a);
    ASSERT_TRUE(fresh);
    EXPECT_NE(row, fresh);
    EXPECT_EQ(fresh, list()->GetTrackWidgetByClipWidget(b));
    EXPECT_EQ(fresh, list()->GetTrackWidgetByClipWidget(block));
    EXPECT_EQ(row, list()->GetTrackWidgetByClipWidget(c));
    EXPECT_EQ(fresh->Index() + 1, row->Index()) << "a general row's chain goes to a row inserted above it";
    EXPECT_EQ(0, a->GetClip()->GetInPoint());
    EXPECT_EQ(bBefore + more, b->GetClip()->GetInPoint());
    EXPECT_EQ(12000, c->GetClip()->GetInPoint());
    EXPECT_EQ(fresh->Index(), a->GetTrackIndex());
    EXPECT_EQ(fresh->Index(), b->GetTrackIndex());
    for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
        EXPECT_FALSE(w && w->GetIsMoving());
    }
}
