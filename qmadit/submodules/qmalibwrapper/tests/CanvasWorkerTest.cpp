// The canvas worker against the real engine library: binding, posted edits,
// canvas frames and still images, playback and export passes.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasWorker.h"
#include "GuiTestUtil.h"
#include "NotifyManager.h"
#include "TestUtil.h"
#include "dylib.h"

using qma::CCanvasWorker;
using qma::CNotifyManager;

namespace {

constexpr int kFailed = static_cast<int>(0x80100001u);

// Stands in for the engine facade: records what the worker reports.
class Owner : public qma::ICanvasOwner, public qma::IEngineEventSink {
public:
    void UpdatePlayPos(long long pos) override
    {
        lastPos.store(pos);
        if (worker && stopAt >= 0 && pos >= stopAt) {
            worker->StopPlay();
            ++stops;
        }
    }
    void NotifyTextureReady() override { ++frames; }
    qma::IEngineEventSink* EventSink() override { return this; }
    void HandleEvent(void*, qmaEventItem* e) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(*e);
        if (e->nEventID == 0x16000002 && worker) {
            worker->Stop();
        }
    }
    std::vector<qmaEventItem> Events(int32_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<qmaEventItem> out;
        for (const auto& e : events) {
            if (e.nEventID == id) {
                out.push_back(e);
            }
        }
        return out;
    }

    CCanvasWorker* worker = nullptr;
    std::atomic<long long> stopAt{-1};
    std::atomic<int> stops{0};
    std::atomic<long long> lastPos{-1};
    std::atomic<int> frames{0};
    std::mutex mutex;
    std::vector<qmaEventItem> events;
};

using bridge_test::PumpQueue;

class CanvasWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bridge_test::EnsureGuiApp();
        CCanvasWorker::SetBindTimeoutMs(20000);
        CNotifyManager::RegisterEngine(&owner);
    }
    void TearDown() override
    {
        worker.reset();
        CNotifyManager::UnregisterEngine(&owner);
    }
    void Start()
    {
        worker.reset(new CCanvasWorker(&owner));
        owner.worker = worker.get();
        worker->start();
        ASSERT_TRUE(worker->Init());
        ASSERT_EQ(0,
                  worker->SetNotify(owner.EventSink(), &CNotifyManager::notifyEvent, &CNotifyManager::requestResource));
    }
    // A 10 s testsrc2 clip, made once for the binary.
    static std::string Clip()
    {
        static bridge_test::TempDir dir;
        static std::string path;
        if (path.empty()) {
            std::string p = dir.file("src.mp4");
            if (bridge_test::Ffmpeg(
                    "-f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 -c:v libx264 "
                    "-preset ultrafast -qp 10 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 "
                    "-color_trc bt709 '" +
                    p + "'")) {
                path = p;
            }
        }
        return path;
    }
    void* AddClip(void** trackOut = nullptr)
    {
        worker->SetMovieParam(1, 1280, 0, nullptr, true);
        worker->SetMovieParam(2, 720, 0, nullptr, true);
        void* track = worker->CreateTrack(1);
        EXPECT_NE(nullptr, track);
        if (trackOut) {
            *trackOut = track;
        }
        std::string clip = Clip();
        EXPECT_FALSE(clip.empty());
        return worker->AddMedia(track, clip.c_str(), QMA_ITEM_VIDEO, 0);
    }

    Owner owner;
    std::unique_ptr<CCanvasWorker> worker;
};

TEST_F(CanvasWorkerTest, PreviewSizeTruncatesAndCanvasHasThatSize)
{
    Start();
    struct Case {
        float ratio;
        int height;
        int width;
    } cases[] = {{16.f / 9.f, 360, 640}, {4.f / 3.f, 101, 134}, {1.f, 99, 99}, {16.f / 9.f, 720, 1280}};
    for (const auto& c : cases) {
        EXPECT_EQ(0, worker->SetPreviewSize(c.ratio, c.height));
        worker->RequestNewTexture();
        ASSERT_TRUE(worker->RequestUpdateView());
        qma::CanvasTexture tex = worker->TakeTexture();
        EXPECT_EQ(c.width, tex.width) << c.height;
        EXPECT_EQ(c.height, tex.height);
        EXPECT_NE(nullptr, tex.pixels);
        worker->ReleaseTexture();
    }
    EXPECT_GT(owner.frames.load(), 0);
}

