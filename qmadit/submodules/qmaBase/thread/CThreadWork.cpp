#include "thread/CThreadWork.h"

#include <pthread.h>

#include <chrono>
#include <cstring>

#include "log/qmaLog.h"
#include "os/qmaOS.h"

CThreadEvent::CThreadEvent(CThreadFunc* pTarget, int nEventID) : m_pTarget(pTarget), m_nEventID(nEventID) {}

CThreadEvent::~CThreadEvent() { delete[] m_pText; }

int CThreadEvent::HandleEvent() { return m_pTarget ? m_pTarget->OnEvent(this) : 0; }

void CThreadEvent::SetText(const char* pText)
{
    delete[] m_pText;
    m_pText = nullptr;
    if (pText) {
        size_t n = std::strlen(pText);
        m_pText = new char[n + 1];
        std::memcpy(m_pText, pText, n + 1);
    }
}

CThreadWork::CThreadWork(CBaseInst* pBaseInst) : CBaseObject(pBaseInst)
{
    SetObjectName("CThreadWork");
    std::strcpy(m_szOwner, "Thread Work");
    m_pCtrlLock = new CMutexLock(pBaseInst);
    m_pEventLock = new CMutexLock(pBaseInst);
    m_pFreeList = new CObjectList<CThreadEvent>(10);
    m_pPendList = new CObjectList<CThreadEvent>(10);
}

CThreadWork::~CThreadWork()
{
    Stop();
    ResetEvent();
    delete m_pPendList;
    delete m_pFreeList;
    delete m_pEventLock;
    delete m_pCtrlLock;
}

int CThreadWork::SetOwner(const char* pOwner)
{
    if (pOwner) {
        std::strncpy(m_szOwner, pOwner, sizeof(m_szOwner) - 1);
        m_szOwner[sizeof(m_szOwner) - 1] = 0;
    }
    return 0;
}

bool CThreadWork::HasThread()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    return m_hThread != nullptr;
}

int CThreadWork::CreateThread()
{
    std::unique_lock<std::mutex> lock(m_threadMutex);
    // A thread that has already decided to end cannot be kept: wait for it,
    // then start a new one.
    if (m_hThread && m_bExiting)
        m_threadCond.wait(lock, [this] { return m_hThread == nullptr; });
    if (!m_hThread) {
        void* h = nullptr;
        if (qmaThreadCreate(&h, nullptr, &CThreadWork::WorkProc, this, 0) == 0)
            m_hThread = h;
        m_bExiting = false;
    }
    return 0;
}

template <class Pred>
void CThreadWork::waitFor(std::unique_lock<std::mutex>& lock, Pred done, const char* pWhat)
{
    const int start = qmaGetSysTime();
    for (int waits = 1; !done(); ++waits) {
        m_threadCond.wait_for(lock, std::chrono::milliseconds(5));
        int used = qmaGetSysTime() - start;
        if (used > 5000 && waits % 100 == 0 && !done())
            qmaLogPrint(QMA_LOG_WARN, GetObjectName(), __LINE__, "The %s can't %s in work thread! It used Time %8d",
                        m_szOwner, pWhat, used);
    }
}

int CThreadWork::Start()
{
    CAutoLock ctrl(m_pCtrlLock);
    m_nStatus = kRunning;
    m_wakeCond.notify_all();
    return CreateThread();
}

int CThreadWork::Pause()
{
    CAutoLock ctrl(m_pCtrlLock);
    m_nStatus = kPaused;
    CreateThread();
    std::unique_lock<std::mutex> lock(m_threadMutex);
    waitFor(
        lock,
        [this] {
            if (!m_bWorking.load())
                return true;
            m_nStatus = kPaused;
            return false;
        },
        "Pause");
    return 0;
}

int CThreadWork::Stop()
{
    CAutoLock ctrl(m_pCtrlLock);
    m_nStatus = kStopping;
    m_wakeCond.notify_all();
    std::unique_lock<std::mutex> lock(m_threadMutex);
    waitFor(
        lock, [this] { return m_hThread == nullptr; }, "Stop");
    return 0;
}

int CThreadWork::Exit()
{
    m_nStatus = kStopping;
    m_wakeCond.notify_all();
    return 0;
}

int CThreadWork::SetWorkProc(CThreadFunc* pFunc, QMA_THREAD_PROC fWork)
{
    m_pFunc = pFunc;
    m_fWork = fWork;
    return 0;
}

int CThreadWork::SetWorkOnce(QMA_THREAD_PROC fOnce)
{
    m_fOnce = fOnce;
    return 0;
}

int CThreadWork::SetStartStopFunc(QMA_THREAD_PROC fStart, QMA_THREAD_PROC fStop)
{
    m_fStart = fStart;
    m_fStop = fStop;
    return 0;
}

int CThreadWork::SetPriority(int nLevel)
{
    if (m_nPriority.exchange(nLevel) != nLevel)
        m_bPriorityChanged = true;
    return 0;
}

void CThreadWork::SetStatus(int nStatus)
{
    m_nStatus = nStatus;
    m_wakeCond.notify_all();
}

bool CThreadWork::IsWork() const
{
    int s = m_nStatus.load();
    return s == kRunning || s == kPaused;
}

bool CThreadWork::IsPlay() const { return m_nStatus.load() == kRunning; }

