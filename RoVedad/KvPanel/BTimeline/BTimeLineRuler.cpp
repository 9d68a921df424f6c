#include "BTimeLineRuler.h"

#include <QCursor>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "BEngineManager.h"
#include "BSnapshotValues.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "BTrackListWidget.h"
#include "SensorsDataManager.h"

extern const char* const kDefaultFontFamily;

namespace {

constexpr double kFrameMs = 33.333333333333336;
constexpr int kLeft = 80;

QPointer<BTimeline> CurTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

}  // namespace

BTimeLineRuler::BTimeLineRuler(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BTimeLineRuler"));
    m_units = {216000, 108000, 54000, 36000, 18000, 9000, 3600, 1800, 900,
               600,    300,    150,   60,    30,    15,   10,   5,    2};
    setMouseTracking(true);
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, &BTimeLineRuler::OnAutoScroll);
}

void BTimeLineRuler::registerTimelineWidget(BTimelineWidget* widget)
{
    m_timelineWidget = widget;
    if (widget && widget->trackList() && widget->trackList()->TimelineWidgetMenuDelegate()) {
        connect(widget->trackList()->TimelineWidgetMenuDelegate(), &BTimelineWidgetMenuDelegate::signalRulerMarkClicked,
                this, &BTimeLineRuler::OnMarkMenu, Qt::UniqueConnection);
    }
}

void BTimeLineRuler::changeSize()
{
    if (!m_timelineWidget) {
        return;
    }
    QScrollArea* area = m_timelineWidget->scrollArea();
    QWidget* contents = m_timelineWidget->scrollContents();
    if (!area || !contents) {
        return;
    }
    move(0, area->verticalScrollBar()->value());
    resize(contents->width(), 20);
    raise();
}

// ------------------------------------------------------------------ scale

void BTimeLineRuler::UpdateUnits(double pixPerMs)
{
    m_pixPerMs = pixPerMs;
    for (int unit : m_units) {
        const double w = unit * kFrameMs * pixPerMs;
        if (w >= 80 && w < 240) {
            m_unit = unit;
            m_unitWidth = w;
            break;
        }
    }
    m_subdivisions = m_unit == 5 ? 5 : m_unit == 2 ? 2 : 10;
    UpdateUnitData();
    update();
}

void BTimeLineRuler::SetVisibleRange(int start, int end)
{
    m_visibleStart = start;
    m_visibleEnd = end;
}

QString BTimeLineRuler::FrameLabel(int frames)
{
    if (frames % 30 != 0) {
        return QStringLiteral("%1f").arg(frames % 30);
    }
    const int s = frames / 30 - (frames / 1800) * 60;
    const int m = (frames / 1800) % 60;
    if (frames < 108000) {
        return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    }
    const int h = (frames / 30) / 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

void BTimeLineRuler::UpdateUnitData()
{
    m_ticks.clear();
    m_ticks.append({double(kLeft), QStringLiteral("00:00")});
    const double d = m_unitWidth / m_subdivisions;
    if (d == 0 || m_visibleEnd <= kLeft) {
        return;
    }
    double x = kLeft;
    long long n = 0;
    for (;;) {
        for (int i = 0; m_subdivisions >= 2 && i < m_subdivisions - 1; ++i) {
            x += d;
            if (x >= m_visibleStart) {
                m_ticks.append({x, QString()});
            }
        }
        ++n;
        x += d;
        if (x >= m_visibleStart) {
            m_ticks.append({x, FrameLabel(static_cast<int>(m_unit * n))});
        }
        if (x >= m_visibleEnd) {
            break;
        }
    }
}

void BTimeLineRuler::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        QFont font(QString::fromUtf8(kDefaultFontFamily));
        font.setPointSize(10);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.fillRect(rect(), QColor(0x151620));
        const QVector<UnitData> ticks = m_ticks;
        QColor major(Qt::white);
        major.setAlpha(102);
        QColor minor(Qt::white);
        minor.setAlpha(51);
        for (const UnitData& tick : ticks) {
            if (tick.pos < m_visibleStart || tick.pos > m_visibleEnd) {
                continue;
            }
            if (!tick.text.isEmpty()) {
                painter.setPen(major);
                painter.drawText(QPointF(tick.pos + 4, 17), tick.text);
                painter.drawLine(QPointF(tick.pos, 0), QPointF(tick.pos, 12));
            } else {
                painter.setPen(minor);
                painter.drawLine(QPointF(tick.pos, 0), QPointF(tick.pos, 6));
            }
        }
        paintMarkPoint(&painter);
    }
    QFrame::paintEvent(event);
}

