// Row operations beyond placing assets: the voice-over recording markers,
// clips whose lost file is found again, pasted missing-source clips, the
// detached audio clip and the drop shadow.
#include "TimelineFixture.h"

#include <QSignalSpy>

#include "BClip.h"
#include "BTrack.h"
#include "KvTestApp.h"

using namespace timeline_test;

namespace {

BAssetInfo Recording(const QString& name, const QString& path, long long duration)
{
    BAssetInfo asset;
    asset.type = 2;
    asset.itemName = name;
    asset.srcPath = path;
    asset.duration = duration;
    asset.audioType = 4;
    return asset;
}

QList<BClipWidget*> Live(BTrackWidget* row)
{
    QList<BClipWidget*> out;
    for (const QPointer<BClipWidget>& w : row->clipWidgets()) {
        if (w) {
            out << w.data();
        }
    }
    return out;
}

}  // namespace

class TrackEditsTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
    }
};

TEST_F(TrackEditsTest, RecordingGrowsThenTakesItsPlaceOverTheRow)
{
    BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
    // [before 0 .. 1500] [inside 1600 .. 2000] [after 3500 .. 6500]
    BClipWidget* before = audio->AddClipWidget(Asset(Sound(), 2), 0);
    ASSERT_NE(nullptr, before);
    before->GetClip()->UpdateTrimOut(1500);
    BClipWidget* inside = audio->AddClipWidget(Asset(Sound(), 2), 160);
    ASSERT_NE(nullptr, inside);
    inside->GetClip()->UpdateTrimOut(400);
    BClipWidget* after = audio->AddClipWidget(Asset(Sound(), 2), 350);
    ASSERT_NE(nullptr, after);
    ASSERT_EQ(1500, before->GetClip()->GetOutPoint());
    ASSERT_EQ(1600, inside->GetClip()->GetInPoint());
    ASSERT_EQ(2000, inside->GetClip()->GetOutPoint());
    ASSERT_EQ(3500, after->GetClip()->GetInPoint());
    QPointer<BClipWidget> insideGuard(inside);

    timeline->SetCurPos(1000, false);
    EXPECT_EQ(nullptr, audio->AddClipWidget(Recording("kivo-recording", QString(), 0), 0));
    EXPECT_TRUE(audio->HasRecordingClip());
    EXPECT_TRUE(audio->RecordingActive());
    ASSERT_NE(nullptr, audio->RecordingFrame());
    EXPECT_EQ(100, audio->RecordingFrame()->x());

    timeline->SetCurPos(2500, false);
    Settle();       // the row gets its width
    audio->grab();  // and is painted
    EXPECT_EQ(150, audio->RecordingFrame()->width());
    auto* title = audio->RecordingFrame()->findChild<QLabel*>("recordingClipTitle");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("00:02", title->text());

    // Sound captured: the segment covers 1000 .. 4000.
    QSignalSpy translate(audio, &BTrackWidget::sigTranslateClip);
    EXPECT_EQ(nullptr, audio->AddClipWidget(Recording("kivo-recorded-needTranslate", Sound(), 3000), 0));
    EXPECT_TRUE(audio->RecordedClipMade());
    EXPECT_FALSE(audio->RecordingActive());
    EXPECT_EQ(nullptr, audio->RecordingFrame());
    EXPECT_TRUE(insideGuard.isNull());
    EXPECT_EQ(0, before->GetClip()->GetInPoint());
    EXPECT_EQ(1000, before->GetClip()->GetOutPoint());
    EXPECT_EQ(4000, after->GetClip()->GetInPoint());
    EXPECT_EQ(6500, after->GetClip()->GetOutPoint());
    const QList<BClipWidget*> clips = Live(audio);
    ASSERT_EQ(3, clips.size());
    BClipWidget* recorded = clips.last();
    EXPECT_EQ(1000, recorded->GetClip()->GetInPoint());
    EXPECT_EQ(4000, recorded->GetClip()->GetOutPoint());
    EXPECT_EQ(4000, static_cast<long long>(timeline->GetCurPos()));
    EXPECT_EQ(1, translate.count());
}

TEST_F(TrackEditsTest, RecordingMarkersSetTheRowState)
{
    // (marker, recording before, file, duration) -> (clip made, holds the
    // recording clip, still recording)
    struct Case {
        const char* name;
        bool activeBefore;
        bool withFile;
        long long duration;
        bool made, holds, active;
    };
    const Case cases[] = {
        {"kivo-recorded", true, true, 2000, true, true, false},
        {"kivo-recorded", true, true, 800, false, true, false},  // under 1 s
        {"kivo-record-end", true, true, 2000, true, true, true},
        {"kivo-record-end", true, true, 500, false, true, false},
        {"kivo-record-end", false, true, 2000, true, false, false},
        {"kivo-record-end", false, true, 500, false, true, false},
        {"kivo-record-end", false, false, 2000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " active " + std::to_string(c.activeBefore) + " duration " +
                     std::to_string(c.duration) + " file " + std::to_string(c.withFile));
        BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
        timeline->SetCurPos(10000, false);
        if (c.activeBefore) {
            audio->AddClipWidget(Recording("kivo-recording", QString(), 0), 0);
        }
        const int clipsBefore = Live(audio).size();
        audio->AddClipWidget(Recording(c.name, c.withFile ? Sound() : QString(), c.duration), 0);
        EXPECT_EQ(c.made, audio->RecordedClipMade());
        EXPECT_EQ(c.made ? clipsBefore + 1 : clipsBefore, Live(audio).size());
        EXPECT_EQ(c.holds, audio->HasRecordingClip());
        EXPECT_EQ(c.active, audio->RecordingActive());
        EXPECT_EQ(nullptr, audio->RecordingFrame());
        list()->resetTracks();
    }
}

