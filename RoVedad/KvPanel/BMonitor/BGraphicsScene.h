// The scene of the monitor's on-canvas items. This version keeps what the
// monitor body tells it (the clips, the selection, the kind of item each
// selected clip shows, the preview flag) and draws no items; the signals and
// operations are those the body drives.
#pragma once

#include <QGraphicsScene>
#include <QList>
#include <QPointer>

#include "BTimelineTypes.h"

class BClip;
class CQmPreviewWidget;

class BGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    // What a selected clip shows on the canvas.
    enum ClickedItemType {
        ItemOrdinary = 0,
        ItemTailorRect = 1,
        ItemSelectedRect = 2,
        ItemMaskLinear = 3,
        ItemMaskMirror = 4,
        ItemMaskRect = 5,
        ItemMaskCircle = 6,
        ItemMaskHeart = 7,
        ItemMaskStar = 8,
        ItemMask100 = 9,
    };
    Q_ENUM(ClickedItemType)

    explicit BGraphicsScene(QObject* parent = nullptr);

    void SetPreviewWidget(CQmPreviewWidget* preview) { m_preview = preview; }
    CQmPreviewWidget* PreviewWidget() const { return m_preview; }
    // While set, mouse presses are ignored.
    void SetPreviewFlag(bool previewing) { m_previewing = previewing; }
    bool PreviewFlag() const { return m_previewing; }

    // True for a null clip and for kinds without a canvas item (audio,
    // filter, effect, colour adjustment).
    bool IsDisableClip(const QPointer<BClip>& clip) const;

    void AddItemClip(QPointer<BClip> clip);
    void RemoveItemClip(QPointer<BClip> clip);
    void SetCurrentSelectedClips(QList<QPointer<BClip>> clips);
    void CancelCurrentSelecetedItems();
    void ChangeClipsItemType(ClickedItemType type, QList<QPointer<BClip>> clips);
    void UpdateClipItemInfo(QPointer<BClip> clip, bool crop);
    void UpdateAllClipItemInfo(bool crop);
    void UpdateMultiClipItemInfo(QList<QPointer<BClip>> clips);
    void ChangeSelecetedItemsPos(Qt::Key key);
    void ReCalThreeSeriesLimitPos();

    // What it was told.
    const QList<QPointer<BClip>>& ItemClips() const { return m_itemClips; }
    const QList<QPointer<BClip>>& SelectedClips() const { return m_selected; }
    ClickedItemType ItemType() const { return m_itemType; }
    int RefreshCount() const { return m_refreshCount; }
    int CancelCount() const { return m_cancelCount; }
    int LastNudgeKey() const { return m_lastNudgeKey; }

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
    QPointer<CQmPreviewWidget> m_preview;
    bool m_previewing = false;
    QList<QPointer<BClip>> m_itemClips;
    QList<QPointer<BClip>> m_selected;
    ClickedItemType m_itemType = ItemOrdinary;
    int m_refreshCount = 0;
    int m_cancelCount = 0;
    int m_lastNudgeKey = 0;
};