CThreadEvent* CThreadWork::GetFree()
{
    CAutoLock lock(m_pEventLock);
    return m_pFreeList->RemoveHead();
}

int CThreadWork::RemoveEvent(CThreadEvent* pEvent)
{
    if (!pEvent || !pEvent->GetText())
        return 0;
    CThreadEvent* found = nullptr;
    {
        CAutoLock lock(m_pEventLock);
        QMA_POSITION pos = m_pPendList->GetHeadPosition();
        while (pos) {
            QMA_POSITION at = pos;
            CThreadEvent* e = m_pPendList->GetNext(pos);
            if (e->m_nEventID == pEvent->m_nEventID && e->m_nValue == pEvent->m_nValue &&
                e->m_llValue == pEvent->m_llValue && e->GetText() &&
                std::strcmp(e->GetText(), pEvent->GetText()) == 0) {
                found = m_pPendList->Remove(at);
                break;
            }
        }
    }
    delete found;
    return 0;
}

int CThreadWork::RemoveEvent(int nEventID)
{
    CObjectList<CThreadEvent> removed;
    {
        CAutoLock lock(m_pEventLock);
        QMA_POSITION pos = m_pPendList->GetHeadPosition();
        while (pos) {
            QMA_POSITION at = pos;
            CThreadEvent* e = m_pPendList->GetNext(pos);
            if (e->m_nEventID == nEventID)
                removed.AddTail(m_pPendList->Remove(at));
        }
    }
    int n = removed.GetCount();
    while (CThreadEvent* e = removed.RemoveHead())
        delete e;
    return n;
}

int CThreadWork::ResetEvent()
{
    CAutoLock lock(m_pEventLock);
    while (CThreadEvent* e = m_pPendList->RemoveHead())
        delete e;
    while (CThreadEvent* e = m_pFreeList->RemoveHead())
        delete e;
    return 0;
}

int CThreadWork::PostEvent(CThreadEvent* pEvent, int nDelay)
{
    if (!pEvent)
        return QMA_ERR_POINTER;
    {
        CAutoLock lock(m_pEventLock);
        pEvent->m_nTime = nDelay <= 0 ? 0 : qmaGetSysTime() + nDelay;
        m_pPendList->AddTail(pEvent);
    }
    m_wakeCond.notify_all();
    return 0;
}

void* CThreadWork::WorkProc(void* pArg)
{
    auto* self = static_cast<CThreadWork*>(pArg);
    qmaThreadSetName(nullptr, self->m_szOwner);
    self->WorkLoop();
    return nullptr;
}

int CThreadWork::WorkLoop()
{
    if (m_pFunc && m_fStart)
        (m_pFunc->*m_fStart)();
    for (;;) {
        int s = m_nStatus.load();
        if (s != kRunning && s != kPaused) {
            // Decide to end under the thread lock so that a Start racing with
            // the end either keeps this thread or waits for it and makes a new one.
            std::lock_guard<std::mutex> lock(m_threadMutex);
            s = m_nStatus.load();
            if (s != kRunning && s != kPaused) {
                m_bExiting = true;
                break;
            }
        }
        WorkOnce();
    }
    if (m_pFunc && m_fStop)
        (m_pFunc->*m_fStop)();
    std::lock_guard<std::mutex> lock(m_threadMutex);
    qmaThreadClose(m_hThread, 0);
    m_hThread = nullptr;
    m_bWorking = false;
    // Stop may destroy this object as soon as the lock is released.
    m_threadCond.notify_all();
    return 0;
}

void CThreadWork::setWorking(bool bWorking)
{
    if (m_bWorking.exchange(bWorking) && !bWorking) {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_threadCond.notify_all();
    }
}

void CThreadWork::sleepPass(int nMs)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wakeCond.wait_for(lock, std::chrono::milliseconds(nMs));
}

int CThreadWork::WorkOnce()
{
    if (m_pFunc && m_fOnce)
        (m_pFunc->*m_fOnce)();
    if (m_nStatus.load() == kPaused) {
        setWorking(false);
        sleepPass(10);
        return 0;
    }
    setWorking(true);
    if (m_bPriorityChanged.exchange(false)) {
        pthread_t self = pthread_self();
        qmaThreadSetPriority(&self, m_nPriority.load());
    }
    if (m_pFunc && m_fWork)
        (m_pFunc->*m_fWork)();

    // The first due event, in list order. It leaves the pending list before
    // its handler runs, so no other thread can destroy it meanwhile.
    CThreadEvent* due = nullptr;
    {
        CAutoLock lock(m_pEventLock);
        QMA_POSITION pos = m_pPendList->GetHeadPosition();
        int now = -1;
        while (pos) {
            QMA_POSITION at = pos;
            CThreadEvent* e = m_pPendList->GetNext(pos);
            if (e->m_nTime != 0 && now < 0)
                now = qmaGetSysTime();
            if (e->m_nTime == 0 || e->m_nTime <= now) {
                due = m_pPendList->Remove(at);
                break;
            }
        }
    }
    if (due) {
        due->HandleEvent();
        CAutoLock lock(m_pEventLock);
        m_pFreeList->AddTail(due);
        return 0;
    }
    if (!(m_pFunc && m_fWork))
        sleepPass(10);
    return 0;
}
