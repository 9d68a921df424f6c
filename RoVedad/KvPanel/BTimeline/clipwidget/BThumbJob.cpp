#include "BThumbJob.h"

#include <QThreadPool>

BThumbJob::BThumbJob(std::function<void()> body) : m_body(std::move(body)) { setAutoDelete(false); }

void BThumbJob::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_quit) {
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
    if (!pool || m_quit) {
        return;
    }
    pool->tryTake(this);
    pool->start(this, 1);
}

void BThumbJob::Quit(QThreadPool* pool)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    if (pool) {
        pool->tryTake(this);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0; });
}
