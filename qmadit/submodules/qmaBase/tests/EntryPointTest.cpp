// The engine table as a host uses it: libqmaCore.so loaded by path, engines
// made on an off-screen OpenGL context, every call through the table.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaTestUtil.h"
#include "QmaGLContext.h"
#include "qmaCoreApi.h"

namespace {

class EntryPoint : public testing::Test {
protected:
    void SetUp() override
    {
        m_lib = dlopen(QMA_CORE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
        create = reinterpret_cast<qmaCreateEngine_t>(dlsym(m_lib, "qmaCreateEngine"));
        destroy = reinterpret_cast<qmaDestroyEngine_t>(dlsym(m_lib, "qmaDestroyEngine"));
        checkTrack = reinterpret_cast<int (*)(void*, bool)>(dlsym(m_lib, "qma_CheckTrack"));
        ASSERT_TRUE(create && destroy && checkTrack);
        std::string error;
        if (!m_gl.Create(3, 3, &error))
            GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
        ASSERT_EQ(create(&t), 0);
    }
    void TearDown() override
    {
        if (t.hEngine)
            EXPECT_EQ(destroy(&t), 0);
        m_gl.Destroy();
        if (m_lib)
            dlclose(m_lib);
    }

    int setParam(int id, int v, long long ll = 0, void* data = nullptr)
    {
        return t.qma_SetMovieParam(t.hEngine, id, v, ll, data);
    }
    int getInt(int id, int* out, long long* ll = nullptr)
    {
        return t.qma_GetMovieParam(t.hEngine, id, out, ll, nullptr);
    }

    void* m_lib = nullptr;
    QmaGLContext m_gl;
    qmaCreateEngine_t create = nullptr;
    qmaDestroyEngine_t destroy = nullptr;
    int (*checkTrack)(void*, bool) = nullptr;
    qmaEngineTable t{};
};

}  // namespace

TEST_F(EntryPoint, StaleHandleIsRefusedByEveryEntry)
{
    void* track = t.qma_CreateTrack(t.hEngine, 0);
    ASSERT_NE(track, nullptr);
    qmaEngineTable stale = t;
    ASSERT_EQ(destroy(&t), 0);
    void* h = stale.hEngine;
    const int P = QMA_ERR_POINTER;

    qmaItemMoving move{};
    qmaVideoData vd{};
    qmaAudioData ad{};
    int v = 0;
    long long ll = 0;
    void* out = nullptr;
    struct Case {
        const char* name;
        long long got, want;
    } cases[] = {
        {"SetNotify", stale.qma_SetNotify(h, nullptr, nullptr, nullptr), P},
        {"SetRender", stale.qma_SetRender(h, nullptr, nullptr, nullptr), P},
        {"OpenFile", stale.qma_OpenFile(h, "/tmp/x"), P},
        {"SaveFile", stale.qma_SaveFile(h, "/tmp/x"), P},
        {"CreateTrack", (long long)(intptr_t)stale.qma_CreateTrack(h, 1), 0},
        {"RemoveTrack", stale.qma_RemoveTrack(h, track), P},
        {"AddMedia", (long long)(intptr_t)stale.qma_AddMedia(h, track, "/tmp/x.mp4", 1, 0), 0},
        {"DelMovieItem", stale.qma_DelMovieItem(h, &move), P},
        {"MovMovieItem", stale.qma_MovMovieItem(h, &move, track, 0), P},
        {"CutMovieItem", stale.qma_CutMovieItem(h, &move, 10, 0, &out), P},
        {"MovMovieItems", stale.qma_MovMovieItems(h, &move, 1, 0), P},
        {"GetMoviePos", stale.qma_GetMoviePos(h), -1},
        {"SetMoviePos", stale.qma_SetMoviePos(h, 5), -1},
        {"GetMovieDur", stale.qma_GetMovieDur(h), -1},
        {"RendVideoData", stale.qma_RendVideoData(h, 0, 0, 0, 3), P},
        {"FillVideoData", stale.qma_FillVideoData(h, &vd), P},
        {"FillAudioData", stale.qma_FillAudioData(h, &ad), P},
        {"Play", stale.qma_Play(h), P},
        {"Make", stale.qma_Make(h, "/tmp/x.mp4"), P},
        {"Stop", stale.qma_Stop(h), P},
        {"GetTrackNum", stale.qma_GetTrackNum(h), P},
        {"GetTrackObj", (long long)(intptr_t)stale.qma_GetTrackObj(h, 0, &v), 0},
        {"GetTrackItemNum", stale.qma_GetTrackItemNum(h, track), P},
        {"GetTrackItemObj", (long long)(intptr_t)stale.qma_GetTrackItemObj(h, track, 0), 0},
        {"SetMovieParam", stale.qma_SetMovieParam(h, 1, 640, 0, nullptr), P},
        {"SetMovieParam15", stale.qma_SetMovieParam(h, 15, 0, 0, nullptr), QMA_ERR_STATUS},
        {"SetMovieParam336", stale.qma_SetMovieParam(h, 336, 1, 0, nullptr), P},
        {"GetMovieParam", stale.qma_GetMovieParam(h, 1, &v, &ll, nullptr), P},
        {"FillThumbData", stale.qma_FillThumbData(track, 0, 1000, 4, &vd), P},
        {"SetMediaParam", stale.qma_SetMediaParam(track, 0x10041, 1, 0, nullptr), P},
        {"GetMediaParam", stale.qma_GetMediaParam(track, 0x10000, &v, &ll, nullptr), P},
        {"CheckTrack", checkTrack(track, true), QMA_ERR_STATUS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(stale.qma_GetVideoData(h, 0, 0), 0);
    EXPECT_EQ(stale.qma_GetAudioData(h, 0, 0), 0);
}

TEST_F(EntryPoint, TracksKeepNumberOrderAndBelongToTheirEngine)
{
    void* t3 = t.qma_CreateTrack(t.hEngine, 3);
    void* t1 = t.qma_CreateTrack(t.hEngine, 1);
    ASSERT_TRUE(t3 && t1);
    EXPECT_EQ(t.qma_CreateTrack(t.hEngine, 3), t3) << "the same number gives the same track";
    EXPECT_EQ(t.qma_GetTrackNum(t.hEngine), 2);
    int number = -5;
    EXPECT_EQ(t.qma_GetTrackObj(t.hEngine, 0, &number), t1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(t.qma_GetTrackObj(t.hEngine, 1, nullptr), t3);
    number = -5;
    EXPECT_EQ(t.qma_GetTrackObj(t.hEngine, 2, &number), nullptr);
    EXPECT_EQ(number, -5) << "no number written past the last track";

    qmaEngineTable other{};
    ASSERT_EQ(create(&other), 0);
    void* foreign = other.qma_CreateTrack(other.hEngine, 0);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(checkTrack(foreign, false), 0);
    EXPECT_EQ(t.qma_RemoveTrack(t.hEngine, foreign), QMA_ERR_POINTER);
    EXPECT_EQ(t.qma_AddMedia(t.hEngine, foreign, "/tmp/a.png", QMA_ITEM_IMAGE, 0), nullptr);
    EXPECT_EQ(t.qma_GetTrackItemNum(t.hEngine, foreign), QMA_ERR_POINTER);
    EXPECT_EQ(t.qma_GetTrackItemObj(t.hEngine, foreign, 0), nullptr);
    // A track of another live engine is a valid object for the track
    // parameters.
    EXPECT_EQ(setParam(QMA_MPARAM_TRACK_VIDEO, 3, 0, foreign), 0);
    int rule = -1;
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_TRACK_VIDEO, &rule, nullptr, foreign), 0);
    EXPECT_EQ(rule, 3);
    EXPECT_EQ(other.qma_GetTrackNum(other.hEngine), 1);

    EXPECT_EQ(t.qma_GetTrackItemNum(t.hEngine, t1), 0);
    EXPECT_EQ(t.qma_RemoveTrack(t.hEngine, t1), 0);
    EXPECT_EQ(t.qma_RemoveTrack(t.hEngine, t1), QMA_ERR_POINTER) << "a removed track is no longer the movie's";
    EXPECT_EQ(t.qma_GetTrackNum(t.hEngine), 1);
    EXPECT_EQ(destroy(&other), 0);
    EXPECT_EQ(setParam(QMA_MPARAM_TRACK_VIDEO, 3, 0, foreign), QMA_ERR_POINTER);
}

TEST_F(EntryPoint, MovieParametersRoundTrip)
{
    struct Case {
        int id, set, want;
    } sizes[] = {
        {QMA_MPARAM_WIDTH, 1081, 1080},
        {QMA_MPARAM_WIDTH, -3, -2},
        {QMA_MPARAM_HEIGHT, 7, 6},
        {QMA_MPARAM_HEIGHT, -7, -6},
        {QMA_MPARAM_SAMPLE_RATE, 48000, 48000},
        {QMA_MPARAM_HW_DECODE, 5, 1},
        {QMA_MPARAM_HW_ENCODE, 0, 0},
        {QMA_MPARAM_CODEC, 1, 1},
        {QMA_MPARAM_QUICK_MODE, 1, 1},
    };
    for (const Case& c : sizes) {
        int got = 12345;
        EXPECT_EQ(setParam(c.id, c.set), 0) << c.id;
        EXPECT_EQ(getInt(c.id, &got), 0) << c.id;
        EXPECT_EQ(got, c.want) << "parameter " << c.id << " set to " << c.set;
    }

    int dur = 0;
    long long scale = 0;
    EXPECT_EQ(setParam(QMA_MPARAM_FRAME_DUR, 30, 1000000), 0);
    EXPECT_EQ(getInt(QMA_MPARAM_FRAME_DUR, &dur, &scale), 0);
    EXPECT_EQ(dur, 33333);
    EXPECT_EQ(scale, 1000000);
    EXPECT_EQ(setParam(QMA_MPARAM_FRAME_DUR, 30000, 1001000000LL), 0);
    EXPECT_EQ(getInt(QMA_MPARAM_FRAME_DUR, &dur), 0);
    EXPECT_EQ(dur, 33366);
    // A zero rate is refused and the old duration kept.
    EXPECT_EQ(setParam(QMA_MPARAM_FRAME_DUR, 0, 1000000), QMA_ERR_POINTER);
    EXPECT_EQ(getInt(QMA_MPARAM_FRAME_DUR, &dur), 0);
    EXPECT_EQ(dur, 33366);

    double speed = 0;
    EXPECT_EQ(setParam(QMA_MPARAM_PLAY_SPEED, 0, 0, nullptr), QMA_ERR_POINTER);
    double two = 2.0;
    EXPECT_EQ(setParam(QMA_MPARAM_PLAY_SPEED, 0, 0, &two), 0);
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_PLAY_SPEED, nullptr, nullptr, &speed), 0);
    EXPECT_EQ(speed, 2.0);
    EXPECT_EQ(setParam(QMA_MPARAM_BOARD_SCALE, 0, 0, nullptr), QMA_ERR_POINTER);

