// The context menus of the track list (clips, tracks, marks, key frames).
// The menus come with the menu rules; today the object only exists, as a
// child of the track list, and the ruler-mark menu shows nothing.
#pragma once

#include <QObject>
#include <QPoint>

class BClipWidget;
class QMouseEvent;

class BTimelineWidgetMenuDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTimelineWidgetMenuDelegate(QObject* parent) : QObject(parent) {}

    // The clip or track menu for a right-button release over hit (may be
    // null); true when a menu was shown.
    bool MouseEventShowMenu(BClipWidget* hit, QMouseEvent* event)
    {
        (void)hit;
        (void)event;
        return false;
    }
    // The menu of the key frame at time (ms) of a clip widget.
    void showKeyFrameMenu(BClipWidget* widget, long long time)
    {
        (void)widget;
        (void)time;
    }

    // The menu of the ruler mark at key (ms), at pos in ruler coordinates.
    void showRulerMarkMenu(const QPoint& pos, long long key)
    {
        (void)pos;
        (void)key;
    }

signals:
    // action 1: delete the mark at key; 2: delete all marks.
    void signalRulerMarkClicked(signed char action, long long key);
};
