#include "BAutomaticAdsorption.h"

#include <QMap>

#include <cmath>

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"

namespace {

double CurrentPixPerMs()
{
    const QPointer<BTimeline> timeline =
        BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
    return timeline && timeline->GetCurPixPerMsecond() > 0 ? timeline->GetCurPixPerMsecond() : 0.1;
}

}  // namespace

BAutomaticAdsorption::BAutomaticAdsorption(QObject* parent)
    : QObject(parent), trackList(qobject_cast<BTrackListWidget*>(parent))
{
    connect(this, &BAutomaticAdsorption::signalPointChange, this, &BAutomaticAdsorption::setPointValue);
    // The overlay hears of the point from here and, to hide the line, from
    // the track list directly: follow both to know what it shows.
    connect(this, &BAutomaticAdsorption::signalPointChange, this, [this](int64_t value) { shownPoint = value; });
    if (trackList) {
        connect(trackList, &BTrackListWidget::signalAdsorptionPointChange, this,
                [this](int64_t value) { shownPoint = value; });
    }
}

void BAutomaticAdsorption::announce(int64_t point)
{
    if (signalsBlocked()) {
        return;
    }
    if (point != shownPoint) {
        emit signalPointChange(point);
    }
    currentPoint = point;
}

void BAutomaticAdsorption::watch(BTimelineWidgetConfig* config)
{
    if (config != watchedConfig) {
        if (watchedConfig) {
            disconnect(watchedConfig, nullptr, this, nullptr);
        }
        watchedConfig = config;
        // The start and end of every gesture, besides undo and redo: a
        // gesture that ends without an edit may still have moved clips.
        for (auto changed : {&BTimelineWidgetConfig::undoingChanged, &BTimelineWidgetConfig::redoingChanged,
                             &BTimelineWidgetConfig::movingClipWidgetChanged,
                             &BTimelineWidgetConfig::trimingClipWidgetChanged,
                             &BTimelineWidgetConfig::dragMaterialChanged, &BTimelineWidgetConfig::magnetChanged}) {
            connect(config, changed, this, &BAutomaticAdsorption::invalidatePoints);
        }
        invalidatePoints();
    }
    BEngineManager* engine = BEngineManager::Inst();
    const QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : QPointer<BTimeline>();
    if (timeline != watchedTimeline) {
        if (watchedTimeline) {
            disconnect(watchedTimeline, nullptr, this, nullptr);
        }
        watchedTimeline = timeline;
        if (timeline) {
            BTimeline* t = timeline.data();
            const auto forget = &BAutomaticAdsorption::invalidatePoints;
            connect(t, &BTimeline::sigClipAdd, this, forget);
            connect(t, &BTimeline::sigClipRemoved, this, forget);
            connect(t, &BTimeline::sigClipMoved, this, forget);
            connect(t, &BTimeline::sigClipTrimed, this, forget);
            connect(t, &BTimeline::sigTrimChanged, this, forget);
            connect(t, &BTimeline::sigClipChanged, this, forget);
            connect(t, &BTimeline::sigSpeedChanged, this, forget);
            connect(t, &BTimeline::sigClipSpeedEdited, this, forget);
            connect(t, &BTimeline::sigClipDurationChanged, this, forget);
            connect(t, &BTimeline::sigTransferClip, this, forget);
            connect(t, &BTimeline::sigUpdateClipWidget, this, forget);
            connect(t, &BTimeline::sigDurationChanged, this, forget);
            connect(t, &BTimeline::sigTimelineDurationChanged, this, forget);
            connect(t, &BTimeline::sigPixPerMSecChanged, this, forget);
            connect(t, &BTimeline::sigAlignLeft, this, forget);
        }
        invalidatePoints();
    }
    BDraftManager* drafts = engine ? engine->getDraftManager() : nullptr;
    if (drafts != watchedDrafts) {
        if (watchedDrafts) {
            disconnect(watchedDrafts, nullptr, this, nullptr);
        }
        watchedDrafts = drafts;
        if (drafts) {
            // Every recorded edit.
            connect(drafts, &BDraftManager::sigSaveOperator, this, &BAutomaticAdsorption::invalidatePoints);
        }
        invalidatePoints();
    }
}

