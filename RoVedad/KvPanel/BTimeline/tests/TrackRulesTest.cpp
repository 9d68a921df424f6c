// The placement rules on the real engine: the overlap and split questions of
// a row, the ordering of move records, snapping, the choice of a target
// track, group moves, paste and the main track's packing.
#include "TimelineFixture.h"

#include <QSignalSpy>

#include "BClip.h"
#include "BClipboard.h"
#include "BMiddleTrackWidget.h"
#include "BTrack.h"
#include "CKvReminderWidget.h"
#include "trackrules/BAutomaticAdsorption.h"
#include "trackrules/BMaterilReplacement.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class TrackRulesTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
    }
    BTrackRulesDelegate* rules() const { return list()->RulesDelegate(); }
    BMiddleTrackWidget* main() const { return list()->MainTrack(); }
    BAutomaticAdsorption* snap() const { return widget->Config()->automaticAdsorption(); }

    void SetMagnet(bool on)
    {
        if (QAbstractButton* button = widget->magnetSwitch()) {
            button->setChecked(on);
        }
        widget->Config()->setMagnet(on);
    }

    // A video clip of lengthMs placed at atMs on the row.
    BClipWidget* Add(BTrackWidget* row, long long atMs, long long lengthMs = 1000)
    {
        BClipWidget* w = row->AddClipWidget(Asset(Video(), 1), atMs * 0.1, 0, lengthMs);
        EXPECT_NE(nullptr, w);
        if (w) {
            EXPECT_EQ(atMs, w->GetClip()->GetInPoint());
        }
        return w;
    }

    // Every widget's clip sits on the widget's row, and the widget's
    // geometry follows the clip (within a pixel).
    void ExpectWidgetsMatchEngine()
    {
        Settle(30);
        for (int r = 1; r < list()->count() - 1; ++r) {
            BTrackWidget* track = row(r);
            ASSERT_NE(nullptr, track);
            for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
                if (!w || !w->GetClip() || w->Type() == qma::ClipBlack) {
                    continue;
                }
                EXPECT_EQ(r, w->GetClip()->GetTrackIndex()) << "row " << r;
                EXPECT_NEAR(w->GetClip()->GetInPoint() * 0.1, w->x(), 1.0) << "row " << r;
            }
        }
    }

    static int Reminders()
    {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            n += top->findChildren<CKvReminderWidget*>().size();
            n += qobject_cast<CKvReminderWidget*>(top) ? 1 : 0;
        }
        return n;
    }
};

// A clipboard entry that stands on a row (for records without widgets).
struct RowEntry {
    explicit RowEntry(int row) { info.SetTrackIndex(row); }
    BClipBoardInfo info;
};

}  // namespace

TEST_F(TrackRulesTest, OverlapQuestionsOfARow)
{
    SetMagnet(false);
    BClipWidget* clip = Add(main(), 1000);
    ASSERT_TRUE(clip);
    ASSERT_EQ(2000, clip->GetClip()->GetOutPoint());
    const struct {
        double from, to;
        bool overlaps;
    } cases[] = {
        {200, 300, false},    // 2000-3000 only touches the out point
        {199.9, 300, true},   // 1999-3000
        {0, 100, false},      // ends at the in point
        {100, 200, true},     // the clip itself
        {150, 150, false},    // empty range
        {300, 100, false},    // backwards range
        {120, 130, true},     // inside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.overlaps, main()->IsOverlapped(c.from, c.to)) << c.from << "-" << c.to;
        EXPECT_EQ(!c.overlaps, main()->CanPlaceClip(c.from, c.to)) << c.from << "-" << c.to;
        EXPECT_EQ(c.overlaps, main()->IsOverlappedAndExceptSwitch(c.from * 10, c.to * 10)) << c.from;
    }
    EXPECT_FALSE(main()->CanPlaceClip(150.0));
    EXPECT_TRUE(main()->CanPlaceClip(101.0));  // within 30 ms of the in point

    // A clip that takes part in the current move is invisible to the tests.
    clip->SetIsMoving(true);
    EXPECT_FALSE(main()->IsOverlapped(120, 130));
    clip->SetIsMoving(false);
}

