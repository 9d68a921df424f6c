#include "BProgressSlider.h"

#include "KvWidgetResources.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

BProgressSlider::BProgressSlider(QWidget* parent) : QSlider(parent)
{
    kivo::InitWidgetResources();  // the handle picture of the application style sheet
    setObjectName(QStringLiteral("slider_progress"));
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
}

qint64 BProgressSlider::valueAt(const QMouseEvent* event) const
{
    const qint64 x = qint64(std::floor(event->localPos().x() + 0.5));
    const int w = width();
    if (w <= 0)
        return minimum();
    return minimum() + x * (qint64(maximum()) - minimum()) / w;
}

void BProgressSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderPressed(true);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at(int(std::floor(event->localPos().x() + 0.5)), int(std::floor(event->localPos().y() + 0.5)));
    if (handle.contains(at))
        m_dragging = true;
    else
        setValue(int(qBound<qint64>(minimum(), valueAt(event), maximum())));
    QSlider::mousePressEvent(event);
}

void BProgressSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        setValue(int(qBound<qint64>(minimum(), valueAt(event), maximum())));
        emit sliderValueMoving(value());
    }
    QSlider::mouseMoveEvent(event);
}

void BProgressSlider::mouseReleaseEvent(QMouseEvent* event)
{
    emit sliderPressed(false);
    m_dragging = false;
    setValue(int(qBound<qint64>(minimum(), valueAt(event), maximum())));
    emit sliderValueChanged(value());
    QSlider::mouseReleaseEvent(event);
}
