// The timeline track against the real engine: placing clips on the frame
// grid, the transition check, split, move, copy and paste, the notices to the
// current timeline, and exports of edited timelines compared frame by frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "BClip.h"
#include "BClipboard.h"
#include "BImageClip.h"
#include "BMissClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "BTransitionClip.h"
#include "ModelEngineFixture.h"

namespace {

using model_test::MediaDir;

// Media made once per binary with ffmpeg; empty when ffmpeg failed.
std::string MakeMedia(const std::string& name, const std::string& args)
{
    const std::string path = MediaDir().file(name);
    return bridge_test::Ffmpeg(args + " '" + path + "'") ? path : std::string();
}

// 10 s of small test picture at 30 fps, quick to make.
const std::string& TenSeconds()
{
    static const std::string path =
        MakeMedia("ten.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=10 -c:v libx264 -preset ultrafast "
                             "-pix_fmt yuv420p");
    return path;
}

// 6 s at 30 fps of flat pictures whose brightness rises by 1.4 levels a
// frame, for the exports: cheap enough to encode that the export's small
// bit rate keeps them near lossless, while a picture one frame off shows
// as a PSNR below 46 dB.
const std::string& ShortClip()
{
    static const std::string path = MakeMedia(
        "short.mp4", "-f lavfi -i color=black:size=320x180:rate=30:duration=6 -vf \"geq=lum='N*1.4':cb=128:cr=128\" "
                     "-c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p");
    return path;
}

// The same rising brightness, small and 5 s long, for the freeze export.
const std::string& SmallRamp()
{
    static const std::string path = MakeMedia(
        "ramp.mp4", "-f lavfi -i color=black:size=160x90:rate=30:duration=5 -vf \"geq=lum='N*1.4':cb=128:cr=128\" "
                    "-c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p");
    return path;
}

// 4 s of small picture with a 440 Hz tone.
const std::string& WithSound()
{
    static const std::string path = MakeMedia(
        "sound.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=4 -f lavfi -i sine=frequency=440:duration=4 "
                     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
    return path;
}

// 2 s of black, the media of black blocks.
const std::string& BlackClip()
{
    static const std::string path =
        MakeMedia("black.mp4", "-f lavfi -i color=black:size=160x90:rate=30:duration=2 -c:v libx264 -preset ultrafast "
                               "-pix_fmt yuv420p");
    return path;
}

// 1020 ms of picture: its end lies 20 ms after a frame of the 30 fps grid.
const std::string& OddLengthClip()
{
    static const std::string path =
        MakeMedia("odd.mp4", "-f lavfi -i testsrc2=size=160x90:rate=50:duration=1.02 -c:v libx264 -preset ultrafast "
                             "-pix_fmt yuv420p");
    return path;
}

BAssetInfo Asset(int type, const std::string& path, long long duration = 0)
{
    BAssetInfo asset;
    asset.type = type;
    asset.srcPath = QString::fromStdString(path);
    asset.itemName = QStringLiteral("item");
    asset.duration = duration;
    return asset;
}

// The smallest per-frame PSNR between the pictures of two files (99 for
// identical frames); -1 when the frame counts differ or ffmpeg failed.
double MinFramePsnr(const std::string& a, const std::string& b)
{
    const std::string countA = bridge_test::Probe(a, "v:0", "stream=nb_read_frames", "-count_frames");
    const std::string countB = bridge_test::Probe(b, "v:0", "stream=nb_read_frames", "-count_frames");
    if (countA.empty() || countA != countB) {
        ADD_FAILURE() << "frame counts " << countA << " and " << countB;
        return -1;
    }
    const std::string stats = bridge_test::Capture("ffmpeg -nostdin -hide_banner -loglevel error -i '" + a + "' -i '" +
                                                   b + "' -lavfi '[0:v][1:v]psnr=stats_file=-' -f null - 2>/dev/null");
    std::istringstream lines(stats);
    std::string line;
    double lowest = 99;
    int frames = 0;
    while (std::getline(lines, line)) {
        const auto at = line.find("psnr_avg:");
        if (at == std::string::npos) {
            continue;
        }
        ++frames;
        const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
        if (value != "inf") {
            lowest = std::min(lowest, std::stod(value));
        }
    }
    return frames == std::stoi(countA) ? lowest : -1;
}

// Mean brightness of frame n of a file; -1 when ffmpeg gives none.
double FrameLuma(const std::string& file, int n)
{
    const std::string out = bridge_test::Capture(
        "ffmpeg -nostdin -hide_banner -loglevel error -i '" + file + "' -vf \"select='eq(n\\," + std::to_string(n) +
        ")',signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-\" -f null - 2>/dev/null");
    const auto at = out.find('=');
    return at == std::string::npos ? -1 : std::stod(out.substr(at + 1));
}

// Mean brightness of every frame of a file, in order; empty when ffmpeg fails.
std::vector<double> FrameLumas(const std::string& file)
{
    const std::string out = bridge_test::Capture(
        "ffmpeg -nostdin -hide_banner -loglevel error -i '" + file +
        "' -vf \"signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-\" -f null - 2>/dev/null");
    std::vector<double> lumas;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("YAVG=");
        if (at != std::string::npos) {
            lumas.push_back(std::stod(line.substr(at + 5)));
        }
    }
    return lumas;
}

class TrackEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        model_test::EnsureEngineApp();
        BEngineManager::Register();
    }
    static void TearDownTestSuite()
    {
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, BEngineManager::Inst());
        ASSERT_FALSE(TenSeconds().empty());
        timeline = BEngineManager::Inst()->MainTimeline();
        ASSERT_TRUE(timeline);
        track.reset(new BTrack(1, timeline));
        ASSERT_TRUE(track->IsValid());
    }
    void TearDown() override
    {
        track.reset();
        spare.reset();
    }

    // A clip of the file starting exactly at in, visible for the given length.
    QPointer<BClip> Place(BTrack* on, long long in, long long visible, const std::string& path)
    {
        QPointer<BClip> clip = on->InsertClip(Asset(qma::ClipVideo, path), in);
        if (clip) {
            clip->UpdateTrimOut(clip->GetTrimIn() + visible);
            clip->UpdateInPoint(in);
        }
        return clip;
    }

    // Exports the main timeline and waits for the end of the export.
    bool Export(const std::string& path, int width = 320, int height = 180)
    {
        bool done = false;
        auto connection = QObject::connect(timeline, &BTimeline::sigMakeDone, [&] { done = true; });
        qma::QmMakeConfig config;
        config.width = width;
        config.height = height;
        BEngineManager::Inst()->MakeTimeline(QString::fromStdString(path), config, timeline);
        const bool ended = model_test::Pump([&] { return done; }, 60000);
        QObject::disconnect(connection);
        return ended && timeline->LastExportRes() == qma::MakeSucceeded;
    }

    QPointer<BTimeline> timeline;
    std::unique_ptr<BTrack> track;
    std::unique_ptr<BTrack> spare;
};