const BAutomaticAdsorption::ClipPoints& BAutomaticAdsorption::pointsOf(BClipWidget* widget, bool live)
{
    BClip* clip = widget->GetClip();
    ClipPoints* points = &livePoints;
    if (!live) {
        auto it = cachedPoints.find(widget);
        if (it != cachedPoints.end() && it->widget == widget && it->clip == clip) {
            if (it->marks != clip->GetMarkSet()) {
                it->marks = clip->GetMarkSet();
                it->markPoints.clear();
                for (long long mark : it->marks) {
                    it->markPoints.append(clip->MarkToTimeline(mark));
                }
            }
            return *it;
        }
        points = &cachedPoints[widget];
    }
    points->widget = widget;
    points->clip = clip;
    points->in = clip->GetInPoint();
    points->out = clip->GetOutPoint();
    points->marks = clip->GetMarkSet();
    points->markPoints.clear();
    for (long long mark : points->marks) {
        points->markPoints.append(clip->MarkToTimeline(mark));
    }
    return *points;
}

double BAutomaticAdsorption::getAdsorptionPointLength(double length, double ppm)
{
    if (length > 64 / ppm) {
        return 16 / ppm;
    }
    if (length > 32) {
        return 8 / ppm;
    }
    if (length > 12) {
        return 2 / ppm;
    }
    if (length > 1) {
        return 1 / ppm;
    }
    return 16 / ppm;
}

double BAutomaticAdsorption::getAdsorptionPointLength(double length) const
{
    return getAdsorptionPointLength(length, CurrentPixPerMs());
}

AdsorptionInfo BAutomaticAdsorption::calculationPoint(double start, double end, double point, double distance)
{
    AdsorptionInfo info;
    const double d = std::fabs(start - point);
    if (distance > d) {
        info.edge = 1;
        info.priority = static_cast<int64_t>(d * 10 - 1);
    } else if (end != start && distance > std::fabs(end - point)) {
        info.edge = 2;
        info.priority = static_cast<int64_t>(std::fabs(end - point) * 10);
    } else {
        return info;
    }
    info.point = static_cast<int64_t>(point);
    info.alignedStart = static_cast<int64_t>(point - (end - start));
    return info;
}

double BAutomaticAdsorption::finish(double start, const QList<AdsorptionInfo>& hits)
{
    // Keyed by priority: an equal key examined later replaces the earlier.
    QMap<double, AdsorptionInfo> byPriority;
    for (const AdsorptionInfo& info : hits) {
        if (info.edge != 0) {
            byPriority.insert(double(info.priority), info);
        }
    }
    excludedClips.clear();
    if (byPriority.isEmpty()) {
        return start;
    }
    const AdsorptionInfo best = byPriority.first();
    announce(best.point);
    snapped = true;
    return best.edge == 1 ? double(best.point) : double(best.alignedStart);
}

double BAutomaticAdsorption::calculation(double start, double length, bool withEnd)
{
    snapped = false;
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config || !config->adsorb() || !trackList) {
        excludedClips.clear();
        announce(-1);
        return start;
    }
    watch(config);
    // A trim moves the clips after it as it goes (ripple, magnet): read live.
    const bool live = config->trimingClipWidget() != 0;
    const double end = withEnd ? start + length : start;
    const double distance = getAdsorptionPointLength(length);

    // Each excluded clip leaves out the first of its widgets.
    QList<QPointer<BClip>> excluded = excludedClips;
    QList<AdsorptionInfo> hits;
    const auto consider = [&](double point) {
        const AdsorptionInfo info = calculationPoint(start, end, point, distance);
        if (info.edge != 0) {
            hits.append(info);
        }
    };
    // The rows' own lists, shared rather than copied: this runs on every
    // hover paint and drag move.
    for (int row = 0; row < trackList->count(); ++row) {
        BTrackWidget* track = trackList->GetTrackWByIndex(row);
        if (!track) {
            continue;
        }
        const QList<QPointer<BClipWidget>> widgets = track->clipWidgets();
        for (const QPointer<BClipWidget>& w : widgets) {
            if (!excluded.isEmpty() && w) {
                const int at = excluded.indexOf(w->GetClip());
                if (at >= 0) {
                    excluded.removeAt(at);
                    continue;
                }
            }
            if (!w || w->GetIsMoving() || w->Type() == qma::ClipTransition || w->GetSelectUIFlag() ||
                !w->GetClip()) {
                continue;
            }
            const ClipPoints& points = pointsOf(w, live);
            consider(double(points.in));
            consider(double(points.out));
            for (int64_t mark : points.markPoints) {
                consider(double(mark));
            }
        }
    }
    for (int64_t mark : config->GetTimeLineMarkSet()) {
        consider(double(mark));
    }
    const double result = finish(start, hits);
    if (!snapped) {
        announce(-1);
    }
    return result;
}

double BAutomaticAdsorption::calculationBySingleTimeStamp(double start, double length, double point, bool withEnd)
{
    excludedClips.clear();
    snapped = false;
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config || !config->adsorb()) {
        return start;
    }
    const double end = withEnd ? start + length : start;
    return finish(start, {calculationPoint(start, end, point, getAdsorptionPointLength(length))});
}
