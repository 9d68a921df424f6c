// The track decoder against ffmpeg's own decoding: exact edit-state frames at
// random positions (frame boundaries included), requests at editing speed
// (stepping on without seeking, the cache, scrubbing), export-state decoding
// of the whole file, and a file cut short that must not stall an export.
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
#include "movie/CMovieVideoRes.h"
#include "os/qmaOS.h"

using cliptest::FileClip;

namespace {

const int kFrames = 200;  // 8 s at 25 fps

// 4 s of 1920x1080 at 25 fps with a single key frame: each picture takes a
// few milliseconds to decode.
std::string H264ClipLongGop()
{
    return mediatest::Make("hd-gop100.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4 -c:v libx264 "
                                            "-preset ultrafast -g 100 -pix_fmt yuv420p");
}

std::string longGopClip()
{
    return mediatest::Make("gop250.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -c:v libx264 -preset "
                                         "ultrafast -g 250 -bf 2 -pix_fmt yuv420p -movflags +faststart");
}

// 10 s at 30 fps: frame k starts at k x 33.33 ms, between whole milliseconds.
std::string ntscGridClip()
{
    return mediatest::Make("gop30fps.mp4", "-f lavfi -i testsrc2=size=320x240:rate=30:duration=10 -c:v libx264 -preset "
                                           "ultrafast -g 120 -bf 2 -pix_fmt yuv420p");
}

// ffmpeg's per-frame MD5s of the decoded yuv420p pictures, in order.
std::vector<std::string> referenceMd5(const std::string& path)
{
    std::string out = mediatest::TempDir() + "/ref-" + std::to_string(getpid()) + ".framemd5";
    std::string cmd =
        "ffmpeg -nostdin -v error -y -i '" + path + "' -map 0:v -pix_fmt yuv420p -f framemd5 '" + out + "'";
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
    FileClip* place(const std::string& path, long long durMs, int frameUs = 40000)
    {
        auto* clip = new FileClip(m_track, &m_inst, path, durMs, 0, frameUs);
        m_track->AddItemBarely(clip, 0);
        m_inst.m_llMovieDur = durMs;
        return clip;
    }
    CMediaFrame* editFrame(CItemBase* item, long long pos) { return editFrame(item, pos, 3); }
    // As the host does: arm the request, wait for the readiness worker to
    // find every track ready, then take the frame.
    CMediaFrame* editFrame(CItemBase* item, long long pos, int type)
    {
        m_movie->RendVideoData(pos, 0, 0, type);
        for (int i = 0; i < 5000 && !m_movie->IsAllReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_track->GetVideoFrame(item, pos, type);
    }
    CTrackMediaStats stats() { return m_track->GetTrackMedia()->Stats(); }

    CBaseInst m_inst;
    CMovieMng* m_movie = nullptr;
    CMovieTrack* m_track = nullptr;
};

}  // namespace

TEST_F(TrackMedia, ReferenceFramesOnlyForNonIdrH264Slices)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool ref;
    } cases[] = {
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

TEST_F(TrackMedia, ExactRequestsShowTheFrameWhoseIntervalHoldsTheTimeOnA30FpsGrid)
{
    // Frame k holds [k x 1000 / 30, (k + 1) x 1000 / 30) ms: 4999 ms lies in
    // frame 149, 5000 ms starts frame 150. Still grabs (type 4) follow the
    // same rule as exact seeks (type 3).
    std::string path = ntscGridClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), 300);
    FileClip* clip = place(path, 10000, 33333);
    for (int type : {3, 4}) {
        for (long long t : {0, 33, 34, 99, 100, 4966, 4967, 4999, 5000, 5001, 9966, 9999}) {
            CMediaFrame* f = editFrame(clip, t, type);
            ASSERT_NE(f, nullptr) << t;
            EXPECT_EQ(pictureMd5(f->frame), ref[t * 30 / 1000]) << "type " << type << " at " << t << " ms";
        }
    }
}

TEST_F(TrackMedia, InOrderRequestsDecodeEachPictureOnce)
{
    // Stepping frame by frame through one long group of pictures, or through
    // a key frame every second, decodes on from where the decoder stands:
    // one seek, each picture decoded once, instead of a decode from the key
    // frame for every step.
    const std::string clips[] = {
        longGopClip(),
        mediatest::Make("gop25.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -c:v libx264 -preset "
                                     "ultrafast -g 25 -bf 2 -pix_fmt yuv420p"),
    };
    for (const std::string& path : clips) {
        SCOPED_TRACE(path);
        std::vector<std::string> ref = referenceMd5(path);
        ASSERT_EQ((int)ref.size(), kFrames);
        TearDown();
        SetUp();
        FileClip* clip = place(path, kFrames * 40);
        for (int k = 0; k < kFrames; ++k) {
            CMediaFrame* f = editFrame(clip, k * 40 + 20);
            ASSERT_NE(f, nullptr) << k;
            ASSERT_EQ(pictureMd5(f->frame), ref[k]) << k;
        }
        CTrackMediaStats st = stats();
        EXPECT_EQ(st.seeks, 1);
        EXPECT_LE(st.decoded, kFrames);
        EXPECT_LE(st.peakHeldBytes, CMovieTrackMedia::kFrameBudget);
    }
}

