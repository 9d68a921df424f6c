// Engine notification queue: takes engine events from any thread and hands
// them, one due event per 10 ms tick, to the engine they belong to on the
// main thread. Events the engine marks immediate are delivered at once on the
// reporting thread.
//
// Locks: m_mutex guards the queue and the engine set and is never held while
// an event is delivered (delivery may call removeEventByID). m_deliverLock is
// held shared for the length of each delivery; UnregisterEngine takes it
// exclusively, so once it returns no delivery to that engine is running or
// can start, whichever thread delivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "qmaCoreApi.h"

class QTimer;

namespace qma {

// What receives delivered events (the engine facade implements it).
// The engine registers with qma_SetNotify a user pointer equal to
// static_cast<IEngineEventSink*>(engine), and registers that same pointer here.
class IEngineEventSink {
public:
    virtual ~IEngineEventSink() = default;
    // pUser is the user pointer given with the event; pEvent lives only
    // during the call.
    virtual void HandleEvent(void* pUser, qmaEventItem* pEvent) = 0;
};

// A repeating QTimer with a stored callback; lives on the constructing thread.
class BTimer {
public:
    BTimer();
    ~BTimer();
    BTimer(const BTimer&) = delete;
    BTimer& operator=(const BTimer&) = delete;

    void Start(int intervalMs, const std::function<void()>& callback);
    void Stop();
    int Interval() const;
    bool IsActive() const;

private:
    std::function<void()> m_callback;
    QTimer* m_timer = nullptr;
};

class CNotifyManager {
public:
    static CNotifyManager* getInstance();

    // The engine's notify callback; always answers 0.
    static int notifyEvent(void* pUser, qmaEventItem* pEvent, bool bNow);
    static int notifyEventInternal(void* pUser, qmaEventItem* pEvent, bool bNow);
    // The engine's file callback; does nothing.
    static int requestResource(void* pUser, qmaFileData* pData, bool bFlag);

    // Engines in the set receive their events; others' events are dropped.
    static void RegisterEngine(IEngineEventSink* engine);
    // After this returns no event reaches the engine (see the lock note above).
    static void UnregisterEngine(IEngineEventSink* engine);

    // Starts the 10 ms tick on the calling (main) thread; later calls do nothing.
    static void run();
    // One tick: delivers the first due event, if any.
    static void checkEvent();
    static void handleEvent(void* pUser, qmaEventItem* pEvent);
    // Drops every queued event with this id; answers 0.
    static int removeEventByID(int32_t eventId);
    // Number of queued events.
    static size_t pendingCount();
    static void stop();
    static void close();

private:
    struct Entry {
        void* user;
        qmaEventItem event;  // nDelay no longer used; see due
        int64_t due;         // steady-clock ms; 0 for at once
        char* text;          // owned copy for QMA_EVENT_TEXT
    };

    CNotifyManager() = default;
    ~CNotifyManager();
    static void freeEntry(Entry& e);
    void dropWhere(const std::function<bool(const Entry&)>& pred);

    std::mutex m_mutex;
    BTimer* m_timer = nullptr;
    std::list<Entry> m_events;
    std::set<IEngineEventSink*> m_engines;
    std::shared_mutex m_deliverLock;
};

}  // namespace qma
