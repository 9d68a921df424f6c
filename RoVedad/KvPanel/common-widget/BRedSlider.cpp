#include "BRedSlider.h"

#include "KvSliderPainter.h"
#include "KvWidgetResources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSvgRenderer>
#include <QWheelEvent>

BRedSlider::BRedSlider(QWidget* parent) : QSlider(parent)
{
    kivo::InitWidgetResources();
    m_tick = new QSvgRenderer(QStringLiteral(":/slider_scale.svg"), this);
    setStyle(kivo::NewAbsoluteSetSliderStyle(this));
}

int BRedSlider::changeSliderValue(int v) const { return (v / 100 + (v % 100 >= 50 ? 1 : 0)) * 100; }

int BRedSlider::getGridValue() const { return changeSliderValue(value()) / 100; }

void BRedSlider::setGrooveColor(const QString& color) { m_grooveColor = QColor(color); }

void BRedSlider::setSubPageColor(const QString& color) { m_subPageColor = QColor(color); }

QRect BRedSlider::barRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect h = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect g = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const float half = float(h.width()) * 0.5f;
    QRect bar;
    bar.setCoords(g.left() + int(half), g.top() + 3, g.right() + int(-half), g.bottom() - 3);
    return bar;
}

void BRedSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect h = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect g = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int span = style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
    const float half = float(h.width()) * 0.5f;
    m_barRect = barRect();
    const int barHeight = g.bottom() - g.top() - 5;

    painter.setPen(m_grooveColor);
    painter.setBrush(m_grooveColor);
    painter.drawRoundedRect(
        QRect(m_barRect.left(), m_barRect.top(), m_barRect.right() - m_barRect.left() + 1, barHeight), 2, 2);

    const int p0 = QStyle::sliderPositionFromValue(minimum(), maximum(), 0, span);
    const int pv = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
    const int x0 = int(float(p0) + half);
    if (value() != 0) {
        painter.setPen(m_subPageColor);
        painter.setBrush(m_subPageColor);
        const int left = pv < x0 ? pv + 1 : x0;
        const int right = pv < x0 ? x0 : pv;
        painter.drawRoundedRect(QRect(left, m_barRect.top(), right - left + 1, barHeight), 2, 2);
    }

    painter.setPen(m_grooveColor);
    if (m_showTickMarks && tickInterval() > 0) {
        for (int v = minimum(); v <= maximum(); v += tickInterval()) {
            const int p = QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
            const int x = v == 0 ? int(float(p) + half - 1) : p;
            m_tick->render(&painter, QRectF(x, 3, 7, 6));
        }
    }

    const int hx = h.left() >= 4 ? h.left() - 2 : h.left();
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(QPoint(hx, 1), QPoint(hx + 9, 10)));
}

void BRedSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        m_nonLeftPress = true;
        return;
    }
    m_nonLeftPress = false;
    if (orientation() == Qt::Horizontal) {
        m_barRect = barRect();
        setValue(changeSliderValue(kivo::SliderValueAt(this, m_barRect, event->pos())));
    } else {
        setValue(kivo::SliderValueAt(this, QRect(), event->pos()));
    }
}

void BRedSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nonLeftPress) {
        m_moved = false;
        return;
    }
    m_moved = true;
    QSlider::mouseMoveEvent(event);
}

void BRedSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_moved)
        setValue(changeSliderValue(value()));
    m_moved = false;
    QSlider::mouseReleaseEvent(event);
}

void BRedSlider::wheelEvent(QWheelEvent* event)
{
    if (m_wheelEnabled)
        QSlider::wheelEvent(event);
    else
        event->ignore();
}
