#include "BTrackRulesDelegate.h"

#include <QFileInfo>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

#include "BAutomaticAdsorption.h"
#include "BClip.h"
#include "BClipboard.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrack.h"
#include "BTrackListWidget.h"
#include "CKvCommonDialogs.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvDragPayload.h"
#include "KvUtils.h"
#include "SensorsDataManager.h"
#include "ToBAssetInfo.h"
#include "clipwidget/BClipWidget.h"

namespace {

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

double PixPerMs()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    return timeline && timeline->GetCurPixPerMsecond() > 0 ? timeline->GetCurPixPerMsecond() : 0.1;
}

bool IsCaption(int kind) { return kind == qma::ClipText || kind == qma::ClipSubtitle; }

bool IsCaptionOrThreeSeries(int kind) { return IsCaption(kind) || kind == qma::ClipThreeSeries; }

// The track type that takes a clip kind.
BTrackType TrackTypeFor(int kind)
{
    if (kind == qma::ClipAudio) {
        return BTrackAudio;
    }
    return kind == qma::ClipThreeSeries ? BTrackThreeSeries : BTrackGeneral;
}

// A position on the 30 fps frame grid, in whole pixels.
double PreciseTimelinePos(double x)
{
    const double frame = PixPerMs() / BFrameGrid::kFramesPerMs;
    return std::floor(std::floor(x / frame + 0.5) * frame + 0.5);
}

}  // namespace

// ------------------------------------------------------------------ ClipInfo

ClipInfo::ClipInfo(const QPointer<BClipWidget>& widget) : clipWidget(widget)
{
    if (!widget) {
        return;
    }
    clipType = widget->Type();
    if (clipType == qma::ClipMissing && widget->GetClip()) {
        clipType = widget->AssetInfo().originClipType > 0 ? widget->AssetInfo().originClipType : clipType;
    }
    if (widget->GetClip()) {
        cachedIn = widget->GetClip()->GetInPoint();
        cachedOut = widget->GetClip()->GetOutPoint();
    }
    displayName = widget->displayName();
}

ClipInfo::ClipInfo(BClipBoardInfo* info) : fromClipboard(true), clipboardInfo(info)
{
    if (info) {
        clipType = info->AssetInfo().type;
        cachedTrack = info->TrackIndex();
        cachedIn = info->GetpointIn();
    }
}

long long ClipInfo::inPoint() const
{
    if (!fromClipboard && clipWidget && clipWidget->GetClip()) {
        return clipWidget->GetClip()->GetInPoint();
    }
    return clipboardInfo ? clipboardInfo->GetpointIn() : -1;
}

long long ClipInfo::outPoint() const
{
    if (!fromClipboard && clipWidget && clipWidget->GetClip()) {
        return clipWidget->GetClip()->GetOutPoint();
    }
    return clipboardInfo ? clipboardInfo->GetpointOut() : -1;
}

int ClipInfo::trackIndex() const
{
    if (!fromClipboard && clipWidget && clipWidget->GetClip()) {
        return clipWidget->GetClip()->GetTrackIndex();
    }
    return clipboardInfo ? clipboardInfo->TrackIndex() : -1;
}

bool ClipInfo::operator==(const ClipInfo& other) const
{
    if (clipWidget && other.clipWidget) {
        return clipWidget == other.clipWidget;
    }
    return clipboardInfo != nullptr && clipboardInfo == other.clipboardInfo;
}

QDebug operator<<(QDebug debug, const ClipInfo& info)
{
    if (info.fromClipboard) {
        debug << "ClipInfo(BClipBoardInfo)";
    } else if (info.clipWidget) {
        debug << static_cast<const void*>(info.clipWidget.data());
    } else {
        debug << "nullptr ClipInfo";
    }
    return debug;
}

// ------------------------------------------------------------- the delegate

BTrackRulesDelegate::BTrackRulesDelegate(QObject* parent)
    : QObject(parent), trackList(qobject_cast<BTrackListWidget*>(parent))
{
}

void BTrackRulesDelegate::init()
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config) {
        return;
    }
    connect(config, &BTimelineWidgetConfig::movingClipWidgetChanged, this,
            &BTrackRulesDelegate::slot_timelineConfig_movingClipWidgetChanged_dragMaterialChanged,
            Qt::UniqueConnection);
    connect(config, &BTimelineWidgetConfig::dragMaterialChanged, this,
            &BTrackRulesDelegate::slot_timelineConfig_movingClipWidgetChanged_dragMaterialChanged,
            Qt::UniqueConnection);
}

BMiddleTrackWidget* BTrackRulesDelegate::mainTrack() const { return trackList ? trackList->MainTrack() : nullptr; }

int BTrackRulesDelegate::mainRow() const { return mainTrack() ? mainTrack()->Index() : 1; }

void BTrackRulesDelegate::slot_timelineConfig_movingClipWidgetChanged_dragMaterialChanged()
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config) {
        return;
    }
    const bool active = config->movingClipWidget() || config->dragMaterial();
    qDebug() << "slot_timelineConfig_movingClipWidgetChanged_dragMaterialChanged" << (active ? "true" : "false");
    BMiddleTrackWidget* main = mainTrack();
    if (!config->dragMaterial() && main) {
        main->AlignLeft(0);
    }
    if (active && main) {
        mainTrackSnapshot.clear();
        QList<QPointer<BClipWidget>> widgets = main->clipWidgets();
        BClipWidget::SortList(widgets);
        for (const QPointer<BClipWidget>& w : widgets) {
            mainTrackSnapshot.append(ClipInfo(w));
        }
    }
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->GetDuration();
    }
}

// ------------------------------------------------------- target track search

bool BTrackRulesDelegate::isFree(BTrackWidget* track, double startMs, long long durationMs) const
{
    return track && !track->IsOverlappedAndExceptSwitch(startMs, startMs + double(durationMs));
}

BTrackWidget* BTrackRulesDelegate::newTrack(int code, int row, BTrackType type)
{
    insertLineCode = code;
    return probablyInsertTrack(row, type);
}

BTrackWidget* BTrackRulesDelegate::topmostOfType(BTrackType type) const
{
    for (int row = 1; trackList && row < trackList->count() - 1; ++row) {
        BTrackWidget* track = trackList->GetTrackWByIndex(row);
        if (track && track->Type() == type && !track->IsMainTrack()) {
            return track;
        }
    }
    return nullptr;
}

int BTrackRulesDelegate::belowThreeSeriesRow() const
{
    int row = 1;
    for (int r = 1; trackList && r < trackList->count() - 1; ++r) {
        BTrackWidget* track = trackList->GetTrackWByIndex(r);
        if (track && track->Type() == BTrackThreeSeries) {
            row = r + 1;
        }
    }
    return row;
}

BTrackWidget* BTrackRulesDelegate::findSuitTrackWidget(FindTrackInfo& info)
{
    if (!trackList) {
        return nullptr;
    }
    if (info.trackIndex < 0) {
        info.trackIndex = 0;
    }
    BTrackWidget* result = nullptr;
    const int main = mainRow();
    if (info.clipType == qma::ClipAudio) {
        result = findAudioTrack(info);
    } else if (info.clipType == qma::ClipThreeSeries) {
        BTrackWidget* top = topmostOfType(BTrackThreeSeries);
        result = top ? top : newTrack(kInsertBefore, 1, BTrackThreeSeries);
    } else if (info.clipType == qma::ClipTransition) {
        return info.trackIndex < trackList->count() ? trackList->GetTrackWByIndex(int(info.trackIndex)) : nullptr;
    } else {
        if (IsCaption(info.clipType)) {
            BTrackWidget* at =
                info.trackIndex < trackList->count() ? trackList->GetTrackWByIndex(int(info.trackIndex)) : nullptr;
            if ((at && at->IsMainTrack()) || info.trackIndex > main) {
                info.trackIndex = main - 1;
                if (info.side == -1) {
                    return newTrack(kInsertAfter, main, BTrackGeneral);
                }
                info.side = 1;
                BTimelineWidgetConfig* config = trackList->Config();
                if (!previewMode && !flag("isBtnAdd") && config && config->movingClipWidget()) {
                    showReminder_middleWidgetCanthaveSub(info.clipType);
                }
            }
        }
        result = findVideoTrack(info);
    }
    if (result && result->Type() == BTrackAudio && info.clipType != qma::ClipAudio) {
        qDebug() << "findSuitTrackWidget"
                 << "warning move track";
    }
    return result;
}

