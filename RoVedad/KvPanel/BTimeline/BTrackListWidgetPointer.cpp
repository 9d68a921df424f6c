// The track list's pointer handling: hit test and hover, the split tool,
// the trim hand-off, the rubber band, click selection, key-frame and mark
// clicks, the menus, the needle, and the move of the selected clips with its
// drop. Positions are viewport coordinates (where the list's mouse handlers
// receive them).
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QTimer>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineMovingInfoManager.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "BTrackListWidget.h"
#include "CKvSmallWidgets.h"
#include "KivoLog.h"
#include "KvDevTools.h"
#include "KvShortCutManager.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BAutomaticAdsorption.h"
#include "trackrules/BTrackListWidgetTrimDelegate.h"
#include "trackrules/BTrackRulesDelegate.h"

namespace {

QPointer<BTimeline> MainTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

// The multi-select modifiers of the active shortcut scheme.
bool MultiSelectHeld(Qt::KeyboardModifiers modifiers)
{
    if (KvShortCutManager* shortcuts = KvShortCutManager::Instance()) {
        return shortcuts->CheckConstShortcutModifiers(modifiers, KvShortCutManager::MultipleSelect);
    }
    return modifiers == Qt::ControlModifier;
}

bool IsTransition(const BClipWidget* w) { return w && w->Type() == qma::ClipTransition; }

const char kGrabOffset[] = "TheDifThatPosWithWidgetTopLeft";

}  // namespace

QRect BTrackListWidget::ClipRectInViewport(BClipWidget* w) const
{
    return QRect(w->mapTo(viewport(), QPoint(0, 0)), w->mapTo(viewport(), QPoint(w->width() - 1, w->height() - 1)));
}

BTrackWidget* BTrackListWidget::TrackAt(const QPoint& pos) const
{
    QListWidgetItem* row = itemAt(pos);
    return row ? qobject_cast<BTrackWidget*>(itemWidget(row)) : nullptr;
}

// ------------------------------------------------------------------ hit test

QList<QPointer<BClipWidget>> BTrackListWidget::ContainsClipWidget(const QPoint& p)
{
    BTimelineWidgetConfig* config = Config();
    BTimelineSingle* single = BTimelineSingle::instance();
    QCursor cursor(Qt::ArrowCursor);
    if (single) {
        if (config && config->splitMode()) {
            cursor = single->ModeCursor(1);
        } else if (config && config->trimingClipWidget() == -1) {
            cursor = QCursor(*single->DragLeft());
        } else if (config && config->trimingClipWidget() == 1) {
            cursor = QCursor(*single->DragRight());
        } else {
            cursor = single->ModeCursor(0);
        }
    }
    const bool moving = config && config->movingClipWidget();
    QList<QPointer<BClipWidget>> hits;
    // Each row is mapped once; its clip widgets are its children.
    QHash<QWidget*, QPoint> rowOffsets;
    const auto rectOf = [&](BClipWidget* w) {
        QWidget* row = w->parentWidget();
        if (!row) {
            return ClipRectInViewport(w);
        }
        auto it = rowOffsets.find(row);
        if (it == rowOffsets.end()) {
            it = rowOffsets.insert(row, row->mapTo(viewport(), QPoint(0, 0)));
        }
        return w->geometry().translated(it.value());
    };
    // The rows' own lists, shared rather than copied into one (every move).
    for (int row = 0; row < count(); ++row) {
        BTrackWidget* track = GetTrackWByIndex(row);
        const QList<QPointer<BClipWidget>> widgets = track ? track->clipWidgets() : QList<QPointer<BClipWidget>>();
        for (const QPointer<BClipWidget>& w : widgets) {
            if (!w) {
                continue;
            }
            if (rectOf(w).contains(p)) {
                hits.append(w);
                if (cursor.shape() == Qt::ArrowCursor && !moving) {
                    cursor = w->getCursor();
                }
            } else {
                w->SetHovered(false);
            }
        }
    }
    setCursor(cursor);
    emit sigMouseEnterLeaveClip(!hits.isEmpty());
    if (hits.size() == 1) {
        hits.first()->SetHovered(true);
    } else {
        for (const QPointer<BClipWidget>& w : hits) {
            w->SetHovered(IsTransition(w));
        }
    }
    return hits;
}

