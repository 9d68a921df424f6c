#include "BTimelineWidgetPainterHelper.h"

#include <QCursor>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeLineRuler.h"
#include "BTimeline.h"
#include "BTimelineMovingInfoManager.h"
#include "BTimelineSingle.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BAutomaticAdsorption.h"

namespace {

QPointer<BTimeline> CurTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

const QColor kSnap(112, 134, 233);
const QColor kHover(255, 100, 144);

}  // namespace

BTimelineWidgetPainterHelper::BTimelineWidgetPainterHelper(QWidget* parent)
    : QWidget(parent), m_timelineWidget(qobject_cast<BTimelineWidget*>(parent))
{
    setObjectName(QStringLiteral("BTimelineWidgetPainterHelper"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    changeSize();
    m_hoverSeekTimer = new QTimer(this);
    m_hoverSeekTimer->setSingleShot(true);
    connect(m_hoverSeekTimer, &QTimer::timeout, this, &BTimelineWidgetPainterHelper::slot_hoverNeedleSeekTimer_timeOut);
    if (BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr) {
        connect(config, &BTimelineWidgetConfig::hoverNeedleVisiableChanged, this,
                &BTimelineWidgetPainterHelper::slot_hoverNeedle_hoverNeedleVisiableChanged);
        for (auto signal : {&BTimelineWidgetConfig::hoverNeedleSwitchChanged, &BTimelineWidgetConfig::menuShowingChanged,
                            &BTimelineWidgetConfig::dragMaterialChanged}) {
            connect(config, signal, this, [this] { update(); });
        }
        connect(config, &BTimelineWidgetConfig::trimingClipWidgetChanged, this, [this] { update(); });
        // A drag's start hides the hover line and its end takes the
        // pictures away: both repaint everything once.
        connect(config, &BTimelineWidgetConfig::movingClipWidgetChanged, this, [this] {
            m_hasMovingPointer = false;
            update();
        });
    }
}

BTimelineWidgetPainterHelper::~BTimelineWidgetPainterHelper() { disconnect(); }

void BTimelineWidgetPainterHelper::changeSize()
{
    if (!m_timelineWidget || !m_timelineWidget->needleArea()) {
        return;
    }
    setGeometry(m_timelineWidget->needleArea()->geometry());
    raise();
}

int BTimelineWidgetPainterHelper::TimeToX(long long time) const
{
    const QPointer<BTimeline> timeline = CurTimeline();
    const double p = timeline ? timeline->GetCurPixPerMsecond() : 0;
    const int s = m_timelineWidget ? m_timelineWidget->scrollArea()->horizontalScrollBar()->value() : 0;
    return static_cast<int>(qRound64(time * p)) - s + 80;
}

bool BTimelineWidgetPainterHelper::containsNeedle(long long time) const
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline || !(timeline->GetCurPixPerMsecond() > 0)) {
        return false;
    }
    return std::fabs(time - timeline->GetCurPos()) < qRound(10 / timeline->GetCurPixPerMsecond());
}

QRect BTimelineWidgetPainterHelper::LineStrip(long long time) const
{
    return QRect(TimeToX(time) - 2, 0, 5, height());
}

void BTimelineWidgetPainterHelper::slot_automaticAdsorption_pointChange(long long time)
{
    if (!BEngineManager::Inst()) {
        return;
    }
    // Only the strips of the old and the new snap line (see below).
    if (m_adsorbPoint > 0) {
        update(LineStrip(m_adsorbPoint));
    }
    m_adsorbPoint = time;
    if (time > 0) {
        update(LineStrip(time));
    }
}

void BTimelineWidgetPainterHelper::slot_movingClips_pointerMoved(const QPoint& globalPos)
{
    m_movingPointer = globalPos;
    m_hasMovingPointer = true;
    QRegion dirty = m_movingDrawn;
    for (const QRect& r : movingClipRects(mapFromGlobal(globalPos))) {
        dirty += r;
    }
    update(dirty);
}