TEST_F(CanvasWorkerTest, TextureHandOverLocksOnceAndReleases)
{
    Start();
    // Nothing rendered yet without a preview size: an empty record, no lock.
    qma::CanvasTexture none = worker->TakeTexture();
    EXPECT_EQ(0u, none.texture);
    EXPECT_EQ(nullptr, none.pixels);
    EXPECT_EQ(0, none.width);
    ASSERT_EQ(0, worker->SetPreviewSize(16.f / 9.f, 90));  // width 160
    ASSERT_TRUE(worker->RequestUpdateView());
    qma::CanvasTexture a = worker->TakeTexture();
    qma::CanvasTexture b = worker->TakeTexture();
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(160, a.width);
    worker->ReleaseTexture();
    // The lock is free again: the worker can render another frame.
    int before = owner.frames.load();
    ASSERT_TRUE(worker->RequestUpdateView());
    EXPECT_GT(owner.frames.load(), before);
}

TEST_F(CanvasWorkerTest, MissingLibraryFailsPromptlyAndEveryCallAnswersFailure)
{
    bridge_test::TempDir empty;
    kivo_bridge_internal::SetAppExecutableDirOverride(empty.path() + "/bin");
    worker.reset(new CCanvasWorker(&owner));
    worker->start();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker->Init());
    kivo_bridge_internal::SetAppExecutableDirOverride("");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(1, worker->LastError());
    EXPECT_EQ(nullptr, worker->CreateTrack(1));
    EXPECT_EQ(nullptr, worker->AddMedia(nullptr, "/nonexistent.mp4", QMA_ITEM_VIDEO, 0));
    EXPECT_EQ(kFailed, worker->RemoveTrack(nullptr));
    EXPECT_EQ(kFailed, worker->SetMovieParam(11, 0, 0, nullptr, true));
    EXPECT_EQ(0, worker->GetMoviePos());
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
    // A still image without an engine comes back empty after its wait.
    int w = 0, h = 0;
    EXPECT_EQ(nullptr, worker->GetMovieImage(0, &w, &h));
    // The idle worker leaves the idle state on Stop.
    worker->SetState(CCanvasWorker::StateIdle);
    worker->Stop();
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST_F(CanvasWorkerTest, BindThatOutlastsTheTimeoutIsDropped)
{
    CCanvasWorker::SetBindTimeoutMs(1);
    worker.reset(new CCanvasWorker(&owner));
    worker->start();
    // Binding an engine on llvmpipe takes longer than 1 ms.
    EXPECT_FALSE(worker->Init());
    // The late binding is destroyed: the worker does not answer as bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(worker->IsBound());
    EXPECT_EQ(nullptr, worker->CreateTrack(1));
}

// PSNR of the colour channels of two BGRA images of the same size.
double Psnr(const uint8_t* a, const std::vector<uint8_t>& b)
{
    double se = 0;
    size_t n = 0;
    for (size_t i = 0; i < b.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            double d = double(a[i + c]) - double(b[i + c]);
            se += d * d;
            ++n;
        }
    }
    double mse = se / n;
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(CanvasWorkerTest, StillImageMatchesFfmpegFrame)
{
    Start();
    ASSERT_EQ(0, worker->SetPreviewSize(16.f / 9.f, 720));
    void* item = AddClip();
    ASSERT_NE(nullptr, item);
    EXPECT_NEAR(10000, worker->GetMovieDur(), 50);

    // ffmpeg's frames 150 (5.000 s) and 151, converted with the HD matrix the
    // clip is tagged with. An upside-down or colour-swapped image fails both.
    bridge_test::TempDir dir;
    std::vector<std::vector<uint8_t>> refs;
    for (int n : {150, 151}) {
        std::string ref = dir.file("ref" + std::to_string(n) + ".bgra");
        ASSERT_TRUE(bridge_test::Ffmpeg("-i '" + Clip() + "' -vf 'select=eq(n\\," + std::to_string(n) +
                                        "),scale=in_color_matrix=bt709' -frames:v 1 -pix_fmt bgra -f rawvideo '" + ref +
                                        "'"));
        std::ifstream in(ref, std::ios::binary);
        refs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(1280u * 720u * 4u, refs.back().size());
    }

    // The first grabs may come while the decoder still seeks; ask again.
    double best = 0;
    for (int attempt = 0; attempt < 10 && best <= 35; ++attempt) {
        int w = 0, h = 0;
        std::unique_ptr<uint8_t[]> image(worker->GetMovieImage(5000, &w, &h));
        if (!image) {
            continue;
        }
        ASSERT_EQ(1280, w);
        ASSERT_EQ(720, h);
        // The engine currently shows the frame after 5.000 s (5.033 s) for
        // 5000 ms; either frame proves orientation, size and colours.
        for (const auto& ref : refs) {
            best = std::max(best, Psnr(image.get(), ref));
        }
    }
    EXPECT_GT(best, 35.0);
}

