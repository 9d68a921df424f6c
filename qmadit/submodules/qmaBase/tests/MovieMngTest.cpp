#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

#include "TestUtil.h"
#include "base/CBaseInst.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

// An instance with its own movie manager, and the events it sends.
class MovieFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_inst.m_pUserData = this;
        m_inst.m_fNotify = &MovieFixture::notify;
        m_movie = new CMovieMng(&m_inst);
    }
    void TearDown() override { delete m_movie; }

    static int notify(void* user, qmaEventItem* item, bool)
    {
        auto* self = static_cast<MovieFixture*>(user);
        std::lock_guard<std::mutex> g(self->m_lock);
        self->m_events.push_back(*item);
        self->m_cond.notify_all();
        return 0;
    }
    bool waitEvents(size_t n)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cond.wait_for(g, std::chrono::seconds(2), [&] { return m_events.size() >= n; });
    }

    CBaseInst m_inst;
    CMovieMng* m_movie = nullptr;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<qmaEventItem> m_events;
};

}  // namespace

TEST_F(MovieFixture, TracksSortByNumberAndRemovedTracksStayParked)
{
    auto* t3 = new CMovieTrack(&m_inst, 3);
    auto* t1 = new CMovieTrack(&m_inst, 1);
    EXPECT_STREQ(t3->GetName(), "Track_03");
    ASSERT_EQ(m_movie->AddTrack(t3), 0);
    ASSERT_EQ(m_movie->AddTrack(t1), 0);
    EXPECT_EQ(m_movie->GetTrackAt(0), t1) << "track 1 is composed last, on top";
    EXPECT_EQ(m_movie->GetTrackAt(1), t3);
    EXPECT_EQ(m_movie->GetTrack(3), t3);
    EXPECT_EQ(m_movie->GetTrack(2), nullptr);

    EXPECT_EQ(m_movie->DelTrack(nullptr), QMA_ERR_POINTER);
    EXPECT_EQ(m_movie->DelTrack(t3), 0);
    EXPECT_EQ(m_movie->DelTrack(t3), QMA_ERR_FAILED);
    EXPECT_EQ(m_movie->GetTrackCount(), 1);
    EXPECT_FALSE(m_movie->HasTrack(t3));

    EXPECT_EQ(m_movie->SetTrackIndex(t1, 9), 0);
    EXPECT_STREQ(t1->GetName(), "Track_09");
    EXPECT_EQ(m_movie->SetTrackIndex(t3, 0), QMA_ERR_POINTER) << "a removed track is not renumbered";

    m_inst.m_nMovieWidth = 640;
    m_inst.m_nFrameDuration = 40000;
    m_inst.m_nChannels = 6;
    EXPECT_EQ(m_movie->Release(true), 0);
    EXPECT_EQ(m_movie->GetTrackCount(), 0);
    EXPECT_EQ(m_inst.m_nMovieWidth, 0);
    EXPECT_EQ(m_inst.m_nFrameDuration, 1);
    EXPECT_EQ(m_inst.m_nChannels, 2);
    EXPECT_EQ(m_movie->GetReadyPos(), -1);
}

TEST_F(MovieFixture, RenderRequestSendsRedrawOrPositionEvent)
{
    m_movie->AddTrack(new CMovieTrack(&m_inst, 0));
    ASSERT_EQ(m_movie->RendVideoData(1500, 0, 0, 3), 0);
    ASSERT_TRUE(waitEvents(1));
    m_inst.m_nEngnState = QMA_STATE_PLAYING;
    m_inst.m_llCurPos = 2000;
    ASSERT_EQ(m_movie->RendVideoData(2000, 0, 0, 3), 0);
    ASSERT_TRUE(waitEvents(2));
    std::lock_guard<std::mutex> g(m_lock);
    EXPECT_EQ(m_events[0].nEventID, QMA_EVENT_ITEM_CHANGED);
    EXPECT_EQ(m_events[0].llValue, 0);
    EXPECT_EQ(m_events[1].nEventID, QMA_EVENT_PLAY_POS);
    EXPECT_EQ(m_events[1].llValue, 2000);
    EXPECT_EQ(m_movie->GetReadyPos(), 2000);
    EXPECT_TRUE(m_movie->IsAllReady());
}

