#pragma once
// The editor's track: a Qt object that is also an engine track of a
// BTimeline. This holds the engine side only; clip management lives with the
// clips.

#include <QObject>

#include "timelineObject/QmTimeline.h"

class BTimeline;

class BTrack : public QObject, public qma::QmTrack {
    Q_OBJECT
public:
    // Creates the engine track at index (1-based; 0 inserts at the front) of
    // the timeline. IsValid() tells whether the engine made it.
    BTrack(int index, BTimeline* timeline);
    ~BTrack() override;
};
