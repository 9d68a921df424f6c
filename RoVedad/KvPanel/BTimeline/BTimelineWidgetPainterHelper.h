// The transparent overlay over the timeline's tracks area. It draws what
// belongs to no single row, on top of all rows: the snap line of a move,
// drag or trim, the line where a new track would go, the hover needle (or
// the split tool's cut line), the pictures of the clips being dragged and
// the play needle with its head. It only draws: the preview follows the
// hover needle through a single-run 100 ms timer (at most one seek per
// 100 ms), and goes back to the play needle when the hover needle hides.
// A time t is drawn at x = qRound(t * zoom) - horizontal scroll + 80.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class BTimelineWidget;

class BTimelineWidgetPainterHelper : public QWidget {
    Q_OBJECT
public:
    explicit BTimelineWidgetPainterHelper(QWidget* parent);
    ~BTimelineWidgetPainterHelper() override;

    // Over playNeedleAndScrollWidget, raised.
    void changeSize();
    long long whiteNeedlePosX() const { return m_whiteNeedlePosX; }
    void setWhiteNeedlePosX(long long x) { m_whiteNeedlePosX = x; }
    long long hoverNeedlePoint() const { return m_hoverNeedlePoint; }
    bool containsNeedle(long long time) const;
    // Screen x of a time in the overlay.
    int TimeToX(long long time) const;

    void slot_automaticAdsorption_pointChange(long long time);
    void slot_hoverNeedle_pointChange(long long time);
    void slot_tracklist_insertTrackLine(int row);
    // A drag of clips moved to the global position: repaints where their
    // pictures were and where they go, nothing else.
    void slot_movingClips_pointerMoved(const QPoint& globalPos);

public slots:
    void slot_hoverNeedleSeekTimer_timeOut();
    void slot_hoverNeedle_hoverNeedleVisiableChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintAdsorbLine(QPainter* painter);
    void paintInsertTrackLine(QPainter* painter);
    void paintHoverNeedle(QPainter* painter);
    bool paintSplitLine(QPainter* painter);
    // The hover time moved onto the nearest snap point in reach (whole ms).
    long long SnappedHoverTime() const;
    void paintMovingClips(QPainter* painter);
    // Where the dragged clips' pictures go with the pointer there (overlay
    // coordinates), in the order they are drawn.
    QList<QRect> movingClipRects(QPoint pointer) const;
    // The y of the line where a new track would go before row (-1: none).
    int InsertLineY(int row) const;
    // A vertical strip around the line drawn at time t.
    QRect LineStrip(long long time) const;
    void paintPlayNeedle(QPainter* painter);
    void SetHoverPoint(long long time);
    void SetHoverVisible(bool visible);

    BTimelineWidget* m_timelineWidget = nullptr;
    int m_insertRow = -1;
    long long m_whiteNeedlePosX = -1;
    long long m_adsorbPoint = -1;
    long long m_hoverPoint = -1;
    long long m_hoverNeedlePoint = -1;
    // Where the hover (or split) line was last drawn; none before.
    int m_hoverLineX = kNoHoverLine;
    static constexpr int kNoHoverLine = -1000000;
    QTimer* m_hoverSeekTimer = nullptr;
    // The pointer of the drag in progress (global), as its last move event
    // reported it; the window system is not asked on every paint.
    QPoint m_movingPointer;
    bool m_hasMovingPointer = false;
    // Where the dragged clips' pictures were last drawn.
    QRegion m_movingDrawn;
};