bool BTimeLineRuler::MarkHit(int64_t mark, const QPoint& p) const
{
    const QPointer<BTimeline> main = BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : nullptr;
    const double zoom = main ? main->GetCurPixPerMsecond() : m_pixPerMs;
    const double x = qRound(mark * zoom) + kLeft;
    const int h = height();
    if (QRectF(x - 3.5, h - 10, 7, 10).contains(p)) {
        return true;
    }
    BTimelineWidgetConfig* config = m_timelineWidget ? m_timelineWidget->Config() : nullptr;
    // Before the hover line was first drawn its time is -1, which no mark
    // comes within 7 ms of.
    return config && config->hoverNeedlePoint() >= 0 && std::llabs(mark - config->hoverNeedlePoint()) < 7;
}

void BTimeLineRuler::paintMarkPoint(QPainter* painter)
{
    if (m_marks.isEmpty()) {
        return;  // no need to ask the window system where the cursor is
    }
    painter->save();
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int h = height();
    const QPointer<BTimeline> main = BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : nullptr;
    const double zoom = main ? main->GetCurPixPerMsecond() : m_pixPerMs;
    painter->setPen(QColor(0x0C0D13));
    painter->setBrush(QColor(0x7086E9));
    for (int64_t mark : m_marks) {
        const double x = qRound(mark * zoom) + kLeft;
        QPolygonF shape;
        if (MarkHit(mark, p)) {
            shape << QPointF(x - 3.5, h - 10) << QPointF(x + 3.5, h - 10) << QPointF(x + 3.5, h - 4) << QPointF(x, h)
                  << QPointF(x - 3.5, h - 4);
        } else {
            shape << QPointF(x - 3, h - 8) << QPointF(x + 3, h - 8) << QPointF(x + 3, h - 3) << QPointF(x, h)
                  << QPointF(x - 3, h - 3);
        }
        painter->drawPolygon(shape, Qt::OddEvenFill);
    }
    painter->restore();
}

// ------------------------------------------------------------------ marks

void BTimeLineRuler::AddMarkPoint(double time)
{
    m_marks.insert(static_cast<int64_t>(time));
    emit sigMarksChanged();
    update();
}

void BTimeLineRuler::DeleteMarkPoint(double time)
{
    if (m_marks.remove(static_cast<int64_t>(time))) {
        emit sigMarksChanged();
    }
    update();
}

void BTimeLineRuler::ClearMarkPoint()
{
    m_marks.clear();
    emit sigMarksChanged();
    update();
}

void BTimeLineRuler::OnMarkMenu(signed char action, long long key)
{
    if (action == 2) {
        ClearMarkPoint();
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(QStringLiteral("Ruler DeleteAllMark"));
        }
    } else if (action == 1) {
        DeleteMarkPoint(static_cast<double>(key));
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(QStringLiteral("Ruler DeleteMark"));
        }
    }
}

QJsonObject BTimeLineRuler::toJson() const
{
    QList<int64_t> sorted = m_marks.values();
    std::sort(sorted.begin(), sorted.end());
    QJsonArray marks;
    for (int64_t t : sorted) {
        marks.append(QJsonObject{{QStringLiteral("key"), static_cast<double>(t)}});
    }
    return QJsonObject{{QStringLiteral("MarkPointInfo"), marks}};
}

void BTimeLineRuler::fromJson(const QJsonObject& object, QJsonObject* errors)
{
    m_marks.clear();
    QJsonArray bad;
    for (const QJsonValue& mark : object.value(QStringLiteral("MarkPointInfo")).toArray()) {
        long long key = 0;
        if (!snapvalue::ReadInteger(mark.toObject(), QStringLiteral("key"), 0, key)) {
            bad.append(mark);
            continue;
        }
        m_marks.insert(key);
    }
    if (errors && !bad.isEmpty()) {
        errors->insert(QStringLiteral("MarkPointInfo"), bad);
    }
    emit sigMarksChanged();
    update();
}

