// The horizontal seek bar of the material previews: a click anywhere jumps
// there, a drag of the handle reports the value while it moves
// (sliderValueMoving), and the press and release are reported
// (sliderPressed) so the owner can pause playback updates meanwhile. Every
// release ends with sliderValueChanged at the release point. Object name
// "slider_progress"; never takes keyboard focus.
#pragma once

#include <QSlider>

class BProgressSlider : public QSlider {
    Q_OBJECT
public:
    explicit BProgressSlider(QWidget* parent = nullptr);

signals:
    void sliderPressed(bool pressed);
    void sliderValueChanged(qint64 value);
    void sliderValueMoving(qint64 value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The value under the mouse (64-bit product, truncating division), not
    // yet clamped.
    qint64 valueAt(const QMouseEvent* event) const;

    bool m_dragging = false;
};