TEST_F(TrackEditsTest, LostClipComesBackFromTheFoundFile)
{
    const QString lost = MediaDir() + "lost.mp4";
    const QString found = MediaDir() + "found.clip.mp4";
    QFile::remove(lost);
    QFile::remove(found);
    ASSERT_TRUE(QFile::copy(Video(), lost));
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* original = general->AddClipWidget(Asset(lost, 1), 200);
    ASSERT_NE(nullptr, original);
    QJsonObject saved = original->toJson();
    delete original;
    ASSERT_TRUE(QFile::remove(lost));

    int error = 0;
    QJsonObject errors;
    BClipWidget* missing = general->AddClipWidget(saved, error, errors);
    ASSERT_NE(nullptr, missing);
    ASSERT_EQ(qma::ClipMissing, missing->Type());
    const int missingX = missing->x();

    // A file that is not there changes nothing.
    general->RestoreClipWidget(lost, MediaDir() + "nowhere.mp4");
    ASSERT_EQ(1, Live(general).size());
    EXPECT_EQ(missing, Live(general).first());

    ASSERT_TRUE(QFile::copy(Video(), found));
    general->RestoreClipWidget(lost, found);
    const QList<BClipWidget*> clips = Live(general);
    ASSERT_EQ(1, clips.size());
    BClipWidget* back = clips.first();
    EXPECT_EQ(qma::ClipVideo, back->Type());
    EXPECT_EQ(found, back->AssetInfo().srcPath);
    EXPECT_EQ("found.clip", back->AssetInfo().displayName);
    EXPECT_EQ("found.clip.mp4", back->AssetInfo().itemName);
    EXPECT_EQ(2000, back->GetClip()->GetInPoint());
    EXPECT_EQ(10000, back->GetClip()->GetOutPoint() - back->GetClip()->GetInPoint());
    EXPECT_EQ(missingX, back->x());
}

TEST_F(TrackEditsTest, PastedMissingClipKeepsTheCopiedRecord)
{
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    BAssetInfo gone = Asset(MediaDir() + "never-was.mp4", 1);
    int error = 0;
    QJsonObject errors;
    QJsonObject clip{{"inPoint", 0}, {"m_id", 7}, {"duration", 10000}, {"AssetInfo", BAssetInfoToJson(gone, 1, 0)}};
    BClipWidget* missing = general->AddClipWidget(clip, error, errors);
    ASSERT_NE(nullptr, missing);
    ASSERT_EQ(qma::ClipMissing, missing->Type());
    BClipWidget* video = general->AddClipWidget(Asset(Video(), 1), 2000);
    ASSERT_NE(nullptr, video);

    general->CloneClipJson(missing, R"({"copiedSetting": 42})");
    general->CloneClipJson(video, R"({"copiedSetting": 42})");
    EXPECT_EQ(42, missing->toJson().value("copiedSetting").toInt());
    EXPECT_FALSE(video->toJson().contains("copiedSetting"));
}

TEST_F(TrackEditsTest, DetachedAudioLandsOnTheRowWithTheSourceMarks)
{
    BClipWidget* video = list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0);
    ASSERT_NE(nullptr, video);
    video->GetClip()->SetMarkSet({500, 1500});
    BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
    BAssetInfo asset = video->AssetInfo();
    asset.type = 2;
    asset.audioType = 5;

    EXPECT_EQ(nullptr, audio->AddDetachedAudioClipFrom(asset, QPointer<BClip>()));
    BClipWidget* detached = audio->AddDetachedAudioClipFrom(asset, video->GetClip());
    ASSERT_NE(nullptr, detached);
    EXPECT_EQ(qma::ClipAudio, detached->Type());
    EXPECT_EQ(video->GetClip()->GetInPoint(), detached->GetClip()->GetInPoint());
    EXPECT_EQ(video->GetClip()->GetOutPoint(), detached->GetClip()->GetOutPoint());
    EXPECT_EQ(video->GetClip()->GetMarkSet(), detached->GetClip()->GetMarkSet());
    EXPECT_TRUE(audio->UsageMarks().value("SeparateAudio").toBool());
}

TEST_F(TrackEditsTest, DropShadowOnlyWhileMovingOrDragging)
{
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    Settle();
    general->SetMovingBack(100, 200);
    const QPoint inside(200, general->height() / 2);
    // The row is as wide as the timeline's content (over a million pixels at
    // this zoom, past what PNG allows): look at its start only.
    const QRect start(0, 0, 800, general->height());
    const QColor plain = general->grab(start).toImage().pixelColor(inside);

    widget->Config()->setMovingClipWidget(true);
    const QImage shadow = general->grab(start).toImage();
    EXPECT_NE(plain, shadow.pixelColor(inside));
    EXPECT_EQ(plain, shadow.pixelColor(QPoint(400, general->height() / 2)));
    EXPECT_TRUE(shadow.save(kivotest::ArtifactDir("timeline") + "/row-drop-shadow.png"));

    general->SetMovingBack(0, 0);
    EXPECT_EQ(plain, general->grab(start).toImage().pixelColor(inside));
    widget->Config()->setMovingClipWidget(false);
}