TEST_F(TrackEditTest, InsertedClipsStartAndEndOnTheFrameGrid)
{
    ASSERT_FALSE(OddLengthClip().empty());
    struct Case {
        const std::string& path;
        long long time;
        long long in;
        long long visible;
    };
    const Case cases[] = {
        {TenSeconds(), 1010, 1000, 10000},
        {TenSeconds(), 1017, 1033, 10000},  // ends 33 ms after a grid frame: kept
        {OddLengthClip(), 0, 0, 1000},      // ends 20 ms after a grid frame: cut back
    };
    for (const Case& c : cases) {
        BTrack fresh(2, timeline);
        QPointer<BClip> clip = fresh.InsertClip(Asset(qma::ClipVideo, c.path), c.time);
        ASSERT_TRUE(clip) << c.time;
        EXPECT_EQ(c.in, clip->GetInPoint()) << c.time;
        EXPECT_EQ(c.visible, clip->GetVisibleDuration()) << c.time;
        EXPECT_EQ(qma::ClipVideo, clip->GetClipType());
        EXPECT_EQ(QString::fromStdString(c.path), clip->AssetInfo().srcPath);
    }
}

TEST(TrackTransitionLengthTest, OnlyTransitionsRestoredFromADraftKeepTheirLength)
{
    model_test::EnsureEngineApp();  // the asset record holds a picture
    struct Case {
        const char* name;
        long long duration;
        int length;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"fadekivo-from-draft", 5000, 5000, "fade"},
        {"fadekivo-from-draft", 50, 1000, "fade"},  // outside 100..10000
        {"fadekivo-from-draft", 10001, 1000, "fade"},
        {"fadekivo-from-draft", 100, 100, "fade"},
        {"fade", 5000, 1000, "fade"},  // new from the material list
        {"fadekivo-from-DRAFT", 5000, 1000, "fadekivo-from-DRAFT"},
        {"kivo-from-draft-fade", 5000, 1000, "kivo-from-draft-fade"},
    };
    for (const Case& c : cases) {
        BAssetInfo asset;
        asset.type = qma::ClipTransition;
        asset.itemName = QString::fromUtf8(c.name);
        asset.duration = c.duration;
        EXPECT_EQ(c.length, BTrack::TransitionDurationFor(asset)) << c.name << " " << c.duration;
        EXPECT_EQ(QString::fromUtf8(c.nameAfter), asset.itemName) << c.name;
    }
}

