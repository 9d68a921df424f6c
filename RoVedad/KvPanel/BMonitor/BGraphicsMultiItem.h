// The group frame over several selected clips on the monitor canvas. It owns
// one member frame (BSelectedRectItem) per clip it can show, draws the
// common frame with corner dots and a rotation icon, and turns drags of it
// into moves, uniform scalings and rotations of every member clip, written
// into the engine at once. A property that carries key frames on any member
// is not adjusted: a message box says so. A scaling step is checked against
// every member's limit before any clip is written.
#pragma once

#include <QGraphicsItemGroup>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSvgRenderer>

class BClip;
class BSelectedRectItem;
class CQmPreviewWidget;

class BGraphicsMultiItem : public QObject, public QGraphicsItemGroup {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    static constexpr float kMinMemberScale = 0.0001f;
    static constexpr float kMaxMemberScale = 5.f;

    explicit BGraphicsMultiItem(QSize sceneSize, QObject* parent = nullptr);
    ~BGraphicsMultiItem() override;

    void SetPreviewWidget(CQmPreviewWidget* preview) { previewWidget = preview; }
    void SetMultiCurrentClips(QList<QPointer<BClip>> clips, QSize sceneSize);
    void UpdateSingleClipItems(QList<QPointer<BClip>> clips, QSize sceneSize);
    bool IsClickedItem(QPointF scenePos);
    void ChangeMultiItemsPos(Qt::Key key);
    QPointer<BSelectedRectItem> IsContainClipItem(QPointer<BClip> clip) const;
    const QList<QPointer<BClip>>& CurrentClips() const { return currentClips; }
    // The member frames, ordered by clip.
    QList<BSelectedRectItem*> Members() const;
    QRectF FrameRect() const { return frameRect; }
    int OperateType() const { return operateType; }

    void AddSingleClipItems(QList<QPointer<BClip>> clips, QSize sceneSize);
    void RemoveAllSingleItem();
    void ReCalcMultiClipItemRect(QList<QPointer<BClip>> clips);
    bool IsDisableSingleClip(QPointer<BClip> clip) const;
    bool IsUpdateSingleItem(QPointer<BSelectedRectItem> item);
    bool IsInRotationArea(QPointF p) const;
    bool IsInScaleArea(QPointF p);
    bool IsInMoveArea(QPointF p) const;
    // Shows the refusal box and answers true when a member has key frames
    // for the property the current operation changes.
    bool IsClipHasKeyFrame();
    void ProcessHandleMove(QPointF delta, QPointF);
    bool AdjustSingleItemPos(QPointF delta);
    void AdjustSingleItemRotation(float delta);
    bool AdjustSingleItemScale(float ratio);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalItemPropertyChanged();
    void SignalSaveCurrentOperator();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The members that edits reach: live frame and clip, and with several
    // members a selection state other than 0.
    QList<BSelectedRectItem*> ActiveMembers() const;
    static float PreviewRatio();
    // Forgets the member of a clip that was destroyed.
    void DropGoneMember(long long id);
    // Top-left corner of the rotation icon and of its hit square.
    QPointF RotateIconPos() const;
    QPointF SceneDeltaToEngine(QPointF delta) const;

    int rotateSpacing = 14;
    int handleSize = 8;
    int rotateIconSize = 20;
    bool pressed = false;
    bool moved = false;
    QPointF lastScenePos;
    QPointF lastPos;
    int operateType = 0;
    float previewRatio = 16.f / 9.f;
    QSize sceneSize;
    QSizeF groupSize{-1, -1};
    QRectF frameRect;
    QSizeF initialSize{-1, -1};
    QPointF rotateIconPos;
    QSvgRenderer svgRenderer;
    bool hoverIcon = false;
    CQmPreviewWidget* previewWidget = nullptr;
    // The members by clip id; a member goes when its clip is destroyed.
    QMap<long long, QPointer<BSelectedRectItem>> clipItems;
    QList<QPointer<BClip>> currentClips;
    QList<QPointer<BSelectedRectItem>> pendingItems;
};
