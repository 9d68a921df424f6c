#include "Slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {
constexpr int kHandle = 14;
}

Slider::Slider(int defaultValue, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_min(qMin(minimum, maximum)), m_max(qMax(minimum, maximum))
{
    m_value = qBound(m_min, defaultValue, m_max);
    setMinimumSize(qMax(m_max - m_min, kHandle * 2), 18);
    setFixedHeight(18);
    m_handle = new QPushButton(this);
    m_handle->setObjectName(QStringLiteral("sliderHandle"));
    m_handle->setFixedSize(kHandle, kHandle);
    m_handle->setFocusPolicy(Qt::NoFocus);
    m_handle->setStyleSheet(
        QStringLiteral("QPushButton#sliderHandle { background: #FFFFFF; border: none; border-radius: 7px; }"));
    m_handle->installEventFilter(this);
    placeHandle();
}

int Slider::valueAt(int x) const
{
    const int usable = qMax(1, width() - kHandle);
    const double ratio = qBound(0.0, static_cast<double>(x - kHandle / 2) / usable, 1.0);
    return m_min + static_cast<int>(std::lround(ratio * (m_max - m_min)));
}

void Slider::setValue(int value)
{
    value = qBound(m_min, value, m_max);
    if (value == m_value)
        return;
    m_value = value;
    placeHandle();
    update();
    emit ValueChanged(value);
}

void Slider::placeHandle()
{
    const int usable = qMax(0, width() - kHandle);
    const double ratio = m_max == m_min ? 0.0 : static_cast<double>(m_value - m_min) / (m_max - m_min);
    m_handle->move(static_cast<int>(std::lround(ratio * usable)), (height() - kHandle) / 2);
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(kHandle / 2.0, height() / 2.0 - 2, width() - kHandle, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(track, 2, 2);
    QRectF done = track;
    done.setRight(m_handle->geometry().center().x());
    p.setBrush(QColor(0xFF, 0x64, 0x90));
    p.drawRoundedRect(done, 2, 2);
}

void Slider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHandle();
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_grabOffset = 0;
    setValue(valueAt(event->pos().x()));
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        setValue(valueAt(event->pos().x() - m_grabOffset));
}

bool Slider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            m_dragging = true;
            m_grabOffset = me->pos().x() - kHandle / 2;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            auto* me = static_cast<QMouseEvent*>(event);
            setValue(valueAt(m_handle->mapToParent(me->pos()).x() - m_grabOffset));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