TEST_F(TrackMedia, RedrawsAndShortStepsBackComeFromTheCache)
{
    std::string path = longGopClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    FileClip* clip = place(path, kFrames * 40);
    ASSERT_NE(editFrame(clip, 4000), nullptr);
    const CTrackMediaStats before = stats();
    // The same frame again (another position inside it), then back a few.
    for (long long t : {4000, 4039, 3960, 3920, 3880, 4000}) {
        CMediaFrame* f = editFrame(clip, t);
        ASSERT_NE(f, nullptr) << t;
        EXPECT_EQ(pictureMd5(f->frame), ref[t / 40]) << t;
    }
    CTrackMediaStats after = stats();
    EXPECT_EQ(after.decoded, before.decoded);
    EXPECT_EQ(after.seeks, before.seeks);
    EXPECT_LE(m_track->GetTrackMedia()->CachedCount(), CMovieTrackMedia::kCacheFrames);
    // Far behind the cache: a seek, and the right picture.
    CMediaFrame* f = editFrame(clip, 1000);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[25]);
    EXPECT_EQ(stats().seeks, before.seeks + 1);
}

TEST_F(TrackMedia, ATrimShowsTheNewSourceFrameAtTheSamePosition)
{
    // Cached pictures are keyed by source time: after the in point moves,
    // the same movie position shows the picture of the new source time.
    std::string path = longGopClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    FileClip* clip = place(path, kFrames * 40);
    ASSERT_NE(editFrame(clip, 1000), nullptr);
    ASSERT_NE(editFrame(clip, 1400), nullptr);
    clip->mediaPos = 400;
    m_track->OnItemChanged(clip);
    CMediaFrame* f = editFrame(clip, 1000);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[35]);
}

TEST_F(TrackMedia, ScrubbingServesTheNewestRequestWithoutRestartingTheDecode)
{
    std::string path = H264ClipLongGop();
    ASSERT_FALSE(path.empty());
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), 100);
    FileClip* clip = place(path, 4000);
    // A far request and, while its decode runs, one further on in the same
    // group of pictures: the decode goes on to the newer one, no second seek.
    m_movie->RendVideoData(3000, 0, 0, 3);
    CMediaFrame* f = editFrame(clip, 3960);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[99]);
    EXPECT_EQ(stats().seeks, 1);
    // A burst of requests that arrive faster than pictures decode: only the
    // newest is answered, the older ones are dropped, not queued.
    const CTrackMediaStats before = stats();
    for (int i = 0; i < 20; ++i)
        m_movie->RendVideoData(3900 - i * 150, 0, 0, 3);
    f = editFrame(clip, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[2]);
    EXPECT_LT(stats().served - before.served, 10);
}

TEST_F(TrackMedia, ARequestInterruptedByAnEditIsStillServed)
{
    // Placing an item pauses the decoder; a decode it cut short is taken up
    // again afterwards rather than left unanswered.
    std::string path = H264ClipLongGop();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), 100);
    FileClip* clip = place(path, 4000);
    m_movie->RendVideoData(3960, 0, 0, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_track->AddItemBarely(new FileClip(m_track, &m_inst, path, 4000, 5000), 5000);
    for (int i = 0; i < 5000 && !m_movie->IsAllReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_movie->IsAllReady());
    CMediaFrame* f = m_track->GetVideoFrame(clip, 3960, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pictureMd5(f->frame), ref[99]);
}

