// The main track's rules for dragged clips: with the magnet on a clip
// dragged onto the main track goes in between its clips and pushes the rest
// back, the main track closes up behind clips dragged off it, and a drop
// from below lifts the main-track clips it covers onto a new track above.
#include <QAbstractButton>
#include <QSignalSpy>

#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "TimelineFixture.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class MainTrackAdsorptionTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        Settle(150);
        HoldZoom();
    }
    BTrackRulesDelegate* rules() const { return list()->RulesDelegate(); }
    BMiddleTrackWidget* main() const { return list()->MainTrack(); }

    void SetMagnet(bool on)
    {
        if (QAbstractButton* button = widget->magnetSwitch()) {
            button->setChecked(on);
        }
        widget->Config()->setMagnet(on);
    }

    BClipWidget* Add(BTrackWidget* row, long long atMs, long long lengthMs)
    {
        BClipWidget* w = row->AddClipWidget(Asset(Video(), 1), atMs * 0.1, 0, lengthMs);
        EXPECT_TRUE(w && w->GetClip());
        return w;
    }

    // A, B and C of 2 s each on the main track, X of 1 s on a row above.
    void Build()
    {
        above = list()->InsertTrack(1, BTrackGeneral);
        ASSERT_TRUE(above);
        a = Add(main(), 0, 2000);
        b = Add(main(), 2000, 2000);
        c = Add(main(), 4000, 2000);
        x = Add(above, 8000, 1000);
        ASSERT_TRUE(a && b && c && x);
        Settle(50);
    }

    QPointF On(BTrackWidget* row, double ms) const
    {
        return QPointF(ms * 0.1, list()->trackWidgetPos(row).y() + row->height() / 2.0);
    }

    // The drag of the widgets: the snapshot at its start, preview passes to
    // each point, the commit at the last one unless commit is false.
    BTrackWidget* Drag(const QList<QPointer<BClipWidget>>& widgets, const QList<QPointF>& points, bool commit = true)
    {
        widget->Config()->setMovingClipWidget(true);
        for (QPointF p : points) {
            rules()->moveClipWidgetByMoveEvent(widgets, p);
        }
        BTrackWidget* result = nullptr;
        if (commit) {
            QPointF p = points.last();
            result = rules()->moveClipWidget(widgets, p);
            widget->Config()->setMovingClipWidget(false);
        }
        return result;
    }

    // The main track's clips (placeholders left out) in time order.
    QList<BClipWidget*> MainOrder() const
    {
        QList<QPointer<BClipWidget>> row = main()->clipWidgets();
        BClipWidget::SortList(row);
        QList<BClipWidget*> out;
        for (const QPointer<BClipWidget>& w : row) {
            if (w && w->GetClip() && w->Type() != qma::ClipBlack) {
                out.append(w.data());
            }
        }
        return out;
    }

    static long long In(BClipWidget* w) { return w->GetClip()->GetInPoint(); }

    void ExpectPacked(const QList<BClipWidget*>& order)
    {
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(0, In(order.first()));
        for (int i = 1; i < order.size(); ++i) {
            EXPECT_LE(In(order[i]) - order[i - 1]->GetClip()->GetOutPoint(), 1) << i;
            EXPECT_GE(In(order[i]), order[i - 1]->GetClip()->GetOutPoint()) << i;
        }
    }

    BTrackWidget* above = nullptr;
    QPointer<BClipWidget> a, b, c, x;
};

TEST_F(MainTrackAdsorptionTest, MagnetInsertsAnOverlayClipAndPushesTheRestBack)
{
    SetMagnet(true);
    Build();
    // Over the first half of B: X goes in before B.
    BTrackWidget* result = Drag({x}, {On(main(), 2600), On(main(), 2500)});
    EXPECT_EQ(main(), result);
    ASSERT_TRUE(x && x->GetClip());
    EXPECT_EQ(main()->Index(), x->GetClip()->GetTrackIndex());
    EXPECT_EQ((QList<BClipWidget*>{a, x, b, c}), MainOrder());
    ExpectPacked(MainOrder());
    EXPECT_FALSE(x->GetIsMoving());

    // C dragged along the main track to 1500, past the middle of A: it
    // goes in right behind A.
    result = Drag({c}, {On(main(), 1600), On(main(), 1500)});
    EXPECT_EQ(main(), result);
    EXPECT_EQ((QList<BClipWidget*>{a, c, x, b}), MainOrder());
    ExpectPacked(MainOrder());
}

