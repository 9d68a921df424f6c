#include "BTrackListWidgetTrimDelegate.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSet>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "BAutomaticAdsorption.h"
#include "BClip.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "BTransitionClip.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BResizableClipWidget.h"

namespace {

// While set, the engine leaves a clip's key frames alone when its media
// position or end moves; the trim re-times them once at the end.
constexpr int kHoldKeyframesParam = 326;
constexpr int kTimerMs = 50;
constexpr int kMinHandleWidth = 10;

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

// A time on the 30 fps frame grid (multiples of 1000/30 ms).
double FrameRound(double ms) { return qRound(ms * 0.03) / 0.03; }

bool IsTransition(const QPointer<BClipWidget>& widget) { return widget && widget->Type() == qma::ClipTransition; }

BTrackWidget* TrackOf(const QPointer<BClipWidget>& widget)
{
    return widget ? qobject_cast<BTrackWidget*>(widget->parentWidget()) : nullptr;
}

// The row's widgets in timeline order (the row sorts its own list later,
// after a paint), each transition after the clip it follows.
QList<QPointer<BClipWidget>> OrderedWidgets(BTrackWidget* track)
{
    QList<QPointer<BClipWidget>> widgets = track->clipWidgets();
    BClipWidget::SortList(widgets);
    return widgets;
}

void HoldKeyframes(bool hold)
{
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->SetMovieParam(kHoldKeyframesParam, hold ? 1 : 0, 0, nullptr);
    }
}

}  // namespace

BTrackListWidgetTrimDelegate::BTrackListWidgetTrimDelegate(QObject* parent)
    : QObject(parent), trackList(qobject_cast<BTrackListWidget*>(parent))
{
    KLOG_SCOPE();
    timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

double BTrackListWidgetTrimDelegate::pixPerMs() const
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    return timeline && timeline->GetCurPixPerMsecond() > 0 ? timeline->GetCurPixPerMsecond() : 0.1;
}

bool BTrackListWidgetTrimDelegate::onMainTrackWithMagnet(const QPointer<BClipWidget>& widget) const
{
    if (!trackList || !widget || !widget->GetClip() || !trackList->MiddleTrackWidget()) {
        return false;
    }
    BTimelineWidgetConfig* config = trackList->Config();
    return config && config->magnet() &&
           widget->GetClip()->GetTrackIndex() == trackList->MiddleTrackWidget()->Index();
}

void BTrackListWidgetTrimDelegate::hideSnapLine()
{
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    if (config && config->automaticAdsorption()) {
        emit config->automaticAdsorption()->signalPointChange(-1);
    }
}

void BTrackListWidgetTrimDelegate::setTrimState(int edge)
{
    if (BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr) {
        config->setTrimingClipWidget(edge);
    }
}

bool BTrackListWidgetTrimDelegate::pressEvent(QMouseEvent* event, QList<QPointer<BClipWidget>> candidates)
{
    if (!event || event->buttons() != Qt::LeftButton) {
        return false;
    }
    // The pointer of the event, not wherever the cursor is by now.
    pointerGlobal = event->globalPos();
    return startTrim(event->localPos().toPoint(), candidates);
}

int BTrackListWidgetTrimDelegate::getProperHandleWidth(QPointer<BClipWidget> widget)
{
    if (!widget || widget->width() <= kMinHandleWidth) {
        return kMinHandleWidth;
    }
    // One frame of 30 fps on screen, when that is wider than the clip.
    const int frame = static_cast<int>(std::ceil(pixPerMs() * 1000.0 / 30.0));
    return frame > widget->width() ? frame : kMinHandleWidth;
}