BTrackWidget* BTrackRulesDelegate::findAudioTrack(FindTrackInfo& info)
{
    const int count = trackList->count();
    const int main = mainRow();
    BTrackWidget* topAudio = topmostOfType(BTrackAudio);
    if (!topAudio || info.trackIndex == FindTrackInfo::kBelowAll) {
        return newTrack(kInsertBefore, count - 1, BTrackAudio);
    }
    if (info.trackIndex <= main) {
        return newTrack(kInsertBefore, topAudio->Index(), BTrackAudio);
    }
    const int row = int(std::min<long long>(info.trackIndex, count));
    BTrackWidget* at = row < count ? trackList->GetTrackWByIndex(row) : nullptr;
    if (!at) {
        if (topAudio->HasRecordingClip()) {
            return topAudio;
        }
        return newTrack(kInsertBefore, row, BTrackAudio);
    }
    if (info.searchSpan == -1) {
        if (isFree(at, info.startMs, info.durationMs)) {
            return at;
        }
        return newTrack(kInsertAfter, info.side == 1 ? row + 1 : row, BTrackAudio);
    }
    if (info.side == -1) {
        return newTrack(kInsertBefore, row, BTrackAudio);
    }
    if (info.side == 1) {
        return newTrack(kInsertAfter, row + 1, BTrackAudio);
    }
    if (at->Type() == BTrackAudio && isFree(at, info.startMs, info.durationMs)) {
        return at;
    }
    for (long long step = 1; step <= info.searchSpan; ++step) {
        const long long r = info.trackIndex + 1;
        if (r >= count - 1) {
            info.trackIndex = count - 1;
            break;
        }
        info.trackIndex = r;
        BTrackWidget* track = trackList->GetTrackWByIndex(int(r));
        if (track && track->Type() == BTrackAudio && isFree(track, info.startMs, info.durationMs)) {
            return track;
        }
    }
    if (info.trackIndex > main) {
        const int r = info.trackIndex == count - 1 ? int(info.trackIndex) : int(info.trackIndex) + 1;
        return newTrack(kInsertBefore, r, BTrackAudio);
    }
    return newTrack(kInsertBefore, topAudio->Index(), BTrackAudio);
}

BTrackWidget* BTrackRulesDelegate::findVideoTrack(FindTrackInfo& info)
{
    const int count = trackList->count();
    const int main = mainRow();
    if (info.trackIndex == FindTrackInfo::kBelowAll) {
        if (isFree(mainTrack(), info.startMs, info.durationMs)) {
            return mainTrack();
        }
        BTrackWidget* top = topmostOfType(BTrackGeneral);
        return newTrack(kInsertAfter, top ? top->Index() : main, BTrackGeneral);
    }
    if (info.trackIndex == 0) {
        return newTrack(kInsertBefore, belowThreeSeriesRow(), BTrackGeneral);
    }
    BTrackWidget* at = info.trackIndex < count ? trackList->GetTrackWByIndex(int(info.trackIndex)) : nullptr;
    if (!at) {
        if (info.trackIndex > main) {
            return mainTrack();
        }
        return newTrack(kInsertBefore, int(info.trackIndex), BTrackGeneral);
    }
    if (at->Type() == BTrackAudio) {
        BTrackWidget* topAudio = topmostOfType(BTrackAudio);
        info.trackIndex = std::max(topAudio ? topAudio->Index() : at->Index(), 1) - 1;
        at = trackList->GetTrackWByIndex(int(info.trackIndex));
        if (!at) {
            return newTrack(kInsertBefore, belowThreeSeriesRow(), BTrackGeneral);
        }
    }
    if (at->Type() == BTrackThreeSeries) {
        return newTrack(kInsertBefore, belowThreeSeriesRow(), BTrackGeneral);
    }
    const int row = int(info.trackIndex);
    if (info.searchSpan == -1) {
        if (isFree(at, info.startMs, info.durationMs)) {
            return at;
        }
        return newTrack(kInsertAfter, info.side == 1 ? row + 1 : row, BTrackGeneral);
    }
    if (info.side == -1) {
        return newTrack(kInsertBefore, row, BTrackGeneral);
    }
    if (info.side == 1) {
        // A video track is never created below the main track.
        return newTrack(kInsertAfter, row < main ? row + 1 : row, BTrackGeneral);
    }
    if (isFree(at, info.startMs, info.durationMs)) {
        return at;
    }
    for (long long step = 1; step <= info.searchSpan; ++step) {
        const long long r = info.trackIndex - 1;
        if (r < 1) {
            info.trackIndex = belowThreeSeriesRow();
            break;
        }
        info.trackIndex = r;
        BTrackWidget* track = trackList->GetTrackWByIndex(int(r));
        if (track && track->Type() == BTrackGeneral && isFree(track, info.startMs, info.durationMs)) {
            return track;
        }
    }
    return newTrack(kInsertAfter, int(info.trackIndex), BTrackGeneral);
}

BTrackWidget* BTrackRulesDelegate::probablyInsertTrack(int row, BTrackType type)
{
    if (!trackList) {
        return nullptr;
    }
    BTimelineWidgetConfig* config = trackList->Config();
    if (previewMode || (config && config->dragMaterial())) {
        ClearAllDrawLine();
        if (flag("DetectMainRailAdsorption")) {
            return nullptr;
        }
        const int count = trackList->count();
        BTrackWidget* at = row >= 0 && row < count ? trackList->GetTrackWByIndex(row) : nullptr;
        if (at && (insertLineCode == kInsertBefore || insertLineCode == kInsertAfter)) {
            emit trackList->signalInsertTrackLine(at->Index());
            at->update();
        } else if (!at && row == count - 1 && insertLineCode == kInsertBefore) {
            if (BTrackWidget* last = trackList->GetTrackWByIndex(count - 2)) {
                emit trackList->signalInsertTrackLine(last->Index() + 1);
                last->update();
            }
        }
        return nullptr;
    }
    return trackList->InsertTrack(row, type);
}

bool BTrackRulesDelegate::probablyMoveClip(FindTrackInfo info)
{
    if (!trackList || !info.clipWidget || info.trackIndex < 0 || info.trackIndex >= trackList->count()) {
        return false;
    }
    BTrackWidget* track = trackList->GetTrackWByIndex(int(info.trackIndex));
    const long long end = static_cast<long long>(info.startMs + double(info.durationMs));
    if (!track || track->IsOverlappedAndExceptSwitch(info.startMs, double(end))) {
        return false;
    }
    if (!previewMode) {
        return moveClip(info);
    }
    if (!flag("moveClipWidgetMainRailAdsorption_pushBack_2")) {
        ClearAllDrawLine();
        const double ppm = PixPerMs();
        track->SetDropTargetRect(QRectF(info.startMs * ppm, 0, double(info.durationMs) * ppm, track->height()));
    }
    return false;
}

bool BTrackRulesDelegate::moveClip(FindTrackInfo info)
{
    if (!info.clipWidget || !info.clipWidget->GetClip() || !trackList) {
        return false;
    }
    BClipWidget* widget = info.clipWidget;
    BClip* clip = widget->GetClip();
    const int oldRow = widget->GetTrackIndex();
    const long long oldIn = clip->GetInPoint();
    const long long oldOut = clip->GetOutPoint();
    if (info.startMs == double(oldIn) && info.trackIndex == oldRow) {
        // Nothing to move; a linked speech clip would still be asked to
        // follow here once captions carry speech links.
        return true;
    }
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline) {
        return false;
    }
    KLOG_INFO("MoveClip start..");
    const bool moved = timeline->MoveClip(clip, int(info.trackIndex), static_cast<long long>(info.startMs), true);
    KLOG_INFO("MoveClip end");
    if (!moved) {
        qDebug() << "moveClip refused" << oldIn << oldOut << widget;
        return false;
    }
    trackList->TransferClipW(widget, oldRow, int(info.trackIndex));
    qDebug() << "moveClip" << oldIn << oldOut << " ::to:: " << widget << "length"
             << (widget->GetClip() ? widget->GetClip()->GetInPoint() - oldIn : 0);
    return true;
}

void BTrackRulesDelegate::showReminder_middleWidgetCanthaveSub(int clipType)
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!trackList || (config && config->dragMaterial())) {
        return;
    }
    trackList->ShowReminder(clipType == qma::ClipSubtitle ? tr("Subtitles cannot be placed on the middle track!")
                                                           : tr("Textcannot be placed on the middle track!"));
}

void BTrackRulesDelegate::ClearAllDrawLine()
{
    if (!trackList) {
        return;
    }
    for (int row = 0; row < trackList->count(); ++row) {
        if (BTrackWidget* track = qobject_cast<BTrackWidget*>(trackList->itemWidget(trackList->item(row)))) {
            track->SetDropTargetRect(QRectF());
        }
    }
    emit trackList->signalInsertTrackLine(-1);
}

// --------------------------------------------------------------- record lists

void BTrackRulesDelegate::sortList(QList<ClipInfo>& list)
{
    std::sort(list.begin(), list.end(), [](const ClipInfo& a, const ClipInfo& b) {
        const int ta = a.trackIndex();
        const int tb = b.trackIndex();
        if (ta != tb) {
            return ta > tb;
        }
        if (a.cachedIn != -1 && b.cachedIn != -1) {
            return a.cachedIn < b.cachedIn;
        }
        return a.inPoint() < b.inPoint();
    });
}

