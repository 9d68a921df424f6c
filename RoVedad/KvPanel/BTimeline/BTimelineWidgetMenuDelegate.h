// The context menus of the track list (clips, tracks, marks, key frames).
// The menus come with the menu rules; today the object only exists, as a
// child of the track list.
#pragma once

#include <QObject>

class BTimelineWidgetMenuDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTimelineWidgetMenuDelegate(QObject* parent) : QObject(parent) {}
};
