// The context menus of the track list (clips, tracks, marks, key frames).
// The menus come with the menu rules; today the object only exists, as a
// child of the track list, and the ruler-mark menu shows nothing.
#pragma once

#include <QObject>
#include <QPoint>

class BTimelineWidgetMenuDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTimelineWidgetMenuDelegate(QObject* parent) : QObject(parent) {}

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
