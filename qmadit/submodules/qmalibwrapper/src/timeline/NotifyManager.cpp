#include "NotifyManager.h"

#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qma {

namespace {

CNotifyManager* gInstance = nullptr;
std::once_flag gInstanceOnce;

// Deliveries in progress on this thread; a sink that unregisters itself from
// inside its own HandleEvent must not wait for that very delivery.
thread_local int tDeliveryDepth = 0;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---------------------------------------------------------------- BTimer

BTimer::BTimer() : m_timer(new QTimer()) {}

BTimer::~BTimer() { delete m_timer; }

void BTimer::Start(int intervalMs, const std::function<void()>& callback)
{
    if (!m_timer) {
        return;
    }
    m_callback = callback;
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    QObject::connect(
        m_timer, &QTimer::timeout, m_timer,
        [this] {
            if (m_callback) {
                m_callback();
            }
        },
        Qt::DirectConnection);
    m_timer->setSingleShot(false);
    m_timer->start(intervalMs);
}

void BTimer::Stop()
{
    if (m_timer) {
        m_timer->stop();
    }
}

int BTimer::Interval() const { return m_timer ? m_timer->interval() : -1; }

bool BTimer::IsActive() const { return m_timer && m_timer->isActive(); }

// ---------------------------------------------------------------- CNotifyManager

CNotifyManager* CNotifyManager::getInstance()
{
    // Created once even when the first callers race (the engine may report
    // before the facade's initialisation is seen on every thread).
    std::call_once(gInstanceOnce, [] { gInstance = new CNotifyManager(); });
    return gInstance;
}

CNotifyManager::~CNotifyManager()
{
    delete m_timer;
    for (Entry& e : m_events) {
        freeEntry(e);
    }
}

void CNotifyManager::freeEntry(Entry& e)
{
    std::free(e.text);
    e.text = nullptr;
}

void CNotifyManager::dropWhere(const std::function<bool(const Entry&)>& pred)
{
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (pred(*it)) {
            freeEntry(*it);
            it = m_events.erase(it);
        } else {
            ++it;
        }
    }
}

int CNotifyManager::notifyEvent(void* pUser, qmaEventItem* pEvent, bool bNow)
{
    getInstance();
    return notifyEventInternal(pUser, pEvent, bNow);
}

int CNotifyManager::notifyEventInternal(void* pUser, qmaEventItem* pEvent, bool bNow)
{
    if (!pEvent) {
        return 0;
    }
    if (bNow) {
        handleEvent(pUser, pEvent);
        return 0;
    }
    CNotifyManager* self = getInstance();

    Entry entry{pUser, *pEvent, 0, nullptr};
    if (pEvent->nDelay > 0) {
        entry.due = nowMs() + pEvent->nDelay;
    }
    if (pEvent->nEventID == QMA_EVENT_TEXT && pEvent->pData) {
        const char* src = static_cast<const char*>(pEvent->pData);
        size_t len = std::strlen(src) + 1;
        entry.text = static_cast<char*>(std::malloc(len));
        if (entry.text) {
            std::memcpy(entry.text, src, len);
        }
        entry.event.pData = entry.text;
    }

    std::lock_guard<std::mutex> lock(self->m_mutex);
    // The newest event of a kind replaces older ones for the same object.
    const int32_t id = pEvent->nEventID;
    void* const ptr = pEvent->pData;
    if (id != QMA_EVENT_TEXT) {
        self->dropWhere([&](const Entry& e) { return e.event.nEventID == id && e.event.pData == ptr; });
    }
    self->m_events.push_back(entry);
    return 0;
}

int CNotifyManager::requestResource(void*, qmaFileData*, bool) { return 0; }

void CNotifyManager::RegisterEngine(IEngineEventSink* engine)
{
    CNotifyManager* self = getInstance();
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_engines.insert(engine);
}

void CNotifyManager::UnregisterEngine(IEngineEventSink* engine)
{
    CNotifyManager* self = getInstance();
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_engines.erase(engine);
    }
    if (tDeliveryDepth == 0) {
        // Wait for deliveries already past the membership check.
        std::unique_lock<std::shared_mutex> wait(self->m_deliverLock);
    }
}

void CNotifyManager::run()
{
    CNotifyManager* self = getInstance();
    if (self->m_timer) {
        return;
    }
    self->m_timer = new BTimer();
    self->m_timer->Start(10, [] { CNotifyManager::checkEvent(); });
}

void CNotifyManager::checkEvent()
{
    CNotifyManager* self = getInstance();
    std::unique_lock<std::mutex> lock(self->m_mutex);
    if (self->m_events.empty()) {
        return;
    }
    const int64_t now = nowMs();
    for (auto it = self->m_events.begin(); it != self->m_events.end(); ++it) {
        if (it->due == 0 || it->due <= now) {
            Entry entry = *it;
            self->m_events.erase(it);
            lock.unlock();
            handleEvent(entry.user, &entry.event);
            freeEntry(entry);
            return;
        }
    }
}

void CNotifyManager::handleEvent(void* pUser, qmaEventItem* pEvent)
{
    CNotifyManager* self = getInstance();
    if (!pEvent) {
        return;
    }
    if (pEvent->nEventID == QMA_EVENT_ITEM_REMOVED) {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        void* const ptr = pEvent->pData;
        self->dropWhere([&](const Entry& e) { return e.event.pData == ptr; });
    }

    std::shared_lock<std::shared_mutex> delivering(self->m_deliverLock, std::defer_lock);
    if (tDeliveryDepth == 0) {
        delivering.lock();
    }
    IEngineEventSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        auto* candidate = static_cast<IEngineEventSink*>(pUser);
        if (self->m_engines.count(candidate)) {
            sink = candidate;
        }
    }
    if (sink) {
        ++tDeliveryDepth;
        sink->HandleEvent(pUser, pEvent);
        --tDeliveryDepth;
    }
}

int CNotifyManager::removeEventByID(int32_t eventId)
{
    CNotifyManager* self = getInstance();
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->dropWhere([&](const Entry& e) { return e.event.nEventID == eventId; });
    return 0;
}

size_t CNotifyManager::pendingCount()
{
    CNotifyManager* self = getInstance();
    std::lock_guard<std::mutex> lock(self->m_mutex);
    return self->m_events.size();
}

void CNotifyManager::stop()
{
    CNotifyManager* self = getInstance();
    delete self->m_timer;
    self->m_timer = nullptr;
}

void CNotifyManager::close()
{
    // Only at process end, after every engine is gone: the singleton cannot
    // be recreated once its creation flag has fired, so this just empties it.
    CNotifyManager* self = getInstance();
    stop();
    std::lock_guard<std::mutex> lock(self->m_mutex);
    for (Entry& e : self->m_events) {
        freeEntry(e);
    }
    self->m_events.clear();
    self->m_engines.clear();
}

}  // namespace qma
