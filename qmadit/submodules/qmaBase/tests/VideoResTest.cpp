// The pool of opened video sources: entries per user, reuse, deletion while
// a file is still used, decoder choice and the freeze-frame grab.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "ClipTestUtil.h"
#include "MediaTestUtil.h"
#include "codec/CFFMpegVideoDec.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieVideoRes.h"
#include "movie/CVideoRes.h"

using cliptest::FileClip;

namespace {

std::string smallClip()
{
    return mediatest::Make("vres.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v libx264 -preset "
                                       "ultrafast -g 25 -bf 2 -pix_fmt yuv420p");
}

class VideoRes : public testing::Test {
protected:
    void SetUp() override
    {
        m_movie = new CMovieMng(&m_inst);
        m_track = new CMovieTrack(&m_inst, 0);
        m_movie->AddTrack(m_track);
        m_pool = m_movie->GetVideoRes();
        m_path = smallClip();
        ASSERT_FALSE(m_path.empty());
    }
    void TearDown() override { delete m_movie; }

    CBaseInst m_inst;
    CMovieMng* m_movie = nullptr;
    CMovieTrack* m_track = nullptr;
    CMovieVideoRes* m_pool = nullptr;
    std::string m_path;
};

}  // namespace

TEST_F(VideoRes, SimultaneousUsersGetTheirOwnEntriesWhichAreReused)
{
    FileClip a(m_track, &m_inst, m_path, 2000), b(m_track, &m_inst, m_path, 2000, 500);
    ASSERT_EQ(m_pool->AddItem(&a), 0);
    ASSERT_EQ(m_pool->AddItem(&b), 0) << "an idle entry exists already";
    EXPECT_EQ(m_pool->IdleCount(), 1);

    CVideoRes* r1 = m_pool->FindVideoRes(&a);
    CVideoRes* r2 = m_pool->FindVideoRes(&b);
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);
    EXPECT_EQ(m_pool->BusyCount(), 2);
    EXPECT_EQ(m_pool->FreeVideoRes(r1), 0);
    EXPECT_EQ(m_pool->FreeVideoRes(r2), 0);
    EXPECT_EQ(m_pool->IdleCount(), 2);
    EXPECT_EQ(m_pool->FindVideoRes(&a), r1) << "the first idle entry of the file is reused";
    EXPECT_EQ(m_pool->FreeVideoRes(nullptr), QMA_ERR_POINTER);

    // Playing leaves taken entries with their holders: a user asking for the
    // file meanwhile gets another entry, never one a track still reads from,
    // and each holder gives its own back once.
    CVideoRes* held = m_pool->FindVideoRes(&b);
    ASSERT_EQ(held, r2);
    m_pool->Play(0);
    EXPECT_EQ(m_pool->BusyCount(), 2);
    CVideoRes* third = m_pool->FindVideoRes(&b);
    ASSERT_TRUE(third);
    EXPECT_NE(third, r1);
    EXPECT_NE(third, held);
    m_pool->FreeVideoRes(held);
    m_pool->FreeVideoRes(held);
    EXPECT_EQ(m_pool->BusyCount(), 2);
    EXPECT_EQ(m_pool->IdleCount(), 1) << "an entry given back twice is listed once";
    m_pool->ReleaseList();
    EXPECT_EQ(m_pool->BusyCount() + m_pool->IdleCount(), 0);
}

TEST_F(VideoRes, DeletingAnItemKeepsEntriesOfFilesStillInUse)
{
    CItemBase* kept = new FileClip(m_track, &m_inst, m_path, 2000);
    m_track->AddItemBarely(kept, 0);
    FileClip gone(m_track, &m_inst, m_path, 2000);
    ASSERT_EQ(m_pool->AddItem(&gone), 0);
    EXPECT_EQ(m_pool->DelItem(&gone), 0);
    EXPECT_EQ(m_pool->IdleCount(), 1) << "another item still uses the file";

    // Once no item uses it, idle entries go; a busy one survives until released.
    CVideoRes* busy = m_pool->FindVideoRes(&gone);
    ASSERT_EQ(m_pool->AddItem(&gone), 0);
    m_track->DelItemBarely(kept);
    EXPECT_EQ(m_pool->DelItem(kept), 0);
    delete kept;
    EXPECT_EQ(m_pool->IdleCount(), 0);
    EXPECT_EQ(m_pool->BusyCount(), 1);
    m_pool->FreeVideoRes(busy);
    EXPECT_EQ(m_pool->IdleCount(), 1);
}

