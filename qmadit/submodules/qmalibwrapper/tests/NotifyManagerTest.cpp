#include <QCoreApplication>

#include "GuiTestUtil.h"
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NotifyManager.h"

using qma::CNotifyManager;

namespace {

constexpr int32_t kPosition = 0x12000004;

struct Received {
    int32_t id;
    int32_t value;
    int64_t llValue;
    void* ptr;
    std::string text;
};

class RecordingEngine : public qma::IEngineEventSink {
public:
    void HandleEvent(void*, qmaEventItem* ev) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Received r{ev->nEventID, ev->nValue, ev->llValue, ev->pData, {}};
        if (ev->nEventID == QMA_EVENT_TEXT && ev->pData) {
            r.text = static_cast<const char*>(ev->pData);
        }
        got.push_back(r);
    }
    std::vector<Received> events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return got;
    }
    std::mutex mutex;
    std::vector<Received> got;
};

qmaEventItem Event(int32_t id, int32_t value, int64_t ll, void* ptr, int32_t delay = 0)
{
    qmaEventItem e{};
    e.nEventID = id;
    e.nValue = value;
    e.llValue = ll;
    e.pData = ptr;
    e.nDelay = delay;
    return e;
}

void Post(qma::IEngineEventSink* engine, qmaEventItem e) { CNotifyManager::notifyEvent(engine, &e, e.nDelay < 0); }

void EnsureApp() { bridge_test::EnsureGuiApp(); }

void DrainAll()
{
    for (int i = 0; i < 100000 && CNotifyManager::pendingCount() > 0; ++i) {
        CNotifyManager::checkEvent();
    }
}

// Each test starts from an empty queue and leaves its engine unregistered.
class NotifyQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        CNotifyManager::getInstance();
        CNotifyManager::RegisterEngine(&engine);
        CNotifyManager::RegisterEngine(&engine);  // twice: no effect
        CNotifyManager::removeEventByID(kPosition);
        DrainAll();
        engine.got.clear();
    }
    void TearDown() override
    {
        CNotifyManager::UnregisterEngine(&engine);
        DrainAll();
    }
    RecordingEngine engine;
};

}  // namespace

TEST_F(NotifyQueue, NewerEventReplacesOlderOfSameObjectAndMovesToEnd)
{
    int a, b;
    Post(&engine, Event(kPosition, 0, 1, &a));
    Post(&engine, Event(0x12000003, 0, 0, &b));
    Post(&engine, Event(kPosition, 0, 2, &a));
    Post(&engine, Event(kPosition, 0, 3, &b));  // another object: kept
    DrainAll();
    auto got = engine.events();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, 0x12000003);
    EXPECT_EQ(got[1].llValue, 2);
    EXPECT_EQ(got[1].ptr, &a);
    EXPECT_EQ(got[2].llValue, 3);
}

TEST_F(NotifyQueue, TextEventsAreCopiedAndNeverReplaced)
{
    int obj;
    std::string first = "first", second = "second";
    auto e1 = Event(QMA_EVENT_TEXT, 0, 0, &first[0]);
    auto e2 = Event(QMA_EVENT_TEXT, 0, 0, &second[0]);
    // Same pointer value for both, and the sender's buffer changes afterwards.
    e2.pData = e1.pData;
    Post(&engine, e1);
    first = "FIRST";
    (void)obj;
    Post(&engine, e2);
    first = "xxxxx";
    DrainAll();
    auto got = engine.events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "first");
    EXPECT_EQ(got[1].text, "FIRST");
}

TEST_F(NotifyQueue, ItemRemovalDropsQueuedEventsOfThatItem)
{
    int item, other;
    Post(&engine, Event(kPosition, 0, 0, &item));
    Post(&engine, Event(0x12000003, 0, 0, &item));
    Post(&engine, Event(0x12000003, 0, 0, &other));
    Post(&engine, Event(QMA_EVENT_ITEM_REMOVED, 0, 0, &item, -1));  // immediate
    DrainAll();
    auto got = engine.events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, QMA_EVENT_ITEM_REMOVED);
    EXPECT_EQ(got[1].ptr, &other);
}

TEST_F(NotifyQueue, ImmediateEventRunsBeforeQueuedOnes)
{
    int a;
    Post(&engine, Event(0x12000003, 0, 0, &a));
    Post(&engine, Event(kPosition, -1, 0, nullptr, -1));
    ASSERT_EQ(engine.events().size(), 1u);
    EXPECT_EQ(engine.events()[0].id, kPosition);
    DrainAll();
    EXPECT_EQ(engine.events().size(), 2u);
}