QMap<int, QList<ClipInfo>> BTrackRulesDelegate::GetTrackIndexMap(const QList<ClipInfo>& list)
{
    QMap<int, QList<ClipInfo>> map;
    for (const ClipInfo& info : list) {
        map[info.trackIndex()].append(info);
    }
    return map;
}

QList<ClipInfo> BTrackRulesDelegate::sortForMultiDragMainRailAdsorption(const QList<ClipInfo>& list, int row)
{
    const QMap<int, QList<ClipInfo>> groups = GetTrackIndexMap(list);
    QList<ClipInfo> result;
    // The rows below the given one by number (nearest first), then above.
    for (auto it = groups.lowerBound(row); it != groups.begin();) {
        --it;
        if (it.key() < row) {
            result += it.value();
        }
    }
    for (auto it = groups.upperBound(row); it != groups.end(); ++it) {
        result += it.value();
    }
    return result;
}

QList<ClipInfo> BTrackRulesDelegate::getOverlappedClipWidgt(const QList<ClipInfo>& list, double left, double right)
{
    const double ppm = PixPerMs();
    const qint64 a = qRound64(left / ppm);
    const qint64 b = qRound64(right / ppm);
    QList<ClipInfo> result;
    for (const ClipInfo& info : list) {
        if (info.clipWidget && info.clipWidget->GetIsMoving()) {
            continue;
        }
        if (a < b && std::max(a, info.cachedIn) < std::min(b, info.cachedOut)) {
            result.append(info);
        }
    }
    return result;
}

// ---------------------------------------------------------- group placement

void BTrackRulesDelegate::getClipWidgetListLeftRightBorder(const QList<ClipInfo>& list, long long& left,
                                                           long long& right)
{
    for (const ClipInfo& info : list) {
        left = std::min(left, info.inPoint());
        right = std::max(right, info.outPoint());
    }
}

void BTrackRulesDelegate::sortForMultiDrag(const QList<ClipInfo>& list, const ClipInfo& primary,
                                           QList<MultiMoveInfo>& groups)
{
    QMap<int, MultiMoveInfo> byRow;
    for (const ClipInfo& info : list) {
        MultiMoveInfo& group = byRow[info.trackIndex()];
        if (group.clips.isEmpty()) {
            group.kind = 1;
            group.row = info.trackIndex();
        }
        group.clips.append(info);
        if (info.clipType == qma::ClipAudio || IsCaptionOrThreeSeries(info.clipType)) {
            group.kind = info.clipType;
        }
    }
    const int primaryRow = primary.trackIndex();
    groups.clear();
    if (byRow.contains(primaryRow)) {
        groups.append(byRow.value(primaryRow));
    }
    for (auto it = byRow.upperBound(primaryRow); it != byRow.end(); ++it) {
        groups.append(it.value());
    }
    for (auto it = byRow.lowerBound(primaryRow); it != byRow.begin();) {
        --it;
        if (it.key() < primaryRow) {
            groups.append(it.value());
        }
    }
}

BTrackWidget* BTrackRulesDelegate::moveClipWidgetNormal(QPointF& point, QList<ClipInfo>& list, ClipInfo primary,
                                                        BTrackWidget* forcedTrack)
{
    if (list.isEmpty() || !trackList) {
        return nullptr;
    }
    if (!primary.fromClipboard && !primary.clipWidget) {
        primary = list.first();
    }
    const double ppm = PixPerMs();
    const int main = mainRow();
    BTrackWidget* hovered = nullptr;
    {
        QListWidgetItem* item = trackList->itemAt(QPoint(qRound(point.x()), qRound(point.y())));
        hovered = item ? qobject_cast<BTrackWidget*>(trackList->itemWidget(item)) : nullptr;
    }
    if (forcedTrack) {
        hovered = forcedTrack;
    }
    if (!previewMode) {
        qDebug() << "moveClipWidgetNormal" << point << list.size();
    }
    double xMs = point.x() / ppm;
    if (!flag("DetectMainRailAdsorption")) {
        xMs = std::round(xMs * BFrameGrid::kFramesPerMs) / BFrameGrid::kFramesPerMs;
    }

    FindTrackInfo request;
    if (forcedTrack) {
        request.trackIndex = forcedTrack->Index();
    } else if (!hovered) {
        request.trackIndex =
            point.y() > trackList->viewport()->height() / 2.0 ? FindTrackInfo::kBelowAll : 0;
    } else {
        request.trackIndex = hovered->Index();
        const int dy = qRound(point.y()) - trackList->trackWidgetPos(hovered).y();
        if (dy < 5) {
            request.side = -1;
        } else if (hovered->height() - dy < 5) {
            request.side = 1;
        }
    }

    QList<MultiMoveInfo> groups;
    sortForMultiDrag(list, primary, groups);
    if (groups.isEmpty()) {
        return nullptr;
    }

    if (request.side == 0) {
        if (primary.clipType != qma::ClipAudio && request.trackIndex == FindTrackInfo::kBelowAll && !hovered) {
            request.trackIndex = main;
            hovered = mainTrack();
        }
        const int primaryRow = primary.trackIndex();
        if (hovered && primary.clipType != qma::ClipAudio && primaryRow < hovered->Index() && list.size() > 1) {
            int limit = std::numeric_limits<int>::max();
            for (int i = 1; i < list.size(); ++i) {
                const ClipInfo& r = list.at(i);
                const int v = r.cachedTrack - primaryRow + hovered->Index();
                if (IsCaptionOrThreeSeries(r.clipType) && v >= main) {
                    limit = std::min(limit, primaryRow - r.cachedTrack + main - 1);
                    if (IsCaption(r.clipType) && v == main && !previewMode) {
                        showReminder_middleWidgetCanthaveSub(r.clipType);
                    }
                } else if (r.clipType != qma::ClipAudio && !IsCaptionOrThreeSeries(r.clipType) && v > main) {
                    limit = std::min(limit, primaryRow - r.cachedTrack + main);
                }
            }
            if (limit != std::numeric_limits<int>::max() && limit >= 0 && limit < trackList->count() &&
                trackList->GetTrackWByIndex(limit)) {
                request.trackIndex = limit;
                request.side = 0;
            }
        }
    }

    // No group starts before 0.
    {
        const long long f0 = groups.first().clips.first().cachedIn;
        double lowest = 0;
        for (const MultiMoveInfo& g : groups) {
            lowest = std::min(lowest, xMs - double(f0 - g.clips.first().cachedIn));
        }
        if (lowest < 0) {
            xMs -= lowest;
        }
    }

    // Resolve every group's target first; only when all have one are the
    // clips moved, so a group without a track leaves the selection alone.
    struct Plan {
        BTrackWidget* target = nullptr;
        QList<ClipInfo> clips;
        double start = 0;
        int kind = 1;
    };
    QList<Plan> plans;
    QList<QPointer<BTrackWidget>> inserted;
    const int rowsBefore = trackList->count();
    double offset = 0;
    int refRow = 0;
    BTrackWidget* firstTarget = nullptr;
    for (int gi = 0; gi < groups.size(); ++gi) {
        const MultiMoveInfo& group = groups.at(gi);
        Plan plan;
        plan.clips = group.clips;
        plan.kind = group.kind;
        sortList(plan.clips);
        const long long gIn = plan.clips.first().inPoint();
        const long long gOut = plan.clips.last().outPoint();
        double start = 0;
        if (gi == 0) {
            BAutomaticAdsorption* snap = trackList->Config() ? trackList->Config()->automaticAdsorption() : nullptr;
            if (!flag("DetectMainRailAdsorption")) {
                if (snap) {
                    xMs = snap->calculation(xMs, double(primary.outPoint() - primary.inPoint()), true);
                }
            } else if (snap) {
                emit snap->signalPointChange(-1);
            }
            const long long pIn = primary.inPoint();
            start = xMs + double(gIn - pIn);
            if (start < 0) {
                xMs = double(pIn - gIn);
                start = 0;
            }
            offset = xMs - double(pIn);
            request.searchSpan = plan.clips.first().fromClipboard ? FindTrackInfo::kBelowAll : 1;
            refRow = plan.clips.first().cachedTrack;
        } else {
            if (previewMode) {
                break;
            }
            start = std::max(double(gIn) + offset, 0.0);
        }
        request.startMs = start;
        request.durationMs = gOut - gIn;
        request.clipType = group.kind;
        if (flag("moveClipWidgetMainRailAdsorption_pushBack_2")) {
            request.side = 1;
            request.searchSpan = -1;
        }
        const int countBefore = trackList->count();
        BTrackWidget* target = findSuitTrackWidget(request);
        if (trackList->count() > countBefore && target) {
            inserted.append(target);
        }
        if (!target) {
            for (const QPointer<BTrackWidget>& t : inserted) {
                if (t) {
                    trackList->RemoveTrackItem(t);
                }
            }
            return nullptr;
        }
        if (gi == 0) {
            firstTarget = target;
        }
        plan.target = target;
        plan.start = start;
        plans.append(plan);

        if (gi + 1 < groups.size()) {
            const ClipInfo& n0 = groups.at(gi + 1).clips.first();
            const int q = n0.cachedTrack;
            request = FindTrackInfo();
            request.side = 0;
            request.searchSpan = -1;
            if (n0.clipType == qma::ClipAudio || group.kind == qma::ClipAudio) {
                if (n0.clipType != qma::ClipAudio) {
                    request.trackIndex = firstTarget->Index() + (q - refRow);
                } else {
                    const int s = plan.clips.first().cachedTrack;
                    if (q < s) {
                        request.trackIndex = firstTarget->Index() + (q - refRow);
                        request.side = 1;
                    } else {
                        request.trackIndex = target->Index() + (q - s);
                        if (q - s == 1) {
                            request.side = -1;
                        }
                    }
                }
            } else {
                request.trackIndex = firstTarget->Index() + (q - refRow);
            }
            if (flag("moveClipWidgetMainRailAdsorption_top")) {
                request.side = 1;
                request.searchSpan = -1;
            }
            if (group.kind != qma::ClipAudio && n0.clipType == qma::ClipAudio) {
                request.trackIndex = mainRow() + 1;
                request.side = 1;
                request.searchSpan = -1;
            }
        }
    }
    Q_UNUSED(rowsBefore);

    BTimelineWidgetConfig* config = trackList->Config();
    for (int pi = 0; pi < plans.size(); ++pi) {
        const Plan& plan = plans.at(pi);
        if (config) {
            config->setSelectBegin(true);
        }
        double t = plan.start;
        for (int i = 0; i < plan.clips.size(); ++i) {
            const ClipInfo& r = plan.clips.at(i);
            if (r.fromClipboard) {
                pasting = true;
                pasteEntry(plan.target, r.clipboardInfo, t);
                pasting = false;
                if (pi == 0 && i == plan.clips.size() - 1 && mainTrack()) {
                    mainTrack()->UpdatePlaceHolders(static_cast<long long>(t), 0);
                    mainTrack()->OptimizationPlaceHolders();
                    offset -= double(mainTrack()->AlignLeft(0));
                }
            } else if (!previewMode || r == primary) {
                FindTrackInfo one;
                one.trackIndex = plan.target->Index();
                one.startMs = t;
                one.durationMs = r.clipWidget && r.clipWidget->GetClip() ? r.clipWidget->GetClip()->GetVisibleDuration() : 0;
                one.clipType = r.clipType;
                one.clipWidget = r.clipWidget;
                probablyMoveClip(one);
            }
            if (pi > 0 && plan.kind == 1 && plans.at(pi - 1).kind == qma::ClipAudio && mainTrack()) {
                mainTrack()->UpdatePlaceHolders(0, 0);
                mainTrack()->OptimizationPlaceHolders();
            }
            if (i + 1 < plan.clips.size()) {
                t += double(plan.clips.at(i + 1).cachedIn - r.cachedIn);
            }
        }
        if (config) {
            config->setSelectBegin(false);
            config->slot_clipWidget_sigSelectedChange(true);
        }
    }

    QSet<int> rows;
    for (const QPointer<BClipWidget>& w : trackList->GetSelectClipWidgets()) {
        if (w) {
            rows.insert(w->GetTrackIndex());
        }
    }
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        emit timeline->sigShotOperation(QStringLiteral("clipMoved"), rows);
    }
    return firstTarget;
}