TEST_F(MovieFixture, MovesAndEditsRefuseWhatTheMovieDoesNotHold)
{
    auto* track = new CMovieTrack(&m_inst, 0);
    m_movie->AddTrack(track);
    auto* stranger = reinterpret_cast<CItemBase*>(&m_inst);
    EXPECT_EQ(m_movie->AddItem(track, nullptr, QMA_ITEM_VIDEO, 0), nullptr);
    EXPECT_EQ(m_movie->AddItem(track, "{}", QMA_ITEM_JSON, 0), nullptr);
    EXPECT_EQ(m_movie->AddItem(track, "/tmp/x.png", 99, 0), nullptr) << "unknown kind";
    EXPECT_EQ(m_movie->DelItem(stranger), QMA_ERR_POINTER);
    EXPECT_EQ(m_movie->MovItem(stranger, track, 0), QMA_ERR_POINTER);
    EXPECT_EQ(m_movie->HoldItem(stranger), QMA_ERR_FAILED);

    qmaItemMoving moves[2] = {};
    EXPECT_EQ(m_movie->MovItems(nullptr, 1, 0), QMA_ERR_POINTER);
    moves[0].pItem = stranger;
    moves[0].pTrack = nullptr;
    EXPECT_EQ(m_movie->MovItems(moves, 1, 0), QMA_ERR_POINTER);
    moves[0].pTrack = track;
    EXPECT_EQ(m_movie->MovItems(moves, 1, 3), QMA_ERR_POINTER);
    EXPECT_EQ(m_movie->MovItems(moves, 0, 3), 0);
}

TEST(MovieTrack, BlockRulesAndParameters)
{
    CBaseInst inst;
    CMovieTrack track(&inst, 4);
    struct Case {
        int rule;
        bool editing, exporting;
    } rules[] = {{0, true, true}, {2, true, false}, {3, false, true}, {1, false, false}, {7, false, false}};
    for (const Case& c : rules) {
        ASSERT_EQ(track.SetParam(QMA_MPARAM_TRACK_VIDEO, c.rule, 0, nullptr), 0);
        EXPECT_EQ(!track.isBlock(QMA_STATE_EDIT), c.editing) << "rule " << c.rule;
        EXPECT_EQ(!track.isBlock(QMA_STATE_PLAYING), c.editing) << "rule " << c.rule;
        EXPECT_EQ(!track.isBlock(QMA_STATE_MAKING), c.exporting) << "rule " << c.rule;
    }
    int out = -1;
    EXPECT_EQ(track.SetParam(QMA_MPARAM_TRACK_AUDIO, 1, 0, nullptr), 0);
    EXPECT_EQ(track.GetParam(QMA_MPARAM_TRACK_AUDIO, &out, nullptr, nullptr), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(track.GetParam(QMA_MPARAM_TRACK_VIDEO, nullptr, nullptr, nullptr), 0);
    void* items = &track;
    EXPECT_EQ(track.GetParam(QMA_MPARAM_TRACK_ITEMS, nullptr, nullptr, &items), 0);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(track.SetParam(0x1003, 0, 0, nullptr), QMA_ERR_FAILED);
    EXPECT_EQ(track.GetParam(0x64, &out, nullptr, nullptr), QMA_ERR_FAILED);
    EXPECT_EQ(track.GetDur(), 0);
}

TEST(MovieMemory, AvailableMemoryComesFromMeminfo)
{
    TempDir dir;
    const std::string with = dir / "with", without = dir / "without";
    std::ofstream(with) << "MemTotal:       16314396 kB\nMemFree:         1234 kB\nMemAvailable:    8000000 kB\n";
    std::ofstream(without) << "MemTotal:       16314396 kB\nMemFree:         1234 kB\n";
    EXPECT_EQ(qmaMemAvailable(with.c_str()), 8000000LL * 1024);
    EXPECT_EQ(qmaMemAvailable(without.c_str()), -1) << "unknown, so edits are allowed";
    EXPECT_EQ(qmaMemAvailable((dir / "missing").c_str()), -1);
    EXPECT_GT(qmaMemAvailable(), 0);
}
