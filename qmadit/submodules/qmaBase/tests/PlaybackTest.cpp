// Playback controller on the null audio sink: the clock, pause and seek,
// the end event, and control calls that never hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "base/CBaseInst.h"
#include "engine/CEngnPreview.h"
#include "os/qmaOS.h"
#include "output/CAudioQueueRender.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Events {
    std::mutex m;
    std::vector<qmaEventItem> items;
    std::vector<Clock::time_point> at;
    static int Callback(void* user, qmaEventItem* item, bool) {
        Events* e = (Events*)user;
        std::lock_guard<std::mutex> g(e->m);
        e->items.push_back(*item);
        e->at.push_back(Clock::now());
        return 0;
    }
    int Count(int value) {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (auto& i : items) n += i.nEventID == QMA_EVENT_PLAY_POS && i.nValue == value;
        return n;
    }
};

struct Fixture {
    CBaseInst inst;
    Events events;
    CEngnPreview* preview;
    CAudioQueueRender* out;
    explicit Fixture(int channels = 2) {
        inst.m_nChannels = channels;
        inst.m_nFrameDuration = 40000;
        inst.m_llMovieDur = 60000;
        inst.m_pUserData = &events;
        inst.m_fNotify = &Events::Callback;
        preview = new CEngnPreview(&inst);
        out = new CAudioQueueRender(&inst, false);
        preview->SetAudioOut(out);
    }
    ~Fixture() { delete preview; }
};

}  // namespace

TEST(Playback, ClockFollowsSpeedAndTheSinkTakesRealTimeAudio) {
    struct {
        double speed;
        int channels;
    } cases[] = {{1.0, 2}, {2.0, 2}, {1.0, 1}};
    for (auto& c : cases) {
        Fixture f(c.channels);
        f.inst.m_dPlaySpeed = c.speed;
        f.inst.m_llCurPos = 1000;
        ASSERT_EQ(0, f.preview->Play());
        // Until two frames are rendered the clock holds the start.
        EXPECT_EQ(1000, f.preview->GetPlayTime());
        f.inst.m_nRenderedFrames = 2;
        f.preview->Stop();
        f.preview->Play();  // the reset clears the count
        EXPECT_EQ(1000, f.preview->GetPlayTime());
        f.inst.m_nRenderedFrames = 2;
        const int start = qmaGetSysTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        long long t = -1;
        while (t < 0) t = f.preview->GetPlayTime();
        const int elapsed = qmaGetSysTime() - start;
        EXPECT_NEAR(1000 + elapsed * c.speed, t, 30 * c.speed) << c.speed;
        EXPECT_EQ(-1, f.preview->GetPlayTime());  // next frame not due yet
        EXPECT_NEAR(44100.0 * elapsed / 1000, (double)f.out->ConsumedFrames(), 2048 + 3 * 1024) << c.channels;
        EXPECT_EQ(c.channels, f.out->Channels());
    }
}

TEST(Playback, RefusesAChannelCountTheOutputCannotTake) {
    Fixture f(12);
    EXPECT_EQ(QMA_ERR_FAILED, f.preview->Play());
    EXPECT_FALSE(f.preview->IsPlaying());
}

TEST(Playback, StopAndSeekNeedPlay) {
    Fixture f;
    EXPECT_EQ(QMA_ERR_STATUS, f.preview->Stop());
    EXPECT_EQ(QMA_ERR_STATUS, f.preview->Seek(100));
    EXPECT_EQ(-1, f.preview->GetPlayTime() == 0 ? -1 : 0);
}

TEST(Playback, PauseHoldsTheClockAndSeekResumes) {
    Fixture f;
    ASSERT_EQ(0, f.preview->Play());
    f.inst.m_nRenderedFrames = 2;
    int playing = -1;
    f.preview->SetParam(QMA_MPARAM_PAUSE, 0, 0, &playing);
    EXPECT_EQ(0, playing);
    long long held = f.preview->GetPlayTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(held, f.preview->GetPlayTime());
    EXPECT_EQ(held, f.preview->GetPlayTime());
    ASSERT_EQ(0, f.preview->Seek(5000));
    EXPECT_TRUE(f.preview->IsPlaying());
    EXPECT_EQ(1, f.events.Count(-1));
    EXPECT_EQ(5000, f.inst.m_llCurPos.load());
    f.preview->GetParam(QMA_MPARAM_PAUSE, &playing, nullptr, nullptr);
    EXPECT_EQ(1, playing);
}

TEST(Playback, EndEventFollowsTheClockPassingTheDuration) {
    Fixture f;
    f.inst.m_llMovieDur = 300;
    ASSERT_EQ(0, f.preview->Play());
    f.inst.m_nRenderedFrames = 2;
    Clock::time_point passed{};
    for (;;) {
        long long t = f.preview->GetPlayTime();
        if (t >= 300) {
            passed = Clock::now();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (f.events.Count(0) == 0 && Clock::now() - passed < std::chrono::milliseconds(500))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(f.events.Count(0), 1);
    std::lock_guard<std::mutex> g(f.events.m);
    for (size_t i = 0; i < f.events.items.size(); ++i)
        if (f.events.items[i].nValue == 0) {
            EXPECT_EQ(-1, f.events.items[i].llValue);
            EXPECT_LT(f.events.at[i] - passed, std::chrono::milliseconds(100));
            break;
        }
}

TEST(Playback, RandomControlCallsNeverHang) {
    Fixture f;
    f.inst.m_nRenderedFrames = 2;
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!done) {
            fprintf(stderr, "playback control calls hung\n");
            abort();
        }
    });
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch ((seed >> 16) % 4) {
            case 0: f.preview->Play(); break;
            case 1: f.preview->SetParam(QMA_MPARAM_PAUSE, 0, 0, nullptr); break;
            case 2: f.preview->Seek((seed >> 8) % 50000); break;
            default: f.preview->Stop(); break;
        }
        f.inst.m_nRenderedFrames = 2;
        f.preview->GetPlayTime();
    }
    done = true;
    watchdog.join();
}
