// The scene of the monitor's canvas: the transparent layer over the OpenGL
// preview. It keeps one on-canvas item for every clip of the current
// timeline that can be shown on the picture, decides which clip a press
// selects (the uppermost layer first), shows the single selection's item or
// one multi-selection item, switches a video or picture clip's item between
// the transform frame, the crop rectangle and the mask shapes, and forwards
// the items' edit signals as its own. Items of unselected clips stay outside
// the scene; the scene owns every item it builds. User-interface thread only.
#pragma once

#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QPointer>

#include "BTimelineTypes.h"

class BClip;
class BGraphicsItem;
class BGraphicsMultiItem;
class CQmPreviewWidget;

class BGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    // What a selected clip shows on the canvas.
    enum ClickedItemType {
        ItemOrdinary = 0,
        ItemTailorRect = 1,
        ItemSelectedRect = 2,  // the mask panel without a shape: the normal frame
        ItemMaskLinear = 3,
        ItemMaskMirror = 4,
        ItemMaskRect = 5,
        ItemMaskCircle = 6,
        ItemMaskHeart = 7,
        ItemMaskStar = 8,
        ItemMask100 = 9,  // mask from an image file: no item
    };
    Q_ENUM(ClickedItemType)

    explicit BGraphicsScene(QObject* parent = nullptr);
    ~BGraphicsScene() override;

    // The OpenGL preview every item maps through; set right after
    // construction.
    void SetPreviewWidget(CQmPreviewWidget* preview);
    CQmPreviewWidget* PreviewWidget() const;
    // While set (a material preview is shown), presses are ignored.
    void SetPreviewFlag(bool previewing) { isAssetPreview = previewing; }
    bool PreviewFlag() const { return isAssetPreview; }

    // True for a gone clip and for kinds without a canvas item (audio,
    // filter, effect, transition, colour adjustment).
    bool IsDisableClip(QPointer<BClip> clip) const;

    bool AddItemClip(QPointer<BClip> clip);
    bool RemoveItemClip(QPointer<BClip> clip);
    BGraphicsItem* CreateGraphicsItem(QPointer<BClip> clip, ClickedItemType type);
    bool SetCurrentSelectedClips(QList<QPointer<BClip>> clips);
    bool SetMultiSelectedClip(QList<QPointer<BClip>> clips);
    void ChangeClipsItemType(ClickedItemType type, QList<QPointer<BClip>> clips);
    void ChangeClipItemType(ClickedItemType type, QPointer<BClip> clip);
    bool UpdateClickedItemType(QPointer<BClip> clip);
    void UpdateClipItemInfo(QPointer<BClip> clip, bool tailorUpdate);
    void UpdateAllClipItemInfo(bool tailorUpdate);
    void UpdateMultiClipItemInfo(QList<QPointer<BClip>> clips);
    void ChangeSelecetedItemsPos(Qt::Key key);
    void ReCalThreeSeriesLimitPos();
    void CancelCurrentSelecetedItems();
    bool CancelSingleSelectedItem();
    bool CancelMultiSelectedItem();
    void DeleteMultiSelectedItem();
    bool SetSingleSelectedItem(BGraphicsItem* item);
    void CreateMultiSelectedItem();
    bool AddSingleClipToMultiItem(QPointer<BClip> clip);
    QList<QPointer<BGraphicsItem>> GetOptionalClipInfoList(bool multiMode);
    void GetClickedClipItem(QPointF scenePos);
    void NoticeCurrentSelectedClipsChanged();

    ClickedItemType ItemType() const { return clickedItemType; }
    BGraphicsItem* SelectedItem() const { return selectedItem; }
    BGraphicsMultiItem* MultiSelectItem() const { return multiSelectItem; }
    // The item built for a clip, or null.
    BGraphicsItem* ItemOf(QPointer<BClip> clip) const;
    const QList<QPointer<BClip>>& CurrentClips() const { return currentClips; }
    // The last arrow key handed to the selection.
    int LastNudgeKey() const { return lastNudgeKey; }

signals:
    void SignalItemChanged();
    void SignalGraphicsItemOperatorFinished();
    void SignalGraphicsItemClicked(QList<QPointer<BClip>> clips);
    void SignalGraphicsItemRotateChanged(int rotation);
    void SignalGraphicsItemTranslationChanged(float x, float y);
    void SignalGraphicsItemScaleChanged(float scaleX, float scaleY);
    void SignalGraphicsTailorItemtChanged(float left, float right, float top, float bottom);
    void SignalGraphicsMaskValueChanged(BMaskInfo maskInfo, int paramId);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // One clip's entry, keyed by the clip's id; the entry goes when the clip
    // is destroyed.
    struct Entry {
        QPointer<BClip> clip;
        BGraphicsItem* item = nullptr;
    };
    QSize CanvasSize() const;
    Entry* EntryOf(const QPointer<BClip>& clip);
    void ForgetClip(long long id);
    bool IsUnderPreview(const QPointer<BClip>& clip) const;

    bool isAssetPreview = false;
    QPointer<CQmPreviewWidget> glPreview;
    ClickedItemType clickedItemType = ItemOrdinary;
    BGraphicsItem* selectedItem = nullptr;
    QPointer<BClip> selectedItemClip;
    QList<QPointer<BClip>> currentClips;
    QMap<long long, Entry> clipItems;
    bool multiAddMode = false;
    BGraphicsMultiItem* multiSelectItem = nullptr;
    QList<QPointer<BClip>> multiAddedClips;
    int lastNudgeKey = 0;
};
