// Audio output: the null sink paces playback by the clock, and pause, flush
// and stop release a Render that waits for room.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "output/CAudioQueueRender.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::vector<float> Chunk(int channels)
{
    std::vector<float> planes((size_t)CAudioQueueRender::kChunkFrames * channels);
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = (float)(i % 100) / 100.0f;
    return planes;
}

}  // namespace

TEST(AudioOut, RefusesFormatsItCannotPlay)
{
    CAudioQueueRender r(nullptr, false);
    const int bad[][2] = {{44100, 0}, {44100, 9}, {0, 2}, {1000000, 2}};
    for (auto& f : bad)
        EXPECT_EQ(QMA_ERR_FAILED, r.Init(f[0], f[1])) << f[0] << " " << f[1];
    EXPECT_EQ(0, r.SampleRate());
    std::vector<float> c = Chunk(2);
    EXPECT_EQ(QMA_ERR_STATUS, r.Render((unsigned char*)c.data(), 8192, 10));
}

TEST(AudioOut, NullSinkPacesByTheClock)
{
    // Mono and stereo: 1 s of chunks takes about 1 s after the first three
    // fill the queue, and the sink consumes every frame handed over.
    for (int ch : {1, 2}) {
        CAudioQueueRender r(nullptr, false);
        ASSERT_EQ(0, r.Init(44100, ch));
        EXPECT_FALSE(r.UsesSystemOutput());
        ASSERT_EQ(0, r.Play());
        std::vector<float> c = Chunk(ch);
        const int bytes = CAudioQueueRender::kChunkFrames * ch * 4;
        const int chunks = 44100 / 1024 + CAudioQueueRender::kQueueChunks;  // ~1 s past the queue
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < chunks; ++i)
            ASSERT_EQ(0, r.Render((unsigned char*)c.data(), bytes, i * 23));
        long long ms = MsSince(t0);
        long long expect = (long long)(chunks - CAudioQueueRender::kQueueChunks) * 1024 * 1000 / 44100;
        EXPECT_NEAR(expect, ms, 40) << ch;
        EXPECT_EQ((chunks - 1) * 23, r.GetTime());
        // Let the queue drain: every frame reaches the sink.
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        EXPECT_EQ((long long)chunks * 1024, r.ConsumedFrames()) << ch;
    }
}

TEST(AudioOut, FlushFreesTheQueueAndIgnoresEmptyChunks)
{
    CAudioQueueRender r(nullptr, false);
    ASSERT_EQ(0, r.Init(48000, 2));
    std::vector<float> c = Chunk(2);
    // Paused: three chunks go in at once.
    for (int i = 0; i < 3; ++i) {
        Clock::time_point t0 = Clock::now();
        ASSERT_EQ(0, r.Render((unsigned char*)c.data(), 8192, 100 + i));
        EXPECT_LT(MsSince(t0), 20);
    }
    EXPECT_EQ(102, r.GetTime());
    EXPECT_EQ(0, r.Render(nullptr, 8192, 500));
    EXPECT_EQ(0, r.Render((unsigned char*)c.data(), 0, 500));
    EXPECT_EQ(102, r.GetTime());
    EXPECT_EQ(1, r.GetFree());
    r.Flush();
    for (int i = 0; i < 3; ++i) {
        Clock::time_point t0 = Clock::now();
        ASSERT_EQ(0, r.Render((unsigned char*)c.data(), 8192, i));
        EXPECT_LT(MsSince(t0), 20);
    }
    // The same format again keeps the queue (the fourth chunk would wait).
    EXPECT_EQ(0, r.Init(48000, 2));
    EXPECT_EQ(0, r.ConsumedFrames());
}

TEST(AudioOut, PauseFlushAndStopReleaseAWaitingRender)
{
    enum { kPause, kFlush, kStop };
    for (int how : {kPause, kFlush, kStop}) {
        CAudioQueueRender r(nullptr, false);
        ASSERT_EQ(0, r.Init(44100, 2));
        std::vector<float> c = Chunk(2);
        for (int i = 0; i < 3; ++i)
            r.Render((unsigned char*)c.data(), 8192, i);
        std::atomic<bool> done{false};
        std::thread t([&] {
            r.Render((unsigned char*)c.data(), 8192, 3);  // paused sink: waits for room
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(done.load());
        // On a loaded machine the call may come before the render thread has
        // started waiting (a Pause then simply holds the next Render); the
        // call is repeated until one of them finds the render waiting.
        Clock::time_point asked = Clock::now();
        while (!done.load() && MsSince(asked) < 5000) {
            if (how == kPause)
                r.Pause();
            if (how == kFlush)
                r.Flush();
            if (how == kStop)
                r.Uninit();
            for (int i = 0; i < 20 && !done.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool released = done.load();
        if (!released)
            r.Uninit();
        t.join();
        EXPECT_TRUE(released) << how;
    }
}

TEST(AudioOut, RandomControlCallsNeverHang)
{
    CAudioQueueRender r(nullptr, false);
    ASSERT_EQ(0, r.Init(44100, 2));
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        std::vector<float> c = Chunk(2);
        long long t = 0;
        while (!stop)
            r.Render((unsigned char*)c.data(), 8192, t += 23);
    });
    unsigned seed = 7;
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch ((seed >> 16) % 3) {
        case 0: r.Play(); break;
        case 1: r.Pause(); break;
        default: r.Flush(); break;
        }
    }
    stop = true;
    r.Uninit();
    feeder.join();
    EXPECT_LT(MsSince(t0), 2000);
}

TEST(AudioOut, SystemOutputFallsBackCleanly)
{
    // Without a sound server the renderer plays on the null sink; with one,
    // on PulseAudio. Either way playing a few chunks works.
    CAudioQueueRender r(nullptr, true);
    ASSERT_EQ(0, r.Init(44100, 2));
    ASSERT_EQ(0, r.Play());
    std::vector<float> c = Chunk(2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, r.Render((unsigned char*)c.data(), 8192, i));
    EXPECT_EQ(0, r.Uninit());
}