    const std::string longText(1024, 'a');
    EXPECT_EQ(setParam(QMA_MPARAM_MEDIA_ROOT, 0, 0, (void*)longText.c_str()), QMA_ERR_POINTER);
    EXPECT_EQ(setParam(QMA_MPARAM_DRAFT_FOLDER, 0, 0, (void*)longText.substr(1).c_str()), 0);
    EXPECT_EQ(setParam(QMA_MPARAM_SDK_RES_FOLDER, 0, 0, nullptr), QMA_ERR_POINTER);

    long long pos = -1;
    EXPECT_EQ(t.qma_SetMoviePos(t.hEngine, 1234), 1234);
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_CUR_POS, nullptr, &pos, nullptr), 0);
    EXPECT_EQ(pos, 1234);
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_PLAY_TIME, nullptr, &pos, nullptr), QMA_ERR_STATUS)
        << "no playback before qma_Play";
    EXPECT_EQ(setParam(QMA_MPARAM_MAKE_STEP, 0, 0, &pos), QMA_ERR_STATUS) << "no export before qma_Make";
    EXPECT_EQ(setParam(QMA_MPARAM_THREAD, 0), 0);
    EXPECT_EQ(setParam(QMA_MPARAM_SEARCH_ID, 7), 0);
}

TEST_F(EntryPoint, SnapshotRebuildTakesItemsBackByKey)
{
    const std::string clip = mediatest::SmallAvClip();
    ASSERT_FALSE(clip.empty());
    void* track = t.qma_CreateTrack(t.hEngine, 0);
    void* first = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 0);
    void* second = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 5000);
    ASSERT_TRUE(track && first && second);
    int key1 = 0, key2 = 0;
    ASSERT_EQ(t.qma_GetMediaParam(first, QMA_IPARAM_ITEM_ID, &key1, nullptr, nullptr), 0);
    ASSERT_EQ(t.qma_GetMediaParam(second, QMA_IPARAM_ITEM_ID, &key2, nullptr, nullptr), 0);
    ASSERT_EQ(t.qma_SetMediaParam(first, QMA_IPARAM_FLIP_X, 1, 0, nullptr), 0);

    // (rebuild announced, key handed over, same file) -> the old item's id
    // comes back, with its settings as a new item's.
    ASSERT_EQ(setParam(QMA_MPARAM_UNDO_BEGIN, 0), 0);
    ASSERT_EQ(setParam(QMA_MPARAM_RESET, 0), 0);
    track = t.qma_CreateTrack(t.hEngine, 0);
    ASSERT_EQ(setParam(QMA_MPARAM_SEARCH_ID, key1), 0);
    void* again = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 1000);
    ASSERT_NE(again, nullptr);
    int id = 0, flip = -1;
    EXPECT_EQ(t.qma_GetMediaParam(again, QMA_IPARAM_ITEM_ID, &id, nullptr, nullptr), 0);
    EXPECT_EQ(id, key1);
    EXPECT_EQ(t.qma_GetMediaParam(again, QMA_IPARAM_FLIP_X, &flip, nullptr, nullptr), 0);
    EXPECT_EQ(flip, 0);
    EXPECT_EQ(t.qma_GetTrackItemNum(t.hEngine, track), 1);

    // A key already taken, or one without a key, makes a new item; the key
    // serves one insertion only.
    ASSERT_EQ(setParam(QMA_MPARAM_SEARCH_ID, key1), 0);
    void* twice = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 9000);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(t.qma_GetMediaParam(twice, QMA_IPARAM_ITEM_ID, &id, nullptr, nullptr), 0);
    EXPECT_NE(id, key1);
    void* plain = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 13000);
    EXPECT_EQ(t.qma_GetMediaParam(plain, QMA_IPARAM_ITEM_ID, &id, nullptr, nullptr), 0);
    EXPECT_NE(id, key2);
    ASSERT_EQ(setParam(QMA_MPARAM_UNDO_END, 0), 0);

    // Outside a rebuild a reset frees its items: a key finds nothing.
    ASSERT_EQ(setParam(QMA_MPARAM_RESET, 0), 0);
    track = t.qma_CreateTrack(t.hEngine, 0);
    ASSERT_EQ(setParam(QMA_MPARAM_SEARCH_ID, key1), 0);
    void* fresh = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(t.qma_GetMediaParam(fresh, QMA_IPARAM_ITEM_ID, &id, nullptr, nullptr), 0);
    EXPECT_NE(id, key1);
}