BClipWidget* BTrackListWidget::ContainsClipWidget(QMouseEvent* event)
{
    const QList<QPointer<BClipWidget>> hits = ContainsClipWidget(event->pos());
    QPointer<BClipWidget> result = hits.isEmpty() ? nullptr : hits.first();
    m_pressedTransition = nullptr;
    for (int i = 0; i < hits.size(); ++i) {
        if (IsTransition(hits[i])) {
            m_pressedTransition = hits[i];
            if (i > 0) {
                return hits[i - 1];
            }
            result = hits[i];
            break;
        }
    }
    if (hits.size() >= 2) {
        for (int i = hits.size() - 1; i >= 0; --i) {
            if (hits[i] && hits[i]->GetSelected()) {
                result = hits[i];
                break;
            }
        }
    }
    return result;
}

// --------------------------------------------------------------------- press

void BTrackListWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointer<BTimeline> timeline = MainTimeline();
    BTimelineWidgetConfig* config = Config();
    if (!timeline || !config) {
        return;
    }
    KLOG_SCOPE();
    m_pressedClip = ContainsClipWidget(event);
    if (config->splitMode()) {
        if (event->button() == Qt::RightButton) {
            return;
        }
        BTrackWidget* track = TrackAt(event->pos());
        const double pxPerMs = timeline->GetCurPixPerMsecond();
        if (track && pxPerMs > 0) {
            const qint64 time = BFrameGrid::PixelToFrameMs(event->pos().x(), pxPerMs);
            if (BClip* clip = track->GetCanSplitClip(time)) {
                double snapped = double(time);
                if (m_adsorption) {
                    snapped = m_adsorption->calculation(double(time), 0, true);
                }
                track->SplitClipWidget(FindClipById(clip->GetId()), static_cast<qint64>(snapped));
            } else if (m_pressedClip) {
                ShowReminder(tr("Can not split at this time!"));
            }
        }
        QListWidget::mousePressEvent(event);
        return;
    }
    if (config->movingClipWidget()) {
        return;
    }
    m_pressPoint = event->pos();
    m_dragStarted = false;
    if (event->button() == Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_trimDelegate && m_trimDelegate->pressEvent(event, {m_pressedClip, m_pressedTransition})) {
        return;
    }
    if (mousePressEventMultiRubberBand(event, m_pressedClip)) {
        return;
    }
    if (mousePressEventMulttShiftChoose(event, m_pressedClip)) {
        return;
    }
    QListWidget::mousePressEvent(event);
}

bool BTrackListWidget::mousePressEventMultiRubberBand(QMouseEvent* event, BClipWidget* pressed)
{
    BTimelineWidgetConfig* config = Config();
    m_rubberOrigin = event->pos();
    if (pressed || !config || config->splitMode()) {
        return false;
    }
    if (m_rubberBand) {
        delete m_rubberBand.data();
    }
    config->setMultiSelectRect(false);
    m_rubberBand = new SelectRectWidget(viewport());
    m_rubberBand->hide();
    CheckIfEmpty();
    config->setAllClipWidgetSelect(false);
    return true;
}

bool BTrackListWidget::mousePressEventMulttShiftChoose(QMouseEvent* event, BClipWidget* pressed)
{
    BTimelineWidgetConfig* config = Config();
    BClipWidget* target = m_pressedTransition ? m_pressedTransition.data() : pressed;
    if (!target || !config) {
        return false;
    }
    if (MultiSelectHeld(event->modifiers())) {
        config->setClipWidgetSelected(target, !target->GetSelected());
        return true;
    }
    if (target->GetSelected()) {
        return true;  // a selection of several clips can be dragged as one
    }
    config->setClipWidgetListSelected({QPointer<BClipWidget>(target)});
    target->raise();
    return true;
}

// ---------------------------------------------------------------------- move

void BTrackListWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!MainTimeline()) {
        return;
    }
    const QList<QPointer<BClipWidget>> hits = ContainsClipWidget(event->pos());
    // The hover line follows the event's position: asking the window system
    // where the cursor is costs a round trip on every move.
    const QPointer<BTimeline> timeline = MainTimeline();
    if (timeline->GetCurPixPerMsecond() > 0) {
        const QPoint at = viewport()->mapTo(this, event->pos());
        emit signalHoverNeedlePointChange(static_cast<int64_t>(at.x() / timeline->GetCurPixPerMsecond()));
    }
    if (m_trimDelegate && m_trimDelegate->moveEvent(hits, event)) {
        return;
    }
    if (mouseMoveEventMultiRubberBand(event) || mouseMoveEventMultiDrag(event)) {
        return;
    }
    QWidget::mouseMoveEvent(event);
}

bool BTrackListWidget::mouseMoveEventMultiRubberBand(QMouseEvent* event)
{
    BTimelineWidgetConfig* config = Config();
    if (!config) {
        return false;
    }
    const QPoint d = event->pos() - m_rubberOrigin;
    if (std::abs(d.x()) + std::abs(d.y()) >= QApplication::startDragDistance() && !m_empty && m_rubberBand) {
        config->setMultiSelectRect(true);
        m_rubberBand->show();
        m_rubberBand->raise();
        if (event->buttons() == Qt::NoButton) {
            config->setMultiSelectRect(false);
            m_rubberBand->hide();
            m_rubberBand->deleteLater();
            m_rubberBand = nullptr;
            return false;
        }
    }
    if (!m_rubberBand) {
        return false;
    }
    if (!config->multiSelectRect()) {
        return true;
    }
    m_rubberBand->setGeometry(QRect(m_rubberOrigin, event->pos()).normalized());
    return true;
}

bool BTrackListWidget::mouseMoveEventMultiDrag(QMouseEvent* event)
{
    BTimelineWidgetConfig* config = Config();
    if (!config || !m_movingInfoManager) {
        return false;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        if (config->movingClipWidget()) {
            mouseReleaseEventMultiDrag(QPointF(event->pos()));
        }
        config->setMovingClipWidget(false);
        return false;
    }
    if (config->splitMode()) {
        return false;
    }
    const QPointF d = event->localPos() - QPointF(m_rubberOrigin);
    if (int(std::abs(d.x()) + std::abs(d.y())) >= QApplication::startDragDistance()) {
        m_dragStarted = true;
    } else if (!m_dragStarted) {
        return false;
    }
    if (!m_pressedClip) {
        return false;
    }
    bool movable = false;
    for (const QPointer<BClipWidget>& w : GetSelectClipWidgets()) {
        movable = movable || (w && w->Type() != qma::ClipTransition && w->Type() != qma::ClipBlack);
    }
    if (!movable) {
        return false;
    }
    const bool firstStep = m_movingInfoManager->isEmpty();
    if (firstStep) {
        for (int row = 1; row < count() - 1; ++row) {
            if (BTrackWidget* track = GetTrackWByIndex(row)) {
                track->deleteSwitchWhenMoving();
            }
        }
    }
    config->setMovingClipWidget(true);
    if (firstStep && m_pressedClip) {
        const QPoint grab =
            viewport()->mapToGlobal(m_pressPoint) - m_pressedClip->mapToGlobal(QPoint(0, m_pressedClip->height() / 2));
        setProperty(kGrabOffset, grab);
        QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
        BClipWidget::SortList(selected);
        m_movingInfoManager->startMoving(selected, m_pressPoint);
        // The speech clips that follow moved captions come with the speech
        // control; it intercepts nothing today.
        for (int row = 0; row < count(); ++row) {
            if (BTrackWidget* track = GetTrackWByIndex(row)) {
                track->update();
            }
        }
    }
    const QPointer<BTimeline> timeline = MainTimeline();
    if (timeline && timeline->CurState() == 2) {
        timeline->Stop(false);
    }
    QList<QPointer<BClipWidget>> moving = m_movingInfoManager->clipWidgets();
    if (!moving.isEmpty() && m_dragStarted && m_rulesDelegate) {
        m_movingInfoManager->moving();
        if (moving.removeOne(m_pressedClip)) {
            moving.prepend(m_pressedClip);
        }
        QPointF target = event->localPos() - QPointF(property(kGrabOffset).toPoint());
        target.setX(GetPreciseTimelinePos(target.x()));
        m_rulesDelegate->moveClipWidgetByMoveEvent(moving, target);
        emit signalMovingClipsPointerMoved(event->globalPos());
    }
    return true;
}