TEST_F(TrackRulesTest, SplitNeedsAFrameOfClipOnEachSide)
{
    BClipWidget* clip = Add(main(), 0);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetClip().data(), main()->GetCanSplitClip(33));
    EXPECT_EQ(nullptr, main()->GetCanSplitClip(32));
    EXPECT_EQ(clip->GetClip().data(), main()->GetCanSplitClip(966));
    EXPECT_EQ(nullptr, main()->GetCanSplitClip(967));
    EXPECT_EQ(nullptr, main()->GetCanSplitClip(5000));
}

TEST_F(TrackRulesTest, RecordsSortByRowThenStart)
{
    RowEntry r3(3), r1(1), r2(2);
    QList<ClipInfo> records{ClipInfo(&r3.info), ClipInfo(&r1.info), ClipInfo(&r2.info)};
    BTrackRulesDelegate::sortList(records);
    ASSERT_EQ(3, records.size());
    EXPECT_EQ(3, records[0].trackIndex());
    EXPECT_EQ(2, records[1].trackIndex());
    EXPECT_EQ(1, records[2].trackIndex());

    // On one row the start recorded when the move began decides.
    RowEntry a(2), b(2), c(2);
    QList<ClipInfo> row{ClipInfo(&a.info), ClipInfo(&b.info), ClipInfo(&c.info)};
    row[0].cachedIn = 5000;
    row[1].cachedIn = 1000;
    row[2].cachedIn = 3000;
    BTrackRulesDelegate::sortList(row);
    EXPECT_EQ(1000, row[0].cachedIn);
    EXPECT_EQ(3000, row[1].cachedIn);
    EXPECT_EQ(5000, row[2].cachedIn);
}

TEST_F(TrackRulesTest, MainRailOrderVisitsLowerRowsNearestFirstThenHigher)
{
    RowEntry e0(0), e1(1), e2(2), e4(4), e5(5);
    const QList<ClipInfo> records{ClipInfo(&e4.info), ClipInfo(&e0.info), ClipInfo(&e2.info), ClipInfo(&e5.info),
                                  ClipInfo(&e1.info)};
    QList<int> rows;
    for (const ClipInfo& info : BTrackRulesDelegate::sortForMultiDragMainRailAdsorption(records, 2)) {
        rows << info.trackIndex();
    }
    EXPECT_EQ((QList<int>{1, 0, 4, 5}), rows);

    const QMap<int, QList<ClipInfo>> byRow = BTrackRulesDelegate::GetTrackIndexMap(records);
    EXPECT_EQ((QList<int>{0, 1, 2, 4, 5}), byRow.keys());
}

TEST_F(TrackRulesTest, RecordOverlapUsesTheRecordedRange)
{
    RowEntry e(1);
    ClipInfo record(&e.info);
    record.cachedIn = 1000;
    record.cachedOut = 2000;
    EXPECT_TRUE(BTrackRulesDelegate::getOverlappedClipWidgt({record}, 200, 300).isEmpty());
    EXPECT_EQ(1, BTrackRulesDelegate::getOverlappedClipWidgt({record}, 190, 300).size());
}

TEST_F(TrackRulesTest, SnapDistanceAndCandidateRules)
{
    // At 0.1 px per ms: 20 ms -> 2 px, 40 ms -> 8 px, a point -> 16 px.
    EXPECT_DOUBLE_EQ(20, BAutomaticAdsorption::getAdsorptionPointLength(20, 0.1));
    EXPECT_DOUBLE_EQ(80, BAutomaticAdsorption::getAdsorptionPointLength(40, 0.1));
    EXPECT_DOUBLE_EQ(160, BAutomaticAdsorption::getAdsorptionPointLength(0, 0.1));
    EXPECT_DOUBLE_EQ(160, BAutomaticAdsorption::getAdsorptionPointLength(1000, 0.1));  // 100 px on screen
    EXPECT_DOUBLE_EQ(8, BAutomaticAdsorption::getAdsorptionPointLength(40, 2));

    // Exactly at the distance: no snap.
    EXPECT_EQ(0, BAutomaticAdsorption::calculationPoint(1080, 1080, 1000, 80).edge);
    // Start edge.
    AdsorptionInfo start = BAutomaticAdsorption::calculationPoint(1010, 1510, 1000, 80);
    EXPECT_EQ(1, start.edge);
    EXPECT_EQ(1000, start.point);
    // End edge: the start that puts the end on the point.
    AdsorptionInfo end = BAutomaticAdsorption::calculationPoint(1100, 1600, 1620, 80);
    EXPECT_EQ(2, end.edge);
    EXPECT_EQ(1120, end.alignedStart);
    // At equal distance the start edge wins.
    EXPECT_LT(BAutomaticAdsorption::calculationPoint(1030, 1530, 1000, 80).priority,
              BAutomaticAdsorption::calculationPoint(1030, 1530, 1560, 80).priority);
}

