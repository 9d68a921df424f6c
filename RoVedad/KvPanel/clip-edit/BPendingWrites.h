#pragma once
// Writes that go to the engine's canvas worker (mask and keying values):
// while a drag produces values faster than the worker takes them, only the
// newest value of each parameter is kept; it is written when the event loop
// next runs, or at once by flush() (before an undo step is named). A write
// may itself be queued by the worker; flush() then also waits, through the
// settle function, until the engine has it.

#include <QMap>
#include <QObject>

#include <functional>

class BPendingWrites : public QObject {
    Q_OBJECT
public:
    explicit BPendingWrites(QObject* parent = nullptr) : QObject(parent) {}

    // Replaces the pending write of the key (a parameter id) and schedules
    // a flush.
    void post(int key, std::function<void()> write);
    // Runs every pending write, in key order, then settles.
    void flush();
    // Called by flush() when writes ran since the last flush, to wait until
    // the engine has them (the event loop's runs do not wait).
    void setSettle(std::function<void()> settle) { m_settle = std::move(settle); }
    // Drops what is pending (the clip went away).
    void drop() { m_pending.clear(); }
    bool pending() const { return !m_pending.isEmpty(); }

private:
    void runPending();

    QMap<int, std::function<void()>> m_pending;
    bool m_scheduled = false;
    bool m_unsettled = false;
    std::function<void()> m_settle;
};