void BTrackListWidgetTrimDelegate::leftHandleWidget(QPointF, QList<QPointer<BClipWidget>> candidates,
                                                    QPointer<BClipWidget>& widget, bool& isLeft)
{
    if (candidates.size() != 2) {
        return;
    }
    // Which zones of w the pointer is in.
    auto zones = [this](const QPointer<BClipWidget>& w, bool& left, bool& right, int& x) {
        const QPoint p = w->mapFromGlobal(pointerGlobal);
        x = p.x();
        const int handle = getProperHandleWidth(w);
        const bool inside = p.y() >= 0 && p.y() <= w->height();
        left = inside && x >= 0 && x <= handle;
        right = inside && x >= w->width() - handle && x <= w->width();
    };
    bool left = false;
    bool right = false;
    int x = 0;
    const QPointer<BClipWidget> transition = candidates.at(1);
    if (IsTransition(transition)) {
        zones(transition, left, right, x);
        if (left || right) {
            widget = transition;
            isLeft = left;
        }
        return;
    }
    const QPointer<BClipWidget> clip = candidates.at(0);
    if (!clip || IsTransition(clip)) {
        return;
    }
    zones(clip, left, right, x);
    if (left && right) {
        left = std::abs(x) < std::abs(x - clip->width());
        right = !left;
    }
    // The edge under a transition is trimmed through the transition.
    if (left && IsTransition(preClip(clip))) {
        left = false;
    }
    if (right && IsTransition(nextClip(clip))) {
        right = false;
    }
    if (left || right) {
        widget = clip;
        isLeft = left;
    }
}

bool BTrackListWidgetTrimDelegate::startTrim(QPoint pos, QList<QPointer<BClipWidget>> candidates)
{
    KLOG_DEBUG("startTrim");
    QPointer<BClipWidget> widget;
    bool isLeft = false;
    leftHandleWidget(pos, candidates, widget, isLeft);
    if (!widget) {
        KLOG_DEBUG("startTrim clipwidget == nullptr ");
        if (trackList) {
            trackList->setCursor(Qt::ArrowCursor);
        }
        return false;
    }
    if (widget->Type() == qma::ClipThreeSeries || widget->Type() == qma::ClipBlack) {
        return false;
    }
    trimClipWidget = widget;
    if (BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr) {
        config->setAllClipWidgetSelect(false);
        config->setClipWidgetListSelected({widget});
    }
    resetStartTrimInfo();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (timeline && (timeline->CurState() == qma::Playing || timeline->CurState() == qma::Previewing)) {
        timeline->Stop(false);
    }
    HoldKeyframes(true);
    holdingKeyframes = true;
    hideSnapLine();
    pressPos = pos;
    if (QPointer<BClip> clip = widget->GetClip()) {
        startVisibleDuration = clip->GetVisibleDuration();
        startTrimIn = clip->GetTrimIn();
    }
    trimDirection = isLeft ? -1 : 1;
    KLOG_DEBUG("startTrim {} edge {}", widget->objectName().toStdString(), trimDirection);
    setTrimState(trimDirection);
    if (trackList) {
        if (BTimelineSingle* single = BTimelineSingle::instance()) {
            const QPixmap* cursor = isLeft ? single->DragLeft() : single->DragRight();
            trackList->setCursor(QCursor(*cursor, cursor->width() / 2, cursor->height() / 2));
        }
    }
    return true;
}

bool BTrackListWidgetTrimDelegate::moveEvent(QList<QPointer<BClipWidget>>, QMouseEvent* event)
{
    if (!event || event->buttons() == Qt::NoButton) {
        endTrim();
        return false;
    }
    pointerGlobal = event->globalPos();
    if (!dragStarted && (event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        dragStarted = true;
    }
    return triming();
}

bool BTrackListWidgetTrimDelegate::releaseEvent(QMouseEvent*) { return endTrim(); }

void BTrackListWidgetTrimDelegate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId || trimDirection == 0) {
        return;
    }
    pointerGlobal = QCursor::pos();
    if (!triming()) {
        endTrim();
    }
}

bool BTrackListWidgetTrimDelegate::triming()
{
    if (trimDirection == 0 || !trimClipWidget) {
        return false;
    }
    hideSnapLine();
    return IsTransition(trimClipWidget) ? trimingSwitchClipWidget() : trimingClipWidget();
}

QPointer<BClipWidget> BTrackListWidgetTrimDelegate::preClip(QPointer<BClipWidget> widget)
{
    BTrackWidget* track = TrackOf(widget);
    if (!track) {
        return nullptr;
    }
    const QList<QPointer<BClipWidget>> widgets = OrderedWidgets(track);
    const int at = widgets.indexOf(widget);
    return at > 0 ? widgets.at(at - 1) : nullptr;
}

QPointer<BClipWidget> BTrackListWidgetTrimDelegate::nextClip(QPointer<BClipWidget> widget)
{
    BTrackWidget* track = TrackOf(widget);
    if (!track) {
        return nullptr;
    }
    const QList<QPointer<BClipWidget>> widgets = OrderedWidgets(track);
    const int at = widgets.indexOf(widget);
    return at >= 0 && at + 1 < widgets.size() ? widgets.at(at + 1) : nullptr;
}

