// Trimming a clip edge with the pointer (not built yet: the track list
// keeps one so that trimming can be hooked in without touching it).
#pragma once

#include <QObject>

class BTrackListWidgetTrimDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTrackListWidgetTrimDelegate(QObject* parent) : QObject(parent) {}
};
