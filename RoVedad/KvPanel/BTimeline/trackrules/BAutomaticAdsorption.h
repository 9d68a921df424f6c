// Snapping of the timeline. A caller hands in a time (and the length of what
// is dragged) and gets it back moved onto the nearest snap point in reach:
// the in and out points of the other clips, the marks inside them and the
// ruler's marks. The point snapped to is announced so that the overlay can
// draw the snap line (-1 hides it), once per change of the point. The
// clips' in and out points are read from the engine once per edit and kept
// until the timeline changes (an edit, undo/redo, zoom, the start or end of
// a drag or trim); a trim reads them live, since it moves clips as it goes.
// One per track list; GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdint>

class BClip;
class BClipWidget;
class BDraftManager;
class BTimeline;
class BTimelineWidgetConfig;
class BTrackListWidget;

struct AdsorptionInfo {
    // The start that puts the end edge on the point.
    int64_t alignedStart = -1;
    int64_t point = -1;
    // 1 the start edge snaps, 2 the end edge, 0 none.
    int edge = 0;
    // Smaller wins: distance x 10 - 1 for the start edge, x 10 for the end.
    int64_t priority = INT64_MIN;
};

class BAutomaticAdsorption : public QObject {
    Q_OBJECT
public:
    explicit BAutomaticAdsorption(QObject* parent);

    // The start moved onto the best snap point; with withEnd the end edge
    // (start + length) may snap too. Unchanged when snapping is off or no
    // point is in reach.
    double calculation(double start, double length, bool withEnd);
    // The same with point as the only candidate.
    double calculationBySingleTimeStamp(double start, double length, double point, bool withEnd);
    // The snap distance in ms for a dragged item of that length.
    static double getAdsorptionPointLength(double length, double pixPerMs);
    double getAdsorptionPointLength(double length) const;
    static AdsorptionInfo calculationPoint(double start, double end, double point, double distance);
    // Leaves the clip out of the next calculation only.
    void excludeClip(QPointer<BClip> clip) { excludedClips.append(clip); }
    bool lastRet() const { return snapped; }
    int64_t pointValue() const { return currentPoint; }

public slots:
    void setPointValue(int64_t newPointValue) { currentPoint = newPointValue; }
    // Forgets the clips' points; the next calculation reads them again.
    void invalidatePoints() { cachedPoints.clear(); }

signals:
    void signalPointChange(int64_t value);

private:
    // What a clip widget offers to snap to, as read for its clip.
    struct ClipPoints {
        QPointer<BClipWidget> widget;
        QPointer<BClip> clip;
        int64_t in = 0;
        int64_t out = 0;
        QSet<long long> marks;
        QList<int64_t> markPoints;
    };

    double finish(double start, const QList<AdsorptionInfo>& hits);
    // Records the point (as the old code did through the signal) and tells
    // the overlay only when it differs from what the overlay shows.
    void announce(int64_t point);
    // The widget's points, from the cache unless live or out of date.
    const ClipPoints& pointsOf(BClipWidget* widget, bool live);
    // Connects what invalidates the cache, once per config and timeline.
    void watch(BTimelineWidgetConfig* config);

    BTrackListWidget* trackList = nullptr;
    QList<QPointer<BClip>> excludedClips;
    bool snapped = false;
    int64_t currentPoint = -1;
    // The point the overlay was last told of (by this or by the track list).
    int64_t shownPoint = -1;
    QHash<const BClipWidget*, ClipPoints> cachedPoints;
    ClipPoints livePoints;
    QPointer<BTimelineWidgetConfig> watchedConfig;
    QPointer<BTimeline> watchedTimeline;
    QPointer<BDraftManager> watchedDrafts;
};
