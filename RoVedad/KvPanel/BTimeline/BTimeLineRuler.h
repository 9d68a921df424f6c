// The 20-pixel time ruler at the top of the timeline's scroll contents. It
// draws the scale (ticks and labels counted in frames at 30 fps; time t lies
// at x = 80 + t * zoom), draws the user's marks, seeks the timeline on a
// click and lets the user grab the play needle and drag it frame by frame,
// scrolling the view along when the pointer leaves the timeline.
//
// The timeline widget registers itself, keeps the ruler placed
// (changeSize) and feeds it the zoom (UpdateUnits) and the visible range in
// pixels (SetVisibleRange). The marks go into the draft under "ruler" as
// {"MarkPointInfo": [{"key": ms}, ...]}. GUI thread only.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <cstdint>

class BTimelineWidget;

class BTimeLineRuler : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool needleSelected READ needleSelected WRITE setNeedleSelected NOTIFY needleSelectedChanged)
public:
    using RulerUnit = int;
    struct UnitData {
        double pos = 0;
        QString text;
    };

    explicit BTimeLineRuler(QWidget* parent = nullptr);

    void registerTimelineWidget(BTimelineWidget* widget);
    // Chooses the unit for pixPerMs, rebuilds the ticks and repaints.
    void UpdateUnits(double pixPerMs);
    void SetVisibleRange(int start, int end);
    // Top of the viewport, as wide as the scroll contents, 20 high.
    void changeSize();

    // ---- marks (whole ms, truncated toward zero)
    void AddMarkPoint(double time);
    void DeleteMarkPoint(double time);
    void ClearMarkPoint();
    QSet<int64_t> GetMarkSet() const { return m_marks; }
    void AddMark(int64_t time) { AddMarkPoint(static_cast<double>(time)); }
    void RemoveMark(int64_t time) { DeleteMarkPoint(static_cast<double>(time)); }
    void ClearMarks() { ClearMarkPoint(); }

    QJsonObject toJson() const;
    // Replaces the marks with those of object. A "key" that is not a finite
    // number within +-2^53 is left out and recorded in errors (when given)
    // under "MarkPointInfo".
    void fromJson(const QJsonObject& object, QJsonObject* errors = nullptr);

    bool needleSelected() const { return m_needleSelected; }
    void setNeedleSelected(bool selected);

    // ---- read by tests
    const QVector<UnitData>& Ticks() const { return m_ticks; }
    int Unit() const { return m_unit; }
    int Subdivisions() const { return m_subdivisions; }
    static QString FrameLabel(int frames);

signals:
    void needleSelectedChanged();
    void sigMarksChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateUnitData();
    void paintMarkPoint(QPainter* painter);
    // The mark hovered by P (ruler coordinates) or by the hover line; -1 none.
    bool MarkHit(int64_t mark, const QPoint& p) const;
    // Seeks to the frame under x (ruler coordinates) with the rounding of
    // the pointer's side; returns the time.
    long long SeekTo(int x, int side);
    void OnAutoScroll();
    void OnMarkMenu(signed char action, long long key);

    QVector<RulerUnit> m_units;
    double m_pixPerMs = 1.8;
    double m_unitWidth = 0;
    int m_unit = 216000;
    int m_subdivisions = 10;
    QVector<UnitData> m_ticks;
    QSet<int64_t> m_marks;
    int m_visibleStart = 0;
    int m_visibleEnd = 0;
    QPointer<BTimelineWidget> m_timelineWidget;
    bool m_needleSelected = false;
    int m_dragScrolled = 0;
    bool m_dragExceeded = false;
    QTimer m_autoScrollTimer;
};