TEST_F(EntryPoint, TrackNumberParameterResortsAndReleaseEmptiesTheMovie)
{
    void* a = t.qma_CreateTrack(t.hEngine, 0);
    void* b = t.qma_CreateTrack(t.hEngine, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(setParam(QMA_MPARAM_TRACK_INDEX, 5, 0, a), 0);
    int number = -1;
    EXPECT_EQ(t.qma_GetTrackObj(t.hEngine, 0, &number), b);
    EXPECT_EQ(t.qma_GetTrackObj(t.hEngine, 1, &number), a);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_TRACK_INDEX, &number, nullptr, b), 0);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(setParam(QMA_MPARAM_TRACK_INDEX, 2, 0, nullptr), QMA_ERR_POINTER);

    void* slot = a;
    EXPECT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_TRACK_ITEMS, nullptr, nullptr, &slot), 0);
    EXPECT_EQ(slot, nullptr) << "an empty track lists no items";

    EXPECT_EQ(setParam(QMA_MPARAM_WIDTH, 640), 0);
    EXPECT_EQ(setParam(QMA_MPARAM_RELEASE, 0), 0);
    EXPECT_EQ(t.qma_GetTrackNum(t.hEngine), 0);
    int width = -1;
    EXPECT_EQ(getInt(QMA_MPARAM_WIDTH, &width), 0);
    EXPECT_EQ(width, 0) << "a released movie starts without a size";

    t.qma_CreateTrack(t.hEngine, 2);
    EXPECT_EQ(setParam(QMA_MPARAM_WIDTH, 640), 0);
    EXPECT_EQ(setParam(QMA_MPARAM_RESET, 0), 0);
    EXPECT_EQ(t.qma_GetTrackNum(t.hEngine), 0);
    EXPECT_EQ(getInt(QMA_MPARAM_WIDTH, &width), 0);
    EXPECT_EQ(width, 640) << "a reset keeps the movie's settings";
}

