#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "os/qmaOS.h"
#include "thread/CThreadWork.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owner that counts its procedures and records the events it handles.
class Owner : public CThreadFunc {
public:
    std::atomic<int> starts{0}, stops{0}, works{0};
    std::atomic<bool> stopDone{false};
    int stopDelayUs = 0;
    std::mutex m;
    std::vector<int> handled;
    std::vector<Clock::time_point> handledAt;

    int OnStartFunc() override
    {
        starts++;
        return 0;
    }
    int OnStopFunc() override
    {
        if (stopDelayUs)
            qmaSleep(stopDelayUs);
        stops++;
        stopDone = true;
        return 0;
    }
    int OnWorkItem() override
    {
        works++;
        qmaSleep(200);  // a work procedure sets its own pace
        return 0;
    }
    int OnHandleEvent(CThreadEvent* e) override
    {
        std::lock_guard<std::mutex> lock(m);
        handled.push_back(e->m_nEventID);
        handledAt.push_back(Clock::now());
        return 0;
    }
    size_t handledCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return handled.size();
    }
};

// Event that counts its destruction.
class CountedEvent : public CThreadEvent {
public:
    CountedEvent(CThreadFunc* t, int id, std::atomic<int>* dead) : CThreadEvent(t, id), m_dead(dead) {}
    ~CountedEvent() override { (*m_dead)++; }

private:
    std::atomic<int>* m_dead;
};

template <class F>
bool waitUntil(F cond, int ms = 2000)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (Clock::now() > end)
            return false;
        qmaSleep(1000);
    }
    return true;
}

}  // namespace

TEST(ThreadWork, StopOnWorkerNeverStartedReturnsAtOnce)
{
    CThreadWork work;
    auto t0 = Clock::now();
    EXPECT_EQ(work.Stop(), 0);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50));
    EXPECT_EQ(work.GetStatus(), CThreadWork::kStopping);
    EXPECT_FALSE(work.HasThread());
}

TEST(ThreadWork, PauseCreatesPausedThreadThatRunsAfterStart)
{
    Owner owner;
    CThreadWork work;
    work.SetOwner("paused-owner");
    work.SetWorkProc(&owner, &CThreadFunc::OnWork);
    work.SetStartStopFunc(&CThreadFunc::OnStart, &CThreadFunc::OnStop);
    work.Pause();
    EXPECT_TRUE(work.HasThread());
    ASSERT_TRUE(waitUntil([&] { return owner.starts == 1; }));
    qmaSleep(30000);
    EXPECT_EQ(owner.works, 0) << "a paused worker calls no work procedure";
    EXPECT_TRUE(work.IsWork());
    EXPECT_FALSE(work.IsPlay());

    work.Start();
    EXPECT_TRUE(waitUntil([&] { return owner.works > 3; }));
    work.Pause();
    int worksAtPause = owner.works;
    qmaSleep(30000);
    EXPECT_EQ(owner.works, worksAtPause) << "Pause returns only once the thread has stopped working";
    work.Stop();
    EXPECT_EQ(owner.stops, 1);
}

TEST(ThreadWork, EventsRunInOrderAndDelayedOnesNotBeforeTheirTime)
{
    Owner owner;
    CThreadWork work;
    work.SetWorkProc(&owner, nullptr);  // events only
    work.Start();
    // Wait until the thread handles events, so that a slow thread start on a
    // busy machine does not make the delayed event due before the others run.
    work.PostEvent(new CThreadEvent(&owner, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return owner.handledCount() == 1; }));
    auto posted = Clock::now();
    work.PostEvent(new CThreadEvent(&owner, 3), 300);
    work.PostEvent(new CThreadEvent(&owner, 1), 0);
    work.PostEvent(new CThreadEvent(&owner, 2), 0);
    ASSERT_TRUE(waitUntil([&] { return owner.handledCount() == 4; }));
    work.Stop();
    EXPECT_EQ(owner.handled, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_GE(owner.handledAt[3] - posted, std::chrono::milliseconds(300));
    EXPECT_LT(owner.handledAt[1] - posted, std::chrono::milliseconds(300));

    // Handled events are recycled through the free list.
    int recycled = 0;
    while (CThreadEvent* e = work.GetFree()) {
        recycled++;
        delete e;
    }
    EXPECT_EQ(recycled, 4);
    EXPECT_EQ(work.PostEvent(nullptr, 0), QMA_ERR_POINTER);
}