TEST_F(TrackEditTest, EachKindGetsItsClassAndLength)
{
    ASSERT_FALSE(BlackClip().empty());
    BAssetInfo picture = Asset(qma::ClipPicture, TenSeconds(), 2500);
    BAssetInfo missing = Asset(qma::ClipMissing, TenSeconds());
    missing.originClipType = qma::ClipVideo;
    missing.originDuration = 8000;
    missing.originSrcFile = QStringLiteral("/gone/away.mp4");
    BAssetInfo black = Asset(qma::ClipBlack, BlackClip(), 1200);

    QPointer<BClip> video = track->CreateClip(Asset(qma::ClipVideo, TenSeconds(), 2500), 0, false);
    ASSERT_TRUE(video);
    EXPECT_STREQ("BClip", video->metaObject()->className());
    EXPECT_EQ(10000, video->GetVisibleDuration()) << "a video keeps its media's length";

    QPointer<BClip> still = track->CreateClip(picture, 11000, false);
    ASSERT_TRUE(qobject_cast<BImageClip*>(still.data()));
    EXPECT_EQ(2500, still->GetVisibleDuration()) << "a picture takes the asset's duration";
    EXPECT_EQ(picture.srcPath, still->AssetInfo().srcPath);

    void* copiedItem = track->qma::QmTrack::CopyClip(still, 14000);
    QPointer<BClip> kept = track->CreateClip(copiedItem, "kept", qma::ClipPicture, picture, false, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(still->GetVisibleDuration(), kept->GetVisibleDuration()) << "keep-length leaves the engine's length";

    QPointer<BClip> gone = track->CreateClip(missing, 20000, false);
    auto* missingClip = qobject_cast<BMissClip*>(gone.data());
    ASSERT_TRUE(missingClip);
    EXPECT_EQ(qma::ClipVideo, missingClip->OriginClipType());
    EXPECT_EQ(8000, missingClip->OriginDuration());
    EXPECT_EQ(QStringLiteral("/gone/away.mp4"), missingClip->OriginSrcFile());
    EXPECT_TRUE(missingClip->CanBeSwitched());

    QPointer<BClip> block = track->CreateClip(black, 31000, false);
    ASSERT_TRUE(block);
    EXPECT_EQ(1200, block->GetVisibleDuration()) << "a black block always takes the asset's duration";

    EXPECT_TRUE(track->CreateClip(nullptr, "none", qma::ClipVideo, picture, true, false).isNull());
    EXPECT_EQ(5, track->GetClips().size());
}

TEST_F(TrackEditTest, BlackBlockGoesToItsTimeWithoutNotice)
{
    ASSERT_FALSE(BlackClip().empty());
    int added = 0;
    int removed = 0;
    QObject listener;
    QObject::connect(timeline, &BTimeline::sigClipAdd, &listener, [&](QPointer<BClip>) { ++added; });
    QObject::connect(timeline, &BTimeline::sigClipRemoved, &listener, [&] { ++removed; });

    QPointer<BClip> video = Place(track.get(), 0, 3999, TenSeconds());
    ASSERT_TRUE(video);
    EXPECT_EQ(3999, video->GetOutPoint());
    EXPECT_EQ(4000, track->GetClipsMaxOutPoint());
    EXPECT_EQ(1, added);

    QPointer<BClip> black = track->InsertClip(Asset(qma::ClipBlack, BlackClip(), 1500), 5000);
    ASSERT_TRUE(black);
    EXPECT_EQ(qma::ClipBlack, black->GetClipType());
    EXPECT_EQ(5000, black->GetInPoint());
    EXPECT_EQ(1500, black->GetVisibleDuration());
    EXPECT_EQ(1, added) << "a black block is not announced";
    EXPECT_EQ((QList<QPointer<BClip>>{video, black}), track->GetClips());

    // A clip that goes away is announced; the track's own end is not.
    delete black.data();
    EXPECT_EQ(1, removed);
    EXPECT_EQ(QList<QPointer<BClip>>{video}, track->GetClips());
    track.reset();
    EXPECT_EQ(1, removed);
    EXPECT_TRUE(video.isNull());
}

TEST_F(TrackEditTest, TransitionCheckNamesWhyAPairCannotTakeOne)
{
    ASSERT_FALSE(BlackClip().empty());
    EXPECT_EQ(BTrack::FailNoClips, track->CheckAbleAddTransition(0, 1));
    track->CheckAbleAddTransition(100);
    EXPECT_EQ(BTrack::FailNoPair, track->GetFailReason()) << "no clip at the time";

    struct Case {
        const char* name;
        long long firstLength;
        long long gap;
        bool blackSecond;
        long long timeFromCut;  // where the transition is asked for
        int reason;
    };
    const Case cases[] = {
        {"touching", 500, 0, false, 0, BTrack::FailNone},
        {"one frame apart", 500, 33, false, 0, BTrack::FailNone},
        {"40 ms apart", 493, 40, false, 0, BTrack::FailNoPair},
        {"short neighbour", 150, 0, false, 0, BTrack::FailTooShort},
        {"black neighbour", 500, 0, true, 0, BTrack::FailBlackBlock},
        {"left half of the first clip", 500, 0, false, -400, BTrack::FailNoPair},
    };
    for (const Case& c : cases) {
        BTrack pair(2, timeline);
        QPointer<BClip> first = Place(&pair, 0, c.firstLength, TenSeconds());
        ASSERT_TRUE(first) << c.name;
        const long long cut = first->GetOutPoint();
        QPointer<BClip> second = c.blackSecond ? pair.InsertClip(Asset(qma::ClipBlack, BlackClip(), 500), cut + c.gap)
                                               : Place(&pair, cut + c.gap, 500, TenSeconds());
        ASSERT_TRUE(second) << c.name;
        ASSERT_EQ(cut + c.gap, second->GetInPoint()) << c.name;
        pair.CheckAbleAddTransition(cut + c.timeFromCut);
        EXPECT_EQ(c.reason, pair.GetFailReason()) << c.name;
    }
}

TEST_F(TrackEditTest, SplitLeavesTwoClipsWithTheSettingsAndMarksOfEachHalf)
{
    QPointer<BClip> left = track->InsertClip(Asset(qma::ClipVideo, TenSeconds()), 0);
    ASSERT_TRUE(left);
    left->SetMarkSet({1000, 6000});
    SBMatting keying;
    keying.mattingOpen = 1;
    keying.mattingColor = 0x0000FF;
    left->SetMattingInfo(keying);
    left->SetFontId(7);
    left->SetNetworkFontId(8);

    EXPECT_TRUE(track->SplitClip(left, left->GetInPoint()).isNull());
    EXPECT_TRUE(track->SplitClip(left, left->GetOutPoint()).isNull());
    EXPECT_TRUE(track->SplitClip(nullptr, 4000).isNull());
    ASSERT_EQ(1, track->GetClips().size());

    QPointer<BClip> right = track->SplitClip(left, 4000);
    ASSERT_TRUE(right);
    EXPECT_EQ((QList<QPointer<BClip>>{left, right}), track->GetClips());
    EXPECT_EQ(4000, left->GetOutPoint());
    EXPECT_EQ(4000, right->GetInPoint());
    EXPECT_EQ(10000, right->GetOutPoint());
    EXPECT_EQ(4000, right->GetTrimIn());
    EXPECT_EQ(qma::ClipVideo, right->GetClipType());
    EXPECT_NE(left->GetId(), right->GetId());
    EXPECT_EQ(QSet<long long>{1000}, left->GetMarkSet());
    EXPECT_EQ(QSet<long long>{6000}, right->GetMarkSet());
    EXPECT_EQ(0x0000FF, right->MattingInfo().mattingColor);
    EXPECT_EQ(1, right->MattingInfo().mattingOpen);
    EXPECT_EQ(7, right->FontId());
    EXPECT_EQ(8, right->NetworkFontId());
    EXPECT_EQ(left->AssetInfo().srcPath, right->AssetInfo().srcPath);
}

TEST_F(TrackEditTest, MoveMakesOneNewOwnerOrNone)
{
    QPointer<BClip> clip = track->InsertClip(Asset(qma::ClipVideo, TenSeconds()), 0);
    ASSERT_TRUE(clip);
    clip->SetFontId(11);
    void* item = clip->Item();

    // A track of another engine: the engine refuses, nothing is wrapped.
    BTimeline other;
    ASSERT_TRUE(other.Init());
    {
        BTrack foreign(1, &other);
        ASSERT_TRUE(foreign.IsValid());
        EXPECT_TRUE(foreign.MoveClip(clip, 0).isNull());
        EXPECT_TRUE(foreign.GetClips().isEmpty());
    }
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->qma::QmClip::IsValid());
    EXPECT_EQ(QList<QPointer<BClip>>{clip}, track->GetClips());

    // A move the engine makes: the new object owns the item, the old one not.
    spare.reset(new BTrack(2, timeline));
    QPointer<BClip> moved = spare->MoveClip(clip, 2000);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved.data(), clip.data());
    EXPECT_EQ(item, moved->Item());
    EXPECT_EQ(2000, moved->GetInPoint());
    EXPECT_EQ(11, moved->FontId());
    EXPECT_FALSE(clip->qma::QmClip::IsValid());
    EXPECT_TRUE(track->GetClips().isEmpty());
    EXPECT_EQ(QList<QPointer<BClip>>{moved}, spare->GetClips());
    delete clip.data();  // the old object lets the item be
    EXPECT_TRUE(moved->qma::QmClip::IsValid());
    EXPECT_EQ(QList<QPointer<BClip>>{moved}, spare->GetClips());
}