namespace {
struct EventLog {
    std::mutex lock;
    std::condition_variable cond;
    std::vector<int> ids;
    static int notify(void* user, qmaEventItem* item, bool)
    {
        auto* self = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> g(self->lock);
        self->ids.push_back(item->nEventID);
        self->cond.notify_all();
        return 0;
    }
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> g(lock);
        return cond.wait_for(g, std::chrono::seconds(2), [&] { return ids.size() >= n; });
    }
};
}  // namespace

TEST_F(EntryPoint, RenderRequestIsAnsweredWithOneRedrawEvent)
{
    EventLog log;
    ASSERT_EQ(t.qma_SetNotify(t.hEngine, &log, EventLog::notify, nullptr), 0);
    ASSERT_EQ(t.qma_RendVideoData(t.hEngine, 500, 0, 0, 3), 0) << "an empty movie is ready at once";
    ASSERT_TRUE(log.waitFor(1));
    t.qma_CreateTrack(t.hEngine, 0);
    t.qma_CreateTrack(t.hEngine, 1);
    ASSERT_EQ(t.qma_RendVideoData(t.hEngine, 800, 0, 0, 3), 0);
    ASSERT_TRUE(log.waitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> g(log.lock);
        EXPECT_EQ(log.ids, (std::vector<int>{QMA_EVENT_ITEM_CHANGED, QMA_EVENT_ITEM_CHANGED}));
    }
    EXPECT_EQ(t.qma_GetMoviePos(t.hEngine), 800);

    std::vector<float> block(2048, 0.5f);
    qmaAudioData ad{};
    ad.pBuff = block.data();
    ad.nSize = (int)(block.size() * sizeof(float));
    EXPECT_EQ(t.qma_FillAudioData(t.hEngine, &ad), 0);
    EXPECT_EQ(ad.nSampleRate, 44100);
    EXPECT_EQ(ad.nChannels, 2);
    for (float s : block)
        ASSERT_EQ(s, 0.0f) << "a movie without sound fills silence";
}

