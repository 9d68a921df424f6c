// New material placed without a pointer (at the needle, through the timeline
// view's signals), the removal of every clip of a file, and the choice of the
// row a new item lands on.
#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "MagnetOffFixture.h"

using namespace timeline_test;

namespace {

class TrackPlacementTest : public MagnetOffTest {
protected:
    // The clip widgets of the file (placeholders left out).
    QList<BClipWidget*> ClipsOf(const QString& path) const
    {
        QList<BClipWidget*> out;
        for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
            if (w && w->GetClip() && w->GetClip()->AssetInfo().srcPath == path) {
                out.append(w);
            }
        }
        return out;
    }
    bool WaitForClips(const QString& path, int n)
    {
        return Pump([&] { return ClipsOf(path).size() == n; }, 10000);
    }
    BTrackWidget* RowOf(BClipWidget* w) const { return w ? row(w->GetTrackIndex()) : nullptr; }
    int Steps() const { return helper()->History().size(); }
};

// A media-bin item of the test video or tone.
AssetItemInfo Item(bool video)
{
    AssetItemInfo item;
    item.itemType = video ? assetItemTypeLocalVideo : assetItemTypeLocalAudio;
    item.srcPath = video ? Video() : Sound();
    item.displayName = QFileInfo(item.srcPath).completeBaseName();
    item.itemName = QFileInfo(item.srcPath).fileName();
    item.duration = video ? 10000 : 3000;
    item.width = video ? 640 : 0;
    item.height = video ? 360 : 0;
    return item;
}

}  // namespace

TEST_F(TrackPlacementTest, AddedSoundLandsBelowTheMainTrackAndRemoveItemTakesEveryClipOfItsFile)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    const AssetItemInfo video = Item(true);
    emit widget->sigAddItem(&video);
    ASSERT_TRUE(WaitForClips(Video(), 1));
    EXPECT_EQ(main, RowOf(ClipsOf(Video()).first()));

    timeline->SetCurPos(2000, true);
    Settle(50);
    emit widget->sigAddItem(Asset(Sound(), qma::ClipAudio));
    ASSERT_TRUE(WaitForClips(Sound(), 1));
    BClipWidget* sound = ClipsOf(Sound()).first();
    ASSERT_TRUE(RowOf(sound));
    EXPECT_EQ(BTrackAudio, RowOf(sound)->Type());
    EXPECT_GT(sound->GetTrackIndex(), main->Index());
    EXPECT_EQ(2000, sound->GetClip()->GetInPoint());

    // A second use of the file, at 6000 ms.
    timeline->SetCurPos(6000, true);
    Settle(50);
    emit widget->sigAddItem(Asset(Sound(), qma::ClipAudio));
    ASSERT_TRUE(WaitForClips(Sound(), 2));
    Settle(50);

    // A file no clip uses: nothing changes, no undo step.
    int steps = Steps();
    emit widget->sigRemoveItem(MediaDir() + QStringLiteral("unused.wav"));
    Settle(50);
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(2, ClipsOf(Sound()).size());

    emit widget->sigRemoveItem(Sound());
    Settle(50);
    EXPECT_TRUE(ClipsOf(Sound()).isEmpty());
    EXPECT_EQ(1, ClipsOf(Video()).size());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("RemoveItem"), helper()->History().last().operation);
    // The engine lost the clips too.
    int engineClips = 0;
    for (const QPointer<BClip>& clip : timeline->GetClipsByType(qma::ClipAudio)) {
        engineClips += clip && clip->AssetInfo().srcPath == Sound();
    }
    EXPECT_EQ(0, engineClips);
}

TEST_F(TrackPlacementTest, AddItemsPutsSoundOnAnAudioRowBesideTheVideo)
{
    timeline->SetCurPos(3000, true);
    Settle(50);
    emit widget->sigAddItems({Item(false), Item(true)});
    ASSERT_TRUE(WaitForClips(Video(), 1));
    ASSERT_TRUE(WaitForClips(Sound(), 1));
    BClipWidget* video = ClipsOf(Video()).first();
    BClipWidget* sound = ClipsOf(Sound()).first();
    EXPECT_EQ(3000, video->GetClip()->GetInPoint());
    EXPECT_EQ(video->GetClip()->GetInPoint(), sound->GetClip()->GetInPoint());
    EXPECT_EQ(BTrackAudio, RowOf(sound)->Type());
}

