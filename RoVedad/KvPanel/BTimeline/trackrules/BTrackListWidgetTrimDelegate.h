// Trimming a clip edge with the pointer (not built yet: the track list
// keeps one so that trimming can be hooked in without touching it).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class BClipWidget;
class QMouseEvent;

class BTrackListWidgetTrimDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTrackListWidgetTrimDelegate(QObject* parent) : QObject(parent) {}

    // The track list's pointer hand-off (press on a clip edge starts a trim;
    // true: the event belongs to the trim). No trim until trimming lands.
    bool pressEvent(QMouseEvent*, QList<QPointer<BClipWidget>>) { return false; }
    bool moveEvent(QList<QPointer<BClipWidget>>, QMouseEvent*) { return false; }
    bool releaseEvent(QMouseEvent*) { return false; }
};