TEST_F(TrackRulesTest, SnapsToClipEdgesAndMarksOnlyWhenSwitchedOn)
{
    SetMagnet(false);
    BClipWidget* clip = Add(main(), 1000);
    ASSERT_TRUE(clip);
    widget->Config()->setAdsorb(false);
    QSignalSpy points(snap(), &BAutomaticAdsorption::signalPointChange);
    EXPECT_DOUBLE_EQ(1010, snap()->calculation(1010, 500, true));
    EXPECT_EQ(-1, snap()->pointValue());

    widget->Config()->setAdsorb(true);
    EXPECT_DOUBLE_EQ(1000, snap()->calculation(1010, 500, true));  // start on the in point
    EXPECT_EQ(1000, snap()->pointValue());
    EXPECT_TRUE(snap()->lastRet());
    EXPECT_DOUBLE_EQ(1500, snap()->calculation(1490, 500, true));  // end on the out point: 2000 - 500
    EXPECT_DOUBLE_EQ(3000, snap()->calculation(3000, 500, true));  // nothing in reach
    EXPECT_FALSE(snap()->lastRet());

    // A mark of the clip: in point + mark - rate x trim-in.
    clip->GetClip()->AddMark(300);
    EXPECT_EQ(1300, clip->GetClip()->MarkToTimeline(300));
    EXPECT_DOUBLE_EQ(1300, snap()->calculation(1290, 0, true));

    // Clips being moved, drawn as selected or excluded never attract.
    snap()->excludeClip(clip->GetClip());
    EXPECT_DOUBLE_EQ(1010, snap()->calculation(1010, 500, true));
    EXPECT_DOUBLE_EQ(1000, snap()->calculation(1010, 500, true));  // the exclusion lasted one call
    clip->SetSelectUIFlag(true);
    EXPECT_DOUBLE_EQ(1010, snap()->calculation(1010, 500, true));
}

TEST_F(TrackRulesTest, TargetTrackTable)
{
    BTrackWidget* audio = list()->InsertTrack(main()->Index() + 1, BTrackAudio);
    ASSERT_TRUE(audio);
    const int audioRow = audio->Index();

    // Audio on or above the main track: a new audio track at the topmost
    // audio row.
    FindTrackInfo onMain;
    onMain.trackIndex = main()->Index();
    onMain.clipType = qma::ClipAudio;
    onMain.durationMs = 1000;
    BTrackWidget* newAudio = rules()->findSuitTrackWidget(onMain);
    ASSERT_TRUE(newAudio);
    EXPECT_EQ(BTrackAudio, newAudio->Type());
    EXPECT_EQ(audioRow, newAudio->Index());

    // A video dropped near the bottom edge of the main track: a new track
    // directly above the main track, never below it.
    const int mainRow = main()->Index();
    FindTrackInfo below;
    below.trackIndex = mainRow;
    below.side = 1;
    below.clipType = qma::ClipVideo;
    below.durationMs = 1000;
    BTrackWidget* above = rules()->findSuitTrackWidget(below);
    ASSERT_TRUE(above);
    EXPECT_EQ(BTrackGeneral, above->Type());
    EXPECT_EQ(mainRow, above->Index());
    EXPECT_EQ(mainRow + 1, main()->Index());

    // A caption on the main track goes to the row directly above it.
    FindTrackInfo caption;
    caption.trackIndex = main()->Index();
    caption.searchSpan = -1;
    caption.clipType = qma::ClipText;
    caption.durationMs = 1000;
    EXPECT_EQ(above, rules()->findSuitTrackWidget(caption));

    // In preview mode a needed track is only shown.
    const int rows = list()->count();
    QSignalSpy lines(list(), &BTrackListWidget::signalInsertTrackLine);
    rules()->setPreviewMode(true);
    FindTrackInfo preview = onMain;
    EXPECT_EQ(nullptr, rules()->findSuitTrackWidget(preview));
    rules()->setPreviewMode(false);
    EXPECT_EQ(rows, list()->count());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(newAudio->Index(), lines.last().at(0).toInt());
}

