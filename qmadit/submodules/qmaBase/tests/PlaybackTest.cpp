// Playback controller on the null audio sink: the clock, pause and seek,
// the end event, and control calls that never hang.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "engine/CEngnPreview.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "os/qmaOS.h"
#include "output/CAudioQueueRender.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Events {
    std::mutex m;
    std::vector<qmaEventItem> items;
    std::vector<Clock::time_point> at;
    static int Callback(void* user, qmaEventItem* item, bool)
    {
        Events* e = (Events*)user;
        std::lock_guard<std::mutex> g(e->m);
        e->items.push_back(*item);
        e->at.push_back(Clock::now());
        return 0;
    }
    int Count(int value)
    {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (auto& i : items)
            n += i.nEventID == QMA_EVENT_PLAY_POS && i.nValue == value;
        return n;
    }
};

struct Fixture {
    CBaseInst inst;
    Events events;
    CEngnPreview* preview;
    CAudioQueueRender* out;
    explicit Fixture(int channels = 2)
    {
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

TEST(Playback, ClockFollowsSpeedAndTheSinkTakesRealTimeAudio)
{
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
        while (t < 0)
            t = f.preview->GetPlayTime();
        const int elapsed = qmaGetSysTime() - start;
        EXPECT_NEAR(1000 + elapsed * c.speed, t, 30 * c.speed) << c.speed;
        EXPECT_EQ(-1, f.preview->GetPlayTime());  // next frame not due yet
        EXPECT_NEAR(44100.0 * elapsed / 1000, (double)f.out->ConsumedFrames(), 2048 + 3 * 1024) << c.channels;
        EXPECT_EQ(c.channels, f.out->Channels());
    }
}

TEST(Playback, RefusesAChannelCountTheOutputCannotTake)
{
    Fixture f(12);
    EXPECT_EQ(QMA_ERR_FAILED, f.preview->Play());
    EXPECT_FALSE(f.preview->IsPlaying());
}

TEST(Playback, StopAndSeekNeedPlay)
{
    Fixture f;
    EXPECT_EQ(QMA_ERR_STATUS, f.preview->Stop());
    EXPECT_EQ(QMA_ERR_STATUS, f.preview->Seek(100));
    EXPECT_EQ(-1, f.preview->GetPlayTime() == 0 ? -1 : 0);
}

TEST(Playback, PauseHoldsTheClockAndSeekResumes)
{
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

TEST(Playback, EndEventFollowsTheClockPassingTheDuration)
{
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

TEST(Playback, RandomControlCallsNeverHang)
{
    Fixture f;
    f.inst.m_nRenderedFrames = 2;
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

namespace {

// The null sink, keeping the left plane of every chunk it is handed and the
// movie time of the first one.
class RecordingSink : public CAudioQueueRender {
public:
    explicit RecordingSink(CBaseInst* inst) : CAudioQueueRender(inst, false) {}
    int Render(unsigned char* data, int size, long long time) override
    {
        if (data && size > 0) {
            std::lock_guard<std::mutex> g(lock);
            if (left.empty())
                firstTime = time;
            const float* p = (const float*)data;
            left.insert(left.end(), p, p + size / (Channels() * 4));
        }
        return CAudioQueueRender::Render(data, size, time);
    }
    std::mutex lock;
    std::vector<float> left;
    long long firstTime = -1;
};

}  // namespace

TEST(Playback, ToneIsHeardFromThePlayPosition)
{
    // A 1 kHz tone placed at 1000 ms. Playing from 900 ms, the tone begins
    // 100 ms into the sound handed to the sink (within 25 ms); playing from
    // inside the tone, the first chunk already carries it.
    std::string tone =
        mediatest::Make("tone2s.wav", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 -c:a pcm_s16le");
    ASSERT_FALSE(tone.empty());
    struct {
        long long from, onsetMs;
    } cases[] = {{900, 100}, {1500, 0}};
    for (auto& c : cases) {
        CBaseInst inst;
        inst.m_nChannels = 2;
        inst.m_nFrameDuration = 40000;
        CMovieMng* movie = new CMovieMng(&inst);
        inst.m_pMovieMng = movie;
        CMovieTrack* track = new CMovieTrack(&inst, 0);
        ASSERT_EQ(0, movie->AddTrack(track));
        ASSERT_NE(nullptr, movie->AddItem(track, tone.c_str(), QMA_ITEM_AUDIO, 1000));
        movie->UpdateDur();
        inst.m_llMovieDur = 3000;
        inst.m_nEngnState = QMA_STATE_PLAYING;
        CEngnPreview* preview = new CEngnPreview(&inst);
        RecordingSink* sink = new RecordingSink(&inst);
        preview->SetAudioOut(sink);
        inst.m_llCurPos = c.from;
        ASSERT_EQ(0, preview->Play());
        inst.m_nRenderedFrames = 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        preview->Stop();
        {
            std::lock_guard<std::mutex> g(sink->lock);
            EXPECT_EQ(c.from, sink->firstTime);
            size_t onset = 0;
            while (onset < sink->left.size() && std::fabs(sink->left[onset]) < 0.01f)
                ++onset;
            ASSERT_LT(onset, sink->left.size()) << c.from;
            EXPECT_NEAR((double)c.onsetMs, onset * 1000.0 / 44100, 25.0) << c.from;
        }
        delete preview;
        inst.m_pMovieMng = nullptr;
        delete movie;
    }
}