TEST_F(TrackEditTest, CopyAndPasteMakeIndependentClips)
{
    QPointer<BClip> source = Place(track.get(), 0, 2000, TenSeconds());
    ASSERT_TRUE(source);
    SBMatting keying;
    keying.mattingOpen = 1;
    source->SetMattingInfo(keying);

    spare.reset(new BTrack(2, timeline));
    QPointer<BClip> copy = spare->CopyClip(source, 3000);
    ASSERT_TRUE(copy);
    EXPECT_NE(source->Item(), copy->Item());
    EXPECT_EQ(3000, copy->GetInPoint());
    EXPECT_EQ(2000, copy->GetVisibleDuration());
    EXPECT_EQ(1, copy->MattingInfo().mattingOpen);
    EXPECT_NE(source->GetId(), copy->GetId());

    // An entry as the clipboard keeps it: identity, marks, freeze flag,
    // fonts and speed come back on the pasted clip.
    BClipBoardInfo entry;
    entry.m_clipIndex = source->Item();
    entry.m_assetInfo = source->AssetInfo();
    entry.m_markSet = {500};
    entry.m_id = 4242;
    entry.m_cloneId = true;
    entry.m_freezeImage = true;
    entry.m_fontId = 3;
    entry.m_networkFontId = 4;
    entry.m_speedInfo.speedRate = 2.0;
    QPointer<BClip> pasted = spare->PasteClip(&entry, 6000);
    ASSERT_TRUE(pasted);
    EXPECT_NE(source->Item(), pasted->Item());
    EXPECT_EQ(6000, pasted->GetInPoint());
    EXPECT_EQ(4242, pasted->GetId());
    EXPECT_EQ(QSet<long long>{500}, pasted->GetMarkSet());
    EXPECT_TRUE(pasted->IsFreezeImage());
    EXPECT_EQ(3, pasted->FontId());
    EXPECT_EQ(4, pasted->NetworkFontId());
    EXPECT_DOUBLE_EQ(2.0, pasted->SpeedInfo().speedRate);

    EXPECT_TRUE(spare->PasteClip(static_cast<BClipBoardInfo*>(nullptr), 0).isNull());
    EXPECT_TRUE(spare->PasteClip(static_cast<BClipboard*>(nullptr), 0, 0).isNull());
    EXPECT_EQ((QList<QPointer<BClip>>{copy, pasted}), spare->GetClips());
    EXPECT_EQ(QList<QPointer<BClip>>{source}, track->GetClips());
}