TEST_F(TrackMedia, PlaybackDecodesAheadWithoutSeekingInABoundedQueue)
{
    // From a stepped-to position, playback hands out every frame at its
    // clock position; the decoder restarts once, for the pass, never while
    // the clock runs, and the queue stays within the picture budget.
    std::string path = H264ClipLongGop();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), 100);
    FileClip* clip = place(path, 4000);
    ASSERT_NE(editFrame(clip, 1000), nullptr);
    m_inst.m_nEngnState = QMA_STATE_PLAYING;
    m_inst.m_llCurPos = 1000;
    m_track->Play(1000);
    for (int k = 25; k < 100; ++k) {
        m_inst.m_llCurPos = k * 40;
        CMediaFrame* f = m_track->GetVideoFrame(clip, k * 40, 3);
        ASSERT_NE(f, nullptr) << k;
        ASSERT_EQ(pictureMd5(f->frame), ref[k]) << k;
        EXPECT_LE(m_track->GetTrackMedia()->QueuedCount(), 5);
    }
    m_track->Stop();
    CTrackMediaStats st = stats();
    EXPECT_LE(st.passSeeks, 1);
    EXPECT_LE(st.peakHeldBytes, CMovieTrackMedia::kFrameBudget);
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

TEST_F(TrackMedia, ExportOpensTheNextClipsDecoderWhenTheClipBeforeItIsDone)
{
    // Clips one after another decode one at a time (a decoder opened a whole
    // clip early holds its frame threads' pictures meanwhile); clips that
    // overlap decode side by side. Every frame still comes in its place.
    std::string path = longGopClip();
    std::vector<std::string> ref = referenceMd5(path);
    ASSERT_EQ((int)ref.size(), kFrames);
    const struct {
        const char* name;
        long long secondAt;  // ms; each clip is the file's first 2 s
        int decoders;        // at most open at once
    } cases[] = {{"back to back", 2000, 1}, {"overlapping", 1000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* a = new FileClip(m_track, &m_inst, path, 2000, 0);
        auto* b = new FileClip(m_track, &m_inst, path, 2000, c.secondAt);
        m_track->AddItemBarely(a, 0);
        m_track->AddItemBarely(b, c.secondAt);
        m_inst.m_llMovieDur = c.secondAt + 2000;
        m_inst.m_nEngnState = QMA_STATE_MAKING;
        m_track->Play(0);
        int most = 0;
        for (long long t = 0; t < c.secondAt + 2000; t += 40) {
            m_inst.m_llCurPos = t;
            for (FileClip* clip : {a, b}) {
                const long long from = clip->GetMoviePos();
                if (t < from || t >= from + 2000)
                    continue;
                CMediaFrame* f = m_track->GetVideoFrame(clip, t * 1000, 0);
                ASSERT_NE(f, nullptr) << t;
                ASSERT_EQ(pictureMd5(f->frame), ref[(t - from) / 40]) << t;
            }
            most = std::max(most, m_movie->GetVideoRes()->BusyCount());
        }
        m_track->Stop();
        EXPECT_EQ(most, c.decoders);
    }
}

TEST_F(TrackMedia, ExportCarriesADecoderOverToTheNextFileOfTheSameKind)
{
    // Three files one after another: the second is encoded as the first (its
    // decoder is taken over), the third at another size (a new decoder).
    // Every frame still matches ffmpeg's decoding of its own file.
    auto clipOf = [](const std::string& name, const std::string& source) {
        return mediatest::Make(name, "-f lavfi -i " + source +
                                         ":rate=25:duration=2 -c:v libx264 -preset ultrafast -g 250 -bf 2 -pix_fmt "
                                         "yuv420p");
    };
    const std::string paths[] = {clipOf("carry-a.mp4", "testsrc2=size=320x240"),
                                 clipOf("carry-b.mp4", "smptebars=size=320x240"),
                                 clipOf("carry-c.mp4", "testsrc2=size=352x288")};
    std::vector<std::string> refs[3];
    FileClip* clips[3];
    for (int i = 0; i < 3; ++i) {
        refs[i] = referenceMd5(paths[i]);
        ASSERT_EQ(refs[i].size(), 50u) << paths[i];
        clips[i] = new FileClip(m_track, &m_inst, paths[i], 2000, 2000 * i);
        m_track->AddItemBarely(clips[i], 2000 * i);
    }
    m_inst.m_llMovieDur = 6000;
    m_inst.m_nEngnState = QMA_STATE_MAKING;
    m_track->Play(0);
    for (long long t = 0; t < 6000; t += 40) {
        m_inst.m_llCurPos = t;
        const int i = static_cast<int>(t / 2000);
        CMediaFrame* f = m_track->GetVideoFrame(clips[i], t * 1000, 0);
        ASSERT_NE(f, nullptr) << t;
        ASSERT_EQ(pictureMd5(f->frame), refs[i][(t % 2000) / 40]) << t;
    }
    m_track->Stop();
    CMovieVideoRes* pool = m_movie->GetVideoRes();
    EXPECT_EQ(pool->TakenOverCount(), 1);
    m_movie->Stop();
    EXPECT_FALSE(pool->HasSpareDecoder()) << "the export's end frees the decoder kept aside";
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
