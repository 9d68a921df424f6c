#include "HotZoneWhiteList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

HotZoneWhiteList::HotZoneWhiteList(QWidget* window, int eventMask, QWidget* parent)
    : QObject(parent), m_window(window), m_mask(eventMask)
{
    qApp->installEventFilter(this);
}

HotZoneWhiteList::~HotZoneWhiteList()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void HotZoneWhiteList::Register(QWidget* widget)
{
    if (!widget)
        return;
    for (const QPointer<QWidget>& w : m_widgets)
        if (w == widget)
            return;
    m_widgets << widget;
}

bool HotZoneWhiteList::insideWhiteList(QWidget* receiver, QEvent* event) const
{
    for (const QPointer<QWidget>& w : m_widgets) {
        if (!w || !w->isVisible())
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            const QRect local = w->visibleRegion().boundingRect();
            const QRect global(w->mapToGlobal(local.topLeft()), local.size());
            if (global.contains(static_cast<QMouseEvent*>(event)->globalPos()))
                return true;
        } else if (receiver == w || w->isAncestorOf(receiver)) {
            return true;
        }
    }
    return false;
}

bool HotZoneWhiteList::eventFilter(QObject* watched, QEvent* event)
{
    Event kind;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        kind = MouseButtonPress;
        break;
    case QEvent::KeyPress:
        kind = KeyPress;
        break;
    case QEvent::Wheel:
        kind = Wheel;
        break;
    default:
        return false;
    }
    if (!(m_mask & kind) || !m_window || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != m_window || insideWhiteList(receiver, event))
        return false;
    bool handled = false;
    emit EventBeyondWhiteList(kind, event, &handled);
    return handled;
}
