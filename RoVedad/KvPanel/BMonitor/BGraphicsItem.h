// The common base of the monitor canvas's per-clip items: the transform
// frame, the crop rectangle and the mask shapes. It turns the engine's corner
// points, position, scale, rotation, crop and mask values of a clip into a
// centred rectangle on the canvas, lets the user drag the item's handles and
// announces each drag as new values in the engine's units through its
// signals. It never writes the clip itself: the listeners do.
//
// Coordinates: engine-normalised corners run from (-1, -1) top-left to (1, 1)
// bottom-right of the picture; widget pixels are those of the preview widget;
// the scene is the canvas, with the preview widget centred in it. Engine
// positions are in half draw-area units with y upwards.
//
// All of it runs on the user-interface thread.
#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QSizeF>
#include <array>
#include <vector>

#include "BGraphicsScene.h"
#include "BTimelineTypes.h"

class BClip;
class BTimeline;
class CQmPreviewWidget;

// Point-in-quadrilateral test used by the canvas's hit tests.
namespace BPointMath {
// True when p lies inside (or within half a pixel of) the convex hull of the
// polygon's first four points, whatever order they come in. False for fewer
// than four points.
bool PointInPolygon(const QPointF& p, const QPolygonF& polygon);
}  // namespace BPointMath

class BGraphicsItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    using ClickedItemType = BGraphicsScene::ClickedItemType;

    // The hit areas of an item, indexed as GetItemHandleRect lists them; 0
    // means no handle.
    enum PositionType {
        None = 0,
        TopLeft = 1,
        Top = 2,
        TopRight = 3,
        Right = 4,
        BottomRight = 5,
        Bottom = 6,
        BottomLeft = 7,
        Left = 8,
        Rotate = 9,
        Feather = 10,
        RoundCorner = 11,
        Body = 12,
    };

    // Smallest scale and side a drag can leave.
    static constexpr float kMinScale = 0.01f;
    static constexpr float kMinSide = 4.f;
    static constexpr float kMaxScale = 5.f;
    static constexpr int kMaskLayerId = 100;

    BGraphicsItem(QPointer<BClip> clip, CQmPreviewWidget* previewWidget, ClickedItemType itemType,
                  QObject* parent = nullptr);
    ~BGraphicsItem() override;

    // Place the item: centre (x, y) in scene coordinates, size w x h.
    virtual void SetCustomRect(float x, float y, float w, float h) = 0;
    virtual QSizeF GetItemSize() const = 0;
    virtual void SetItemSize(QSizeF size) = 0;
    // Hit rectangles in item coordinates, indexed by PositionType.
    virtual QList<QRectF> GetItemHandleRect() = 0;
    // The item's size at scale 1.
    virtual QSizeF GetInitItemSize() const { return initItemSize; }
    virtual void SetInitItemSize(const QSizeF& size) { initItemSize = size; }
    virtual void SetMaskProperty(float feather, float round, int rotation, QPointF pos, QPointF scale);
    virtual void GetMaskProperty(float& feather, float& round, float& rotation, QPointF& pos, QPointF& scale);
    // The crop rectangle as fractions of the picture.
    virtual void SetTailorProperty(float left, float top, float right, float bottom);
    virtual void GetTailorProperty(float& left, float& top, float& right, float& bottom);

    // Re-reads the clip from the engine and places the item for a canvas of
    // the size. While a drag lasts only the engine values are recorded.
    void UpdateItemRect(int canvasW, int canvasH, bool tailorUpdate);
    // Records the clip's engine values at the seek position.
    void RecordClipProperty();
    // Records the item's centre in scene coordinates (multi-selection member).
    void RecordItemProperty();
    // Hit test of a press at a scene point; multiMode tests the picture only.
    bool IsClickedItem(QPointF scenePos, bool multiMode);
    QPolygonF GetItemClickedRect(bool useVertex);
    PositionType GetMousePressPositionType(QPointF itemPos);
    // Nudges the item by one scene pixel for an arrow key and announces it.
    void ChangeSingleItemPos(Qt::Key key);

    QPointer<BClip> Clip() const { return clip; }
    ClickedItemType ItemType() const { return itemType; }
    int SelectState() const { return selectState; }
    void SetSelectState(int state);
    PositionType PressPositionType() const { return pressPositionType; }
    const BMaskInfo& MaskInfo() const { return maskInfo; }
    // What the last RecordClipProperty read.
    QPointF RecordedPos() const { return recordPos; }
    QPointF RecordedScale() const { return recordScale; }
    int RecordedRotation() const { return recordRotation; }
    const std::array<QPointF, 4>& RecordedVertex() const { return recordVertex; }
    QPointF RecordedSceneCenter() const { return recordSceneCenter; }

    // Centre and size of a corner quadrilateral on a canvas of the size; the
    // rectangle's x and y hold the centre. Zero without a preview widget.
    QRectF MapVertexToWidgetItem(const std::vector<QPointF>& points, QSizeF canvasSize) const;
    // Half the difference between the canvas and the preview widget.
    QPointF CentringOffset() const;

    // The one-pixel scene movement of an arrow key; false for other keys.
    static bool ArrowKeyDelta(Qt::Key key, QPointF& delta);

    // The timeline the item reads: the engine manager's current one.
    static BTimeline* CurrentTimeline();