BClipWidget* BTrackRulesDelegate::pasteEntry(BTrackWidget* track, BClipBoardInfo* info, double timeMs)
{
    if (!track || !info || !track->ModelTrack()) {
        return nullptr;
    }
    QPointer<BClip> clip = track->ModelTrack()->PasteClip(info, static_cast<long long>(timeMs));
    if (!clip) {
        return nullptr;
    }
    BClipWidget* widget = track->NewWidgetView(info->AssetInfo(), clip);
    if (widget) {
        widget->UpdateGeo();
        widget->show();
    }
    return widget;
}

// ------------------------------------------------------ drag and paste passes

QList<ClipInfo> BTrackRulesDelegate::transformClipInfo(const QList<QPointer<BClipWidget>>& widgets,
                                                       bool useSnapshot) const
{
    QList<ClipInfo> records;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (!w) {
            continue;
        }
        ClipInfo info(w);
        if (useSnapshot) {
            const int at = mainTrackSnapshot.indexOf(info);
            if (at >= 0) {
                info.cachedIn = mainTrackSnapshot.at(at).cachedIn;
                info.cachedOut = mainTrackSnapshot.at(at).cachedOut;
            }
        }
        records.append(info);
    }
    return records;
}

int BTrackRulesDelegate::placeholderSwitchClipCount(const QList<QPointer<BClipWidget>>& widgets)
{
    int n = 0;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (w && (w->Type() == qma::ClipBlack || w->Type() == qma::ClipTransition)) {
            ++n;
        }
    }
    return n;
}

void BTrackRulesDelegate::markMoving()
{
    for (ClipInfo& info : moveList) {
        if (!info.clipWidget || !info.clipWidget->GetClip()) {
            moveList.clear();
            return;
        }
        info.cachedTrack = info.clipWidget->GetClip()->GetTrackIndex();
        info.clipWidget->SetIsMoving(true);
    }
}

void BTrackRulesDelegate::moveClipWidgetByMoveEvent(const QList<QPointer<BClipWidget>>& widgets, QPointF& point)
{
    previewMode = true;
    if (!widgets.isEmpty()) {
        moveList = transformClipInfo(widgets, true);
        point.setX(std::max(0.0, point.x()));
        markMoving();
    }
    BTrackWidget* taken = nullptr;
    if (!moveList.isEmpty()) {
        setProperty("DetectMainRailAdsorption", true);
        taken = detectMainRailAdsorption(moveList, point);
        setProperty("DetectMainRailAdsorption", false);
    }
    if (!taken && !moveList.isEmpty()) {
        moveClipWidgetNormal(point, moveList, moveList.first(), nullptr);
    }
    lastOperatorWhenMultiMoveEnd();
    previewMode = false;
}

BTrackWidget* BTrackRulesDelegate::moveClipWidget(const QList<QPointer<BClipWidget>>& widgets, QPointF& point)
{
    moveList.clear();
    if (widgets.isEmpty() || placeholderSwitchClipCount(widgets) == widgets.size()) {
        return nullptr;
    }
    point.setX(std::max(0.0, point.x()));
    moveList = transformClipInfo(widgets, true);
    ClearAllDrawLine();
    markMoving();
    if (moveList.isEmpty()) {
        return nullptr;
    }
    setProperty("DetectMainRailAdsorption", true);
    BTrackWidget* result = detectMainRailAdsorption(moveList, point);
    setProperty("DetectMainRailAdsorption", false);
    if (!result) {
        result = moveClipWidgetNormal(point, moveList, moveList.first(), nullptr);
    }
    lastOperatorWhenMultiMoveEnd();
    if (!previewMode && mainTrack()) {
        mainTrack()->AlignLeft(0);
        mainTrack()->UpdatePlaceHolders(0, 0);
    }
    return result;
}

void BTrackRulesDelegate::lastOperatorWhenMultiMoveEnd()
{
    if (previewMode || !trackList) {
        return;
    }
    emit trackList->signalAdsorptionPointChange(-1);
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (timeline) {
        timeline->AdaptEngineItems();
    }
    if (moveList.isEmpty() || moveList.first().fromClipboard) {
        return;
    }
    QList<QPointer<BClip>> clips;
    const int main = mainRow();
    for (const ClipInfo& info : moveList) {
        BClipWidget* w = info.clipWidget;
        if (!w) {
            continue;
        }
        w->UpdateGeo();
        if (w->GetClip()) {
            clips.append(w->GetClip());
        }
        if (w->Type() == qma::ClipBlack && w->GetTrackIndex() != main) {
            w->deleteLater();
        } else {
            w->SetIsMoving(false);
        }
        qDebug() << "lastOperatorWhenMultiMoveEnd" << w;
    }
    if (mainTrack()) {
        mainTrack()->AlignLeft(0);
        mainTrack()->OptimizationPlaceHolders();
    }
    if (timeline) {
        emit timeline->sigClipChanged(clips);
        emit timeline->sigDurationChanged(timeline->GetDuration());
    }
}

long long BTrackRulesDelegate::alignLeft(const QList<QPointer<BClipWidget>>& widgets, long long startMs)
{
    if (widgets.isEmpty() || pasting || !widgets.first() || !widgets.first()->GetClip()) {
        return 0;
    }
    const int main = mainRow();
    const long long shift = widgets.first()->GetClip()->GetInPoint() - startMs;
    FindTrackInfo first;
    first.trackIndex = main;
    first.startMs = double(startMs);
    first.clipWidget = widgets.first();
    moveClip(first);
    for (int i = 1; i < widgets.size(); ++i) {
        const QPointer<BClipWidget>& w = widgets.at(i);
        if (!w || !w->GetClip()) {
            continue;
        }
        FindTrackInfo next;
        next.trackIndex = main;
        next.startMs = double(w->GetClip()->GetInPoint() - shift + 1);
        next.clipWidget = w;
        moveClip(next);
    }
    return shift;
}

