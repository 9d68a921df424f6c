#include "BThumbJob.h"

#include <QThreadPool>

BThumbJob::BThumbJob(std::function<void()> body) : m_body(std::move(body)) { setAutoDelete(false); }

void BThumbJob::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_queued;
        if (m_quit) {
            m_idle.notify_all();
            return;
        }
        ++m_running;
    }
    m_body();
    emit SigThumbReady();
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    m_idle.notify_all();
}

void BThumbJob::Schedule(QThreadPool* pool)
{
    if (!pool) {
        return;
    }
    // The count of starts the pool has not begun yet: a start the pool has
    // already taken off its queue cannot be taken back, so Quit() waits for
    // it to begin and see the quit flag.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit) {
        return;
    }
    if (pool->tryTake(this)) {
        --m_queued;
    }
    ++m_queued;
    pool->start(this, 1);
}

void BThumbJob::Quit(QThreadPool* pool)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (pool && pool->tryTake(this)) {
        --m_queued;
    }
    m_idle.wait(lock, [this] { return m_running == 0 && m_queued == 0; });
}
