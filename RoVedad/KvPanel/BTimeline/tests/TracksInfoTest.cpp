// The track list's feature summary for the export analytics, gathered from
// real clip widgets: counts, material id lists (repeats kept), keys written
// only when they apply, and the flags read from clips and row marks.
#include <QJsonObject>

#include "QmParams.h"
#include "BClip.h"
#include "MagnetOffFixture.h"

using namespace timeline_test;

namespace {

constexpr int kOpacity = qma::ParamId(qma::MediaParam::Opacity);

class TracksInfoTest : public MagnetOffTest {
protected:
    BAssetInfo Material(const QString& path, int kind, const QString& id)
    {
        BAssetInfo asset = Asset(path, kind);
        asset.type = kind;
        asset.realMaterialId = id;
        return asset;
    }
    BClipWidget* AddAudio(BTrackWidget* row, long long atMs, int audioType, const QString& id)
    {
        BAssetInfo asset = Material(Sound(), 2, id);
        asset.audioType = audioType;
        return row->AddClipWidget(asset, atMs * 0.1, 0, 1000);
    }
};

}  // namespace

TEST_F(TracksInfoTest, SummarisesRowsClipsAndFeatures)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BTrackWidget* upper = list()->InsertTrack(1, BTrackGeneral);
    BTrackWidget* audio = list()->InsertTrack(main->Index() + 1, BTrackAudio);
    ASSERT_TRUE(upper && audio);
    BAssetInfo library = Material(Video(), 1, QStringLiteral("v9"));
    library.assetItemType = 9;
    BClipWidget* first = main->AddClipWidget(library, 0, 0, 2000);
    ASSERT_TRUE(first);
    // Three joined clips with two transitions of the same material.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Add(upper, i * 2000, 2000));
    }
    for (int i = 1; i < 3; ++i) {
        upper->AddClipWidget(Material(QString(), qma::ClipTransition, QStringLiteral("t1")), (i * 2000 - 100) * 0.1);
    }
    ASSERT_TRUE(AddAudio(audio, 0, 2, QStringLiteral("m1")));
    ASSERT_TRUE(AddAudio(audio, 1500, 3, QStringLiteral("s1")));
    ASSERT_TRUE(AddAudio(audio, 3000, 1, QString()));
    Settle(50);

    QJsonObject info = list()->TracksInfo();
    EXPECT_EQ(2, info.value("video_tracks").toInt());
    EXPECT_EQ(1, info.value("audio_tracks").toInt());
    EXPECT_EQ(4, info.value("video_count").toInt());
    EXPECT_EQ(0, info.value("pic_count").toInt());
    EXPECT_EQ("v9", info.value("videos").toString());
    EXPECT_EQ("t1;t1", info.value("transitions").toString()) << "both transitions are listed";
    EXPECT_EQ("m1", info.value("bgms").toString());
    EXPECT_EQ("s1", info.value("sounds").toString());
    EXPECT_EQ("", info.value("filters").toString());
    EXPECT_TRUE(info.value("LocalBgm").toBool());
    EXPECT_FALSE(info.value("KeyFrame").toBool(true));
    EXPECT_FALSE(info.value("split").toBool(true));
    for (const char* absent : {"tts", "fonts", "shot_duration", "SeparateAudio", "BgmSpeedChange", "VideoUpend",
                               "RecordingToText", "useCloneVoice"}) {
        EXPECT_FALSE(info.contains(QLatin1String(absent))) << absent;
    }

    // Key frames, a split mark, speech and a cloned voice, a sped-up song.
    ASSERT_TRUE(first->GetClip()->AddKeyframe(500, kOpacity, QVariant(int(50)), true));
    upper->UsageMarks().insert("split", true);
    audio->UsageMarks().insert("SeparateAudio", true);
    ASSERT_TRUE(AddAudio(audio, 4500, 6, QStringLiteral("voice1")));
    ASSERT_TRUE(AddAudio(audio, 6000, 7, QStringLiteral("voice2")));
    BSpeedInfo fast;
    fast.speedRate = 2.0;
    audio->clipWidgets().first()->GetClip()->SetSpeed(fast, false);
    list()->UsageMarks().insert("VoiceToText", true);
    info = list()->TracksInfo();
    EXPECT_TRUE(info.value("KeyFrame").toBool());
    EXPECT_TRUE(info.value("split").toBool());
    EXPECT_TRUE(info.value("SeparateAudio").toBool());
    EXPECT_EQ("voice1;voice2", info.value("tts").toString());
    EXPECT_TRUE(info.value("useCloneVoice").toBool());
    EXPECT_TRUE(info.value("BgmSpeedChange").toBool());
    EXPECT_FALSE(info.contains("VoiceToText")) << "only with a subtitle clip on the rows";
}
