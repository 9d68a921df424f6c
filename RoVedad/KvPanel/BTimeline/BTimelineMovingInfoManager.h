// The record of one multi-clip drag: the dragged clip widgets, a picture of
// each taken when the drag began (transitions last, so the painter draws
// them on top), the left-most of them and the press point. The track list
// fills it when the drag starts, reads it on every move and clears it on
// release; a drag is in progress exactly while infoList() is not empty.
// GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class BClipWidget;

// One dragged clip widget: marked as moving while the entry lives.
class BTimelineMovingInfo : public QObject {
    Q_OBJECT
public:
    BTimelineMovingInfo(QPointer<BClipWidget> clipWidget, const QPoint& pressPoint);
    ~BTimelineMovingInfo() override;

    QPointer<BClipWidget> clipWidget;
    QPixmap pixmap;
};

class BTimelineMovingInfoManager : public QObject {
    Q_OBJECT
public:
    explicit BTimelineMovingInfoManager(QObject* parent);
    ~BTimelineMovingInfoManager() override;

    // Records the drag of the widgets (dead ones get no entry) pressed at point.
    void startMoving(const QList<QPointer<BClipWidget>>& widgets, const QPoint& point);
    // Called on every mouse move of a drag; nothing to do.
    void moving() {}
    // Ends the record; the press point stays.
    void clear();

    QList<BTimelineMovingInfo*> infoList() const { return m_infoList; }
    QList<QPointer<BClipWidget>> clipWidgets() const { return m_clipWidgets; }
    QPointer<BClipWidget> leftClipWidget() const { return m_leftClipWidget; }
    bool isEmpty() const { return m_infoList.isEmpty(); }
    QPoint startPos() const { return m_startPos; }

private:
    QPointer<BClipWidget> m_leftClipWidget;
    QList<QPointer<BClipWidget>> m_clipWidgets;
    QList<BTimelineMovingInfo*> m_infoList;
    QPoint m_startPos;
};