// Every output frame shows its own source frame, so a split changes nothing
// in the export.
TEST_F(TrackEditTest, SplitTimelineExportsLikeTheUnsplitOne)
{
    ASSERT_FALSE(ShortClip().empty());
    QPointer<BClip> clip = track->InsertClip(Asset(qma::ClipVideo, ShortClip()), 0);
    ASSERT_TRUE(clip);
    ASSERT_EQ(6000, clip->GetOutPoint());
    const std::string whole = MediaDir().file("whole.mp4");
    const std::string split = MediaDir().file("split.mp4");
    ASSERT_TRUE(Export(whole));
    ASSERT_TRUE(track->SplitClip(clip, 4000));
    ASSERT_TRUE(Export(split));
    EXPECT_GT(MinFramePsnr(whole, split), 50.0);
    // The pictures are the source's, not an empty movie.
    EXPECT_NEAR(119 * 1.4, FrameLuma(split, 119), 3);
    EXPECT_NEAR(120 * 1.4, FrameLuma(split, 120), 3);
}

TEST_F(TrackEditTest, FreezeAddsThreeSecondsOfOneFrameToTheExport)
{
    ASSERT_FALSE(SmallRamp().empty());
    QPointer<BClip> clip = track->InsertClip(Asset(qma::ClipVideo, SmallRamp()), 0);
    ASSERT_TRUE(clip);
    ASSERT_EQ(5000, clip->GetOutPoint());
    const long long before = timeline->GetDuration();

    QPointer<BClip> still;
    QPointer<BClip> right = track->FreezeClip(clip, 4000, still);
    ASSERT_TRUE(right);
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->IsFreezeImage());
    EXPECT_EQ(qma::ClipPicture, still->AssetInfo().type);
    EXPECT_TRUE(QFileInfo(still->GetFileNamePath()).isFile()) << still->GetFileNamePath().toStdString();
    EXPECT_EQ((QList<QPointer<BClip>>{clip, still, right}), track->GetClips());
    EXPECT_EQ(4000, clip->GetOutPoint());
    EXPECT_EQ(4000, still->GetInPoint());
    EXPECT_EQ(7000, still->GetOutPoint());
    EXPECT_EQ(7000, right->GetInPoint());
    EXPECT_EQ(before + 3000, timeline->GetDuration());

    const std::string frozen = MediaDir().file("frozen.mp4");
    ASSERT_TRUE(Export(frozen, 160, 90));
    const std::vector<double> lumas = FrameLumas(frozen);
    ASSERT_EQ(240u, lumas.size()) << "8 s at 30 fps";
    // 4.0 to 7.0 s holds one picture, the source's frame at 4 s; the source
    // brightens by 1.4 a frame, so a moving picture would show at once.
    const auto held = std::minmax_element(lumas.begin() + 120, lumas.begin() + 210);
    EXPECT_LT(*held.second - *held.first, 0.7) << *held.first << " to " << *held.second;
    EXPECT_NEAR(120 * 1.4, lumas[150], 3);
    // The source goes on from 4 s after the still.
    EXPECT_NEAR(121 * 1.4, lumas[211], 3);
    EXPECT_NEAR(119 * 1.4, lumas[119], 3);
}

