// The media tool: frames at requested times, upright RGBA, refusals and
// closing with requests still queued.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "MediaTestUtil.h"
#include "mediatool/CMediaTool.h"

using namespace mediatest;

namespace {

// Collects callbacks; optionally compares each picture with the next frame
// of a raw RGBA stream from ffmpeg.
struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<long long> times;
    std::vector<double> psnr;
    int width = 0, height = 0;
    FILE* ref = nullptr;
    std::vector<uint8_t> buf;
    std::atomic<int> calls{0};

    static int Callback(const qmaVideoData* d, void* user)
    {
        Sink* s = static_cast<Sink*>(user);
        double p = -1;
        if (s->ref) {
            s->buf.resize(size_t(d->nWidth) * d->nHeight * 4);
            if (fread(s->buf.data(), 1, s->buf.size(), s->ref) == s->buf.size())
                p = Psnr(d->pData[0], d->nStride[0], s->buf.data(), d->nWidth * 4, d->nWidth, d->nHeight, 4, true);
        }
        std::lock_guard<std::mutex> lock(s->m);
        s->times.push_back(d->llTime);
        s->psnr.push_back(p);
        s->width = d->nWidth;
        s->height = d->nHeight;
        s->calls++;
        s->cv.notify_all();
        return 0;
    }
    bool WaitFor(size_t n, int seconds = 90)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return times.size() >= n; });
    }
};

const char* kBt709Rgba = "-vf scale=in_color_matrix=bt709:in_range=tv,format=rgba -f rawvideo";

}  // namespace

TEST(MediaTool, FiftyRequestsGiveFiftyMatchingFramesInOrder)
{
    std::string path = H264Clip();
    ASSERT_FALSE(path.empty());
    Sink sink;
    sink.ref = popen(("ffmpeg -nostdin -v error -i '" + path + "' " + kBt709Rgba + " - 2>/dev/null").c_str(), "r");
    ASSERT_NE(nullptr, sink.ref);
    CMediaTool* tool = CMediaTool::Open(path.c_str(), Sink::Callback, &sink);
    ASSERT_NE(nullptr, tool);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(0, tool->GetFrameData(i * 40LL));
    EXPECT_TRUE(sink.WaitFor(50));
    tool->Close();
    EXPECT_EQ(0, tool->SeekCount());
    delete tool;
    pclose(sink.ref);
    ASSERT_EQ(50u, sink.times.size());
    EXPECT_EQ(1920, sink.width);
    EXPECT_EQ(1080, sink.height);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(i * 40LL, sink.times[i]);
        EXPECT_GE(sink.psnr[i], 40.0) << "frame " << i;
    }
}

TEST(MediaTool, RotatedClipComesUprightLikeFfmpegShowsIt)
{
    std::string path = RotatedClip();
    ASSERT_FALSE(path.empty());
    Sink sink;
    sink.ref = popen(
        ("ffmpeg -nostdin -v error -ss 1 -i '" + path + "' -frames:v 1 " + kBt709Rgba + " - 2>/dev/null").c_str(), "r");
    ASSERT_NE(nullptr, sink.ref);
    CMediaTool* tool = CMediaTool::Open(path.c_str(), Sink::Callback, &sink);
    ASSERT_NE(nullptr, tool);
    ASSERT_EQ(0, tool->GetFrameData(1000));
    EXPECT_TRUE(sink.WaitFor(1));
    tool->Close();
    delete tool;
    pclose(sink.ref);
    ASSERT_EQ(1u, sink.times.size());
    EXPECT_EQ(1080, sink.width);
    EXPECT_EQ(1920, sink.height);
    EXPECT_GE(sink.psnr[0], 40.0);
}