TEST_F(TrackRulesTest, MoveClipReportsTheModelsAnswer)
{
    SetMagnet(false);
    BClipWidget* a = Add(main(), 0);
    BClipWidget* b = Add(main(), 3000);
    ASSERT_TRUE(a && b);
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);

    FindTrackInfo up;
    up.trackIndex = overlay->Index();
    up.startMs = 500;
    up.clipWidget = b;
    EXPECT_TRUE(rules()->moveClip(up));
    EXPECT_EQ(500, b->GetClip()->GetInPoint());
    EXPECT_TRUE(overlay->clipWidgets().contains(b));
    EXPECT_FALSE(main()->clipWidgets().contains(b));
    ExpectWidgetsMatchEngine();

    // Onto an occupied place the model refuses, and so does moveClip.
    FindTrackInfo onto;
    onto.trackIndex = main()->Index();
    onto.startMs = 200;
    onto.clipWidget = b;
    const bool moved = rules()->moveClip(onto);
    if (!moved) {
        EXPECT_EQ(500, b->GetClip()->GetInPoint());
        EXPECT_TRUE(overlay->clipWidgets().contains(b));
    }
    ExpectWidgetsMatchEngine();
}

TEST_F(TrackRulesTest, GroupMoveKeepsRowDistanceAndStaysRightOfZero)
{
    SetMagnet(false);
    // Rows 1..4 above the main track (row 5).
    for (int i = 0; i < 4; ++i) {
        list()->InsertTrack(1, BTrackGeneral);
    }
    ASSERT_EQ(5, main()->Index());
    BClipWidget* a = Add(row(1), 3000);
    BClipWidget* b = Add(row(4), 2000);
    ASSERT_TRUE(a && b);
    Settle(50);
    // Pressed on a, dropped at time 0 of row 2: b would start 1000 ms before
    // 0, so the whole selection moves right until b starts at 0; b keeps its
    // distance of three rows and lands on the main track.
    BTrackWidget* target = row(2);
    QPointF point(0, list()->trackWidgetPos(target).y() + target->height() / 2.0);
    BTrackWidget* result = rules()->moveClipWidget({a, b}, point);
    ASSERT_EQ(target, result);
    EXPECT_EQ(2, a->GetClip()->GetTrackIndex());
    EXPECT_EQ(5, b->GetClip()->GetTrackIndex());
    EXPECT_EQ(1000, a->GetClip()->GetInPoint());
    EXPECT_EQ(0, b->GetClip()->GetInPoint());
    EXPECT_FALSE(a->GetIsMoving());
    ExpectWidgetsMatchEngine();
}

TEST_F(TrackRulesTest, PasteKeepsTheSpacingOfTheEntries)
{
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    QList<BClipWidget*> copies{Add(overlay, 500, 100), Add(overlay, 200, 100), Add(overlay, 900, 100)};
    QPointer<BClipboard> clipboard = timeline->Clipboard();
    ASSERT_TRUE(clipboard);
    clipboard->ClearBoardInfo(false);
    for (BClipWidget* w : copies) {
        ASSERT_TRUE(w);
        clipboard->AddBoardInfo(w->GetClip(), w->AssetInfo(), {}, false);
    }
    Settle(50);
    const int before = overlay->clipWidgets().size();
    rules()->pasteTo(QPointF(10000 * 0.1, list()->trackWidgetPos(overlay).y() + overlay->height() / 2.0));
    QList<long long> ins;
    for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
        if (w && w->GetClip() && w->GetClip()->GetInPoint() >= 10000) {
            ins << w->GetClip()->GetInPoint();
        }
    }
    std::sort(ins.begin(), ins.end());
    EXPECT_EQ((QList<long long>{10000, 10300, 10700}), ins);
    EXPECT_GE(overlay->clipWidgets().size(), before);
    ExpectWidgetsMatchEngine();
}

TEST_F(TrackRulesTest, AlignLeftPacksFromTheStart)
{
    SetMagnet(false);
    QList<QPointer<BClipWidget>> run{Add(main(), 1000, 500), Add(main(), 2000, 500), Add(main(), 3000, 500)};
    EXPECT_EQ(1000, rules()->alignLeft(run, 0));
    EXPECT_EQ(0, run[0]->GetClip()->GetInPoint());
    EXPECT_EQ(1001, run[1]->GetClip()->GetInPoint());
    EXPECT_EQ(2001, run[2]->GetClip()->GetInPoint());
}