TEST_F(TrackEditTest, DetachedSoundBecomesAnAudioClip)
{
    ASSERT_FALSE(WithSound().empty());
    QPointer<BClip> video = Place(track.get(), 1000, 3000, WithSound());
    ASSERT_TRUE(video);
    ASSERT_FALSE(video->IsAudioDetached());

    spare.reset(new BTrack(2, timeline));
    QPointer<BClip> sound = spare->DetachClipAudio(video);
    ASSERT_TRUE(sound);
    EXPECT_EQ(qma::ClipAudio, sound->GetClipType());
    EXPECT_NE(video->Item(), sound->Item());
    EXPECT_EQ(QList<QPointer<BClip>>{sound}, spare->GetClips());
    EXPECT_EQ(video->GetInPoint(), sound->GetInPoint());
    EXPECT_EQ(video->GetTrimIn(), sound->GetTrimIn());
    EXPECT_EQ(video->GetVisibleDuration(), sound->GetVisibleDuration());
    EXPECT_TRUE(video->IsAudioDetached());
    EXPECT_EQ(QList<QPointer<BClip>>{video}, track->GetClips());

    // A clip without sound has none to give.
    QPointer<BClip> silent = Place(track.get(), 6000, 1000, TenSeconds());
    ASSERT_TRUE(silent);
    EXPECT_TRUE(spare->DetachClipAudio(silent).isNull());
    EXPECT_TRUE(spare->DetachClipAudio(nullptr).isNull());
    EXPECT_EQ(1, spare->GetClips().size());
}