int BTrackListWidget::GetPreciseTimelinePos(double x) const
{
    const QPointer<BTimeline> timeline = MainTimeline();
    return timeline ? BFrameGrid::SnapPx(x, timeline->GetCurPixPerMsecond()) : qRound(x);
}

// ------------------------------------------------------------------- release

void BTrackListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointer<BTimeline> timeline = MainTimeline();
    BTimelineWidgetConfig* config = Config();
    if (!timeline || !config) {
        return;
    }
    KLOG_SCOPE();
    if (config->movingClipWidget() && event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    BClipWidget* hit = ContainsClipWidget(event);
    const bool banded = mouseReleaseEventMultiRubberBand(event);
    if (m_rubberBand) {
        m_rubberBand->deleteLater();
        m_rubberBand = nullptr;
    }
    if (banded || (m_trimDelegate && m_trimDelegate->releaseEvent(event))) {
        return;
    }
    if (mouseReleaseEventClipWidgetKeyFrame(event, m_pressedClip)) {
        return;
    }
    if (m_menuDelegate && m_menuDelegate->MouseEventShowMenu(hit, event)) {
        return;
    }
    if (event->button() == Qt::LeftButton && mouseReleaseEventMultiDrag(event->localPos())) {
        return;
    }
    config->setMovingClipWidget(false);
    if (hit) {
        if (GetSelectClipWidgets().size() >= 2 && !MultiSelectHeld(event->modifiers())) {
            if (m_pressedTransition) {
                config->setClipWidgetListSelected({m_pressedTransition});
            } else {
                config->setClipWidgetListSelected({QPointer<BClipWidget>(hit)});
                hit->raise();
            }
        }
        return;
    }
    if (!mouseReleaseSetCurPos(event)) {
        QWidget::mouseReleaseEvent(event);
    }
}

bool BTrackListWidget::mouseReleaseEventMultiRubberBand(QMouseEvent*)
{
    BTimelineWidgetConfig* config = Config();
    if (!m_rubberBand || !config || !config->multiSelectRect()) {
        return false;
    }
    const QRect band = m_rubberBand->geometry();
    config->setMultiSelectRect(false);
    m_rubberBand->hide();
    config->setSelectBegin(true);
    QList<QPointer<BClipWidget>> chosen;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && ClipRectInViewport(w).intersects(band)) {
            chosen.append(w);
        }
    }
    config->setClipWidgetListSelected(chosen);
    return true;
}

bool BTrackListWidget::mouseReleaseEventClipWidgetKeyFrame(QMouseEvent* event, BClipWidget* pressed)
{
    const QPointer<BTimeline> timeline = MainTimeline();
    if (!pressed || !timeline) {
        return false;
    }
    const QPoint at = pressed->mapFromGlobal(event->globalPos());
    long long keyTime = 0;
    if (pressed->IsMouseInKeyFrameRect(at, keyTime)) {
        if (event->button() == Qt::LeftButton) {
            timeline->SetCurPos(double(keyTime), true);
            if (BClip* clip = pressed->GetClip()) {
                emit clip->SignalUpdateButtonStatus(true);
            }
        } else if (pressed->GetSelected() && m_menuDelegate) {
            m_menuDelegate->showKeyFrameMenu(pressed, keyTime);
        }
        return true;
    }
    const long long mark = pressed->mouseUnderMarkPoint();
    if (mark != -1 && event->button() == Qt::LeftButton && pressed->GetClip()) {
        BClip* clip = pressed->GetClip();
        timeline->SetCurPos(double(mark + clip->GetInPoint() - clip->GetTrimIn()), true);
        return true;
    }
    return false;
}