void BTrackRulesDelegate::pasteTo(QPointF point)
{
    moveList.clear();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    const QPointer<BClipboard> clipboard = timeline ? timeline->Clipboard() : QPointer<BClipboard>();
    if (!clipboard || clipboard->Type() != BClipboardClips || !trackList) {
        return;
    }
    if (BTimelineWidgetConfig* config = trackList->Config()) {
        config->setAllClipWidgetSelect(false);
    }
    for (BClipBoardInfo* info : clipboard->GetInfoList()) {
        moveList.append(ClipInfo(info));
    }
    if (moveList.isEmpty()) {
        return;
    }
    long long minIn = std::numeric_limits<long long>::max();
    long long maxOut = -1;
    getClipWidgetListLeftRightBorder(moveList, minIn, maxOut);
    const double ppm = PixPerMs();
    const long long g = moveList.first().inPoint();
    const long long m = qRound64(point.x() / ppm);
    point.setX(double(g + m - minIn) * ppm);
    moveClipWidgetNormal(point, moveList, moveList.first(), nullptr);
    timeline->AdaptEngineItems();
    if (BMiddleTrackWidget* main = mainTrack()) {
        main->UpdatePlaceHolders(0, 0);
        main->AlignLeft(0);
        main->OptimizationPlaceHolders();
    }
    emit timeline->sigCurPos(static_cast<long long>(timeline->GetCurPos()));
}

void BTrackRulesDelegate::pasteTo()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    const QPointer<BClipboard> clipboard = timeline ? timeline->Clipboard() : QPointer<BClipboard>();
    if (!clipboard || clipboard->Count() == 0 || !trackList) {
        return;
    }
    const long long seek = timeline->GetCurSeekPos();
    BClipBoardInfo* first = clipboard->GetInfoList().first();
    FindTrackInfo request;
    request.trackIndex = first->TrackIndex();
    request.startMs = double(seek);
    request.durationMs = first->GetClipDuration();
    previewMode = true;
    BTrackWidget* track = findSuitTrackWidget(request);
    previewMode = false;
    ClearAllDrawLine();
    const double y = track ? trackList->trackWidgetPos(track).y() + track->height() / 2.0 : 0.0;
    pasteTo(QPointF(double(seek) * PixPerMs(), y));
}

long long BTrackRulesDelegate::moveClipOnMiddleTrackWidget(int offsetMs, int count)
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (!config || !config->magnet()) {
        return 0;
    }
    long long first = -1;
    long long last = 0;
    long long gap = 0;
    long long result = 0;
    for (int j = 0; j < mainTrackSnapshot.size(); ++j) {
        const ClipInfo& info = mainTrackSnapshot.at(j);
        if (!info.clipWidget || !info.clipWidget->GetClip()) {
            continue;
        }
        if (info.clipWidget->GetIsMoving()) {
            if (first < 0) {
                first = info.cachedIn;
            }
            last = std::max(last, info.cachedOut);
            gap = last - first;
            continue;
        }
        long long target = 0;
        if (j < count) {
            target = info.cachedIn - gap;
            result = info.cachedOut - gap;
        } else {
            target = offsetMs + info.cachedIn - gap;
        }
        if (info.clipWidget->GetClip()->GetInPoint() != target) {
            FindTrackInfo request;
            request.trackIndex = mainRow();
            request.startMs = double(target);
            request.clipWidget = info.clipWidget;
            moveClip(request);
        }
    }
    return result;
}

// ------------------------------------------------------- main-track rules

namespace {

// Offsets of one frame or less (at 30 fps) between rows are not counted.
constexpr long long kFrameSlackMs = 33;
constexpr double kOneFrameMs = 1000.0 / 30.0;

}  // namespace

BTrackWidget* BTrackRulesDelegate::detectMainRailAdsorption(QList<ClipInfo> list, QPointF point)
{
    std::unique_ptr<KIVO_LOG::ScopedFuncLogger> scope;
    if (!previewMode) {
        scope = std::make_unique<KIVO_LOG::ScopedFuncLogger>(__FILE__, __FUNCTION__, __LINE__);
    }
    BMiddleTrackWidget* main = mainTrack();
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (list.isEmpty() || !main || !config) {
        return nullptr;
    }
    const bool magnet = config->magnet();
    const double ppm = PixPerMs();
    const int mainIndex = mainRow();

    int rowUnder = 0;
    {
        QListWidgetItem* item = trackList->itemAt(QPoint(qRound(point.x()), qRound(point.y())));
        auto* track = item ? qobject_cast<BTrackWidget*>(trackList->itemWidget(item)) : nullptr;
        if (track) {
            rowUnder = track->Index();
        } else if (item) {
            rowUnder = trackList->row(item);
        } else {
            rowUnder = point.y() < 80 ? 0 : trackList->count() - 1;
        }
    }

    const ClipInfo primary = list.first();
    const int primaryRow = primary.trackIndex();
    int lowestRow = -1;
    for (const ClipInfo& r : list) {
        if (r.clipType != qma::ClipAudio) {
            lowestRow = std::max(lowestRow, r.trackIndex());
        }
    }
    if (lowestRow < 0) {
        return nullptr;  // sounds only
    }
    lowestRow = std::max(lowestRow, 1);
    if (BTrackWidget* lowest = trackList->GetTrackWByIndex(lowestRow)) {
        for (const QPointer<BClipWidget>& w : lowest->clipWidgets()) {
            if (w && w->GetSelected() && IsCaptionOrThreeSeries(w->Type())) {
                return nullptr;  // captions never enter the main track this way
            }
        }
    }

    long long minIn = std::numeric_limits<long long>::max();
    long long maxOut = -1;
    getClipWidgetListLeftRightBorder(list, minIn, maxOut);
    QList<ClipInfo> lowestRecords;
    for (const ClipInfo& r : list) {
        if (r.trackIndex() == lowestRow) {
            lowestRecords.append(r);
        }
    }
    sortList(lowestRecords);
    const QList<ClipInfo> others = sortForMultiDragMainRailAdsorption(list, lowestRow);
    if (lowestRecords.isEmpty()) {
        return nullptr;
    }

    long long posMs = static_cast<long long>(point.x() / ppm);
    long long trim = 0;
    if (!others.isEmpty()) {
        const long long f = lowestRecords.first().inPoint();
        posMs += std::max(0LL, f - primary.inPoint());
        const long long d = f - minIn;
        if (d > kFrameSlackMs) {
            trim = d;
            posMs -= d;
        }
    }
    long long endMs = 0;
    {
        const int a = mainTrackSnapshot.indexOf(lowestRecords.first());
        const int b = mainTrackSnapshot.indexOf(lowestRecords.last());
        if (a >= 0 && b >= 0) {
            endMs = mainTrackSnapshot.at(b).cachedOut + trim + posMs - mainTrackSnapshot.at(a).cachedIn;
        } else {
            endMs = lowestRecords.last().outPoint() + posMs - minIn;
        }
    }
    const QList<ClipInfo> hits =
        getOverlappedClipWidgtAndSwitch(main, double(posMs) * ppm, double(endMs) * ppm, true);

    const auto insert = [&]() -> BTrackWidget* {
        const long long at = moveClipWidgetBackWhenInsertClipToMiddleTrackWidget(hits, posMs, endMs);
        trim += at;
        if (trim >= 0) {
            point = QPointF(double(trim) * ppm, trackList->trackWidgetPos(main).y() + main->height() / 2.0);
        }
        moveClipWidgetMainRailAdsorption_pushBack(others, lowestRecords, point, double(at) - kOneFrameMs,
                                                  double(endMs));
        return mainTrack();
    };

    if (rowUnder - primaryRow + lowestRow == mainIndex) {
        return magnet ? insert() : nullptr;
    }
    if (rowUnder > mainIndex) {
        moveClipOnMiddleTrackWidget(int(endMs - posMs), std::numeric_limits<int>::max());
        if (BAutomaticAdsorption* snap = config->automaticAdsorption()) {
            const double x = snap->calculation(point.x() / ppm, double(primary.outPoint() - primary.inPoint()), true);
            point.setX(double(static_cast<long long>(x)) * ppm);
        }
        long long minIn2 = std::numeric_limits<long long>::max();
        long long maxOut2 = -1;
        getClipWidgetListLeftRightBorder(list, minIn2, maxOut2);
        for (const ClipInfo& r : lowestRecords) {
            if (IsCaptionOrThreeSeries(r.clipType)) {
                return nullptr;
            }
        }
        const long long shift = static_cast<long long>(double(primary.cachedIn) - point.x() / ppm);
        QList<ClipInfo> hits2 =
            getOverlappedClipWidgtAndSwitch(main, double(minIn2 - shift) * ppm, double(maxOut2 - shift) * ppm, false);
            if (hits2.isEmpty()) {
            if (!magnet) {
                return nullptr;
            }
            if (!previewMode) {
                qDebug() << "detectMainRailAdsorption" << posMs << endMs;
            }
            return insert();
        }
        if (previewMode) {
            qDebug() << "detectMainRailAdsorption" << hits2.size();
            ClearAllDrawLine();
            emit trackList->signalInsertTrackLine(mainIndex + 1);
            main->update();
            return main;
        }
        // Lift the covered main-track clips onto a new track right above the
        // main track, at their own times; the drop takes their place.
        for (const ClipInfo& h : hits2) {
            if (h.clipWidget) {
                h.clipWidget->SetIsMoving(true);
            }
        }
        if (BTrackWidget* lifted = probablyInsertTrack(mainIndex, BTrackGeneral)) {
            QPointF at(double(hits2.first().inPoint()) * ppm,
                       trackList->trackWidgetPos(lifted).y() + lifted->height() / 2.0);
            moveClipWidgetNormal(at, hits2, hits2.first(), lifted);
        }
        for (const ClipInfo& h : hits2) {
            if (h.clipWidget) {
                h.clipWidget->SetIsMoving(false);
            }
        }
        main = mainTrack();
        point.setY(trackList->trackWidgetPos(main).y() + main->height() / 2.0);
        return moveClipWidgetMainRailAdsorption_top(list, lowestRecords, point);
    }
    if (magnet) {
        moveClipOnMiddleTrackWidget(int(endMs - posMs), std::numeric_limits<int>::max());
    }
    return nullptr;
}

