// The track decoder against ffmpeg's own decoding: exact edit-state frames at
// random positions (frame boundaries included), export-state decoding of the
// whole file, and a file cut short that must not stall an export.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/md5.h>
#include <libavutil/pixdesc.h>
}

#include "ClipTestUtil.h"
#include "MediaTestUtil.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrackMedia.h"
#include "os/qmaOS.h"

using cliptest::FileClip;

namespace {

const int kFrames = 200;  // 8 s at 25 fps

std::string longGopClip()
{
    return mediatest::Make("gop250.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -c:v libx264 -preset ultrafast -g 250 -bf 2 -pix_fmt yuv420p -movflags +faststart");
}

// ffmpeg's per-frame MD5s of the decoded yuv420p pictures, in order.
std::vector<std::string> referenceMd5(const std::string& path)
{
    std::string out = mediatest::TempDir() + "/ref-" + std::to_string(getpid()) + ".framemd5";
    std::string cmd = "ffmpeg -nostdin -v error -y -i '" + path + "' -map 0:v -pix_fmt yuv420p -f framemd5 '" + out + "'";
    std::vector<std::string> md5s;
    if (system(cmd.c_str()) != 0)
        return md5s;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        md5s.push_back(line.substr(line.rfind(',') + 1));
        md5s.back().erase(0, md5s.back().find_first_not_of(' '));
    }
    return md5s;
}

std::string pictureMd5(const AVFrame* f)
{
    AVMD5* md5 = av_md5_alloc();
    av_md5_init(md5);
    for (int p = 0; p < 3; ++p) {
        int w = p ? (f->width + 1) / 2 : f->width, h = p ? (f->height + 1) / 2 : f->height;
        for (int y = 0; y < h; ++y)
            av_md5_update(md5, f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], w);
    }
    uint8_t sum[16];
    av_md5_final(md5, sum);
    av_free(md5);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", sum[i]);
    return hex;
}

class TrackMedia : public testing::Test {
protected:
    void SetUp() override
    {
        m_inst.m_nFrameDuration = 40000;
        m_movie = new CMovieMng(&m_inst);
        m_track = new CMovieTrack(&m_inst, 0);
        m_movie->AddTrack(m_track);
    }
    void TearDown() override
    {
        m_inst.m_nEngnState = QMA_STATE_EDIT;
        delete m_movie;
    }
    FileClip* place(const std::string& path, long long durMs)
    {
        auto* clip = new FileClip(m_track, &m_inst, path, durMs);
        m_track->AddItemBarely(clip, 0);
        m_inst.m_llMovieDur = durMs;
        return clip;
    }
    CMediaFrame* editFrame(CItemBase* item, long long pos)
    {
        return editFrame(item, pos, 3);
    }
    // As the host does: arm the request, wait for the readiness worker to
    // find every track ready, then take the frame.
    CMediaFrame* editFrame(CItemBase* item, long long pos, int type)
    {
        m_movie->RendVideoData(pos, 0, 0, type);
        for (int i = 0; i < 5000 && !m_movie->IsAllReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_track->GetVideoFrame(item, pos, type);
    }

    CBaseInst m_inst;
    CMovieMng* m_movie = nullptr;
    CMovieTrack* m_track = nullptr;
};

}  // namespace

TEST_F(TrackMedia, ReferenceFramesOnlyForNonIdrH264Slices)
{
    struct Case { std::vector<uint8_t> bytes; bool ref; } cases[] = {
        {{0, 0, 0, 9, 0x01, 0, 0, 0}, false},  // non-IDR slice, nal_ref_idc 0
        {{0, 0, 0, 9, 0x21, 0, 0, 0}, true},   // non-IDR slice kept as reference
        {{0, 0, 0, 9, 0x65, 0, 0, 0}, true},   // IDR slice
        {{0, 0, 0, 9, 0x01}, true},            // too short to tell
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMovieTrackMedia::isReferenceFrame(c.bytes.data(), (int)c.bytes.size()), c.ref);
    EXPECT_TRUE(CMovieTrackMedia::isReferenceFrame(nullptr, 0));
}

TEST_F(TrackMedia, EditSeeksShowTheFrameWhoseSpanHoldsThePosition)
{
    std::string path = longGopClip();
    ASSERT_FALSE(path.empty());
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    FileClip* clip = place(path, kFrames * 40);

    std::mt19937 rng(7);
    std::vector<long long> times = {0, 40, 1000, 7960, 4000};  // frame boundaries, first and last
    while (times.size() < 20)
        times.push_back(std::uniform_int_distribution<long long>(0, kFrames * 40 - 1)(rng));
    for (long long t : times) {
        CMediaFrame* f = editFrame(clip, t);
        ASSERT_NE(f, nullptr) << t;
        ASSERT_EQ(f->frame->format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(f->start, t);
        EXPECT_EQ(f->item, clip);
        EXPECT_EQ(pictureMd5(f->frame), ref[t / 40]) << "at " << t << " ms the frame is " << t / 40;
    }
}

TEST_F(TrackMedia, EditRequestsOfTypesUpTo2TakeTheFirstFrameAfterTheSeek)
{
    std::string path = longGopClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    FileClip* clip = place(path, kFrames * 40);
    CMediaFrame* f = editFrame(clip, 3000, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[0]) << "the only key frame lies at the start";
}

TEST_F(TrackMedia, ExportDecodesEveryFrameOnceInOrder)
{
    std::string path = longGopClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    FileClip* clip = place(path, kFrames * 40);
    m_inst.m_nEngnState = QMA_STATE_MAKING;
    m_track->Play(0);
    for (int k = 0; k < kFrames; ++k) {
        m_inst.m_llCurPos = k * 40;
        CMediaFrame* f = m_track->GetVideoFrame(clip, k * 40000LL, 0);
        ASSERT_NE(f, nullptr) << k;
        EXPECT_EQ(f->start, k * 40000LL);
        ASSERT_EQ(pictureMd5(f->frame), ref[k]) << k;
    }
    m_track->Stop();
}

TEST_F(TrackMedia, ExportOfAFileCutShortEndsInBoundedTime)
{
    std::string full = longGopClip();
    std::string cut = mediatest::TempDir() + "/cut60.mp4";
    {
        std::ifstream in(full, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string data = ss.str();
        std::ofstream(cut, std::ios::binary).write(data.data(), data.size() * 6 / 10);
    }
    FileClip* clip = place(cut, kFrames * 40);
    m_inst.m_nEngnState = QMA_STATE_MAKING;
    m_track->GetTrackMedia()->SetExportWaitLimit(1000);
    m_track->Play(0);
    auto start = std::chrono::steady_clock::now();
    int shown = 0;
    for (int k = 0; k < kFrames; ++k) {
        m_inst.m_llCurPos = k * 40;
        shown += m_track->GetVideoFrame(clip, k * 40000LL, 0) != nullptr;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(secs, 15.0);
    EXPECT_EQ(shown, kFrames) << "the last decoded frame stands in for the missing ones";
    m_track->Stop();
}