void BTimelineWidgetPainterHelper::slot_hoverNeedle_pointChange(long long time)
{
    if (!BEngineManager::Inst()) {
        return;
    }
    m_hoverPoint = time;
    const QPointer<BTimeline> timeline = CurTimeline();
    // No hover line is drawn while clips or materials are dragged or a clip
    // is trimmed; the start and end of those repaint the whole overlay.
    BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr;
    if (config && (config->movingClipWidget() || config->dragMaterial() || config->trimingClipWidget() != 0)) {
        return;
    }
    if (timeline && timeline->CurState() != 2) {
        // Only the strips of the old and the new line: the overlay is
        // translucent, so a whole update repaints every clip under it.
        if (m_hoverLineX != kNoHoverLine) {
            update(QRect(m_hoverLineX - 2, 0, 5, height()));
        }
        // The new line snaps within 16 px of the pointer at most; the strip
        // covers that without running the snapping here as well as in paint.
        if (time >= 0) {
            update(QRect(TimeToX(time) - 18, 0, 37, height()));
        }
    }
}

void BTimelineWidgetPainterHelper::slot_tracklist_insertTrackLine(int row)
{
    // A drag hides and shows the line on every move: repaint only the
    // strips of the old and the new line.
    if (!BEngineManager::Inst() || row == m_insertRow) {
        return;
    }
    const int was = InsertLineY(m_insertRow);
    if (was >= 0) {
        update(QRect(0, was - 2, width(), 5));
    }
    m_insertRow = row;
    const int now = InsertLineY(row);
    if (now >= 0) {
        update(QRect(0, now - 2, width(), 5));
    }
}

void BTimelineWidgetPainterHelper::SetHoverVisible(bool visible)
{
    if (BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr) {
        config->setHoverNeedleVisiable(visible);
    }
}

void BTimelineWidgetPainterHelper::SetHoverPoint(long long time)
{
    if (time == m_hoverNeedlePoint) {
        return;
    }
    m_hoverNeedlePoint = time;
    if (BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr) {
        config->setHoverNeedlePoint(time);
    }
    if (!m_hoverSeekTimer->isActive()) {
        m_hoverSeekTimer->start(100);
    }
}

void BTimelineWidgetPainterHelper::paintEvent(QPaintEvent*)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline || !m_timelineWidget || !m_timelineWidget->trackList()) {
        return;
    }
    QPainter painter(this);
    BTrackListWidget* list = m_timelineWidget->trackList();
    const QPoint pointer = list->mapFromGlobal(QCursor::pos());
    if (QRect(0, 0, list->width(), list->height()).contains(pointer)) {
        BTimeLineRuler* ruler = m_timelineWidget->ruler();
        if (ruler && QRect(0, 0, ruler->width(), ruler->height()).contains(pointer)) {
            SetHoverVisible(false);
        } else {
            paintAdsorbLine(&painter);
            paintInsertTrackLine(&painter);
            paintHoverNeedle(&painter);
        }
    } else {
        SetHoverVisible(false);
    }
    paintMovingClips(&painter);
    paintPlayNeedle(&painter);
}

void BTimelineWidgetPainterHelper::paintAdsorbLine(QPainter* painter)
{
    BTimelineWidgetConfig* config = m_timelineWidget->Config();
    if (!config) {
        return;
    }
    config->setPaintingMovingAdsorbLine(false);
    const bool active = config->movingClipWidget() || config->dragMaterial() || config->trimingClipWidget() != 0;
    if (m_adsorbPoint <= 0 || !active || containsNeedle(m_adsorbPoint)) {
        return;
    }
    config->setPaintingMovingAdsorbLine(true);
    const int x = TimeToX(m_adsorbPoint);
    painter->setPen(kSnap);
    painter->setBrush(kSnap);
    painter->drawLine(x, 0, x, m_timelineWidget->height());
}

int BTimelineWidgetPainterHelper::InsertLineY(int row) const
{
    if (row <= 0 || !m_timelineWidget || !m_timelineWidget->trackList()) {
        return -1;
    }
    BTrackListWidget* list = m_timelineWidget->trackList();
    const int v = m_timelineWidget->scrollArea()->verticalScrollBar()->value();
    if (BTrackWidget* at = row < list->count() ? list->GetTrackWByIndex(row) : nullptr) {
        return list->trackWidgetPos(at).y() - v;
    }
    if (BTrackWidget* above = list->GetTrackWByIndex(row - 1)) {
        return list->trackWidgetPos(above).y() + above->height() - v;
    }
    return -1;
}