// ------------------------------------------------------------------ needle

void BTimeLineRuler::setNeedleSelected(bool selected)
{
    if (m_needleSelected != selected) {
        m_needleSelected = selected;
        emit needleSelectedChanged();
    }
}

void BTimeLineRuler::mousePressEvent(QMouseEvent* event)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (event->buttons() != Qt::LeftButton || !timeline || !timeline->IsHaveClip()) {
        return;
    }
    const double z = timeline->GetCurPixPerMsecond();
    if (!(z > 0)) {
        return;
    }
    const int x = qRound(event->localPos().x());
    const long long t = qRound((x - kLeft) / z);
    const double p = timeline->GetTimelineCurPos();
    const int head = BTimelineSingle::instance() ? BTimelineSingle::instance()->NeedleBlockIcon()->width() : 16;
    if (std::fabs(t - p) <= (head / 2) / z) {
        setNeedleSelected(true);
        timeline->ExitPreview();
    }
}

long long BTimeLineRuler::SeekTo(int x, int side)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    const double z = timeline ? timeline->GetCurPixPerMsecond() : 0;
    if (!(z > 0)) {
        return 0;
    }
    const long long t = qRound64((x - kLeft) / z);
    double f = t * 0.03;
    f = side > 0 ? std::ceil(f) : side < 0 ? std::floor(f) : qRound(f);
    const long long target = static_cast<long long>(f / 0.03);
    timeline->SetCurPos(target, true);
    return target;
}

void BTimeLineRuler::mouseMoveEvent(QMouseEvent* event)
{
    update();
    if (!m_needleSelected || !m_timelineWidget) {
        return;
    }
    const int x = std::min(qRound(event->localPos().x()), width() - 1);
    const QPoint X = mapTo(m_timelineWidget, event->localPos().toPoint());
    const int W = m_timelineWidget->width();
    int side = 0;
    if (X.x() > W - 1) {
        side = 1;
    } else if (X.x() < 0) {
        side = -1;
    }
    if (side != 0 && !m_autoScrollTimer.isActive()) {
        m_autoScrollTimer.start();
    } else if (side == 0 && m_autoScrollTimer.isActive()) {
        m_autoScrollTimer.stop();
    }
    const long long target = SeekTo(x, side);
    m_dragScrolled |= m_timelineWidget->dragNeedlePos(target);
    const QPointer<BTimeline> timeline = CurTimeline();
    if (timeline && timeline->GetDuration() < target) {
        m_dragExceeded = true;
    }
}

void BTimeLineRuler::OnAutoScroll()
{
    if (!m_timelineWidget) {
        return;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int x = std::min(p.x(), width() - 1);
    const QPoint X = mapTo(m_timelineWidget, p);
    const int side = X.x() > m_timelineWidget->width() - 1 ? 1 : X.x() < 0 ? -1 : 0;
    m_timelineWidget->dragNeedlePos(SeekTo(x, side));
}

void BTimeLineRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_timelineWidget) {
        return;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    for (int64_t mark : m_marks) {
        if (MarkHit(mark, p)) {
            if (event->button() == Qt::RightButton && m_timelineWidget->trackList() &&
                m_timelineWidget->trackList()->TimelineWidgetMenuDelegate()) {
                m_timelineWidget->trackList()->TimelineWidgetMenuDelegate()->showRulerMarkMenu(p, mark);
            }
            break;
        }
    }
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!m_needleSelected) {
        if (timeline && timeline->IsHaveClip() && timeline->GetCurPixPerMsecond() > 0) {
            timeline->SetCurPos(qRound((p.x() - kLeft) / timeline->GetCurPixPerMsecond()), true);
        }
        return;
    }
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.white_pointer.click",
                                                {{"whether_exceed", m_dragExceeded ? "1" : "2"},
                                                 {"whether_scroll", m_dragScrolled != 0 ? "1" : "2"}},
                                                true);
    m_dragExceeded = false;
    m_dragScrolled = 0;
    m_autoScrollTimer.stop();
    m_needleSelected = false;
    emit needleSelectedChanged();
}

void BTimeLineRuler::wheelEvent(QWheelEvent* event) { event->accept(); }