TEST(ThreadWork, RemoveEventsByIdentifierAndByContent)
{
    std::atomic<int> dead{0};
    CThreadWork work;  // never started: events stay pending
    work.PostEvent(new CountedEvent(nullptr, 7, &dead), 0);
    work.PostEvent(new CountedEvent(nullptr, 8, &dead), 0);
    work.PostEvent(new CountedEvent(nullptr, 7, &dead), 0);
    EXPECT_EQ(work.RemoveEvent(7), 2);
    EXPECT_EQ(dead, 2);
    EXPECT_EQ(work.RemoveEvent(7), 0);

    auto* withText = new CountedEvent(nullptr, 9, &dead);
    withText->SetText("clip.mp4");
    withText->m_nValue = 4;
    work.PostEvent(withText, 0);

    CThreadEvent noText(nullptr, 9);
    noText.m_nValue = 4;
    work.RemoveEvent(&noText);
    EXPECT_EQ(dead, 2) << "an event without text matches nothing";

    CThreadEvent otherValue(nullptr, 9);
    otherValue.SetText("clip.mp4");
    otherValue.m_nValue = 5;
    work.RemoveEvent(&otherValue);
    EXPECT_EQ(dead, 2);

    CThreadEvent same(nullptr, 9);
    same.SetText("clip.mp4");
    same.m_nValue = 4;
    work.RemoveEvent(&same);
    EXPECT_EQ(dead, 3);

    work.ResetEvent();
    EXPECT_EQ(dead, 4);  // the id 8 event
}

TEST(ThreadWork, StopWaitsForStopProcedureAndRestartRunsStartAgain)
{
    Owner owner;
    owner.stopDelayUs = 50000;
    CThreadWork work;
    work.SetWorkProc(&owner, &CThreadFunc::OnWork);
    work.SetStartStopFunc(&CThreadFunc::OnStart, &CThreadFunc::OnStop);
    work.Start();
    ASSERT_TRUE(waitUntil([&] { return owner.works > 0; }));
    work.Stop();
    EXPECT_TRUE(owner.stopDone) << "Stop returned before the stop procedure finished";
    EXPECT_EQ(owner.stops, 1);
    EXPECT_FALSE(work.HasThread());

    owner.stopDelayUs = 0;
    work.Start();
    ASSERT_TRUE(waitUntil([&] { return owner.starts == 2; }));
    work.Stop();
    EXPECT_EQ(owner.stops, 2);
}

TEST(ThreadWork, ThousandStartPauseStopCyclesStayConsistent)
{
    Owner owner;
    CThreadWork work;
    work.SetWorkProc(&owner, &CThreadFunc::OnWork);
    work.SetStartStopFunc(&CThreadFunc::OnStart, &CThreadFunc::OnStop);
    for (int i = 0; i < 1000; ++i) {
        work.Start();
        work.Pause();
        work.Stop();
        ASSERT_EQ(owner.starts.load(), owner.stops.load()) << "cycle " << i;
        ASSERT_FALSE(work.HasThread());
    }
    EXPECT_EQ(owner.stops, 1000);
}

TEST(ThreadWork, ExitRacingWithStartNeverLeavesAWorkerWithoutThread)
{
    Owner owner;
    CThreadWork work;
    work.SetWorkProc(&owner, &CThreadFunc::OnWork);
    for (int i = 0; i < 200; ++i) {
        work.Start();
        work.Exit();
        work.Start();
        ASSERT_TRUE(work.HasThread()) << "cycle " << i;
    }
    work.Stop();
}

TEST(ThreadWork, EventBeingHandledCannotBeRemovedUnderItsHandler)
{
    // The handler blocks until the main thread has tried to remove its event.
    struct Blocking : CThreadFunc {
        std::atomic<bool> inHandler{false}, release{false}, done{false};
        int seenValue = 0;
        int OnHandleEvent(CThreadEvent* e) override
        {
            inHandler = true;
            while (!release)
                qmaSleep(500);
            seenValue = e->m_nValue;  // the event is still alive here
            done = true;
            return 0;
        }
    } owner;
    CThreadWork work;
    work.SetWorkProc(&owner, nullptr);
    auto* e = new CThreadEvent(&owner, 7);
    e->m_nValue = 99;
    work.PostEvent(e, 0);
    work.Start();
    ASSERT_TRUE(waitUntil([&] { return owner.inHandler.load(); }));
    EXPECT_EQ(work.RemoveEvent(7), 0) << "an event under its handler is no longer pending";
    owner.release = true;
    ASSERT_TRUE(waitUntil([&] { return owner.done.load(); }));
    work.Stop();
    EXPECT_EQ(owner.seenValue, 99);
}
