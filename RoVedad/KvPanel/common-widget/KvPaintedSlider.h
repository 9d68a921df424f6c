// What the painted sliders (CKvSlider and CKvMultiSlider) share: their
// colours, gradient, ticks and handle picture, the painting, the wheel and
// drag handling, the snapping to the page step while tick marks are shown,
// and the signals that bracket one mouse interaction. The two differ only in
// how a press is handled.
#pragma once

#include <QLinearGradient>
#include <QList>
#include <QPoint>
#include <QSlider>

class QSvgRenderer;

class KvPaintedSlider : public QSlider {
    Q_OBJECT
public:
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
    // Snaps the value to the page step while tick marks are shown.
    void onValueChanged(int value);

signals:
    void sliderMousePressed();
    void sliderMouseReleased();

protected:
    // Fixed height 14; handleStyleSheet sizes the style's handle to 14.
    KvPaintedSlider(QWidget* parent, bool showTickMarks, const QString& handleStyleSheet);

    // Sets the value under a left press and marks the press as begun.
    void jumpTo(const QPoint& pos);

    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showTickMarks;
    QColor m_grooveColor{0x2C, 0x2D, 0x3E};
    QColor m_subPageColor{0x9F, 0xA1, 0xB2};
    QColor m_tickColor{0x9F, 0xA1, 0xB2};
    qreal m_handleOpacity = 1.0;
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
