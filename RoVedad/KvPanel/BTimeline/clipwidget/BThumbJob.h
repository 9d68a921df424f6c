// The one job object a clip widget queues again and again on a pool of the
// timeline's resources (waveforms on purpose 0, thumbnail strips on 1).
// Requests made while it waits collapse into one run; a request made while
// it runs queues one more. Quit() takes it out of the queue and returns once
// no run is in progress, after which the body is never called again.
#pragma once

#include <QObject>
#include <QRunnable>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QThreadPool;

class BThumbJob : public QObject, public QRunnable {
    Q_OBJECT
public:
    explicit BThumbJob(std::function<void()> body);

    void run() override;
    void Schedule(QThreadPool* pool);
    // Never blocks longer than the body's current run.
    void Quit(QThreadPool* pool);
    bool IsQuit() const { return m_quit.load(); }

signals:
    // Emitted on the pool thread after every run.
    void SigThumbReady();

private:
    std::function<void()> m_body;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
    int m_queued = 0;
    std::atomic<bool> m_quit{false};
};

class BAudioClipWidgetRunnable : public BThumbJob {
    Q_OBJECT
public:
    using BThumbJob::BThumbJob;
};

class BVideoClipWidgetRunnable : public BThumbJob {
    Q_OBJECT
public:
    using BThumbJob::BThumbJob;
};