void BTimelineWidgetPainterHelper::paintInsertTrackLine(QPainter* painter)
{
    BTimelineWidgetConfig* config = m_timelineWidget->Config();
    if (!config || m_insertRow <= 0 || !(config->movingClipWidget() || config->dragMaterial())) {
        return;
    }
    const int y = InsertLineY(m_insertRow);
    if (y < 0) {
        return;
    }
    QColor colour = kSnap;
    colour.setAlpha(config->paintingMovingAdsorbLine() ? 85 : 255);
    painter->setPen(QPen(QBrush(colour), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int s = m_timelineWidget->scrollArea()->horizontalScrollBar()->value();
    painter->drawLine(std::max(0, 80 - s), y, m_timelineWidget->scrollContents()->width(), y);
}

bool BTimelineWidgetPainterHelper::paintSplitLine(QPainter* painter)
{
    BTimelineWidgetConfig* config = m_timelineWidget->Config();
    if (!config || !config->splitMode()) {
        return false;
    }
    bool drawn = false;
    for (const QPointer<BClipWidget>& widget : m_timelineWidget->trackList()->GetAllClipWidgetList()) {
        if (!widget) {
            continue;
        }
        const int kind = widget->Type();
        if (kind == qma::ClipTransition || kind == qma::ClipBlack || kind == qma::ClipMissing ||
            !widget->testAttribute(Qt::WA_UnderMouse)) {
            continue;
        }
        const int y0 = widget->mapTo(m_timelineWidget->scrollArea(), QPoint(0, 0)).y() + widget->y() -
                       widget->mapTo(widget->parentWidget(), QPoint(0, 0)).y();
        const long long t = SnappedHoverTime();
        const int x = TimeToX(t);
        QPen pen(QColor(0xFF9500));
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(QColor(0xFF9500));
        painter->drawLine(x, y0 - 4, x, y0 + widget->height() - 4);
        m_hoverLineX = x;
        SetHoverPoint(t);
        drawn = true;
        break;
    }
    SetHoverVisible(drawn);
    return drawn;
}

long long BTimelineWidgetPainterHelper::SnappedHoverTime() const
{
    BTimelineWidgetConfig* config = m_timelineWidget->Config();
    BAutomaticAdsorption* snapping = config ? config->automaticAdsorption() : nullptr;
    if (!snapping) {
        return m_hoverPoint;
    }
    // Painting only reads the snapped time: the snap point the engine would
    // announce belongs to moves, drags and trims, and announcing it from here
    // would repaint the overlay again.
    const QSignalBlocker quiet(snapping);
    return static_cast<long long>(snapping->calculation(static_cast<double>(m_hoverPoint), 0, true));
}

void BTimelineWidgetPainterHelper::paintHoverNeedle(QPainter* painter)
{
    if (m_hoverPoint < 0) {
        SetHoverVisible(false);
        return;
    }
    if (paintSplitLine(painter)) {
        return;
    }
    BTimelineWidgetConfig* config = m_timelineWidget->Config();
    const QPointer<BTimeline> timeline = CurTimeline();
    const int state = timeline ? timeline->CurState() : 0;
    if (!config || !timeline || !config->hoverNeedleSwitch() || config->movingClipWidget() || config->dragMaterial() ||
        config->trimingClipWidget() != 0 || config->menuShowing() || config->playWidgetTailor() ||
        m_hoverPoint > timeline->GetDuration() || state == 2 || state == 4 || timeline->IsEmpty() ||
        config->multiSelectRect() || config->recordState() == 3 || config->recordState() == 0) {
        SetHoverVisible(false);
        return;
    }
    if (m_timelineWidget->ruler() && m_timelineWidget->ruler()->needleSelected()) {
        SetHoverVisible(false);
        m_hoverNeedlePoint = -1;
        return;
    }
    const long long t = SnappedHoverTime();
    if (containsNeedle(t)) {
        SetHoverVisible(false);
        return;
    }
    const int x = TimeToX(t);
    const QColor colour = t != m_hoverPoint ? kSnap : kHover;
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawLine(x, 0, x, m_timelineWidget->height());
    m_hoverLineX = x;
    SetHoverVisible(true);
    SetHoverPoint(t);
}

QList<QRect> BTimelineWidgetPainterHelper::movingClipRects(QPoint c) const
{
    QList<QRect> rects;
    BTimelineMovingInfoManager* moving = m_timelineWidget->trackList()->bTimelineMovingInfoManager();
    if (!moving || moving->isEmpty()) {
        return rects;
    }
    BTrackListWidget* list = m_timelineWidget->trackList();
    const QPoint start = moving->startPos();
    const int s = m_timelineWidget->scrollArea()->horizontalScrollBar()->value();
    if (const QPointer<BClipWidget> left = moving->leftClipWidget()) {
        const int L = left->x() + c.x() + s - start.x() - 80;
        if (L < 0) {
            c.rx() += -L;
        }
    }
    for (BTimelineMovingInfo* info : moving->infoList()) {
        BClipWidget* w = info ? info->clipWidget.data() : nullptr;
        if (!w) {
            rects.append(QRect());
            continue;
        }
        const int X = w->x() + c.x() - start.x();
        int Y = w->mapTo(list, QPoint(0, 0)).y() + c.y() - start.y();
        if (w->Type() == qma::ClipTransition) {
            Y -= (58 - w->height()) / 2;
        }
        rects.append(QRect(X, Y, w->width(), w->height()));
    }
    return rects;
}

void BTimelineWidgetPainterHelper::paintMovingClips(QPainter* painter)
{
    BTimelineMovingInfoManager* moving = m_timelineWidget->trackList()->bTimelineMovingInfoManager();
    m_movingDrawn = QRegion();
    if (!moving || moving->isEmpty()) {
        m_hasMovingPointer = false;
        return;
    }
    const QPoint pointer = mapFromGlobal(m_hasMovingPointer ? m_movingPointer : QCursor::pos());
    const QList<QRect> rects = movingClipRects(pointer);
    const QList<BTimelineMovingInfo*> infos = moving->infoList();
    for (int i = 0; i < infos.size() && i < rects.size(); ++i) {
        if (!rects.at(i).isNull()) {
            painter->drawPixmap(rects.at(i), infos.at(i)->pixmap);
            m_movingDrawn += rects.at(i);
        }
    }
}

void BTimelineWidgetPainterHelper::paintPlayNeedle(QPainter* painter)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    BTimelineSingle* single = BTimelineSingle::instance();
    if (!timeline || !single) {
        return;
    }
    const double T = timeline->GetTimelineCurPos();
    const double p = timeline->GetCurPixPerMsecond();
    m_whiteNeedlePosX = static_cast<long long>(T * p);
    const int x = TimeToX(static_cast<long long>(T));
    painter->setRenderHint(QPainter::Antialiasing, false);
    const bool enabled = timeline->IsHaveClip() && timeline->CurState() != 4 && !timeline->IsPreviewing();
    const QPixmap* head = enabled ? single->NeedleBlockIcon() : single->NeedleBlockIconDisable();
    QColor colour(Qt::white);
    if (!enabled) {
        colour.setAlpha(102);
    }
    const int w = head->width(), h = head->height();
    painter->drawPixmap(QRect(x - w / 2, -1, w + 1, h), *head);
    painter->setPen(colour);
    painter->drawLine(x, h - 2, x, m_timelineWidget->height());
    painter->setRenderHint(QPainter::Antialiasing, true);
}

void BTimelineWidgetPainterHelper::slot_hoverNeedleSeekTimer_timeOut()
{
    const QPointer<BTimeline> timeline = CurTimeline();
    BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr;
    if (timeline && config && m_hoverNeedlePoint >= 0 && config->hoverNeedleVisiable()) {
        timeline->Seek(m_hoverNeedlePoint);
        emit timeline->sigHoverPos();
    }
    m_hoverSeekTimer->stop();
}

void BTimelineWidgetPainterHelper::slot_hoverNeedle_hoverNeedleVisiableChanged()
{
    const QPointer<BTimeline> timeline = CurTimeline();
    BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr;
    if (!timeline || !config || config->hoverNeedleVisiable()) {
        return;
    }
    if (timeline->CurState() != 2 && !timeline->IsPreviewing()) {
        timeline->Seek(static_cast<long long>(timeline->GetCurPos()));
        emit timeline->sigHoverPos();
    }
}
