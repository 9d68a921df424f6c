#include "PushButton.h"

#include <QCursor>
#include <QTimer>

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

PushButton::~PushButton() { delete m_timer; }

void PushButton::stopPolling()
{
    if (m_timer) {
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void PushButton::enterEvent(QEvent* event)
{
    m_hovered = true;
    emit Entered();
    stopPolling();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PushButton::poll);
    m_timer->start(20);
    QPushButton::enterEvent(event);
}

void PushButton::poll()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    m_hovered = false;
    emit Left();
    stopPolling();
}

void PushButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    emit Left();
    stopPolling();
    QPushButton::leaveEvent(event);
}
