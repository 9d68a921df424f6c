// Trimming a clip (or a transition) by dragging one of its edges. The track
// list owns one, forwards its left-button presses, every mouse move and the
// release; a 50 ms timer keeps the edge under the pointer while the view
// scrolls. Each step is written through to the model clip and the engine so
// the preview follows; the release applies the snap point and records one
// undo step. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <cstdint>

class BClipWidget;
class BTrackListWidget;
class QMouseEvent;
class QTimerEvent;

class BTrackListWidgetTrimDelegate : public QObject {
    Q_OBJECT
public:
    enum UpDateType { UpDateNormal = 0, UpDateRipple = 1 };

    explicit BTrackListWidgetTrimDelegate(QObject* parent);

    // candidates: {clip widget under the pointer, transition widget under the
    // pointer}; either may be null. True when the press started a trim.
    bool pressEvent(QMouseEvent* event, QList<QPointer<BClipWidget>> candidates);
    bool startTrim(QPoint pos, QList<QPointer<BClipWidget>> candidates);
    // Handle hit test at the pointer of the last event (pos is not used).
    void leftHandleWidget(QPointF pos, QList<QPointer<BClipWidget>> candidates, QPointer<BClipWidget>& widget,
                          bool& isLeft);
    int getProperHandleWidth(QPointer<BClipWidget> widget);
    // True while the move belongs to a trim.
    bool moveEvent(QList<QPointer<BClipWidget>> candidates, QMouseEvent* event);
    bool releaseEvent(QMouseEvent* event);

    bool triming();
    bool trimingClipWidget();
    bool trimingSwitchClipWidget();
    bool endTrim();

    QPointer<BClipWidget> preClip(QPointer<BClipWidget> widget);
    QPointer<BClipWidget> nextClip(QPointer<BClipWidget> widget);
    double getCurrentLeftBound(QPointer<BClipWidget>& widget);
    double getCurrentRightBound(QPointer<BClipWidget>& widget);
    int getCurrentMinPoint();
    bool resetStartTrimInfo();
    bool resetEndTrimInfo();
    void seekWhenTrim(int64_t time);

    // One step of a clip trim; newIn/newLength -1 keep the clip's value, both
    // -1 is the final update on release (applies the snap point).
    bool updateSDK(double newIn, double newLength, UpDateType type);
    // Main-track ripple of a right edge: later clips start at newOut.
    void moveMidTrackClipsRight(QPointer<BClipWidget> widget, int64_t newOut);
    // Engine update of a transition on release.
    bool updateSwitchSDK();

    int direction() const { return trimDirection; }
    QPointer<BClipWidget> widget() const { return trimClipWidget; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    double pixPerMs() const;
    bool onMainTrackWithMagnet(const QPointer<BClipWidget>& widget) const;
    void hideSnapLine();
    void setTrimState(int edge);

    BTrackListWidget* trackList = nullptr;
    int trimDirection = 0;
    QPointer<BClipWidget> trimClipWidget;
    int timerId = 0;
    double trimIn = 0;
    double trimOut = 0;
    double inPoint = 0;
    double outPoint = 0;
    double mediaDuration = 0;
    double middle = 0;
    double cursorX = 0;
    double cursorY = 0;
    double edgeTime = 0;
    QPoint pressPos;
    double startVisibleDuration = 0;
    double startTrimIn = 0;
    bool dragStarted = false;
    bool holdingKeyframes = false;
    // Where the pointer is: from the last mouse event, or the cursor on a
    // timer step.
    QPoint pointerGlobal;
};
