#include "BTimeProgressSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

namespace {
// To the nearest integer, halves upward.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

BTimeProgressSlider::BTimeProgressSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // The times travel as int64_t, also through queued connections and spies.
    qRegisterMetaType<int64_t>("int64_t");
    setObjectName(QStringLiteral("slider_progress"));
    setFocusPolicy(Qt::NoFocus);
    setMinimum(static_cast<int>(m_minTime));
    setMaximum(static_cast<int>(m_maxTime));
}

float BTimeProgressSlider::Ratio() const { return static_cast<float>(width()) / static_cast<float>(m_range); }

double BTimeProgressSlider::TimeToPosition(int64_t time) const
{
    return static_cast<double>(time) * static_cast<double>(Ratio()) * 10000.0;
}

int64_t BTimeProgressSlider::PositionToTime(double position) const
{
    const double t = position / 10000.0 / static_cast<double>(Ratio());
    return std::isfinite(t) ? static_cast<int64_t>(t) : 0;
}

void BTimeProgressSlider::SetTimeRange(int64_t minimum, int64_t maximum)
{
    if (minimum > 0) {
        m_minTime = minimum;
    }
    if (maximum > 0) {
        m_maxTime = maximum;
    }
    m_range = m_maxTime - m_minTime;
    setMinimum(static_cast<int>(TimeToPosition(m_minTime)));
    setMaximum(static_cast<int>(TimeToPosition(m_maxTime)));
    m_position = TimeToPosition(m_currentTime);
    setValue(RoundHalfUp(m_position));
}

void BTimeProgressSlider::SetTimeValue(int64_t time)
{
    m_currentTime = time;
    m_position = TimeToPosition(time);
    setValue(RoundHalfUp(m_position));
}

double BTimeProgressSlider::eventPosToPosition(QMouseEvent* event) const
{
    const int x = RoundHalfUp(event->localPos().x());
    return minimum() + static_cast<double>(maximum() - minimum()) * x / width();
}

int64_t BTimeProgressSlider::TimeAt(QMouseEvent* event) const { return PositionToTime(eventPosToPosition(event)); }

void BTimeProgressSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderPressed(true, PositionToTime(m_position));
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at(RoundHalfUp(event->localPos().x()), RoundHalfUp(event->localPos().y()));
    if (handle.contains(at)) {
        m_dragging = true;
    } else {
        emit sliderValueChanged(TimeAt(event));
    }
    QSlider::mousePressEvent(event);
}

void BTimeProgressSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        emit sliderValueMoving(TimeAt(event));
    }
    QSlider::mouseMoveEvent(event);
}

void BTimeProgressSlider::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    const int64_t t = TimeAt(event);
    emit sliderValueChanged(t);
    emit sliderPressed(false, t);
    QSlider::mouseReleaseEvent(event);
}