// The row choice, from the rows it starts with. Rows: 0 top spacer, main
// track, an audio row when asked for, bottom spacer.
TEST_F(TrackPlacementTest, RowChoiceTable)
{
    enum Where { Top, Bottom, Main, Nowhere };
    struct Case {
        const char* name;
        int kind;
        const char* itemName;
        bool audioRow;
        bool audioRowUsed;
        bool mainUsed;
        Where where;
        // A new row of this type at this row (rows counted before the call),
        // or, with newType -1, the existing row at this row.
        int newType;
        int row;
    };
    // Before the call the main track is row 1 and an audio row, when there
    // is one, row 2.
    const Case cases[] = {
        {"video at the top", qma::ClipVideo, "", false, false, false, Top, BTrackGeneral, 1},
        {"subtitle at the top", qma::ClipSubtitle, "", true, false, false, Top, BTrackGeneral, 1},
        {"sound at the top, no audio row", qma::ClipAudio, "", false, false, false, Top, BTrackAudio, 2},
        {"sound at the top", qma::ClipAudio, "", true, false, false, Top, BTrackAudio, 2},
        {"video at the bottom, audio row", qma::ClipVideo, "", true, false, false, Bottom, BTrackGeneral, 2},
        {"video at the bottom, no audio row", qma::ClipVideo, "", false, false, false, Bottom, BTrackGeneral, 1},
        {"picture on a used main track", qma::ClipPicture, "", false, false, true, Main, BTrackGeneral, 1},
        {"picture on a free main track", qma::ClipPicture, "", false, false, false, Main, -1, 1},
        {"text on the main track", qma::ClipText, "", false, false, false, Main, BTrackGeneral, 1},
        {"sound on the main track", qma::ClipAudio, "", true, false, false, Main, BTrackAudio, 2},
        {"sound nowhere", qma::ClipAudio, "", true, true, false, Nowhere, -1, 2},
        {"recording nowhere, audio row used", qma::ClipAudio, "kivo-recording", true, true, false, Nowhere, BTrackAudio,
         2},
        {"recording nowhere, audio row free", qma::ClipAudio, "kivo-recording", true, false, false, Nowhere, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list()->resetTracks();
        BTrackWidget* main = list()->MiddleTrackWidget();
        if (c.audioRow) {
            BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
            if (c.audioRowUsed) {
                ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), qma::ClipAudio), 500 * 0.1));
            }
        }
        if (c.mainUsed) {
            Add(main, 0, 3000);
        }
        Settle(30);
        ASSERT_EQ(1, main->Index());
        BTrackWidget* before = row(c.row);
        const int rows = list()->count();
        const auto centre = [&](int r) { return QPointF(list()->visualItemRect(list()->item(r)).center()); };
        QPointF pos = c.where == Top      ? QPointF(100, 0)
                      : c.where == Bottom ? centre(rows - 1)
                      : c.where == Main   ? QPointF(1000 * 0.1, centre(1).y())
                                          : QPointF(100, 100000);
        BAssetInfo asset = Asset(c.kind == qma::ClipAudio ? Sound() : Video(), c.kind);
        asset.itemName = QString::fromLatin1(c.itemName);
        BTrackWidget* chosen = list()->GetProperTrack(asset, pos, 0, false, false, true);
        ASSERT_NE(nullptr, chosen);
        if (c.newType < 0) {
            EXPECT_EQ(before, chosen);
            EXPECT_EQ(rows, list()->count());
        } else {
            EXPECT_EQ(rows + 1, list()->count());
            EXPECT_EQ(c.row, chosen->Index());
            EXPECT_EQ(c.newType, chosen->Type());
            EXPECT_FALSE(chosen->IsMainTrack());
        }
    }
}