TEST(MediaTool, RequestsOutsideTheMediaAreRefused)
{
    std::string path = SmallAvClip();
    ASSERT_FALSE(path.empty());
    Sink sink;
    CMediaTool* tool = CMediaTool::Open(path.c_str(), Sink::Callback, &sink);
    ASSERT_NE(nullptr, tool);
    EXPECT_EQ(QMA_ERR_POINTER, tool->GetFrameData(-1));
    EXPECT_EQ(0, tool->GetFrameData(2000));            // the duration itself
    EXPECT_EQ(QMA_ERR_END, tool->GetFrameData(2001));  // a millisecond beyond
    EXPECT_EQ(0, tool->GetFrameData(100));             // after the last frame's request: a seek back
    EXPECT_TRUE(sink.WaitFor(1, 10));
    tool->Close();
    EXPECT_EQ(QMA_ERR_STATUS, tool->GetFrameData(0));
    delete tool;
    // 2000 lies after the last frame (1960): that request is dropped silently.
    ASSERT_EQ(1u, sink.times.size());
    EXPECT_EQ(100, sink.times[0]);
}

TEST(MediaTool, CloseWithQueuedRequestsIsQuickAndSilent)
{
    std::string path = H264Clip();
    ASSERT_FALSE(path.empty());
    Sink sink;
    CMediaTool* tool = CMediaTool::Open(path.c_str(), Sink::Callback, &sink);
    ASSERT_NE(nullptr, tool);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, tool->GetFrameData((i * 997LL) % 2000));
    auto t0 = std::chrono::steady_clock::now();
    tool->Close();
    auto took = std::chrono::steady_clock::now() - t0;
    int after = sink.calls.load();
    EXPECT_LT(took, std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(after, sink.calls.load());
    EXPECT_LT(after, 100);
    delete tool;
}

TEST(MediaTool, OpenRefusesWhatItCannotShow)
{
    Sink sink;
    std::string empty = TempDir() + "/zero.mp4";
    ASSERT_TRUE(WriteAll(empty, {}));
    EXPECT_EQ(nullptr, CMediaTool::Open(empty.c_str(), Sink::Callback, &sink));
    EXPECT_EQ(nullptr, CMediaTool::Open((TempDir() + "/absent.mp4").c_str(), Sink::Callback, &sink));
    std::string mp3 = Mp3Clip();
    ASSERT_FALSE(mp3.empty());
    EXPECT_EQ(nullptr, CMediaTool::Open(mp3.c_str(), Sink::Callback, &sink));
    EXPECT_EQ(0, sink.calls.load());
}

TEST(MediaTool, ExportedTableFromTheEngineLibrary)
{
    std::string lib = std::string(KIVO_BUILD_DIR) + "/lib/kivo/libqmaCore.so";
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, h) << dlerror();
    auto create = reinterpret_cast<qmaCreateMediaTool_t>(dlsym(h, "qmaCreateMediaTool"));
    auto destroy = reinterpret_cast<qmaDestroyMediaTool_t>(dlsym(h, "qmaDestroyMediaTool"));
    ASSERT_NE(nullptr, create);
    ASSERT_NE(nullptr, destroy);
    EXPECT_EQ(QMA_ERR_POINTER, create(nullptr));
    EXPECT_EQ(QMA_ERR_POINTER, destroy(nullptr));
    qmaMediaToolTable* table = nullptr;
    ASSERT_EQ(0, create(&table));
    ASSERT_NE(nullptr, table);
    std::string path = SmallAvClip();
    Sink sink;
    QMA_MEDIA_TOOL tool = table->qma_OpenMedia(path.c_str(), Sink::Callback, &sink);
    ASSERT_NE(nullptr, tool);
    EXPECT_EQ(0, table->qma_GetFrameData(tool, 520));
    EXPECT_EQ(QMA_ERR_POINTER, table->qma_GetFrameData(nullptr, 0));
    EXPECT_TRUE(sink.WaitFor(1, 10));
    table->qma_CloseMedia(tool);
    table->qma_CloseMedia(nullptr);
    EXPECT_EQ(0, destroy(table));
    ASSERT_EQ(1u, sink.times.size());
    EXPECT_EQ(520, sink.times[0]);
    EXPECT_EQ(320, sink.width);
    dlclose(h);
}