TEST_F(EntryPoint, EditsAndQueriesFromTwoThreadsStayConsistent)
{
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int round = 0; !stop.load(); ++round) {
            void* a = t.qma_CreateTrack(t.hEngine, round % 7);
            t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_TRACK_INDEX, (round * 3) % 11, 0, a);
            if (round % 5 == 0)
                t.qma_RemoveTrack(t.hEngine, a);
            if (round % 50 == 0)
                t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_RELEASE, 0, 0, nullptr);
        }
    });
    std::vector<float> block(2048);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        int n = t.qma_GetTrackNum(t.hEngine);
        ASSERT_GE(n, 0);
        for (int i = 0; i < n; ++i) {
            void* tr = t.qma_GetTrackObj(t.hEngine, i, nullptr);
            int items = t.qma_GetTrackItemNum(t.hEngine, tr);
            ASSERT_TRUE(items == 0 || items == QMA_ERR_POINTER);
            int rule = 0;
            t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_TRACK_VIDEO, &rule, nullptr, tr);
        }
        t.qma_RendVideoData(t.hEngine, 100, 0, 0, 3);
        qmaAudioData ad{block.data(), (int)(block.size() * sizeof(float)), 0, 0, 0, 0};
        t.qma_FillAudioData(t.hEngine, &ad);
        long long dur = -1;
        ASSERT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_MOVIE_DUR, nullptr, &dur, nullptr), 0);
    }
    stop = true;
    editor.join();
}