double BTrackListWidgetTrimDelegate::getCurrentLeftBound(QPointer<BClipWidget>& widget)
{
    BTrackWidget* track = TrackOf(widget);
    if (!track) {
        return 0;
    }
    const QList<QPointer<BClipWidget>> widgets = OrderedWidgets(track);
    for (int i = widgets.indexOf(trimClipWidget) - 1; i >= 0; --i) {
        if (widgets.at(i) && !IsTransition(widgets.at(i)) && widgets.at(i)->GetClip()) {
            return widgets.at(i)->GetClip()->GetOutPoint();
        }
    }
    return 0;
}

double BTrackListWidgetTrimDelegate::getCurrentRightBound(QPointer<BClipWidget>& widget)
{
    constexpr double kNone = static_cast<double>(std::numeric_limits<int64_t>::max());
    BTrackWidget* track = TrackOf(widget);
    if (!track) {
        return kNone;
    }
    const QList<QPointer<BClipWidget>> widgets = OrderedWidgets(track);
    const int at = widgets.indexOf(trimClipWidget);
    if (at < 0) {
        return kNone;
    }
    for (int i = at + 1; i < widgets.size(); ++i) {
        if (widgets.at(i) && !IsTransition(widgets.at(i)) && widgets.at(i)->GetClip()) {
            return widgets.at(i)->GetClip()->GetInPoint();
        }
    }
    return kNone;
}

int BTrackListWidgetTrimDelegate::getCurrentMinPoint() { return qRound(10 / pixPerMs()); }

bool BTrackListWidgetTrimDelegate::resetStartTrimInfo()
{
    if (!trimClipWidget || !trimClipWidget->GetClip()) {
        return false;
    }
    const QPoint p = trimClipWidget->parentWidget() ? trimClipWidget->parentWidget()->mapFromGlobal(pointerGlobal)
                                                    : trimClipWidget->mapFromGlobal(pointerGlobal);
    cursorX = p.x();
    cursorY = p.y();
    edgeTime = cursorX / pixPerMs();
    const QPointer<BClip> clip = trimClipWidget->GetClip();
    trimIn = clip->GetTrimIn();
    trimOut = clip->GetTrimOut();
    inPoint = clip->GetInPoint();
    mediaDuration = clip->GetDuration();
    middle = static_cast<double>((clip->GetInPoint() + clip->GetOutPoint()) / 2);
    return true;
}