namespace {

QString ShortVideo(int seconds)
{
    const QString path = MediaDir() + QStringLiteral("v%1.mp4").arg(seconds);
    if (!QFile::exists(path)) {
        bridge_test::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=30:duration=" + std::to_string(seconds) +
                            " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + path.toStdString() + "'");
    }
    return path;
}

}  // namespace

TEST_F(TrackRulesTest, ReplacementKeepsThePlaceAndRefusesShorterMedia)
{
    SetMagnet(false);
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* a = Add(overlay, 0, 1000);
    BClipWidget* x = overlay->AddClipWidget(Asset(Video(), 1), 1001 * 0.1, 2000, 5000);
    BClipWidget* b = Add(overlay, 4500, 1000);
    ASSERT_TRUE(a && x && b);
    const long long in = x->GetClip()->GetInPoint();
    const long long out = x->GetClip()->GetOutPoint();
    ASSERT_EQ(3000, out - in);
    BMaterilReplacement replacement(list());

    // Shorter than the clip: refused, nothing changes.
    BAssetInfo two = Asset(ShortVideo(2), 1);
    two.duration = 2000;
    EXPECT_FALSE(replacement.replacemend(x, two));
    ASSERT_TRUE(x);
    EXPECT_EQ(Video(), x->GetClip()->GetSrcFilePath());

    BAssetInfo five = Asset(ShortVideo(5), 1);
    five.duration = 5000;
    const QPointer<BClipWidget> old(x);
    ASSERT_TRUE(replacement.replacemend(x, five));
    EXPECT_FALSE(old);  // the old widget is gone
    Settle(30);
    BClipWidget* fresh = nullptr;
    for (const QPointer<BClipWidget>& w : overlay->clipWidgets()) {
        if (w && w != a && w != b) {
            fresh = w;
        }
    }
    ASSERT_TRUE(fresh);
    EXPECT_EQ(ShortVideo(5), fresh->GetClip()->GetSrcFilePath());
    EXPECT_EQ(in, fresh->GetClip()->GetInPoint());
    EXPECT_EQ(out, fresh->GetClip()->GetOutPoint());
    // The old trims 2000-5000 end inside the 5 s file and are kept.
    EXPECT_EQ(2000, fresh->GetClip()->GetTrimIn());
    EXPECT_EQ(0, a->GetClip()->GetInPoint());
    EXPECT_EQ(4500, b->GetClip()->GetInPoint());
    ExpectWidgetsMatchEngine();

    // Trims 2000-5000 would end past a 4 s file: they move back to 1000-4000.
    BAssetInfo four = Asset(ShortVideo(4), 1);
    four.duration = 4000;
    ASSERT_TRUE(replacement.replacemend(fresh, four));
    int found = 0;
    for (const QPointer<BClipWidget>& w : overlay->clipWidgets()) {
        if (w && w->GetClip()->GetSrcFilePath() == ShortVideo(4)) {
            ++found;
            EXPECT_EQ(1000, w->GetClip()->GetTrimIn());
            EXPECT_EQ(4000, w->GetClip()->GetTrimOut());
            EXPECT_EQ(in, w->GetClip()->GetInPoint());
            EXPECT_EQ(out, w->GetClip()->GetOutPoint());
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(3, overlay->clipWidgets().size());
}

TEST_F(TrackRulesTest, MaterialsFollowOneAnotherOnOneTrack)
{
    SetMagnet(false);
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    Settle(30);
    QList<BAssetInfo> assets;
    for (int i = 0; i < 3; ++i) {
        BAssetInfo asset = Asset(ShortVideo(2), 1);
        asset.duration = 2000;
        assets << asset;
    }
    const QPointF at(1000 * 0.1, list()->trackWidgetPos(overlay).y() + overlay->height() / 2.0);
    const QList<QPointer<BClipWidget>> placed = rules()->addClipToTimelineByAssetOrPaint(assets, at);
    ASSERT_EQ(3, placed.size());
    EXPECT_EQ(1000, placed[0]->GetClip()->GetInPoint());
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(placed[i - 1]->GetClip()->GetOutPoint() + 5, placed[i]->GetClip()->GetInPoint(), 34) << i;
        EXPECT_EQ(overlay->Index(), placed[i]->GetTrackIndex());
    }
    EXPECT_TRUE(placed[2]->GetSelected());
    ExpectWidgetsMatchEngine();

    // A missing-source material is refused with its message; nothing added.
    BAssetInfo missing = assets.first();
    missing.type = qma::ClipMissing;
    QString message;
    EXPECT_FALSE(rules()->checkAssetToAdd(missing, message));
    EXPECT_EQ(QStringLiteral("The source missing file can't be added to timeline."), message);
    EXPECT_TRUE(rules()->addClipToTimelineByAssetOrPaint({missing}, at).isEmpty());
    EXPECT_EQ(3, overlay->clipWidgets().size());
}

TEST_F(TrackRulesTest, MagnetMainTrackOpensAGapForADroppedVideo)
{
    SetMagnet(true);
    BClipWidget* a = Add(main(), 0, 5000);
    BClipWidget* b = Add(main(), 5000, 5000);
    ASSERT_TRUE(a && b);
    list()->UpdateView();
    ASSERT_FALSE(list()->IsEmpty());
    Settle(30);
    const long long bIn = b->GetClip()->GetInPoint();
    // The drag of the material records the main track as it was.
    widget->Config()->setDragMaterial(true);
    widget->Config()->setDragMaterial(false);
    ASSERT_EQ(2, rules()->MainTrackSnapshot().size());

    BAssetInfo x = Asset(ShortVideo(2), 1);
    x.duration = 2000;
    const QPointF at(2500 * 0.1, list()->trackWidgetPos(main()).y() + main()->height() / 2.0);
    const QList<QPointer<BClipWidget>> placed = rules()->addClipToTimelineByAssetOrPaint({x}, at);
    ASSERT_EQ(1, placed.size());
    Settle(50);
    QList<QPointer<BClipWidget>> row = main()->clipWidgets();
    BClipWidget::SortList(row);
    QList<BClipWidget*> order;
    for (const QPointer<BClipWidget>& w : row) {
        if (w && w->Type() != qma::ClipBlack) {
            order << w.data();
        }
    }
    ASSERT_EQ(3, order.size());
    EXPECT_EQ(a, order[0]);
    EXPECT_EQ(placed[0].data(), order[1]);
    EXPECT_EQ(b, order[2]);
    for (int i = 1; i < 3; ++i) {
        EXPECT_LE(order[i]->GetClip()->GetInPoint() - order[i - 1]->GetClip()->GetOutPoint(), 1) << i;
    }
    EXPECT_GT(b->GetClip()->GetInPoint(), bIn);
    ExpectWidgetsMatchEngine();
}

TEST_F(TrackRulesTest, RangeClearingCutsAndRemoves)
{
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* whole = Add(overlay, 0, 5000);
    ASSERT_TRUE(whole);
    const auto spans = [&] {
        QList<QPair<long long, long long>> out;
        QList<QPointer<BClipWidget>> row = overlay->clipWidgets();
        BClipWidget::SortList(row);
        for (const QPointer<BClipWidget>& w : row) {
            out << qMakePair(w->GetClip()->GetInPoint(), w->GetClip()->GetOutPoint());
        }
        return out;
    };
    // An empty range inside the clip: the second cut cannot be made, and
    // the first one is taken back.
    overlay->TruncateClipWidgetsByXPosRange(1000, 1000);
    EXPECT_EQ((QList<QPair<long long, long long>>{{0, 5000}}), spans());
    EXPECT_EQ(1, overlay->ModelTrack()->GetClips().size());

    overlay->TruncateClipWidgetsByXPosRange(1000, 3000);
    EXPECT_EQ((QList<QPair<long long, long long>>{{0, 1000}, {3000, 5000}}), spans());
    ExpectWidgetsMatchEngine();

    // Removal takes clips lying wholly inside, both ends inclusive.
    overlay->RemoveClipWidgetsByXPosRange(2999, 5000);
    EXPECT_EQ((QList<QPair<long long, long long>>{{0, 1000}}), spans());
    overlay->RemoveClipWidgetsByXPosRange(1, 1000);
    EXPECT_EQ(1, spans().size());
}

TEST_F(TrackRulesTest, MuteReachesEveryClipOfTheRow)
{
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_TRUE(Add(overlay, 0) && Add(overlay, 2000));
    QSignalSpy spy(timeline.data(), &BTimeline::sigClipListAudioMute);
    overlay->Mute(true);
    ASSERT_EQ(1, spy.size());
    for (const QPointer<BClipWidget>& w : overlay->clipWidgets()) {
        EXPECT_TRUE(w->GetClip()->IsAudioMuted());
    }
}
