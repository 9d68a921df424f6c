// Two painted gauges: BVolumeBar, a small vertical level meter of horizontal
// segments (lit from the bottom up to the current value, drawn as two
// columns), and BCaptureSlider, a slider with its own groove, a filled part
// from the zero position to the value, tick images and a handle image, that
// a click never moves (dragging the handle still does).
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QSlider>
#include <QWidget>

class BVolumeBar : public QWidget {
    Q_OBJECT
public:
    explicit BVolumeBar(QWidget* parent = nullptr);

    // Back to the size and values after construction.
    void init();
    void setProgressBarSize(int width, int height);
    void setColorRectSize(int width, int height);
    void setColorRectSpace(int space);
    void setMaxValue(float value) { m_max = value; }
    void setMinValue(float value) { m_min = value; }
    // 0 .. 100: how much of the bar is lit.
    void setCurValue(float value);

    // The height from the top that is drawn unlit.
    int unlitHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_min = 0;
    float m_max = 100;
    float m_unlit = 20;
    int m_rectWidth = 16;
    int m_rectHeight = 3;
    int m_barWidth = 16;
    int m_barHeight = 39;
    int m_space = 1;
};

class BCaptureSlider : public QSlider {
    Q_OBJECT
public:
    explicit BCaptureSlider(QWidget* parent = nullptr);

    void setShowTickMarks(bool show) { m_showTickMarks = show; }
    void setGrooveColor(const QString& color) { m_grooveColor = QColor(color); }
    void setSubPageColor(const QString& color) { m_subPageColor = QColor(color); }
    void setGradient(const QLinearGradient& gradient);

    // The event type the parent receives after each press.
    static constexpr int kPressedEvent = 1001;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_showTickMarks = true;
    QColor m_grooveColor = QColor(0x2C, 0x2D, 0x3E);
    QColor m_subPageColor = QColor(0xFF, 0x64, 0x90);
    QLinearGradient m_gradient;
    bool m_gradientSet = false;
};