bool BTrackListWidgetTrimDelegate::trimingClipWidget()
{
    if (trimDirection == 0) {
        return false;
    }
    resetStartTrimInfo();
    if (!dragStarted || !trimClipWidget || !trimClipWidget->GetClip()) {
        return true;
    }
    const QPointer<BClip> clip = trimClipWidget->GetClip();
    const double ppm = pixPerMs();
    const bool resizable = qobject_cast<BResizableClipWidget*>(trimClipWidget.data()) != nullptr;
    const bool mainMagnet = onMainTrackWithMagnet(trimClipWidget);
    BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
    BAutomaticAdsorption* adsorption = config ? config->automaticAdsorption() : nullptr;
    if (adsorption) {
        adsorption->excludeClip(clip);
        if (mainMagnet) {
            for (const QPointer<BClipWidget>& w : {preClip(trimClipWidget), nextClip(trimClipWidget)}) {
                if (w && w->GetClip()) {
                    adsorption->excludeClip(w->GetClip());
                }
            }
        }
    }
    const double visible = clip->GetVisibleDuration();
    const double snapped = adsorption ? adsorption->calculation(edgeTime, visible, false) : edgeTime;
    bool ripple = false;
    const double lb = getCurrentLeftBound(trimClipWidget);
    const double rb = getCurrentRightBound(trimClipWidget);
    const double mediaStart = inPoint - trimIn;
    const int handle = getProperHandleWidth(trimClipWidget);
    // An edge close to a transition at the clip's other end waits.
    const double transitionGap = 16 / ppm + 4;

    if (trimDirection == 1) {
        if (snapped > std::trunc(mediaStart + mediaDuration) && !resizable) {
            hideSnapLine();
        }
        if (edgeTime - mediaStart > mediaDuration && !resizable) {
            edgeTime = mediaStart + mediaDuration;
            hideSnapLine();
        }
        if (qRound(snapped) > rb || qRound(edgeTime) >= rb) {
            if (mainMagnet) {
                ripple = true;
            } else {
                edgeTime = rb;
            }
            hideSnapLine();
        }
        if (lb > qRound(snapped) || qRound(edgeTime) < lb) {
            edgeTime = lb;
        }
        double length = edgeTime - inPoint;
        if (qRound(ppm * length) < handle) {
            hideSnapLine();
            edgeTime = inPoint + handle / ppm;
            length = edgeTime - inPoint;
        }
        const QPointer<BClip> before = trimClipWidget->preClip();
        if (before && before->Type() == qma::ClipTransition &&
            std::abs(edgeTime - before->GetOutPoint()) < transitionGap) {
            hideSnapLine();
            return true;
        }
        trimClipWidget->update();
        updateSDK(-1, length, ripple ? UpDateRipple : UpDateNormal);
        return true;
    }

    if (std::trunc(mediaStart) > snapped && !resizable) {
        hideSnapLine();
    }
    double v = snapped;
    if (!resizable && (trimIn + edgeTime - inPoint < 0 || edgeTime < 0)) {
        edgeTime = mediaStart;
        v = mediaStart;
        hideSnapLine();
    }
    if (lb > qRound(v) || lb > qRound(edgeTime) || (resizable && qRound(edgeTime) == lb)) {
        edgeTime = lb;
        hideSnapLine();
        ripple = mainMagnet;
    }
    if (qRound(v) > rb || qRound(edgeTime) > rb) {
        edgeTime = rb;
    }
    const double out = clip->GetOutPoint();
    double length = out - edgeTime;
    if (ripple) {
        // Pushed onto the clip before it on the magnet main track: the clip
        // keeps its start and grows by the pointer's distance from it.
        length = std::abs(inPoint - cursorX / ppm) + startVisibleDuration;
        if (!resizable) {
            length = std::min(length, trimOut);
        }
    }
    if (qRound(ppm * length) < handle) {
        hideSnapLine();
        edgeTime = out - handle / ppm;
        length = out - edgeTime;
    }
    const QPointer<BClip> after = trimClipWidget->nextClip();
    if (after && after->Type() == qma::ClipTransition && std::abs(edgeTime - after->GetInPoint()) < transitionGap) {
        hideSnapLine();
        return true;
    }
    trimClipWidget->update();
    updateSDK(edgeTime, length, ripple ? UpDateRipple : UpDateNormal);
    return true;
}

bool BTrackListWidgetTrimDelegate::endTrim()
{
    if (!trimClipWidget || !dragStarted) {
        if (holdingKeyframes) {
            HoldKeyframes(false);
            holdingKeyframes = false;
        }
        resetEndTrimInfo();
        return false;
    }
    HoldKeyframes(false);
    holdingKeyframes = false;
    const int edge = trimDirection;
    const QPointer<BClipWidget> widget = trimClipWidget;
    const QPointer<BClip> clip = widget->GetClip();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (updateSDK(-1, -1, UpDateNormal) && clip && timeline) {
        emit timeline->sigTrimChanged();
        clip->UpdateKeyframeByTrim(0, edge == -1);
        emit timeline->sigShotOperation(QStringLiteral("clipTrim"), QSet<int>{clip->GetTrackIndex()});
        emit timeline->sigClipTrimed(clip);
        widget->releaseMouse();
        setTrimState(0);
        clip->RemoveOverBorderMark();
        // Caption and speech links follow the trim once that service exists.
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(edge == 1 ? QStringLiteral("rightResizing")
                                                           : QStringLiteral("leftResizing"));
        }
        clip->UpdateFadeDuration();
        if (widget->GetSelected()) {
            widget->raise();
        }
        widget->setProperty("leftMarginMove", 0.0);
        seekWhenTrim(static_cast<int64_t>(timeline->GetCurPos()));
        resetEndTrimInfo();
        return true;
    }
    if (!updateSwitchSDK()) {
        resetEndTrimInfo();
        return false;
    }
    if (timeline) {
        emit timeline->sigDurationChanged(timeline->GetDuration());
    }
    resetEndTrimInfo();
    return true;
}

bool BTrackListWidgetTrimDelegate::resetEndTrimInfo()
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->UpdateTimelineWidth();
    }
    trimDirection = 0;
    setTrimState(0);
    trimClipWidget = nullptr;
    dragStarted = false;
    return true;
}

