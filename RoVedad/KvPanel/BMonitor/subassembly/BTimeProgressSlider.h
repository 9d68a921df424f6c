// A horizontal slider whose position stands for a time in milliseconds. The
// whole time range spans width x 10000 slider units; presses, clicks and drags
// are reported as times and the owner seeks and moves the slider back with
// SetTimeValue (a click never moves it by itself). Shares the object name
// "slider_progress" and its signal names with BProgressSlider: connect by
// member pointer only.
#pragma once

#include <QSlider>

#include <cstdint>

class BTimeProgressSlider : public QSlider {
    Q_OBJECT
public:
    explicit BTimeProgressSlider(QWidget* parent = nullptr);

    // A positive minimum or maximum replaces the stored one; the range and
    // the slider limits follow, and the handle goes back to the current time.
    void SetTimeRange(int64_t minimum, int64_t maximum);
    // Moves the handle to the time; emits nothing.
    void SetTimeValue(int64_t time);
    double TimeToPosition(int64_t time) const;
    int64_t PositionToTime(double position) const;
    // Slider units under the event's x.
    double eventPosToPosition(QMouseEvent* event) const;

    int64_t MinimumTime() const { return m_minTime; }
    int64_t MaximumTime() const { return m_maxTime; }
    int64_t CurrentTime() const { return m_currentTime; }

signals:
    void sliderPressed(bool pressed, int64_t value);
    void sliderValueChanged(int64_t value);
    void sliderValueMoving(int64_t value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // width / range in single precision: pixels per millisecond.
    float Ratio() const;
    int64_t TimeAt(QMouseEvent* event) const;

    bool m_dragging = false;
    int64_t m_range = 0;
    double m_position = 0;
    int64_t m_minTime = 0;
    int64_t m_maxTime = 10000;
    int64_t m_currentTime = 0;
};