BTrackWidget* BTrackRulesDelegate::moveClipWidgetMainRailAdsorption_top(QList<ClipInfo> list,
                                                                        QList<ClipInfo> lowestRowRecords,
                                                                        QPointF& point)
{
    BMiddleTrackWidget* main = mainTrack();
    if (list.isEmpty() || lowestRowRecords.isEmpty() || !main) {
        return nullptr;
    }
    setProperty("moveClipWidgetMainRailAdsorption_top", true);
    point.setX(point.x() + double(lowestRowRecords.first().cachedIn - list.first().cachedIn) * PixPerMs());
    BTrackWidget* result = moveClipWidgetNormal(point, list, lowestRowRecords.first(), main);
    setProperty("moveClipWidgetMainRailAdsorption_top", false);
    if (previewMode) {
        return result;
    }
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->AdaptEngineItems();
    }
    if ((main = mainTrack())) {
        main->UpdatePlaceHolders(0, 0);
        main->AlignLeft(0);
    }
    return result;
}

BTrackWidget* BTrackRulesDelegate::moveClipWidgetMainRailAdsorption_pushBack(QList<ClipInfo> others,
                                                                             QList<ClipInfo> lowestRowRecords,
                                                                             QPointF& point, double holeStartMs,
                                                                             double holeEndMs)
{
    if (!previewMode) {
        qDebug() << "moveClipWidgetMainRailAdsorption_pushBack" << point << holeStartMs << holeEndMs;
    }
    if (lowestRowRecords.isEmpty() || !trackList) {
        return nullptr;
    }
    BTrackWidget* result = moveClipWidgetNormal(point, lowestRowRecords, ClipInfo(), nullptr);
    if (previewMode) {
        return result;
    }
    KLOG_SCOPE();
    BMiddleTrackWidget* main = mainTrack();
    if (!main) {
        return result;
    }
    main->UpdatePlaceHolders(static_cast<long long>(std::max(holeStartMs, 0.0)), static_cast<long long>(holeEndMs));
    main->AlignLeft(0);
    if (others.isEmpty()) {
        return result;
    }
    // The other rows keep their offset to the placed lowest-row records.
    const ClipInfo& lowestFirst = lowestRowRecords.first();
    const ClipInfo& othersFirst = others.first();
    // (A clipboard record's cached in point is its clipboard in point.)
    const long long a = lowestFirst.inPoint();
    const long long d = lowestFirst.cachedIn;
    const long long f = othersFirst.cachedIn;
    const double ppm = PixPerMs();
    QPointF at(std::max(0.0, double(a + f - d) * ppm), trackList->trackWidgetPos(main).y() - 10);
    BTrackWidget* row = trackList->GetTrackWByIndex(othersFirst.cachedTrack + mainRow() - lowestFirst.cachedTrack);
    if (row) {
        at.setY(trackList->trackWidgetPos(row).y() + row->height() / 2.0);
        qDebug() << "moveClipWidgetMainRailAdsorption_pushBack" << at;
    }
    setProperty("moveClipWidgetMainRailAdsorption_pushBack_2", true);
    moveClipWidgetNormal(at, others, ClipInfo(), row);
    setProperty("moveClipWidgetMainRailAdsorption_pushBack_2", false);
    return result;
}

// ------------------------------------------------------ materials from outside

bool BTrackRulesDelegate::checkAssetToAdd(const BAssetInfo& asset, QString& message)
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    const bool dragging = config && config->dragMaterial();
    if (asset.type == qma::ClipThreeSeries && !dragging) {
        const QPointer<BTimeline> timeline = CurrentTimeline();
        const long long duration = timeline ? timeline->GetDuration() : 0;
        if (duration == 0) {
            auto* dialog = new CKvMsgDialog(tr("Please have a video/audio clip firstly"), QString(), trackList, false);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
            return false;
        }
        if (duration <= 29999) {
            message = tr("Only video with duration over 30s can add one-press-three");
            return false;
        }
        float ratio = 16.0f / 9.0f;
        int height = 360;
        timeline->GetPreviewSize(ratio, height);
        if (ratio <= 1.0f) {
            message = tr("One-press-three can be added only for horizontal video");
            return false;
        }
        if (!timeline->GetClipsByType(qma::ClipThreeSeries).isEmpty()) {
            message = tr("This interaction button cannot be added again");
            return false;
        }
    }
    if (asset.type == qma::ClipMissing) {
        message = tr("The source missing file can't be added to timeline.");
        return false;
    }
    return true;
}

QList<ClipInfo> BTrackRulesDelegate::getOverlappedClipWidgtAndSwitch(BTrackWidget* track, double fromPx, double toPx,
                                                                     bool useSnapshot)
{
    if (!track) {
        return {};
    }
    const QList<ClipInfo> source = track->IsMainTrack() && useSnapshot
                                       ? mainTrackSnapshot
                                       : transformClipInfo(track->clipWidgets(), false);
    QList<ClipInfo> result = getOverlappedClipWidgt(source, fromPx, toPx);
    if (result.isEmpty() && fromPx == 0.0 && track->IsMainTrack() && !source.isEmpty()) {
        result.append(source.first());
    }
    const auto addOnce = [&result](const ClipInfo& info) {
        if (!result.contains(info)) {
            result.append(info);
        }
    };
    for (int k = 0; k < result.size(); ++k) {
        const int i = source.indexOf(result.at(k));
        if (i < 0) {
            continue;
        }
        if (i >= 2 && source.at(i - 1).clipType == qma::ClipTransition) {
            addOnce(source.at(i - 1));
            addOnce(source.at(i - 2));
        }
        if (i < source.size() - 2 && source.at(i + 1).clipType == qma::ClipTransition) {
            addOnce(source.at(i + 1));
            addOnce(source.at(i + 2));
        }
    }
    sortList(result);
    return result;
}

FindTrackInfo BTrackRulesDelegate::addClipToTimelineByAssetOrPaintForMagnet(FindTrackInfo info)
{
    info.trackIndex = mainRow();
    const qint64 s = static_cast<qint64>(info.startMs);
    const qint64 e = static_cast<qint64>(double(info.durationMs) + info.startMs);
    const double ppm = PixPerMs();
    const QList<ClipInfo> overlapped = getOverlappedClipWidgtAndSwitch(mainTrack(), s * ppm, e * ppm, true);
    info.startMs = double(moveClipWidgetBackWhenInsertClipToMiddleTrackWidget(overlapped, s, e));
    qDebug() << "addClipToTimelineByAssetOrPaintForMagnet" << info.startMs;
    return info;
}

qint64 BTrackRulesDelegate::moveClipWidgetBackWhenInsertClipToMiddleTrackWidget(const QList<ClipInfo>& overlapped,
                                                                               qint64 startMs, qint64 endMs)
{
    QList<ClipInfo> toMove;
    if (!overlapped.isEmpty()) {
        const ClipInfo& first = overlapped.first();
        const double ppm = PixPerMs();
        QList<ClipInfo> group =
            getOverlappedClipWidgtAndSwitch(mainTrack(), first.cachedIn * ppm, first.cachedOut * ppm, true);
        if (group.isEmpty()) {
            group.append(first);
        }
        const qint64 mid = (group.first().inPoint() + group.last().outPoint()) / 2;
        if (startMs < mid) {
            const int i = mainTrackSnapshot.indexOf(group.first());
            toMove = i >= 0 ? mainTrackSnapshot.mid(i) : QList<ClipInfo>();
        } else {
            const int i = mainTrackSnapshot.indexOf(group.last());
            toMove = mainTrackSnapshot.mid(i + 1);
            if (!toMove.isEmpty() && toMove.first().clipType == qma::ClipTransition && i >= 0) {
                toMove.prepend(mainTrackSnapshot.at(i));
            }
        }
    }
    const int firstIndex = toMove.isEmpty() ? std::numeric_limits<int>::max() : mainTrackSnapshot.indexOf(toMove.first());
    return moveClipOnMiddleTrackWidget(int(endMs - startMs), firstIndex);
}