void BTrackListWidgetTrimDelegate::seekWhenTrim(int64_t time)
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->Seek(time);
    }
}

bool BTrackListWidgetTrimDelegate::updateSDK(double newIn, double newLength, UpDateType type)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || !trimClipWidget || !trimClipWidget->GetClip() || IsTransition(trimClipWidget) ||
        trimDirection == 0) {
        return false;
    }
    const QPointer<BClip> clip = trimClipWidget->GetClip();
    if (newLength < 0) {
        newIn = clip->GetInPoint();
        newLength = clip->GetVisibleDuration();
        // The last snap point of the drag decides where the edge ends.
        BTimelineWidgetConfig* config = trackList ? trackList->Config() : nullptr;
        const int point = config && config->automaticAdsorption()
                              ? static_cast<int>(config->automaticAdsorption()->pointValue())
                              : -1;
        if (point > 0) {
            if (trimDirection == -1) {
                newIn = point;
                newLength = clip->GetOutPoint() - point;
            } else {
                newLength = point - newIn;
            }
        }
    } else if (newIn < 0) {
        newIn = clip->GetInPoint();
    }
    const double I = clip->GetInPoint();
    const double T = clip->GetTrimIn();
    const double O = clip->GetOutPoint();
    const double i = qRound(newIn);
    inPoint = i;
    double newTrimIn = type == UpDateRipple && trimDirection == -1 ? T + ((O - I) - newLength) : T + (i - I);
    newTrimIn = std::max(newTrimIn, 0.0);
    trimIn = newTrimIn;
    const double o = qRound(newIn + newLength);
    outPoint = o;
    trimOut = newTrimIn - i + o;
    inPoint = FrameRound(inPoint);
    trimIn = FrameRound(trimIn);
    trimOut = FrameRound(trimOut);
    const double ppm = pixPerMs();
    trimClipWidget->setProperty("leftMarginMove", (trimIn - startTrimIn) * ppm);

    BMiddleTrackWidget* main = trackList ? trackList->MainTrack() : nullptr;
    const bool mainMagnet = onMainTrackWithMagnet(trimClipWidget);
    if (trimDirection == 1) {
        if (type == UpDateRipple) {
            moveMidTrackClipsRight(trimClipWidget, static_cast<int64_t>(outPoint));
        }
        clip->UpdateTrimIn(static_cast<long long>(trimIn));
        clip->UpdateTrimOut(static_cast<long long>(trimOut));
        clip->UpdateInPoint(clip->GetInPoint());
        seekWhenTrim(clip->GetOutPoint() - 1);
        if (mainMagnet && main) {
            main->AlignLeft(0);
        }
    } else {
        clip->UpdateTrimIn(static_cast<long long>(trimIn));
        clip->UpdateTrimOut(static_cast<long long>(trimOut));
        clip->UpdateInPoint(static_cast<long long>(inPoint));
        if (type == UpDateNormal && clip->GetOutPoint() != O) {
            // The end stays where it was.
            clip->UpdateInPoint(clip->GetInPoint() + (static_cast<long long>(O) - clip->GetOutPoint()));
        }
        // A linked speech audio follows the caption's start once that service exists.
        seekWhenTrim(clip->GetInPoint() + 1);
        if (mainMagnet && main) {
            main->AlignLeft(clip->GetOutPoint() - 1);
        }
    }
    if (type == UpDateRipple && main) {
        for (const QPointer<BClipWidget>& w : main->clipWidgets()) {
            if (w) {
                w->UpdateGeo();
            }
        }
    }
    trimClipWidget->UpdateGeo();
    return true;
}