// Two threads move items between two engines in opposite directions. Each
// move locks both movies; a lock order that depends on the direction makes
// them wait for each other.
TEST_F(EntryPoint, OppositeMovesBetweenTwoEnginesFinish)
{
    const std::string tone =
        mediatest::Make("tone1s.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a pcm_s16le");
    ASSERT_FALSE(tone.empty());
    qmaEngineTable other{};
    ASSERT_EQ(create(&other), 0);
    void* trackA = t.qma_CreateTrack(t.hEngine, 0);
    void* trackB = other.qma_CreateTrack(other.hEngine, 0);
    ASSERT_TRUE(trackA && trackB);
    void* fromA = t.qma_AddMedia(t.hEngine, trackA, tone.c_str(), QMA_ITEM_AUDIO, 0);
    void* fromB = other.qma_AddMedia(other.hEngine, trackB, tone.c_str(), QMA_ITEM_AUDIO, 0);
    ASSERT_TRUE(fromA && fromB);

    constexpr int kRounds = 500;  // two moves a round: 1000 moves a thread
    std::atomic<int> failures{0};
    std::atomic<int> running{2};
    auto mover = [&](void* item, void* away, void* home) {
        for (int i = 0; i < kRounds; ++i) {
            failures += t.qma_SetMediaParam(item, QMA_IPARAM_MOVE_TO_TRACK, 0, 0, away) != 0;
            failures += t.qma_SetMediaParam(item, QMA_IPARAM_MOVE_TO_TRACK, 0, 0, home) != 0;
        }
        --running;
    };
    std::thread one(mover, fromA, trackB, trackA);
    std::thread two(mover, fromB, trackA, trackB);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (running.load() > 0) {
        // The threads wait for each other for good: nothing can end them.
        ADD_FAILURE() << "opposite moves did not finish: deadlock";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
    // Each item ends on its own track again, and each engine holds one item.
    EXPECT_EQ(t.qma_GetTrackItemNum(t.hEngine, trackA), 1);
    EXPECT_EQ(other.qma_GetTrackItemNum(other.hEngine, trackB), 1);
    EXPECT_EQ(t.qma_GetTrackItemObj(t.hEngine, trackA, 0), fromA);
    EXPECT_EQ(destroy(&other), 0);
}

namespace {

// What the table shows of a movie: its length and position, and for every
// item its times, speed and key-frame times.
std::vector<long long> movieState(const qmaEngineTable& t)
{
    std::vector<long long> state{t.qma_GetMovieDur(t.hEngine), t.qma_GetMoviePos(t.hEngine)};
    int frameDur = 0;
    t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_FRAME_DUR, &frameDur, nullptr, nullptr);
    state.push_back(frameDur);
    const int tracks = t.qma_GetTrackNum(t.hEngine);
    state.push_back(tracks);
    for (int i = 0; i < tracks; ++i) {
        void* track = t.qma_GetTrackObj(t.hEngine, i, nullptr);
        const int items = t.qma_GetTrackItemNum(t.hEngine, track);
        state.push_back(items);
        for (int k = 0; k < items; ++k) {
            void* item = t.qma_GetTrackItemObj(t.hEngine, track, k);
            for (int id : {QMA_IPARAM_MEDIA_DUR, QMA_IPARAM_MEDIA_POS, QMA_IPARAM_MEDIA_END, QMA_IPARAM_MOVIE_POS,
                           QMA_IPARAM_MOVIE_END}) {
                long long v = -12345;
                t.qma_GetMediaParam(item, id, nullptr, &v, nullptr);
                state.push_back(v);
            }
            double speed = 0;
            t.qma_GetMediaParam(item, QMA_IPARAM_SPEED, nullptr, nullptr, &speed);
            state.push_back((long long)(speed * 1e6));
            for (int keyId : {0x21503, 0x21507, 0x21600}) {
                int64_t times[8] = {};
                qmaKeyTimes rec{keyId, 8, 0, 0, times};
                t.qma_GetMediaParam(item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &rec);
                state.push_back(rec.nCount);
                state.insert(state.end(), times, times + (rec.nCount < 8 ? rec.nCount : 8));
            }
        }
    }
    return state;
}

}  // namespace