QList<QPointer<BClipWidget>> BTrackRulesDelegate::addClipToTimelineByAssetOrPaint(const QList<BAssetInfo>& assets,
                                                                                  QPointF point)
{
    QList<QPointer<BClipWidget>> result;
    BMiddleTrackWidget* main = mainTrack();
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (assets.isEmpty() || !trackList || !main || !config) {
        return result;
    }
    setProperty("isBtnAdd", false);
    const double ppm = PixPerMs();
    const qint64 p = qRound64(point.x() / ppm);
    const bool atNeedle = point.y() == kNeedleMarker;
    double x = 0;
    double y = point.y();
    qint64 t = 0;
    if (!atNeedle) {
        BAutomaticAdsorption* snap = config->automaticAdsorption();
        const double s = snap ? snap->calculation(double(p), double(assets.first().duration), true) : double(p);
        t = std::max<qint64>(static_cast<qint64>(s), 0);
        x = double(t) * ppm;
    } else {
        y = trackList->trackWidgetPos(main).y() + main->height() / 2;
        setProperty("isBtnAdd", true);
        t = p;
        x = point.x();
    }
    const int lastRow = trackList->count() - 1;
    int itemRow = -1;
    if (QListWidgetItem* item = trackList->itemAt(QPoint(1, qRound(y)))) {
        itemRow = trackList->row(item);
    }
    BTrackWidget* target = itemRow >= 0 ? trackList->GetTrackWByIndex(itemRow) : nullptr;
    if (flag("isBtnAdd")) {
        itemRow = main->Index();
        target = main;
    }
    const int firstKind = assets.first().type;
    if (x < 0) {
        x = 0;
    } else if (trackList->IsEmpty() && config->magnet() && target == main && firstKind != qma::ClipAudio &&
               firstKind != qma::ClipText) {
        x = 0;
    }
    const auto isVisual = [](int k) { return k != qma::ClipAudio && !IsCaptionOrThreeSeries(k); };
    const auto hasWidgets = [](BTrackWidget* track) {
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            if (w) {
                return true;
            }
        }
        return false;
    };

    bool onMain = false;
    for (int index = 0; index < assets.size(); ++index) {
        BAssetInfo asset = assets.at(index);
        const long long d = asset.duration;
        const int k = asset.type;
        const QString name = asset.itemName;
        QString message;
        if (name.startsWith(QStringLiteral("kivo-record-end"))) {
            setProperty("record", false);
        }
        if (name.startsWith(QStringLiteral("kivo-recording"))) {
            setProperty("record", true);
        }
        if (!checkAssetToAdd(asset, message)) {
            if (!message.isEmpty()) {
                trackList->ShowReminder(message);
            }
            setProperty("isBtnAdd", false);
            finishAdding(result);
            return result;
        }
        if ((itemRow == lastRow || (target && target->Type() == BTrackAudio)) && index == 0 && !flag("isBtnAdd") &&
            !atNeedle && hasWidgets(main) && isVisual(k)) {
            onMain = true;
            if (getOverlappedClipWidgtAndSwitch(main, x, x + double(d) * ppm, true).isEmpty()) {
                QList<QPointer<BClipWidget>> widgets = main->clipWidgets();
                if (!widgets.isEmpty() && widgets.last() && widgets.last()->GetClip()) {
                    x = double(widgets.last()->GetClip()->GetOutPoint()) * ppm;
                }
            }
        }
        if (onMain) {
            target = main;
        } else if (k != qma::ClipTransition) {
            FindTrackInfo request;
            request.startMs = x / ppm;
            request.durationMs = d;
            request.clipType = k;
            if (itemRow == 0) {
                request.trackIndex = 0;
                target = findSuitTrackWidget(request);
            } else if (itemRow == lastRow) {
                request.trackIndex = FindTrackInfo::kBelowAll;
                target = findSuitTrackWidget(request);
                if (config->magnet() && target == main) {
                    request = addClipToTimelineByAssetOrPaintForMagnet(request);
                    x = request.startMs * ppm;
                }
            } else if (itemRow < 0 || !target) {
                request.trackIndex = k == qma::ClipAudio ? FindTrackInfo::kBelowAll : 0;
                target = findSuitTrackWidget(request);
            } else {
                request.searchSpan = FindTrackInfo::kBelowAll;
                if (!atNeedle) {
                    if (config->magnet() && target == main && isVisual(k) && assets.size() == 1) {
                        request = addClipToTimelineByAssetOrPaintForMagnet(request);
                        x = request.startMs * ppm;
                    } else {
                        if (point.y() != 1.0) {
                            moveClipOnMiddleTrackWidget(int(d), std::numeric_limits<int>::max());
                        }
                        request.trackIndex = target->Index();
                    }
                } else if (k == qma::ClipAudio && index == 0) {
                    request.trackIndex = target->Index() + 1;
                } else if (IsCaptionOrThreeSeries(k)) {
                    request.trackIndex = main->Index() - 1;
                } else {
                    request.trackIndex = target->Index();
                }
                target = findSuitTrackWidget(request);
            }
        }
        if (!target) {
            setProperty("isBtnAdd", false);
            return {};
        }
        if (config->dragMaterial()) {
            ClearAllDrawLine();
            if (!onMain) {
                target->SetDropTargetRect(QRectF(x, 0, ppm * double(assets.first().duration), target->height()));
            } else {
                emit trackList->signalInsertTrackLine(main->Index() + 1);
                main->update();
            }
            return {};
        }
        BClipWidget* w = nullptr;
        if (asset.properties.contains(BMaterialMime::kTrimIn) && asset.properties.contains(BMaterialMime::kTrimOut)) {
            w = target->AddClipWidget(asset, x, asset.properties.value(BMaterialMime::kTrimIn).toLongLong(),
                                      asset.properties.value(BMaterialMime::kTrimOut).toLongLong());
        } else {
            w = target->AddClipWidget(asset, x);
        }
        qint64 end = 0;
        if (w && w->GetClip()) {
            end = w->GetClip()->GetOutPoint();
            result.append(w);
        } else {
            end = t + d;
            KLOG_INFO("addClipToTimelineByAssetOrPaint: no clip made for {}", asset.srcPath.toStdString());
        }
        itemRow = target->Index();
        t = end + 5;
        x = double(t) * ppm;
    }
    if (onMain && !result.isEmpty()) {
        QPointF at = point;
        moveClipWidget(result, at);
    }
    finishAdding(result);
    return result;
}

void BTrackRulesDelegate::finishAdding(const QList<QPointer<BClipWidget>>& result)
{
    if (BMiddleTrackWidget* main = mainTrack()) {
        main->AlignLeft(0);
        main->OptimizationPlaceHolders();
    }
    trackList->slot_listWidget_tryRemoveEmptyTrack();
    trackList->UpdateView();
    if (flag("isBtnAdd") && !result.isEmpty() && result.first()) {
        emit trackList->sigAddClipWidgetFormOutSide(result.first()->GetClip());
    }
    setProperty("isBtnAdd", false);
    if (BTimelineWidgetConfig* config = trackList->Config()) {
        config->setAllClipWidgetSelect(false);
    }
    for (const QPointer<BClipWidget>& w : result) {
        if (w) {
            w->SetSelected(true);
        }
    }
}

namespace {

// The "material_source" value of a drop event.
std::string MaterialSource(int videoType, int audioType, int secondType)
{
    if (videoType == 1 || audioType == 1) {
        return "1";
    }
    if (secondType == 8) {
        return "3";
    }
    if (audioType == 2 || audioType == 3) {
        return "4";
    }
    return "2";
}

std::string TimeText(long long ms) { return utils::FormatMsToStringSimplify(ms).toStdString(); }

template <class T>
bool Payload(const QMimeData* mime, const char* format, T* out)
{
    QVariant payload;
    if (!mime->hasFormat(QLatin1String(format)) ||
        !kivo::DragPayloadRegistry::Resolve(mime->data(QLatin1String(format)), &payload) || !payload.canConvert<T>()) {
        return false;
    }
    *out = payload.value<T>();
    return true;
}

}  // namespace

