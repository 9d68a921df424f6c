#include "HotZoneWhiteList.h"

#include "KvWidgetUtils.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

HotZoneWhiteList::HotZoneWhiteList(QWidget* window, int eventMask, QWidget* parent)
    : QObject(parent), m_window(window), m_mask(eventMask)
{
    m_hotZones.max_load_factor(1.0f);
    QCoreApplication::instance()->installEventFilter(this);
}

// A destroyed filter object no longer receives the application's events.
HotZoneWhiteList::~HotZoneWhiteList() = default;

void HotZoneWhiteList::Register(QWidget* widget)
{
    if (widget)
        m_hotZones.insert(QPointer<QWidget>(widget));
}

void HotZoneWhiteList::Unregister(QWidget* widget) { m_hotZones.erase(QPointer<QWidget>(widget)); }

int HotZoneWhiteList::outcome(QWidget* receiver, QEvent* event) const
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        if (!(m_mask & MousePress))
            return 0;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        for (const QPointer<QWidget>& zone : m_hotZones) {
            if (!zone || !zone->isVisible())
                continue;
            const QRect local = zone->visibleRegion().boundingRect();
            if (local.isEmpty())
                continue;
            const QRect area(zone->mapToGlobal(local.topLeft()), zone->mapToGlobal(local.bottomRight()));
            if (area.contains(global, false))
                return 0;
        }
        return MousePress;
    }
    const int kind = type == QEvent::KeyPress ? KeyPress : Wheel;
    if (!(m_mask & kind))
        return 0;
    for (const QPointer<QWidget>& zone : m_hotZones) {
        if (zone && zone->isVisible() && IsParent(receiver, zone.data()))
            return 0;
    }
    return kind;
}

bool HotZoneWhiteList::eventFilter(QObject* watched, QEvent* event)
{
    // The cheap rejections first: this sees every event of the application.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    if (!watched || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = receiver->window();
    if (!window || window != m_window)
        return false;

    // Entries of destroyed widgets go.
    Set live;
    live.max_load_factor(1.0f);
    for (const QPointer<QWidget>& zone : m_hotZones) {
        if (zone)
            live.insert(zone);
    }
    m_hotZones.swap(live);

    const int kind = outcome(receiver, event);
    if (kind == 0)
        return false;
    // The receivers may delete this object: nothing of it is used after.
    bool preventDefault = false;
    emit EventBeyondWhiteList(Event(kind), event, &preventDefault);
    return preventDefault;
}
