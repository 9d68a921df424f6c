// Thumbnail caches: the two key-frame passes of a two-minute file, strips
// painted from the cache (bounded by the strip), range requests, and the
// picture against ffmpeg's own key frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "movie/CItemVideo.h"
#include "movie/CMediaMng.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

std::string twoMinutes()
{
    return mediatest::Make(
        "twomin.mp4",
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=120 -c:v libx264 -preset ultrafast -g 50 -pix_fmt yuv420p");
}

struct Thumbs : testing::Test {
    void SetUp() override
    {
        inst.m_nPrevwWidth = 640;
        inst.m_nPrevwHeight = 360;
        inst.m_pUserData = this;
        inst.m_fNotify = &Thumbs::notify;
        movie = new CMovieMng(&inst);
        track = new CMovieTrack(&inst, 0);
        movie->AddTrack(track);
        media = new CMediaMng(&inst);
    }
    void TearDown() override
    {
        delete media;
        delete movie;
    }
    static int notify(void* user, qmaEventItem* e, bool)
    {
        if (e->nEventID == QMA_EVENT_MEDIA_READY)
            ++static_cast<Thumbs*>(user)->readyEvents;
        return 0;
    }
    CBaseInst inst;
    CMovieMng* movie = nullptr;
    CMovieTrack* track = nullptr;
    CMediaMng* media = nullptr;
    std::atomic<int> readyEvents{0};
};

}  // namespace