TEST_F(CanvasWorkerTest, EditsDuringPlaybackRunOnceAndEndedPlaybackStaysEnded)
{
    Start();
    ASSERT_EQ(0, worker->SetPreviewSize(16.f / 9.f, 180));
    void* track = nullptr;
    ASSERT_NE(nullptr, AddClip(&track));
    worker->SetState(CCanvasWorker::StatePlay);
    ASSERT_TRUE(PumpQueue([&] { return owner.lastPos.load() >= 0; }, 5000));
    std::string clip = Clip();
    for (int i = 0; i < 500; ++i) {
        void* item = worker->AddMedia(track, clip.c_str(), QMA_ITEM_VIDEO, 20000 + i);
        ASSERT_NE(nullptr, item) << i;
        ASSERT_EQ(0, worker->RemoveMedia(item)) << i;
        // Each request ran once: a second removal of the same item is refused.
        if (i % 100 == 0) {
            EXPECT_NE(0, worker->RemoveMedia(item));
        }
    }
    EXPECT_EQ(CCanvasWorker::StatePlay, worker->State());
    // End the range from the worker thread while edits keep arriving.
    owner.stopAt.store(0);
    for (int i = 0; i < 20; ++i) {
        void* item = worker->AddMedia(track, clip.c_str(), QMA_ITEM_VIDEO, 30000);
        ASSERT_NE(nullptr, item);
        ASSERT_EQ(0, worker->RemoveMedia(item));
    }
    ASSERT_TRUE(PumpQueue([&] { return owner.stops.load() > 0; }, 2000));
    worker->RequestUpdateView();
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST_F(CanvasWorkerTest, QueuedWritesKeepTheNewestValueAndComeBeforeLaterRequests)
{
    Start();
    ASSERT_EQ(0, worker->SetPreviewSize(16.f / 9.f, 180));
    void* item = AddClip();
    ASSERT_NE(nullptr, item);
    ASSERT_EQ(0, worker->SetMediaParam(item, QMA_IPARAM_CHROMA_ON, 1, 0x00ff00, nullptr, true));
    auto tolerance = [&] {
        float f = -1;
        worker->GetMediaParam(item, QMA_IPARAM_CHROMA_TOLERANCE, nullptr, nullptr, &f, false);
        return f;
    };
    worker->SetState(CCanvasWorker::StatePlay);
    ASSERT_TRUE(PumpQueue([&] { return owner.lastPos.load() >= 0; }, 5000));
    for (float f : {0.1f, 0.3f, 0.5f}) {
        worker->PostMediaParam(item, QMA_IPARAM_CHROMA_TOLERANCE, 0, 0, &f, sizeof f);
        f = 9;  // the queue keeps its own copy
    }
    worker->FlushPostedWrites();
    EXPECT_FLOAT_EQ(0.5f, tolerance());
    // a request posted after a queued write sees it made first
    const float queued = 0.7f, later = 0.2f;
    worker->PostMediaParam(item, QMA_IPARAM_CHROMA_TOLERANCE, 0, 0, &queued, sizeof queued);
    ASSERT_EQ(0, worker->SetMediaParam(item, QMA_IPARAM_CHROMA_TOLERANCE, 0, 0, const_cast<float*>(&later), true));
    EXPECT_FLOAT_EQ(0.2f, tolerance());
    worker->FlushPostedWrites();  // nothing queued: returns at once
    EXPECT_FLOAT_EQ(0.2f, tolerance());
    EXPECT_EQ(CCanvasWorker::StatePlay, worker->State());
}

TEST_F(CanvasWorkerTest, TimedOutRequestIsNeverCarriedOutLater)
{
    Start();
    void* track = worker->CreateTrack(1);
    ASSERT_NE(nullptr, track);
    std::string clip = Clip();
    // With a 1 ms wait most requests give up before the worker's next pass.
    CCanvasWorker::SetOpTimeoutMs(1);
    bool timedOut = false;
    for (int i = 0; i < 50 && !timedOut; ++i) {
        void* item = worker->AddMedia(track, clip.c_str(), QMA_ITEM_VIDEO, 0);
        if (item) {
            CCanvasWorker::SetOpTimeoutMs(2000);
            ASSERT_EQ(0, worker->RemoveMedia(item));
            CCanvasWorker::SetOpTimeoutMs(1);
        } else {
            timedOut = true;
        }
    }
    CCanvasWorker::SetOpTimeoutMs(2000);
    ASSERT_TRUE(timedOut);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    worker->RequestUpdateView();
    EXPECT_EQ(0, worker->GetMovieDur());
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST_F(CanvasWorkerTest, StopDuringExportReportsQuitOnce)
{
    Start();
    ASSERT_NE(nullptr, AddClip());
    bridge_test::TempDir dir;
    worker->SetMakePath(dir.file("out.mp4"));
    worker->SetState(CCanvasWorker::StateMake);
    ASSERT_TRUE(PumpQueue([&] { return !owner.Events(0x16000000).empty(); }, 10000));
    worker->Stop();
    ASSERT_TRUE(PumpQueue([&] { return !owner.Events(qma::kEventMakeDone).empty(); }, 2000));
    PumpQueue([] { return false; }, 100);
    auto done = owner.Events(qma::kEventMakeDone);
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(-1, done[0].nValue);
    EXPECT_EQ(qma::MakeQuit, done[0].llValue);
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST_F(CanvasWorkerTest, ExportOfEmptyMovieEndsAtOnceWithOneEvent)
{
    Start();
    bridge_test::TempDir dir;
    worker->SetMakePath(dir.file("out.mp4"));
    worker->SetState(CCanvasWorker::StateMake);
    ASSERT_TRUE(PumpQueue([&] { return !owner.Events(qma::kEventMakeDone).empty(); }, 5000));
    PumpQueue([] { return false; }, 100);
    auto done = owner.Events(qma::kEventMakeDone);
    ASSERT_EQ(1u, done.size());
    EXPECT_NE(qma::MakeSucceeded, done[0].llValue);
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST(CanvasWorkerMapping, EngineCodesMapToExportResults)
{
    struct Case {
        uint32_t code;
        qma::QmMakeRes res;
    } cases[] = {
        {0x80000001u, qma::MakeSucceeded},
        {0x88888888u, qma::MakeQuit},
        {0x84000100u, qma::MakeVideoEncodeError},
        {0x84000101u, qma::MakeHardwareEncodeError},
        {0x84000102u, qma::MakeEncodeStuck},
        {0x84000103u, qma::MakeEncodeCrash},
        {0x84000104u, qma::MakeNoVideo},
        {0x80100001u, qma::MakeFailed},
        {0u, qma::MakeFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.res, CCanvasWorker::MapMakeCode(static_cast<int32_t>(c.code))) << std::hex << c.code;
    }
    EXPECT_STREQ("2.4.1.58", qma::EX::SDKVersion());
}

TEST(CanvasWorkerLock, RecursiveLockTracksDepth)
{
    qma::CMutexLock lock;
    EXPECT_FALSE(lock.IsLock());
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_TRUE(lock.IsLock());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLock());
}

}  // namespace