// Every entry that takes a time refuses one outside +/-2^40 ms before it
// changes anything, so no sum of times inside the engine overflows.
TEST_F(EntryPoint, TimesOutsideTheRangeAreRefusedAndChangeNothing)
{
    const std::string clip = mediatest::SmallAvClip();
    ASSERT_FALSE(clip.empty());
    void* t0 = t.qma_CreateTrack(t.hEngine, 0);
    void* t1 = t.qma_CreateTrack(t.hEngine, 1);
    void* item = t.qma_AddMedia(t.hEngine, t0, clip.c_str(), QMA_ITEM_VIDEO, 500);
    ASSERT_TRUE(t0 && t1 && item);
    ASSERT_EQ(t.qma_SetMediaParam(item, 0x21503, 30, 900, nullptr), 0);
    ASSERT_EQ(t.qma_SetMoviePos(t.hEngine, 700), 700);
    const std::vector<long long> before = movieState(t);
    ASSERT_GT(before[0], 0);

    const int P = QMA_ERR_POINTER;
    const long long limit = QMA_TIME_LIMIT;
    float xy[2] = {0.5f, 0.5f};
    float volume = 1.0f;
    for (long long bad : {limit + 1, -limit - 1, (long long)INT64_MAX, (long long)INT64_MIN}) {
        qmaItemMoving move{item, t1, bad, {0, 0}};
        qmaVideoData vd{};
        vd.llTime = bad;
        std::vector<float> block(2048);
        qmaAudioData ad{block.data(), (int)(block.size() * sizeof(float)), bad, 0, 0, 0};
        void* out = nullptr;
        void* slot = item;
        long long inOut = bad;
        long long inOut2 = bad;
        int angle = 0;
        long long angleTime = bad;
        struct Case {
            const char* name;
            long long got, want;
        } cases[] = {
            {"AddMedia", (long long)(intptr_t)t.qma_AddMedia(t.hEngine, t1, clip.c_str(), QMA_ITEM_VIDEO, bad), 0},
            {"MovMovieItem", t.qma_MovMovieItem(t.hEngine, item, t1, bad), P},
            {"CutMovieItem", t.qma_CutMovieItem(t.hEngine, item, bad, 0, &out), P},
            {"MovMovieItems", t.qma_MovMovieItems(t.hEngine, &move, 1, 0), P},
            {"SetMoviePos", t.qma_SetMoviePos(t.hEngine, bad), -1},
            {"RendVideoData", t.qma_RendVideoData(t.hEngine, bad, 0, 0, 3), P},
            {"FillVideoData", t.qma_FillVideoData(t.hEngine, &vd), P},
            {"FillAudioData", t.qma_FillAudioData(t.hEngine, &ad), P},
            {"FillThumbData start", t.qma_FillThumbData(item, bad, 1000, 4, &vd), P},
            {"FillThumbData end", t.qma_FillThumbData(item, 0, bad, 4, &vd), P},
            {"board start", t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_BOARD_START, 0, bad, nullptr), P},
            {"board end", t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_BOARD_END, 0, bad, nullptr), P},
            {"make start", t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_MAKE_START, 0, bad, nullptr), P},
            {"make end", t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_MAKE_END, 0, bad, nullptr), P},
            {"copy item", t.qma_SetMovieParam(t.hEngine, QMA_MPARAM_COPY_ITEM, 0, bad, &slot), P},
            {"trim in", t.qma_SetMediaParam(item, QMA_IPARAM_MEDIA_POS, 0, bad, nullptr), P},
            {"trim out", t.qma_SetMediaParam(item, QMA_IPARAM_MEDIA_END, 0, bad, nullptr), P},
            {"in point", t.qma_SetMediaParam(item, QMA_IPARAM_MOVIE_POS, 0, bad, nullptr), P},
            {"out point", t.qma_SetMediaParam(item, QMA_IPARAM_MOVIE_END, 0, bad, nullptr), P},
            {"angle key", t.qma_SetMediaParam(item, 0x21503, 45, bad, nullptr), P},
            {"position key", t.qma_SetMediaParam(item, 0x21507, 1, bad, xy), P},
            {"volume key", t.qma_SetMediaParam(item, 0x21600, 1, bad, &volume), P},
            {"key move", t.qma_SetMediaParam(item, 0x21660, 0, bad, nullptr), P},
            {"keyed position", t.qma_SetMediaParam(item, QMA_IPARAM_POSITION, 0, bad, xy), P},
            {"held frame", t.qma_SetMediaParam(item, QMA_IPARAM_HOLD_FRAME, 1000, bad, nullptr), P},
            {"video time", t.qma_GetMediaParam(item, QMA_IPARAM_VIDEO_TIME, nullptr, &inOut, nullptr), P},
            {"speed time", t.qma_GetMediaParam(item, QMA_IPARAM_SPEED_TIME, nullptr, &inOut2, nullptr), P},
            {"angle at", t.qma_GetMediaParam(item, QMA_IPARAM_ROTATION, &angle, &angleTime, nullptr), P},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.got, c.want) << c.name << " at " << bad;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(slot, item) << "no copy was made";
        EXPECT_EQ(movieState(t), before) << "after the calls at " << bad;
    }
    // The edges of the range still count as times.
    EXPECT_EQ(t.qma_SetMoviePos(t.hEngine, limit), limit);
    EXPECT_EQ(t.qma_SetMoviePos(t.hEngine, -limit), -limit);
}