void BTrackListWidgetTrimDelegate::moveMidTrackClipsRight(QPointer<BClipWidget> widget, int64_t newOut)
{
    BTrackWidget* main = trackList ? trackList->MiddleTrackWidget() : nullptr;
    if (!main || !widget) {
        return;
    }
    const QPointer<BClip> own = widget->GetClip();
    QList<QPointer<BClip>> followers;
    for (const QPointer<BClip>& clip : main->clips()) {
        if (!clip || clip == own || clip->GetOutPoint() < newOut) {
            continue;
        }
        // Of two clips starting at the same time only the later one stays.
        auto same = std::find_if(followers.begin(), followers.end(), [&clip](const QPointer<BClip>& c) {
            return c->GetInPoint() == clip->GetInPoint();
        });
        if (same != followers.end()) {
            *same = clip;
        } else {
            followers.append(clip);
        }
    }
    std::stable_sort(followers.begin(), followers.end(), [](const QPointer<BClip>& a, const QPointer<BClip>& b) {
        return a->GetInPoint() < b->GetInPoint();
    });
    if (followers.isEmpty()) {
        return;
    }
    for (const QPointer<BClip>& clip : followers) {
        KLOG_DEBUG("moveMidTrackClipsRight {} {} {}", clip->GetName().toStdString(), clip->GetInPoint(),
                   clip->GetOutPoint());
    }
    const long long delta = std::llabs(newOut - followers.first()->GetInPoint());
    // Moving right: the last one first, so no clip lands on the next.
    for (auto it = followers.rbegin(); it != followers.rend(); ++it) {
        (*it)->UpdateInPoint((*it)->GetInPoint() + delta);
        KLOG_DEBUG("moveMidTrackClipsRight {} {}", (*it)->GetInPoint(), (*it)->GetName().toStdString());
    }
}

bool BTrackListWidgetTrimDelegate::trimingSwitchClipWidget()
{
    const QPointer<BClipWidget> widget = trimClipWidget;
    auto* transition = widget ? qobject_cast<BTransitionClip*>(widget->GetClip().data()) : nullptr;
    if (!transition || !BEngineManager::IsCurrentTimelineUseable() || !widget->parentWidget()) {
        return false;
    }
    setTrimState(trimDirection);
    const double ppm = pixPerMs();
    const QPoint p = widget->parentWidget()->mapFromGlobal(pointerGlobal);
    cursorX = p.x();
    cursorY = p.y();
    edgeTime = cursorX / ppm;
    const QPair<int64_t, int64_t> limits = transition->GetDurationLimits();
    const double min = static_cast<double>(limits.first);
    const double max = static_cast<double>(limits.second);
    const double x1 = widget->geometry().left();
    const double x2 = widget->geometry().right();
    const double width = x2 - x1 + 1;
    double newWidth = width;
    double newX = x1;
    const double D = trimDirection == -1 ? 2 * (middle - edgeTime) : 2 * (cursorX / ppm - middle);
    if (D < min) {
        newWidth = min * ppm;
        newX = (middle - static_cast<double>(limits.first / 2)) * ppm;
    } else if (trimDirection == -1) {
        newWidth = width - 2 * (cursorX - x1);
        newX = cursorX;
    } else {
        newX = x1 + (x2 - cursorX);
        newWidth = cursorX - newX + 1;
    }
    if (D > max) {
        newWidth = max * ppm;
        newX = (middle - static_cast<double>(limits.second / 2)) * ppm;
    }
    widget->resize(static_cast<int>(newWidth), widget->height());
    widget->move(static_cast<int>(newX), widget->y());
    return true;
}

bool BTrackListWidgetTrimDelegate::updateSwitchSDK()
{
    const QPointer<BClipWidget> widget = trimClipWidget;
    auto* transition = widget ? qobject_cast<BTransitionClip*>(widget->GetClip().data()) : nullptr;
    if (!IsTransition(widget)) {
        KLOG_DEBUG("updateSwitchSDK error0");
        return false;
    }
    if (!transition || !transition->IsValid()) {
        KLOG_DEBUG("updateSwitchSDK error1");
        return false;
    }
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (trimDirection == 0 || !BEngineManager::IsCurrentTimelineUseable() || !timeline) {
        KLOG_DEBUG("updateSwitchSDK error2");
        return false;
    }
    emit timeline->sigClipDurationChanged(transition->GetVisibleDuration());
    const double ppm = pixPerMs();
    const double D = FrameRound(widget->width() / ppm);
    mediaDuration = D;
    trimOut = D;
    if (transition->IsOverlapped()) {
        outPoint = transition->GetOutPoint();
        inPoint = FrameRound(outPoint - D);
        middle = (outPoint + inPoint) * 0.5;
    } else {
        inPoint = middle - D * 0.5;
        outPoint = inPoint + D;
    }
    transition->UpdateTrimOut(static_cast<long long>(D));
    transition->UpdateInPoint(static_cast<long long>(inPoint));
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("updateSwitchSDK"));
    }
    return true;
}
