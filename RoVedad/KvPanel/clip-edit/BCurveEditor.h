#pragma once
// The speed curve editor: control points over the clip's duration, each a
// speed between 0.1x and 10x, joined by smooth S-shaped segments, with a
// needle. BCurveEditor draws and takes the mouse; BCurveEditorWidget frames
// it with the durations and the play, add/delete and reset buttons and is
// its only interface. Points travel normalised: x the fraction of the clip,
// y the speed. The editor never touches the clip.

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;
class CKvSpeedArrowLabel;

class BCurveEditor : public QWidget {
    Q_OBJECT
public:
    enum IntersectStatus { IntersectEndPoint = 0, IntersectInnerPoint = 1, IntersectNone = 2 };
    Q_ENUM(IntersectStatus)

    explicit BCurveEditor(QWidget* parent = nullptr);

    void init(const QList<QPointF>& points);
    void updateTimelinePos(double fraction);
    void addPoint();
    void deletePoint();
    void reset();
    void updateCurve();
    void notifySpeedChanged();
    void checkTimelineIntersect();
    void calculateCurvePath(int index);

    QList<QPointF> pixelPoints() const { return m_points; }
    double needle() const { return m_needle; }
    int intersectIndex() const { return m_intersect; }
    // The conversions between normalised and pixel points.
    QPointF toPixel(const QPointF& p) const;
    QPointF toNormal(const QPointF& p) const;

signals:
    void signalComponentsMousePressed();
    void signalCurveSpeedChanged(const QList<QPointF>& pointList);
    void signalTimelineIntersect(BCurveEditor::IntersectStatus status);
    void signalTimelineMoved(double time);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int editorWidth() const { return rect().right() - rect().left() + 1; }
    int half() const { return height() / 2; }
    QPainterPath segment(const QPointF& a, const QPointF& b) const;

    QList<QPointF> m_points;
    QList<QPointF> m_initPoints;
    double m_needle = 0;
    QPen m_pen;
    QVector<QLineF> m_lines;
    QVector<QPainterPath> m_paths;
    int m_intersect = -1;
    int m_grabbed = -1;
    QPoint m_pressPos;
    bool m_pressed = false;
};

class BCurveEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit BCurveEditorWidget(QWidget* parent = nullptr);

    void init(const QList<QPointF>& points);
    void setInitPosList(const QList<QPointF>& points);
    void setDuration(long long before, long long after);
    void updateTimestamp(double fraction);
    void play();
    void pause();

    BCurveEditor* editor() const { return m_editor; }
    QPushButton* playButton() const { return m_play; }
    QPushButton* addDelButton() const { return m_addDel; }
    QPushButton* resetButton() const { return m_reset; }
    QList<QPointF> initPosList() const { return m_preset; }

signals:
    void signalComponentsMousePressed();
    void signalCurveSpeedChanged(const QList<QPointF>& pointList);
    void signalTimelineMoved(double time);
    void signalTimelinePlay(double startTime, int endTime);
    void signalTimelineStop();

public slots:
    void onPointControlButtonClicked();
    void onResetButtonClicked();
    void onTimelineIntersect(BCurveEditor::IntersectStatus status);
    void onPlayButtonClicked(bool checked);

private:
    BCurveEditor* m_editor = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_addDel = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_afterTime = nullptr;
    CKvSpeedArrowLabel* m_arrow = nullptr;
    QList<QPointF> m_preset;
};