signals:
    void SignalItemPropertyChanged();
    void SignalSaveCurrentOperator();
    void SignalRectRotateChanged(int rotate);
    void SignalRectTranslationChanged(float x, float y);
    void SignalRectScaleChanged(float scaleX, float scaleY);
    void SignalMaskItemValueChanged(BMaskInfo maskInfo, int paramID);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    void ClearPress();
    bool IsMaskItem() const { return itemType >= BGraphicsScene::ItemMaskLinear; }
    bool HasEngine() const;
    long long SeekPos() const;

    void ChangeItemClipPos(QPointF sceneDelta);
    void ChangeItemClipMaskPos(QPointF);
    void ChangeItemClipRotate(int rotation);
    void ChangeItemClipScale(float sx, float sy);
    void ChangeItemClipFeather(float feather);
    void ChangeItemClipMaskRound(float round);
    void ProcessHandleMove(const QPointF& dItem, const QPointF& dScene, const QPointF& itemPoint, const QPointF&,
                           PositionType type);
    void CalcRectItemFromVertex();
    void CalcMaskItemFromVertex();
    bool IsUpdateTailorFromVertex(int canvasW, int canvasH);
    void UpdateRectItemInitSize(float w, float h);
    void UpdateTailorItemInitSize();
    void UpdateMaskItemInitSize(float w, float h);
    void GetBaseFrameInfo(QPointF& centre, QSizeF& size, int& rotation);

    // Engine reads of the clip at a time, with the documented defaults.
    QPointF EnginePos(long long t) const;
    QPointF EngineScale(long long t) const;
    int EngineRotation(long long t) const;
    QPointF MaskScale(long long t) const;

    QPointer<BClip> clip;
    ClickedItemType itemType;
    bool isPressed = false;
    bool isMoved = false;
    PositionType pressPositionType = None;
    QPointF lastScenePos;
    QPointF lastItemPos;
    int selectState = 0;
    int canvasWidth = -1;
    int canvasHeight = -1;
    long long curTime = 0;
    CQmPreviewWidget* previewWidget = nullptr;
    int maskLayerId = kMaskLayerId;
    float recordPreviewRatio = 16.f / 9.f;
    QSizeF initItemSize{-1, -1};
    BMaskInfo maskInfo;
    int lastMaskParamId = 0;
    QPointF recordScale;
    QPointF recordPos;
    int recordRotation = 0;
    std::array<QPointF, 4> recordVertex{};
    QPointF recordSceneCenter;
    int rectCalcCount = 0;
    int maskCalcCount = 0;
};
