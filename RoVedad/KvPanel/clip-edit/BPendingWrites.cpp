#include "BPendingWrites.h"

#include <QTimer>

void BPendingWrites::post(int key, std::function<void()> write)
{
    m_pending.insert(key, std::move(write));
    if (!m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            runPending();
        });
    }
}

void BPendingWrites::runPending()
{
    while (!m_pending.isEmpty()) {
        auto it = m_pending.begin();
        std::function<void()> write = std::move(it.value());
        m_pending.erase(it);
        write();
        m_unsettled = true;
    }
}

void BPendingWrites::flush()
{
    runPending();
    if (m_unsettled && m_settle) {
        m_unsettled = false;
        m_settle();
    }
}
