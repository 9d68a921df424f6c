#include "CKvSlider.h"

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

CKvSlider::CKvSlider(QWidget* parent, bool showTickMarks) : QSlider(parent), m_showTickMarks(showTickMarks)
{
    kivo::InitWidgetResources();
    m_handle = new QSvgRenderer(this);
    connect(this, &QSlider::valueChanged, this, &CKvSlider::onValueChanged);
    setStyleSheet(QStringLiteral("CKvSlider::handle{width: 14px; border: none; margin: 0 0}"));
    setFixedHeight(14);
    m_handle->load(QString::fromLatin1(kEnabledHandle));
}

void CKvSlider::setGrooveColor(const QString& color)
{
    m_grooveColor = QColor(color);
}

void CKvSlider::setSubPageColor(const QString& color)
{
    m_subPageColor = QColor(color);
}

void CKvSlider::setGradient(const QLinearGradient& gradient)
{
    m_gradient = gradient;
    m_hasGradient = true;
}

void CKvSlider::setEnabledWithStyle(bool enabled)
{
    setEnabled(enabled);
    m_subPageColor = QColor(enabled ? "#9FA1B2" : "#339FA1B2");
    m_tickColor = m_subPageColor;
    m_handle->load(QString::fromLatin1(enabled ? kEnabledHandle : kDisabledHandle));
}

void CKvSlider::onValueChanged(int value)
{
    if (m_showTickMarks)
        setValue(kivo::SnapToStep(value, pageStep()));
}

void CKvSlider::paintEvent(QPaintEvent*)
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
    m_grooveLine = kivo::PaintSlider(this, option, look, &m_tickPositions);
    m_subPageColor = look.subPage;
}

void CKvSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderMousePressed();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    QStyleOptionSlider option;
    initStyleOption(&option);
    m_grooveLine = kivo::SliderGrooveLine(this, option);
    setValue(kivo::SliderValueAt(this, m_grooveLine, event->pos()));
    QSlider::mousePressEvent(event);
}

void CKvSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        QSlider::mouseMoveEvent(event);
}

void CKvSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit sliderMouseReleased();
        m_pressed = false;
    }
}

void CKvSlider::wheelEvent(QWheelEvent* event)
{
    if (m_wheelEnabled)
        QSlider::wheelEvent(event);
    else
        event->ignore();
}
