// Worker thread of the engine: one detached thread looping over a work
// procedure of its owner, started, paused and stopped from other threads,
// with a small queue of timed events handled on the worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"

class CThreadEvent;

// Base that an owning class mixes in. The On* calls forward to the
// overridable *Item / *Func calls, which do nothing unless overridden.
class CThreadFunc {
public:
    virtual ~CThreadFunc() = default;
    virtual int OnEvent(void* pEvent) { return OnHandleEvent(static_cast<CThreadEvent*>(pEvent)); }
    virtual int OnWork() { return OnWorkItem(); }
    virtual int OnStart() { return OnStartFunc(); }
    virtual int OnStop() { return OnStopFunc(); }
    virtual int OnOnce() { return OnOnceItem(); }

    virtual int OnHandleEvent(CThreadEvent* pEvent) { return 0; }
    virtual int OnWorkItem() { return 0; }
    virtual int OnStartFunc() { return 0; }
    virtual int OnStopFunc() { return 0; }
    virtual int OnOnceItem() { return 0; }
};

// A member function of the target object that the worker calls.
typedef int (CThreadFunc::*QMA_THREAD_PROC)();

// One queued event. The default handler passes the event to its target's
// OnEvent; owners may derive and override HandleEvent instead.
class CThreadEvent {
public:
    explicit CThreadEvent(CThreadFunc* pTarget = nullptr, int nEventID = 0);
    virtual ~CThreadEvent();

    CThreadEvent(const CThreadEvent&) = delete;
    CThreadEvent& operator=(const CThreadEvent&) = delete;

    // Called on the worker thread, without any worker lock held.
    virtual int HandleEvent();

    // Copies the text (null clears it).
    void SetText(const char* pText);
    const char* GetText() const { return m_pText; }

    CThreadFunc* m_pTarget;
    int m_nTime = 0;  // due time in qmaGetSysTime ms; 0: as soon as possible
    int m_nEventID;
    int m_nValue = 0;
    long long m_llValue = 0;

private:
    char* m_pText = nullptr;
};

class CThreadWork : public CBaseObject {
public:
    enum Status { kCreated = 0, kRunning = 1, kPaused = 2, kStopping = 3 };

    explicit CThreadWork(CBaseInst* pBaseInst = nullptr);
    ~CThreadWork() override;

    // The thread's name (at most 63 characters kept). 0.
    virtual int SetOwner(const char* pOwner);
    // Creates the thread when none exists. 0 whether or not creation worked.
    virtual int CreateThread();
    // Status running; creates the thread when needed.
    virtual int Start();
    // Status paused; returns once the thread has seen the pause. A worker
    // that had no thread gets one, which starts paused.
    virtual int Pause();
    // Status stopping; returns once the thread has run its stop procedure
    // and ended. Must not be called from the worker's own thread.
    virtual int Stop();
    // Status stopping, without waiting.
    virtual int Exit();
    virtual int SetWorkProc(CThreadFunc* pFunc, QMA_THREAD_PROC fWork);
    virtual int SetWorkOnce(QMA_THREAD_PROC fOnce);
    virtual int SetStartStopFunc(QMA_THREAD_PROC fStart, QMA_THREAD_PROC fStop);
    virtual int SetPriority(int nLevel);
    virtual void SetStatus(int nStatus);
    virtual bool IsWork() const;
    virtual bool IsPlay() const;
    // The head of the free list (removed from it), or null.
    virtual CThreadEvent* GetFree();
    // Removes and destroys the first pending event equal to pEvent (same
    // identifier, values and text; an event without text matches nothing). 0.
    virtual int RemoveEvent(CThreadEvent* pEvent);
    // Removes and destroys every pending event with the identifier; returns
    // how many.
    virtual int RemoveEvent(int nEventID);
    // Destroys every pending and every free event. 0.
    virtual int ResetEvent();
    // Queues the event (taking ownership), due after nDelay ms (<= 0: at once).
    // QMA_ERR_POINTER for null.
    virtual int PostEvent(CThreadEvent* pEvent, int nDelay);

    int GetStatus() const { return m_nStatus.load(); }
    bool HasThread();
    const char* GetOwner() const { return m_szOwner; }

protected:
    virtual int WorkLoop();
    virtual int WorkOnce();

private:
    static void* WorkProc(void* pArg);
    // Waits (5 ms steps at most) until done() holds; warns when it takes long.
    template <class Pred>
    void waitFor(std::unique_lock<std::mutex>& lock, Pred done, const char* pWhat);
    void sleepPass(int nMs);
    void setWorking(bool bWorking);

    char m_szOwner[64];
    CThreadFunc* m_pFunc = nullptr;
    QMA_THREAD_PROC m_fWork = nullptr;
    QMA_THREAD_PROC m_fOnce = nullptr;
    QMA_THREAD_PROC m_fStart = nullptr;
    QMA_THREAD_PROC m_fStop = nullptr;
    CMutexLock* m_pCtrlLock;

    // Thread handle and the exit handshake, guarded by m_threadMutex.
    std::mutex m_threadMutex;
    std::condition_variable m_threadCond;
    void* m_hThread = nullptr;
    bool m_bExiting = false;

    std::atomic<int> m_nStatus{kCreated};
    std::atomic<bool> m_bWorking{false};
    std::atomic<int> m_nPriority{3};
    std::atomic<bool> m_bPriorityChanged{false};

    // Wakes a worker that sleeps between passes (status change, new event).
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCond;

    CMutexLock* m_pEventLock;
    CObjectList<CThreadEvent>* m_pFreeList;
    CObjectList<CThreadEvent>* m_pPendList;
};