TEST_F(VideoRes, RefusesItemsWithoutAUsableFile)
{
    FileClip missing(m_track, &m_inst, m_path + ".none", 2000);
    EXPECT_EQ(m_pool->AddItem(nullptr), QMA_ERR_POINTER);
    EXPECT_NE(m_pool->AddItem(&missing), 0);
    EXPECT_EQ(m_pool->FindVideoRes(&missing), nullptr);
    EXPECT_EQ(m_pool->GetVideoFrame(&missing, 0), nullptr);
    EXPECT_EQ(m_pool->IdleCount() + m_pool->BusyCount(), 0);
}

TEST_F(VideoRes, SoftwareDecodingUpTo1080pEvenWithHardwareOn)
{
    m_inst.m_bHwDecode = true;
    FileClip a(m_track, &m_inst, mediatest::H264Clip(), 2000);
    CVideoRes* r = m_pool->FindVideoRes(&a);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->CreateDecoder(), 0);
    EXPECT_FALSE(r->IsHardware());
    EXPECT_EQ(r->CodecId(), AV_CODEC_ID_H264);
    EXPECT_EQ(r->CreateDecoder(), 0) << "a second call keeps the decoder";
    // 1/12800 time base: 12800 ticks are one second.
    EXPECT_EQ(r->GetBaseTime(12800), 1000000);
    m_pool->FreeVideoRes(r);
}

TEST_F(VideoRes, LargePicturesTryHardwareAndFallBackToSoftware)
{
    std::string uhd = mediatest::Make(
        "uhd.mp4",
        "-f lavfi -i testsrc2=size=3840x2160:rate=25:duration=0.2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    ASSERT_FALSE(uhd.empty());
    FileClip a(m_track, &m_inst, uhd, 200);
    m_inst.m_bHwDecode = true;
    CVideoRes* r = m_pool->FindVideoRes(&a);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->CreateDecoder(), 0) << "a decoder exists with or without a VAAPI device";
    AVFrame* f = m_pool->GetVideoFrame(&a, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 3840);
    av_frame_free(&f);
    m_pool->FreeVideoRes(r);
}

TEST_F(VideoRes, ADecoderTakesOverOnlyAStreamOfTheSameParameters)
{
    const std::string x264 = " -c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p";
    const struct {
        const char* name;
        std::string args;
        bool taken;
    } cases[] = {
        {"same settings, other pictures", "-f lavfi -i smptebars=size=320x240:rate=25:duration=1" + x264, true},
        {"other size", "-f lavfi -i testsrc2=size=352x288:rate=25:duration=1" + x264, false},
        {"other profile", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1" + x264 + " -profile:v baseline",
         false},
        {"other codec", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -c:v mpeg4", false},
    };
    CVideoRes first(&m_inst, m_path.c_str());
    ASSERT_EQ(first.Open(), 0);
    ASSERT_EQ(first.CreateDecoder(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mediatest::Make(
            std::string("takeover-") + (c.taken ? "y" : "n") + std::to_string(&c - cases) + ".mp4", c.args);
        ASSERT_FALSE(path.empty());
        CVideoRes next(&m_inst, path.c_str());
        ASSERT_EQ(next.Open(), 0);
        CFFMpegVideoDec* spare = first.TakeSoftDecoder();
        ASSERT_NE(spare, nullptr);
        EXPECT_EQ(next.AdoptDecoder(&spare), c.taken);
        EXPECT_EQ(spare == nullptr, c.taken);
        if (c.taken) {
            spare = next.TakeSoftDecoder();
            // Back to the first file: the same parameters again.
            ASSERT_TRUE(first.AdoptDecoder(&spare));
        } else {
            ASSERT_TRUE(first.AdoptDecoder(&spare)) << "a refused decoder is unchanged";
        }
    }
}

TEST_F(VideoRes, FreezeFrameAtAPositionAndPastTheEnd)
{
    FileClip a(m_track, &m_inst, m_path, 2000);
    struct Case {
        long long pos, pts;
    } cases[] = {{0, 0}, {1000, 1000}, {1010, 1040}, {1960, 1960}, {5000, 1960}};
    for (const Case& c : cases) {
        AVFrame* f = m_pool->GetVideoFrame(&a, c.pos);
        ASSERT_NE(f, nullptr) << c.pos;
        EXPECT_EQ(f->pts, c.pts) << c.pos;
        EXPECT_EQ(f->width, 320);
        av_frame_free(&f);
    }
    EXPECT_EQ(m_pool->BusyCount(), 0) << "the grab always gives its entry back";
}
