// The placement rules of the track list, as far as the timeline needs them
// today: packing a run of main-track clips to a start time. Placing new
// items, snapping and trimming come with the editing rules.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class BClipWidget;

class BTrackRulesDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTrackRulesDelegate(QObject* parent) : QObject(parent) {}
    void init() {}
    // Moves the run's clips together (one move of the model) so that the
    // first starts at target; returns how far they moved (0 when nothing
    // moved).
    long long alignLeft(const QList<QPointer<BClipWidget>>& run, long long target);
};

// Trimming a clip edge with the pointer (to come with the editing rules).
class BTrackListWidgetTrimDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTrackListWidgetTrimDelegate(QObject* parent) : QObject(parent) {}
};

// Snapping of moved clips and the needle (to come with the editing rules).
class BAutomaticAdsorption : public QObject {
    Q_OBJECT
public:
    explicit BAutomaticAdsorption(QObject* parent) : QObject(parent) {}
signals:
    void signalPointChange(int64_t value);
};

// Replacing a clip's material (to come with the replacement rules).
class BMaterilReplacement : public QObject {
    Q_OBJECT
public:
    explicit BMaterilReplacement(QObject* parent) : QObject(parent) {}
};