// A transition linked by hand across a gap the engine would not bridge, as
// the engine links one: a new transition that does not fit there leaves the
// old one in place.
TEST_F(TrackEditTest, TransitionThatDoesNotFitKeepsTheOldOne)
{
    QPointer<BClip> first = Place(track.get(), 0, 2000, TenSeconds());
    ASSERT_TRUE(first);
    void* item = track->qma::QmTrack::InsertClip(TenSeconds().c_str(), "t", qma::ClipPicture, 2000);
    ASSERT_NE(nullptr, item);
    QPointer<BClip> old =
        track->CreateClip(item, "t", qma::ClipTransition, Asset(qma::ClipTransition, ""), false, true);
    ASSERT_TRUE(qobject_cast<BTransitionClip*>(old.data()));
    old->UpdateTrimOut(old->GetTrimIn() + 500);
    old->UpdateInPoint(2000);
    QPointer<BClip> second = Place(track.get(), 2500, 2000, TenSeconds());
    ASSERT_TRUE(second);
    ASSERT_EQ((QList<QPointer<BClip>>{first, old, second}), track->GetClips());
    constexpr int kMediaPrev = 0x1004d;
    constexpr int kMediaNext = 0x1004e;
    ASSERT_EQ(0, first->SetMediaParam(kMediaNext, 0, 0, old->Item(), false));
    ASSERT_EQ(0, old->SetMediaParam(kMediaPrev, 0, 0, first->Item(), false));
    ASSERT_EQ(0, old->SetMediaParam(kMediaNext, 0, 0, second->Item(), false));
    ASSERT_EQ(0, second->SetMediaParam(kMediaPrev, 0, 0, old->Item(), false));
    ASSERT_EQ(old.data(), dynamic_cast<BClip*>(second->PrevSwitch()));

    EXPECT_FALSE(track->InsertClip(Asset(qma::ClipTransition, ""), second->GetInPoint() + 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->qma::QmClip::IsValid());
    EXPECT_EQ((QList<QPointer<BClip>>{first, old, second}), track->GetClips());
}

// Transitions on the engine: one sits across the cut of two touching clips,
// a second one at the same cut replaces it, and the picture cuts plainly.
TEST_F(TrackEditTest, TransitionSitsAcrossTheCutAndIsReplaced)
{
    QPointer<BClip> first = Place(track.get(), 0, 2000, TenSeconds());
    QPointer<BClip> second = Place(track.get(), 2000, 2000, TenSeconds());
    ASSERT_TRUE(first && second);
    QPointer<BClip> old = track->InsertClip(Asset(qma::ClipTransition, ""), 1900);
    ASSERT_TRUE(qobject_cast<BTransitionClip*>(old.data()));
    EXPECT_TRUE(qobject_cast<BTransitionClip*>(old.data())->IsValid());
    EXPECT_EQ(1500, old->GetInPoint());
    EXPECT_EQ(1000, old->GetVisibleDuration());
    EXPECT_EQ(0, first->GetInPoint());
    EXPECT_EQ(2000, second->GetInPoint());

    int removedNotices = 0;
    auto connection = QObject::connect(timeline, &BTimeline::sigClipRemoved, [&] { ++removedNotices; });
    QPointer<BClip> replacement = track->InsertClip(Asset(qma::ClipTransition, ""), 2100);
    ASSERT_TRUE(replacement);
    ASSERT_TRUE(old) << "gone only once control is back in the event loop";
    EXPECT_FALSE(old->qma::QmClip::IsValid());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(1, removedNotices);
    QObject::disconnect(connection);
    EXPECT_EQ((QList<QPointer<BClip>>{first, replacement, second}), track->GetClips());
    EXPECT_EQ(1500, replacement->GetInPoint());
    EXPECT_EQ(1000, replacement->GetVisibleDuration());

    // Nothing else to replace: the clips stay.
    second->RemoveSwtichClipAt(second->GetOutPoint() - 100);
    first->RemoveSwtichClipAt(first->GetInPoint() + 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ((QList<QPointer<BClip>>{first, replacement, second}), track->GetClips());
}

}  // namespace
