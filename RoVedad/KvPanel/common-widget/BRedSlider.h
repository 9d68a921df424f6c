// A horizontal slider whose meaningful positions are whole multiples of 100
// (its grid values): a dark rounded bar, a pink-red fill from 0 to the
// value, a faint dot per tick and a white round handle. A click jumps to the
// nearest grid position; a drag passes through every value and settles on
// the nearest grid position at release. Drawn for a height of 12.
#pragma once

#include <QSlider>

class QSvgRenderer;

class BRedSlider : public QSlider {
    Q_OBJECT
public:
    explicit BRedSlider(QWidget* parent = nullptr);

    // value / 100, rounded half up (toward 0 for negative values).
    int getGridValue() const;
    void setGridValue(int grid) { setValue(grid * 100); }
    // v moved to the nearest multiple of 100; the slider is not changed.
    int changeSliderValue(int v) const;
    void setShowTickMarks(bool show) { m_showTickMarks = show; }
    void setWheelEnable(bool enable) { m_wheelEnabled = enable; }
    void setGrooveColor(const QString& color);
    void setSubPageColor(const QString& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect barRect() const;

    bool m_showTickMarks = true;
    QColor m_grooveColor{44, 45, 62};
    QColor m_subPageColor{255, 100, 144};
    bool m_wheelEnabled = false;
    QRect m_barRect;
    bool m_moved = false;
    bool m_nonLeftPress = false;
    QSvgRenderer* m_tick = nullptr;
};