bool BTrackRulesDelegate::addClipToTimeline(const QMimeData* mime, QPointF point)
{
    if (!mime || !trackList) {
        return false;
    }
    BTimelineWidgetConfig* config = trackList->Config();
    if (config) {
        config->setAllClipWidgetSelect(false);
    }
    QList<BAssetInfo> assets;
    QList<BAssetInfo> audio;
    BAssetInfo single;
    AssetItemInfo item;
    QList<AssetItemInfo> items;
    if (Payload(mime, BMaterialMime::kSingle, &single)) {
        assets.append(single);
    } else if (Payload(mime, BMaterialMime::kDrag, &single)) {
        using namespace BMaterialMime;
        long long in = 0;
        long long out = single.duration;
        SensorsDataManager::Pairs pairs;
        if (single.properties.contains(kTrimIn) && single.properties.contains(kTrimOut)) {
            in = single.properties.value(kTrimIn).toLongLong();
            out = single.properties.value(kTrimOut).toLongLong();
            if (single.properties.contains(kDragSource)) {
                pairs.emplace_back("add_method",
                                   single.properties.value(kDragSource).toString() == QLatin1String("material") ? "3"
                                                                                                               : "4");
            }
        }
        const long long clipped = out - in;
        if (clipped != single.duration) {
            pairs.emplace_back("clip_time", TimeText(in) + "--" + TimeText(out));
        }
        pairs.emplace_back("whether_clipped", clipped != single.duration ? "1" : "2");
        pairs.emplace_back("material_type", single.type == qma::ClipAudio ? "1" : "2");
        pairs.emplace_back("material_source", MaterialSource(single.videoType, single.audioType, single.assetItemType));
        pairs.emplace_back("raw_material_deration", TimeText(single.duration));
        BAssetInfo copy = single;
        copy.duration = clipped;
        assets.append(copy);
        qDebug() << "addClipToTimeline";
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.add.click", pairs, false);
    } else if (Payload(mime, BMaterialMime::kVideo, &item)) {
        const std::string source = MaterialSource(int(item.videoType), int(item.audioType), int(item.categoryItemType));
        if (source == "1") {
            SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.add-local-material.click", false);
        }
        SensorsDataManager::GetInstance()->AddEvent(
            "editor.editor.track.add.click",
            {{"add_method", "3"},
             {"whether_clipped", "2"},
             {"material_type", int(item.itemType) == 5 ? "1" : "2"},
             {"material_source", source},
             {"raw_material_deration", TimeText(item.duration)}},
            false);
        BAssetInfo asset;
        ToBAssetInfo(&item, asset);
        assets.append(asset);
    } else if (Payload(mime, BMaterialMime::kMulti, &items)) {
        if (config && config->dragMaterial() && items.size() >= 2) {
            return false;
        }
        for (const AssetItemInfo& entry : items) {
            BAssetInfo asset;
            ToBAssetInfo(&entry, asset);
            (asset.type == qma::ClipAudio ? audio : assets).append(asset);
        }
    } else {
        // Not made by this process: only local files that exist are taken.
        if (mime->urls().isEmpty() || (config && config->dragMaterial())) {
            return false;
        }
        QList<QString> files;
        for (const QUrl& url : mime->urls()) {
            const QFileInfo file(url.toLocalFile());
            if (url.isLocalFile() && file.isFile()) {
                files.append(file.absoluteFilePath());
            }
        }
        if (files.isEmpty()) {
            return false;
        }
        if (config) {
            config->setAllClipWidgetSelect(false);
        }
        emit trackList->signalDropFilesIn(files);
        return true;
    }

    QTimer::singleShot(0, this, [this, point, assets, audio] {
        KLOG_INFO("enter to timelineWidget");
        if (assets.size() == 1 &&
            processReplaceClip(assets.first(), QPoint(qRound(point.x()), qRound(point.y())))) {
            return;
        }
        QList<QPointer<BClipWidget>> placed = addClipToTimelineByAssetOrPaint(assets, point);
        double x = point.x();
        if (!placed.isEmpty() && placed.first()) {
            x = placed.first()->GetLeftPoint();
        }
        if (!audio.isEmpty()) {
            placed += addClipToTimelineByAssetOrPaint(audio, QPointF(x, point.y()));
        }
        for (const QPointer<BClipWidget>& w : trackList->GetAllClipWidgetList()) {
            if (w) {
                w->SetIsMoving(false);
            }
        }
        if (!placed.isEmpty() && placed.first()) {
            emit trackList->sigAddClipWidgetFormOutSide(placed.first()->GetClip());
        }
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(QStringLiteral("%1 %2").arg(QStringLiteral("operator()")).arg(1839));
        }
        trackList->slot_listWidget_tryRemoveEmptyTrack();
        trackList->slot_listWidget_tryRemmovePlaceHoldClip();
    });
    return true;
}

bool BTrackRulesDelegate::processReplaceClip(BAssetInfo info, QPoint point)
{
    if (!dragIntoClip || !trackList) {
        return false;
    }
    const int type = info.assetItemType;
    if (type != 4 && type != 6 && type != 9 && type != 10) {
        return false;
    }
    BClipWidget* target = nullptr;
    for (const QPointer<BClipWidget>& w : trackList->GetAllClipWidgetList()) {
        if (!w) {
            continue;
        }
        const QRect rect(w->mapTo(trackList, QPoint(0, 0)), w->mapTo(trackList, QPoint(w->width() - 1, w->height() - 1)));
        if (rect.contains(point)) {
            target = w;
            break;
        }
    }
    if (!target || !target->GetClip()) {
        return false;
    }
    const long long in = target->GetClip()->GetInPoint();
    const long long out = target->GetClip()->GetOutPoint();
    const long long length = out - in;
    qDebug() << "ReplaceClipWidget"
             << "clipId" << target->GetClipId() << "originDuration" << length << "inPoint" << in << "outPoint" << out;
    if (length > info.duration && (type == 4 || type == 9)) {
        qDebug() << "processReplaceClip"
                 << "视频时长不够";
        CKvReminderWidget::Show(tr("素材时长低于原素材，无法替换"), trackList, QString());
        return true;
    }
    qDebug() << "processReplaceClip"
             << "原始视频时长 " << length << "ms";
    info.assetItemType = type == 9 ? 4 : (type == 10 ? 6 : type);
    emit trackList->sigOpenPreviewDialog(target->GetClipId(), info, 0, length);
    return true;
}

namespace {

bool IsReplaceableMaterial(int assetItemType)
{
    return assetItemType == 4 || assetItemType == 6 || assetItemType == 9 || assetItemType == 10;
}

}  // namespace

void BTrackRulesDelegate::correctionFileDuration(BAssetInfo& asset)
{
    if ((asset.type != qma::ClipVideo && asset.type != qma::ClipAudio) || !BEngineManager::Inst()) {
        return;
    }
    qma::QmMediaInfo info;
    if (BEngineManager::Inst()->GetMediaInfo(asset.srcPath, info) && info.llDuration > 0) {
        asset.duration = info.llDuration;
    }
}

bool BTrackRulesDelegate::isDragIntoVideoClipWidget(BAssetInfo asset, QPoint pos)
{
    if (!IsReplaceableMaterial(asset.assetItemType) || !trackList) {
        return false;
    }
    bool result = false;
    for (const QPointer<BClipWidget>& w : trackList->GetAllClipWidgetList()) {
        if (!w || !w->GetClip() || !IsReplaceableMaterial(w->GetClip()->AssetInfo().assetItemType)) {
            continue;
        }
        const QRect rect(w->mapTo(trackList, QPoint(0, 0)), w->mapTo(trackList, QPoint(w->width() - 1, w->height() - 1)));
        if (rect.contains(pos)) {
            w->SetSelected(true);
            ClearAllDrawLine();
            result = true;
        } else {
            w->SetSelected(false);
        }
    }
    dragIntoClip = result;
    return result;
}

void BTrackRulesDelegate::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event || !trackList) {
        return;
    }
    const QPoint pos(qRound(event->posF().x()), qRound(event->posF().y()));
    const QMimeData* mime = event->mimeData();
    BAssetInfo asset;
    AssetItemInfo item;
    if (Payload(mime, BMaterialMime::kVideo, &item)) {
        ToBAssetInfo(&item, asset);
        correctionFileDuration(asset);
    } else if (Payload(mime, BMaterialMime::kDrag, &asset)) {
        if (asset.properties.contains(BMaterialMime::kTrimIn) && asset.properties.contains(BMaterialMime::kTrimOut)) {
            asset.duration = asset.properties.value(BMaterialMime::kTrimOut).toLongLong() -
                             asset.properties.value(BMaterialMime::kTrimIn).toLongLong();
        }
    } else {
        ClearAllDrawLine();
        emit trackList->signalAdsorptionPointChange(-1);
    }
    BTimelineWidgetConfig* config = trackList->Config();
    if (asset.type == 0 || !config || !config->dragMaterial()) {
        return;
    }
    if (asset.type == qma::ClipTransition) {
        ClearAllDrawLine();
        emit trackList->signalAdsorptionPointChange(-1);
        return;
    }
    if (!isDragIntoVideoClipWidget(asset, pos)) {
        addClipToTimelineByAssetOrPaint({asset}, QPointF(pos));
    }
}