TEST_F(MainTrackAdsorptionTest, RowsAboveFollowTheClipsInsertedIntoTheMainTrack)
{
    SetMagnet(true);
    Build();
    BTrackWidget* top = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_TRUE(top);
    QPointer<BClipWidget> y = Add(top, 7500, 1000);
    ASSERT_TRUE(y);
    Settle(50);
    // X (pressed) and Y, 500 ms before it one row up, dropped with X at
    // 2500 on the main track: X goes in between A and B, and Y follows it
    // one row up, still 500 ms ahead (within a frame).
    BTrackWidget* result = Drag({x, y}, {On(main(), 2500)});
    EXPECT_EQ(main(), result);
    EXPECT_EQ((QList<BClipWidget*>{a, x, b, c}), MainOrder());
    EXPECT_EQ(main()->Index(), x->GetClip()->GetTrackIndex());
    EXPECT_EQ(main()->Index() - 1, y->GetClip()->GetTrackIndex());
    EXPECT_NEAR(In(x) - 500, In(y), 1);
    ExpectPacked(MainOrder());
    EXPECT_LE(In(b) - x->GetClip()->GetOutPoint(), 1);
}

TEST_F(MainTrackAdsorptionTest, MagnetOffLeavesTheOrdinaryPlacement)
{
    SetMagnet(false);
    Build();
    BTrackWidget* result = Drag({x}, {On(main(), 2500)});
    ASSERT_TRUE(result);
    EXPECT_NE(main(), result);
    EXPECT_NE(main()->Index(), x->GetClip()->GetTrackIndex());
    EXPECT_EQ(2500, In(x));
    EXPECT_EQ((QList<BClipWidget*>{a, b, c}), MainOrder());
    EXPECT_EQ(2000, In(b));
    EXPECT_EQ(4000, In(c));
}

// The same drags with the magnet on (true) and off.
class MagnetBothWays : public MainTrackAdsorptionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MagnetBothWays, MainTrackClosesUpBehindAClipDraggedOffIt)
{
    const bool magnet = GetParam();
    {
        SetMagnet(magnet);
        Build();
        const long long cIn = In(c);
        // B is dragged up onto the free row and the pointer is still moving.
        Drag({b}, {On(above, 2100), On(above, 2000)}, false);
        if (magnet) {
            EXPECT_NEAR(In(b), In(c), 1) << "C takes the place B leaves";
        } else {
            EXPECT_EQ(cIn, In(c));
        }
        QPointF p = On(above, 2000);
        rules()->moveClipWidget({b}, p);
        widget->Config()->setMovingClipWidget(false);
        EXPECT_EQ(above->Index(), b->GetClip()->GetTrackIndex());
        EXPECT_EQ((QList<BClipWidget*>{a, c}), MainOrder());
        if (magnet) {
            ExpectPacked(MainOrder());
        }
    }
}

TEST_P(MagnetBothWays, DropFromBelowLiftsTheCoveredClipsAboveTheMainTrack)
{
    const bool magnet = GetParam();
    {
        SetMagnet(magnet);
        Build();
        BTrackWidget* sounds = list()->InsertTrack(main()->Index() + 1, BTrackAudio);
        ASSERT_TRUE(sounds);
        Settle(50);  // the list lays the new row out
        const int rows = list()->count();
        const int mainIndex = main()->Index();

        // Preview: only the insert line above the main track.
        QSignalSpy lines(list(), &BTrackListWidget::signalInsertTrackLine);
        Drag({x}, {On(sounds, 2000)}, false);
        EXPECT_EQ(rows, list()->count());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(mainIndex + 1, lines.last().at(0).toInt());
        EXPECT_EQ(above->Index(), x->GetClip()->GetTrackIndex());

        QPointF p = On(sounds, 2000);
        BTrackWidget* result = rules()->moveClipWidget({x}, p);
        widget->Config()->setMovingClipWidget(false);
        Settle(30);
        EXPECT_EQ(main(), result);
        EXPECT_EQ(rows + 1, list()->count());
        // B went up to the new row right above the main track, at its time.
        ASSERT_TRUE(b && b->GetClip());
        EXPECT_EQ(main()->Index() - 1, b->GetClip()->GetTrackIndex());
        EXPECT_EQ(2000, In(b));
        EXPECT_EQ(main()->Index(), x->GetClip()->GetTrackIndex());
        const QList<BClipWidget*> order = MainOrder();
        EXPECT_EQ((QList<BClipWidget*>{a, x, c}), order);
        if (magnet) {
            ExpectPacked(order);
        } else {
            EXPECT_EQ(2000, In(x));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Magnet, MagnetBothWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(MainTrackAdsorptionTest, SoundsAloneAreNotTakenByTheMainTrackRules)
{
    SetMagnet(true);
    Build();
    BTrackWidget* sounds = list()->InsertTrack(main()->Index() + 1, BTrackAudio);
    ASSERT_TRUE(sounds);
    BClipWidget* s = sounds->AddClipWidget(Asset(Sound(), 2), 0, 0, 3000);
    ASSERT_TRUE(s);
    widget->Config()->setMovingClipWidget(true);
    QList<ClipInfo> records{ClipInfo(QPointer<BClipWidget>(s))};
    EXPECT_EQ(nullptr, rules()->detectMainRailAdsorption(records, On(main(), 2500)));
    widget->Config()->setMovingClipWidget(false);
    EXPECT_EQ((QList<BClipWidget*>{a, b, c}), MainOrder());
    EXPECT_EQ(2000, In(b));
}

}  // namespace
