#include "BAutomaticAdsorption.h"

#include <QMap>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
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
    emit signalPointChange(best.point);
    snapped = true;
    return best.edge == 1 ? double(best.point) : double(best.alignedStart);
}

double BAutomaticAdsorption::calculation(double start, double length, bool withEnd)
{
    emit signalPointChange(-1);
    snapped = false;
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config || !config->adsorb() || !trackList) {
        excludedClips.clear();
        return start;
    }
    const double end = withEnd ? start + length : start;
    const double distance = getAdsorptionPointLength(length);

    QList<QPointer<BClipWidget>> widgets = trackList->GetAllClipWidgetList();
    for (const QPointer<BClip>& excluded : excludedClips) {
        for (int i = 0; i < widgets.size(); ++i) {
            if (widgets.at(i) && widgets.at(i)->GetClip() == excluded) {
                widgets.removeAt(i);
                break;
            }
        }
    }
    QList<AdsorptionInfo> hits;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (!w || w->GetIsMoving() || w->Type() == qma::ClipTransition || w->GetSelectUIFlag() || !w->GetClip()) {
            continue;
        }
        BClip* clip = w->GetClip();
        hits.append(calculationPoint(start, end, double(clip->GetInPoint()), distance));
        hits.append(calculationPoint(start, end, double(clip->GetOutPoint()), distance));
        for (long long mark : clip->GetMarkSet()) {
            hits.append(calculationPoint(start, end, double(clip->MarkToTimeline(mark)), distance));
        }
    }
    for (int64_t mark : config->GetTimeLineMarkSet()) {
        hits.append(calculationPoint(start, end, double(mark), distance));
    }
    return finish(start, hits);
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