// Arguments that make no sense are refused instead of being answered 0.
TEST_F(EntryPoint, NonsenseArgumentsAreRefused)
{
    const std::string clip = mediatest::SmallAvClip();
    ASSERT_FALSE(clip.empty());
    void* track = t.qma_CreateTrack(t.hEngine, 0);
    void* item = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_TRUE(track && item);
    auto mediaDur = [&] {
        long long d = -1;
        t.qma_GetMediaParam(item, QMA_IPARAM_MEDIA_DUR, nullptr, &d, nullptr);
        return d;
    };
    const long long dur = mediaDur();
    ASSERT_GT(dur, 1000);

    // A constant speed factor must be finite, positive and keep the media
    // at least 1 ms long.
    for (double bad : {-1.0, 0.0, -0.0, 1e300, 1e-300, (double)HUGE_VAL, -(double)HUGE_VAL, (double)NAN}) {
        double factor = bad;
        EXPECT_EQ(t.qma_SetMediaParam(item, QMA_IPARAM_SPEED, 0, 0, &factor), QMA_ERR_POINTER) << bad;
        EXPECT_EQ(mediaDur(), dur) << bad;
    }
    EXPECT_EQ(t.qma_SetMediaParam(item, QMA_IPARAM_SPEED, 0, 0, nullptr), QMA_ERR_POINTER);
    double two = 2.0;
    EXPECT_EQ(t.qma_SetMediaParam(item, QMA_IPARAM_SPEED, 0, 0, &two), 0);
    EXPECT_NEAR((double)mediaDur(), dur / 2.0, 1.0);

    // The frame duration t / n must be a positive int of microseconds.
    ASSERT_EQ(setParam(QMA_MPARAM_FRAME_DUR, 25, 1000000), 0);
    struct {
        int n;
        long long t;
    } frames[] = {{-1, 1000000}, {25, -1000000}, {25, 0}, {1, 1LL << 40}, {1000000, 10}, {INT32_MIN, 1}};
    for (const auto& f : frames) {
        EXPECT_EQ(setParam(QMA_MPARAM_FRAME_DUR, f.n, f.t), QMA_ERR_POINTER) << f.n << " " << f.t;
        int us = 0;
        EXPECT_EQ(getInt(QMA_MPARAM_FRAME_DUR, &us), 0);
        EXPECT_EQ(us, 40000) << f.n << " " << f.t;
    }

    // An audio block without a buffer, and a group move of a negative count.
    qmaAudioData ad{};
    ad.nSize = 8192;
    EXPECT_EQ(t.qma_FillAudioData(t.hEngine, &ad), QMA_ERR_POINTER);
    EXPECT_EQ(t.qma_FillAudioData(t.hEngine, nullptr), QMA_ERR_POINTER);
    qmaItemMoving move{item, track, 100, {0, 0}};
    EXPECT_EQ(t.qma_MovMovieItems(t.hEngine, &move, -1, 0), QMA_ERR_POINTER);
    EXPECT_EQ(t.qma_MovMovieItems(t.hEngine, nullptr, 1, 0), QMA_ERR_POINTER);
}

// An item moved onto another engine's track leaves its old movie shorter and
// makes the new one longer.
TEST_F(EntryPoint, MovingAnItemToAnotherEnginesTrackUpdatesBothDurations)
{
    const std::string clip = mediatest::SmallAvClip();
    ASSERT_FALSE(clip.empty());
    void* track = t.qma_CreateTrack(t.hEngine, 0);
    void* item = t.qma_AddMedia(t.hEngine, track, clip.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_TRUE(track && item);
    long long dur = -1;
    ASSERT_EQ(t.qma_GetMovieParam(t.hEngine, QMA_MPARAM_MOVIE_DUR, nullptr, &dur, nullptr), 0);
    ASSERT_GT(dur, 1000);

    qmaEngineTable other{};
    ASSERT_EQ(create(&other), 0);
    void* foreign = other.qma_CreateTrack(other.hEngine, 0);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(t.qma_SetMediaParam(item, QMA_IPARAM_MOVE_TO_TRACK, 0, 0, foreign), 0);
    EXPECT_EQ(t.qma_GetMovieDur(t.hEngine), 0) << "the movie the item left is empty";
    EXPECT_EQ(other.qma_GetMovieDur(other.hEngine), dur);
    EXPECT_EQ(other.qma_GetTrackItemNum(other.hEngine, foreign), 1);
    EXPECT_EQ(t.qma_GetTrackItemNum(t.hEngine, track), 0);
    EXPECT_EQ(destroy(&other), 0);
}
