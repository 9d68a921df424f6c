#include "KvPaintedSlider.h"

#include "KvSliderPainter.h"
#include "KvWidgetResources.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QSvgRenderer>
#include <QWheelEvent>

namespace {
const char kEnabledHandle[] = ":/res/svg/browser/track_cursor.svg";
const char kDisabledHandle[] = ":/res/svg/browser/track_cursor_unable.svg";
}  // namespace

KvPaintedSlider::KvPaintedSlider(QWidget* parent, bool showTickMarks, const QString& handleStyleSheet)
    : QSlider(parent), m_showTickMarks(showTickMarks)
{
    kivo::InitWidgetResources();
    m_handle = new QSvgRenderer(this);
    connect(this, &QSlider::valueChanged, this, &KvPaintedSlider::onValueChanged);
    setStyleSheet(handleStyleSheet);
    setFixedHeight(14);
    m_handle->load(QString::fromLatin1(kEnabledHandle));
}

void KvPaintedSlider::setGrooveColor(const QString& color) { m_grooveColor = QColor(color); }

void KvPaintedSlider::setSubPageColor(const QString& color) { m_subPageColor = QColor(color); }

void KvPaintedSlider::setGradient(const QLinearGradient& gradient)
{
    m_gradient = gradient;
    m_hasGradient = true;
}

void KvPaintedSlider::setEnabledWithStyle(bool enabled)
{
    setEnabled(enabled);
    m_subPageColor = QColor(enabled ? "#9FA1B2" : "#339FA1B2");
    m_tickColor = m_subPageColor;
    m_handleOpacity = 1.0;
    m_handle->load(QString::fromLatin1(enabled ? kEnabledHandle : kDisabledHandle));
}

void KvPaintedSlider::onValueChanged(int value)
{
    if (m_showTickMarks)
        setValue(kivo::SnapToStep(value, pageStep()));
}

void KvPaintedSlider::jumpTo(const QPoint& pos)
{
    m_pressed = true;
    QStyleOptionSlider option;
    initStyleOption(&option);
    m_grooveLine = kivo::SliderGrooveLine(this, option);
    setValue(kivo::SliderValueAt(this, m_grooveLine, pos));
}

void KvPaintedSlider::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    kivo::SliderLook look;
    look.groove = m_grooveColor;
    look.subPage = m_subPageColor;
    look.tick = m_tickColor;
    look.hasGradient = m_hasGradient;
    look.gradient = &m_gradient;
    look.tickLength = m_tickLength;
    look.showTicks = m_showTickMarks;
    look.showMiddleTick = m_showMiddleTick;
    look.handle = m_handle;
    look.handleOpacity = m_handleOpacity;
    m_grooveLine = kivo::PaintSlider(this, option, look, &m_tickPositions);
    m_subPageColor = look.subPage;
}

void KvPaintedSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        QSlider::mouseMoveEvent(event);
}

void KvPaintedSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit sliderMouseReleased();
        m_pressed = false;
    }
}

void KvPaintedSlider::wheelEvent(QWheelEvent* event)
{
    if (m_wheelEnabled)
        QSlider::wheelEvent(event);
    else
        event->ignore();
}
