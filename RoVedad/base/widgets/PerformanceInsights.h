// Frame-rate and frame-interval overlay of the developer tools.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QVector>

class QLabel;
class QTimer;

// Frame-rate and frame-interval overlay (a child frame of the given widget;
// it positions nothing by itself). Call AddFrame for each rendered frame.
class PerformanceInsights : public QFrame {
    Q_OBJECT
public:
    explicit PerformanceInsights(QWidget* parent);
    void AddFrame();
    double Fps() const;
    double IntervalMs() const;

private:
    void refresh();
    QLabel* m_label = nullptr;
    QElapsedTimer m_clock;
    QVector<qint64> m_frames;  // times of the frames of the last second
    QTimer* m_timer = nullptr;
};