bool BTrackListWidget::mouseReleaseSetCurPos(QMouseEvent* event)
{
    const QPointer<BTimeline> timeline = MainTimeline();
    BTimelineWidgetConfig* config = Config();
    if (event->button() != Qt::LeftButton || !timeline || !config) {
        return false;
    }
    if (config->hoverNeedleVisiable()) {
        timeline->SetCurPos(double(config->hoverNeedlePoint()), true);
        return true;
    }
    if (!timeline->IsHaveClip() || timeline->GetCurPixPerMsecond() <= 0) {
        return false;
    }
    timeline->SetCurPos(qRound(event->localPos().x()) / timeline->GetCurPixPerMsecond(), true);
    return true;
}

bool BTrackListWidget::mouseReleaseEventMultiDrag(QPointF pos)
{
    BTimelineWidgetConfig* config = Config();
    if (!config || !m_movingInfoManager) {
        return false;
    }
    if (!config->movingClipWidget() || !m_dragStarted) {
        m_movingInfoManager->clear();
        if (m_rulesDelegate) {
            m_rulesDelegate->ClearAllDrawLine();
        }
        return false;
    }
    auto* timer = new LogTimer(QStringLiteral("mouseReleaseEventMultiDrag"), this);
    QPointF target = pos - QPointF(property(kGrabOffset).toPoint());
    QList<QPointer<BClipWidget>> list = GetSelectClipWidgets();
    for (int i = 1; i + 1 < list.size(); ++i) {
        if (IsTransition(list[i]) && list[i - 1] && list[i + 1] && list[i - 1]->GetClip() && list[i + 1]->GetClip()) {
            list[i]->setProperty("preId", list[i - 1]->GetClip()->GetId());
            list[i]->setProperty("backId", list[i + 1]->GetClip()->GetId());
        }
    }
    if (m_pressedClip && list.removeOne(m_pressedClip)) {
        list.prepend(m_pressedClip);
    }
    target.setX(GetPreciseTimelinePos(target.x()));
    if (m_rulesDelegate) {
        m_rulesDelegate->moveClipWidget(list, target);
    }
    const int mainRow = MainTrack() ? MainTrack()->Index() : -1;
    for (const QPointer<BClipWidget>& w : list) {
        if (!w) {
            continue;
        }
        w->update();
        BTrackWidget* track = GetTrackWidgetByClipWidget(w);
        if (w->Type() == qma::ClipBlack && (!track || track->Index() != mainRow)) {
            delete w.data();
        }
    }
    m_movingInfoManager->clear();
    config->setMovingClipWidget(false);
    slot_listWidget_tryRemoveEmptyTrack();
    slot_listWidget_tryRemmovePlaceHoldClip();
    if (m_rulesDelegate) {
        m_rulesDelegate->ClearAllDrawLine();
    }
    ContainsClipWidget(target.toPoint());
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("mouseReleaseEventMultiDrag"));
    }
    QTimer::singleShot(0, timer, &QObject::deleteLater);
    return true;
}

// -------------------------------------------------------------------- others

void BTrackListWidget::leaveEvent(QEvent* event)
{
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w) {
            w->SetHovered(false);
            w->update();
        }
    }
    emit signalHoverNeedlePointChange(-1);
    QWidget::leaveEvent(event);
}

void BTrackListWidget::wheelEvent(QWheelEvent* event)
{
    // The enclosing timeline widget scrolls and zooms.
    event->ignore();
}

bool BTrackListWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        event->ignore();
        return false;
    }
    return QListWidget::viewportEvent(event);
}

// ------------------------------------------------------------------- splits

BClip* BTrackListWidget::GetFitSplitClip(qint64 timeMs)
{
    const int main = MainTrack() ? MainTrack()->Index() : 1;
    QList<int> order;
    for (int row = main; row >= 1; --row) {
        order.append(row);
    }
    for (int row = main + 1; row <= count() - 2; ++row) {
        order.append(row);
    }
    for (const bool selectedOnly : {true, false}) {
        for (int row : order) {
            BTrackWidget* track = GetTrackWByIndex(row);
            BClip* clip = track ? track->GetCanSplitClip(timeMs) : nullptr;
            if (clip && (!selectedOnly || clip->Data(QStringLiteral("selected")).toBool())) {
                return clip;
            }
        }
    }
    return nullptr;
}
