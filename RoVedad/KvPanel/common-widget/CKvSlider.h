// The application's painted horizontal value slider. It draws a thin groove,
// a fill from 0 to the value, optional tick marks and a middle tick, and a
// picture handle; a left press jumps to the pressed point; the wheel is left
// to the parent unless enabled; sliderMousePressed / sliderMouseReleased
// bracket one mouse interaction. With tick marks shown, values snap to the
// page step.
#pragma once

#include <QLinearGradient>
#include <QList>
#include <QPoint>
#include <QSlider>

class QSvgRenderer;

class CKvSlider : public QSlider {
    Q_OBJECT
public:
    // showTickMarks: draw tick marks and snap to the page step (callers
    // usually pass false). Fixed height 14.
    explicit CKvSlider(QWidget* parent = nullptr, bool showTickMarks = false);

    void setShowTickMarks(bool show) { m_showTickMarks = show; }
    void setShowMiddleTick(bool show) { m_showMiddleTick = show; }
    void setWheelEnable(bool enable) { m_wheelEnabled = enable; }
    // Colour names as QColor reads them ("#RRGGBB", "#AARRGGBB", names).
    void setGrooveColor(const QString& color);
    void setSubPageColor(const QString& color);
    // Paints the groove with the gradient from now on (the fill is then
    // invisible).
    void setGradient(const QLinearGradient& gradient);
    // Enables or disables the slider with the matching fill, tick and
    // handle look.
    void setEnabledWithStyle(bool enabled);

    // The lower end of every tick mark drawn by the last paint, in order;
    // owners place labels under the ticks from it.
    QList<QPoint> tickPositions() const { return m_tickPositions; }
    QColor subPageColor() const { return m_subPageColor; }
    QColor tickColor() const { return m_tickColor; }

public slots:
    void onValueChanged(int value);

signals:
    void sliderMousePressed();
    void sliderMouseReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showTickMarks;
    QColor m_grooveColor{0x2C, 0x2D, 0x3E};
    QColor m_subPageColor{0x9F, 0xA1, 0xB2};
    QColor m_tickColor{0x9F, 0xA1, 0xB2};
    bool m_hasGradient = false;
    QLinearGradient m_gradient;
    int m_tickLength = 8;
    bool m_wheelEnabled = false;
    bool m_pressed = false;
    QSvgRenderer* m_handle = nullptr;
    QRect m_grooveLine{QPoint(0, 0), QPoint(-1, -1)};
    bool m_showMiddleTick = false;
    QList<QPoint> m_tickPositions;
};
