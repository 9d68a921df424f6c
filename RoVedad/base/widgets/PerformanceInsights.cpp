#include "PerformanceInsights.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

PerformanceInsights::PerformanceInsights(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PerformanceInsights"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QFrame#PerformanceInsights { background: rgba(0, 0, 0, 0.55); }"
                                 "QLabel { color: #7CFC00; font-size: 11px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &PerformanceInsights::refresh);
    m_timer->start();
    refresh();
}

void PerformanceInsights::AddFrame()
{
    const qint64 now = m_clock.elapsed();
    m_frames.append(now);
    while (!m_frames.isEmpty() && m_frames.first() < now - 1000)
        m_frames.removeFirst();
}

double PerformanceInsights::Fps() const
{
    const qint64 now = m_clock.elapsed();
    int n = 0;
    for (qint64 t : m_frames)
        n += t >= now - 1000;
    return n;
}

double PerformanceInsights::IntervalMs() const
{
    if (m_frames.size() < 2)
        return 0;
    return static_cast<double>(m_frames.last() - m_frames.first()) / (m_frames.size() - 1);
}

void PerformanceInsights::refresh()
{
    m_label->setText(QStringLiteral("FPS %1  interval %2 ms").arg(Fps(), 0, 'f', 0).arg(IntervalMs(), 0, 'f', 1));
    adjustSize();
}