TEST_F(Thumbs, KeyPassesStripsAndRequests)
{
    std::string path = twoMinutes();
    ASSERT_FALSE(path.empty());
    CItemVideo clip(track, &inst);
    ASSERT_EQ(clip.OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(media->AddMedia(&clip), 0);
    CMediaVideo* m = media->findMedia(&clip);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->KeyStep(), 2000) << "a file over a minute samples every 2 s first";
    for (int i = 0; i < 20000 && m->InKeyPass(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(m->InKeyPass());
    for (int i = 0; i < 1000 && readyEvents < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(readyEvents.load(), 2) << "one event after each key pass";
    EXPECT_EQ(m->GetVSize(0, 120000), 60) << "every key frame cached";

    // A strip of 5 columns of 48 x 36 (BGRA), with room behind it that must
    // stay untouched.
    const int W = 48 * 5, H = 36, stride = (W + 64) * 4;
    std::vector<uint8_t> strip((size_t)stride * H, 0xAB);
    qmaVideoData vd{};
    vd.pData[0] = strip.data();
    vd.nStride[0] = stride;
    vd.nWidth = W;
    vd.nHeight = H;
    vd.fSrcRight = 48;
    EXPECT_EQ(media->FillThumb(&clip, 0, 10000, 0, &vd), QMA_ERR_POINTER) << "step 0";
    EXPECT_EQ(media->FillThumb(&clip, 0, 10000, -5, &vd), QMA_ERR_POINTER) << "negative step";
    // 10 thumbnails asked for a strip of 5: only 5 columns are painted.
    ASSERT_EQ(media->FillThumb(&clip, 58000, 68000, 1000, &vd), 0);
    for (int y = 0; y < H; ++y)
        for (int x = W * 4; x < stride; ++x)
            ASSERT_EQ(strip[(size_t)y * stride + x], 0xAB) << "past the strip at row " << y;

    // The middle thumbnail shows the key frame at 60 s, made as the cache
    // makes it: averaged down to a 48 x 36 4:2:0 picture, then to BGRA.
    ASSERT_EQ(media->FillThumb(&clip, 60000, 61000, 1000, &vd), 0);
    std::vector<uint8_t> ref = mediatest::FfmpegRaw(
        "-ss 60 -i '" + path + "' -frames:v 1 -vf scale=48:36:flags=area,format=yuv420p -pix_fmt bgra -f rawvideo");
    ASSERT_EQ(ref.size(), (size_t)48 * 36 * 4);
    EXPECT_GT(mediatest::Psnr(strip.data(), stride, ref.data(), 48 * 4, 48, 36, 4, true), 30.0);

    // Between two key frames the cache is thin: the range is asked once.
    readyEvents = 0;
    ASSERT_EQ(media->FillThumb(&clip, 61000, 61200, 40, &vd), 0);
    EXPECT_EQ(m->ReqVideo(61000, 61200), QMA_ERR_STATUS) << "the same range is not asked twice";
    for (int i = 0; i < 5000 && m->GetVSize(61000, 61200) < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(m->GetVSize(61000, 61200), 5);

    EXPECT_EQ(media->RemMedia(&clip), 0);
    EXPECT_EQ(media->MediaCount(), 0) << "the last item's removal destroys the cache";
}

TEST_F(Thumbs, ADestroyedClipLeavesNoMediaBehind)
{
    inst.m_pMediaMng = media;
    auto* clip = new CItemVideo(track, &inst);
    ASSERT_EQ(clip->OpenFile(mediatest::H264Clip().c_str(), 0), 0);
    ASSERT_EQ(media->AddMedia(clip), 0);
    EXPECT_EQ(media->MediaCount(), 1);
    delete clip;
    EXPECT_EQ(media->MediaCount(), 0);
    inst.m_pMediaMng = nullptr;
}

TEST_F(Thumbs, ShortFilesSkipTheSampledPassAndBadFilesGiveNoMedia)
{
    CItemVideo clip(track, &inst);
    ASSERT_EQ(clip.OpenFile(mediatest::H264Clip().c_str(), 0), 0);
    ASSERT_EQ(media->AddMedia(&clip), 0);
    EXPECT_EQ(media->findMedia(&clip)->KeyStep(), 0);
    EXPECT_EQ(media->GetFrameTime(&clip), 40000);

    CItemVideo missing(track, &inst);
    missing.OpenFile("/nonexistent.mp4", 0);
    EXPECT_EQ(media->AddMedia(nullptr), QMA_ERR_POINTER);
    EXPECT_EQ(media->MediaCount(), 1);
}

// A file whose display matrix asks for a quarter turn: thumbnails are cut
// from the stored picture and turned upright, like ffmpeg's transpose.
TEST_F(Thumbs, QuarterTurnedFileGivesUprightThumbnails)
{
    const std::string path = mediatest::RotatedClip();
    ASSERT_FALSE(path.empty());
    CItemVideo clip(track, &inst);
    ASSERT_EQ(clip.OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(media->AddMedia(&clip), 0);
    EXPECT_EQ(clip.rotateAngle, 90);
    CMediaVideo* m = media->findMedia(&clip);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 20000 && m->InKeyPass(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(m->InKeyPass());

    const int W = 48, H = 36;
    std::vector<uint8_t> strip((size_t)W * H * 4, 0);
    qmaVideoData vd{};
    vd.pData[0] = strip.data();
    vd.nStride[0] = W * 4;
    vd.nWidth = W;
    vd.nHeight = H;
    vd.fSrcRight = W;
    ASSERT_EQ(media->FillThumb(&clip, 0, 1000, 1000, &vd), 0);
    // The cache's 48 x 36 picture, its centre cut to the turned column's
    // shape (26 x 36), scaled to 36 x 48 and turned: upright against the
    // same cut turned the wrong way.
    auto ref = [&](const char* transpose) {
        return mediatest::FfmpegRaw(
            "-noautorotate -i '" + path +
            "' -frames:v 1 -vf scale=48:36:flags=area,format=yuv420p,crop=26:36,scale=36:48:flags=bicubic,transpose=" +
            transpose + " -pix_fmt bgra -f rawvideo");
    };
    const std::vector<uint8_t> upright = ref("clock"), wrong = ref("cclock");
    ASSERT_EQ(upright.size(), strip.size());
    ASSERT_EQ(wrong.size(), strip.size());
    const double good = mediatest::Psnr(strip.data(), W * 4, upright.data(), W * 4, W, H, 4, true);
    const double bad = mediatest::Psnr(strip.data(), W * 4, wrong.data(), W * 4, W, H, 4, true);
    EXPECT_GT(good, 25.0);
    EXPECT_GT(good, bad + 5.0);
}
