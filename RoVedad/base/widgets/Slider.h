// A horizontal slider drawn by itself with its own handle button.
#pragma once

#include <QWidget>

class QPushButton;

class Slider : public QWidget {
    Q_OBJECT
public:
    // At least (maximum - minimum) pixels wide and 18 pixels high.
    Slider(int defaultValue, int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Clamps, moves the handle and emits ValueChanged when the value changes.
    void setValue(int value);
    // The value for a handle centre at x (widget coordinates), rounded.
    int valueAt(int x) const;

signals:
    void ValueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeHandle();
    int m_value;
    int m_min;
    int m_max;
    QPushButton* m_handle = nullptr;
    bool m_dragging = false;
    int m_grabOffset = 0;
};