TEST_F(NotifyQueue, EventsOfUnregisteredEnginesAreDropped)
{
    RecordingEngine stranger;
    int a;
    Post(&stranger, Event(0x12000003, 0, 0, &a));
    Post(&stranger, Event(0x12000003, 0, 0, &a, -1));
    CNotifyManager::RegisterEngine(&stranger);
    CNotifyManager::UnregisterEngine(&stranger);
    Post(&stranger, Event(0x12000003, 0, 1, &a));
    DrainAll();
    EXPECT_TRUE(stranger.events().empty());
}

TEST_F(NotifyQueue, RemoveByIdDropsEveryQueuedEventOfThatId)
{
    int a, b;
    Post(&engine, Event(kPosition, 0, 0, &a));
    Post(&engine, Event(kPosition, 0, 0, &b));
    Post(&engine, Event(0x12000003, 0, 0, &a));
    EXPECT_EQ(CNotifyManager::removeEventByID(kPosition), 0);
    DrainAll();
    ASSERT_EQ(engine.events().size(), 1u);
    EXPECT_EQ(engine.events()[0].id, 0x12000003);
}

// Four reporting threads against the main thread's ticks.
TEST_F(NotifyQueue, BurstFromFourThreadsDeliversNewestPositionAndEveryText)
{
    int clip;
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!go) {
                std::this_thread::yield();
            }
            for (int i = 0; i < 2500; ++i) {
                Post(&engine, Event(kPosition, 0, t * 100000 + i, &clip));
                if (i % 100 == 0) {
                    std::string text = "text " + std::to_string(t * 100 + i / 100);
                    Post(&engine, Event(QMA_EVENT_TEXT, 0, 0, &text[0]));
                }
            }
            ++finished;
        });
    }
    go = true;
    // The main thread keeps ticking while the threads report.
    QElapsedTimer running;
    running.start();
    while (finished < 4 && running.elapsed() < 5000) {
        CNotifyManager::checkEvent();
    }
    for (auto& th : threads) {
        th.join();
    }
    DrainAll();

    std::set<std::string> texts;
    std::vector<int64_t> positions;
    for (const Received& r : engine.events()) {
        if (r.id == QMA_EVENT_TEXT) {
            texts.insert(r.text);
        } else if (r.id == kPosition) {
            positions.push_back(r.llValue);
        }
    }
    EXPECT_EQ(texts.size(), 100u);
    ASSERT_FALSE(positions.empty());
    // The last delivered position is some thread's final report, delivered once.
    int64_t last = positions.back();
    EXPECT_EQ(last % 100000, 2499) << last;
    EXPECT_EQ(std::count(positions.begin(), positions.end(), last), 1);
}

TEST_F(NotifyQueue, DelayedEventWaitsForItsDueTimeWithoutHoldingOthersBack)
{
    int a, b;
    EnsureApp();
    CNotifyManager::run();
    CNotifyManager::run();  // once only

    QElapsedTimer clock;
    clock.start();
    Post(&engine, Event(0x12000003, 1, 0, &a, 600));  // queued first, due later
    Post(&engine, Event(0x12000003, 2, 0, &b, 40));
    std::vector<std::pair<int, qint64>> seen;
    while (clock.elapsed() < 3000 && seen.size() < 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        auto got = engine.events();
        while (seen.size() < got.size()) {
            seen.emplace_back(got[seen.size()].value, clock.elapsed());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 2);
    EXPECT_GE(seen[0].second, 40);
    EXPECT_LT(seen[0].second, 600);
    EXPECT_EQ(seen[1].first, 1);
    EXPECT_GE(seen[1].second, 600);
}

TEST(BTimer, ReportsItsState)
{
    EnsureApp();
    qma::BTimer timer;
    EXPECT_FALSE(timer.IsActive());
    int ticks = 0;
    timer.Start(5, [&] { ++ticks; });
    EXPECT_TRUE(timer.IsActive());
    EXPECT_EQ(timer.Interval(), 5);
    QElapsedTimer t;
    t.start();
    while (ticks < 3 && t.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_GE(ticks, 3);
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
}

// An engine thread reporting immediate events while the facade goes away:
// once UnregisterEngine returns, no delivery to it runs or starts.
TEST(NotifyQueueShutdown, NoImmediateDeliveryAfterUnregister)
{
    struct SlowEngine : qma::IEngineEventSink {
        std::atomic<bool> gone{false};
        std::atomic<int> late{0};
        std::atomic<int> calls{0};
        void HandleEvent(void*, qmaEventItem*) override
        {
            ++calls;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (gone) {
                ++late;
            }
        }
    } engine;
    CNotifyManager::RegisterEngine(&engine);
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        while (!stop) {
            Post(&engine, Event(kPosition, -1, 0, nullptr, -1));
        }
    });
    while (engine.calls < 5) {
        std::this_thread::yield();
    }
    CNotifyManager::UnregisterEngine(&engine);
    engine.gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    reporter.join();
    EXPECT_EQ(engine.late, 0);
}