TEST_F(TrackPlacementTest, RowChoiceEdges)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
    Settle(30);
    const QRect mainRect = list()->visualItemRect(list()->item(main->Index()));

    // Beyond the visible width the row under the pointer's height is hit;
    // the position itself is passed on unchanged.
    QPointF far(list()->width() + 5000.0, mainRect.center().y());
    EXPECT_EQ(main, list()->GetProperTrack(Asset(Video(), qma::ClipVideo), far, 0, false, false, true));
    EXPECT_EQ(list()->width() + 5000.0, far.x());

    // Only marking a needed row: nothing inserted, null returned.
    const int rows = list()->count();
    QPointF top(100, 0);
    EXPECT_EQ(nullptr, list()->GetProperTrack(Asset(Video(), qma::ClipVideo), top, 0, false, false, false));
    EXPECT_TRUE(list()->property("ProbablyInsertTrack").toBool());
    EXPECT_EQ(rows, list()->count());
    // The next choice starts unmarked.
    EXPECT_EQ(main, list()->GetProperTrack(Asset(Video(), qma::ClipVideo), far, 0, false, false, false));
    EXPECT_FALSE(list()->property("ProbablyInsertTrack").toBool());

    // Type 3 is every row, the main track included.
    EXPECT_EQ((QVector<BTrackWidget*>{main, audio}), list()->GetTrackWidgetByType(3));
    EXPECT_EQ((QVector<BTrackWidget*>{main}), list()->GetTrackWidgetByType(BTrackGeneral));
    EXPECT_EQ(nullptr, list()->GetRecordingTrack());
    EXPECT_TRUE(list()->GetRecordingClipArea().isEmpty());
}

TEST_F(TrackPlacementTest, SpeechGoesUnselectedToAFreeAudioRowBelowTheMainTrack)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* caption = Add(main, 4000, 2000);
    BTrackWidget* audio = list()->InsertTrack(main->Index() + 1, BTrackAudio);
    ASSERT_TRUE(caption && audio);
    // The first audio row is taken where the caption starts.
    ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), qma::ClipAudio), 3000 * 0.1));
    Settle(30);

    BAssetInfo speech = Asset(Sound(), qma::ClipAudio);
    emit widget->sigAddTtsItem(speech, nullptr);
    EXPECT_EQ(1, ClipsOf(Sound()).size());

    emit widget->sigAddTtsItem(speech, caption->GetClip());
    ASSERT_EQ(2, ClipsOf(Sound()).size());
    BClipWidget* placed = nullptr;
    for (BClipWidget* w : ClipsOf(Sound())) {
        if (RowOf(w) != audio) {
            placed = w;
        }
    }
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(4000, placed->GetClip()->GetInPoint());
    EXPECT_EQ(BTrackAudio, RowOf(placed)->Type());
    EXPECT_GT(placed->GetTrackIndex(), main->Index());
    EXPECT_FALSE(placed->GetSelected());
}

TEST_F(TrackPlacementTest, TheRecordingRowIsFoundAndChosenForTheRecording)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    Add(main, 0, 3000);
    BAssetInfo recording = Asset(Sound(), qma::ClipAudio);
    recording.itemName = QStringLiteral("kivo-recording");
    list()->AddRecordItem(recording);
    ASSERT_TRUE(Pump([&] { return !list()->GetRecordingTrack().isNull(); }));
    const QPointer<BTrackWidget> track = list()->GetRecordingTrack();
    EXPECT_EQ(BTrackAudio, track->Type());
    EXPECT_GT(track->Index(), main->Index());
    EXPECT_EQ(track->geometry(), list()->GetRecordingClipArea());

    // A recording with no row under the pointer stays on the recording's row,
    // though that row holds other clips.
    ASSERT_NE(nullptr, track->AddClipWidget(Asset(Sound(), qma::ClipAudio), 20000 * 0.1));
    const int rows = list()->count();
    QPointF nowhere(100, 100000);
    EXPECT_EQ(track.data(), list()->GetProperTrack(recording, nowhere, 0, false, false, true));
    EXPECT_EQ(rows, list()->count());
}
