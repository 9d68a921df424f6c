#include "BGraphicsScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>

#include "BClip.h"
#include "BGraphicsMultiItem.h"
#include "BMaskItems.h"
#include "BSelectedRectItem.h"
#include "BTailorRectItem.h"
#include "CQmPreviewWidget.h"
#include "KvShortCutManager.h"

BGraphicsScene::BGraphicsScene(QObject* parent) : QGraphicsScene(parent)
{
    qRegisterMetaType<QList<QPointer<BClip>>>("QList<QPointer<BClip>>");
    clearFocus();
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

BGraphicsScene::~BGraphicsScene()
{
    DeleteMultiSelectedItem();
    const QList<Entry> entries = clipItems.values();
    clipItems.clear();
    for (const Entry& e : entries) {
        if (e.item && e.item->scene() == this) {
            removeItem(e.item);
        }
        delete e.item;
    }
}

void BGraphicsScene::SetPreviewWidget(CQmPreviewWidget* preview) { glPreview = preview; }

CQmPreviewWidget* BGraphicsScene::PreviewWidget() const { return glPreview; }

QSize BGraphicsScene::CanvasSize() const
{
    return {static_cast<int>(sceneRect().width()), static_cast<int>(sceneRect().height())};
}

BGraphicsScene::Entry* BGraphicsScene::EntryOf(const QPointer<BClip>& clip)
{
    if (!clip) {
        return nullptr;
    }
    auto it = clipItems.find(clip->GetId());
    return it != clipItems.end() && it->clip == clip ? &it.value() : nullptr;
}

BGraphicsItem* BGraphicsScene::ItemOf(QPointer<BClip> clip) const
{
    if (!clip) {
        return nullptr;
    }
    const Entry e = clipItems.value(clip->GetId());
    return e.clip == clip ? e.item : nullptr;
}

bool BGraphicsScene::IsUnderPreview(const QPointer<BClip>& clip) const
{
    return clip && clip->IsClipUnderPreview(true);
}

bool BGraphicsScene::IsDisableClip(QPointer<BClip> clip) const
{
    if (!clip) {
        return true;
    }
    switch (clip->GetClipType()) {
    case qma::ClipAudio:
    case qma::ClipFilter:
    case qma::ClipEffect:
    case qma::ClipTransition:
    case qma::ClipColor: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- selection primitives

bool BGraphicsScene::CancelSingleSelectedItem()
{
    if (!selectedItem) {
        return false;
    }
    clearSelection();
    selectedItem->SetSelectState(0);
    if (selectedItem->scene() == this) {
        removeItem(selectedItem);
    }
    selectedItem = nullptr;
    selectedItemClip = nullptr;
    return true;
}

bool BGraphicsScene::CancelMultiSelectedItem()
{
    if (!multiSelectItem) {
        return false;
    }
    clearSelection();
    multiSelectItem->setSelected(false);
    if (multiSelectItem->scene() == this) {
        removeItem(multiSelectItem);
    }
    multiAddMode = false;
    return true;
}

void BGraphicsScene::DeleteMultiSelectedItem()
{
    if (!CancelMultiSelectedItem()) {
        return;
    }
    delete multiSelectItem;
    multiSelectItem = nullptr;
}

void BGraphicsScene::CancelCurrentSelecetedItems()
{
    CancelSingleSelectedItem();
    DeleteMultiSelectedItem();
}

bool BGraphicsScene::SetSingleSelectedItem(BGraphicsItem* item)
{
    if (!item) {
        return false;
    }
    if (selectedItem && selectedItem->scene() == this) {
        removeItem(selectedItem);
    }
    selectedItem = item;
    selectedItemClip = item->Clip();
    addItem(item);
    item->SetSelectState(1);
    multiAddMode = false;
    return true;
}

void BGraphicsScene::CreateMultiSelectedItem()
{
    if (multiSelectItem) {
        return;
    }
    multiSelectItem = new BGraphicsMultiItem(CanvasSize(), nullptr);
    multiSelectItem->SetPreviewWidget(glPreview);
    addItem(multiSelectItem);
    multiSelectItem->setSelected(true);
    connect(multiSelectItem, &BGraphicsMultiItem::SignalItemPropertyChanged, this, &BGraphicsScene::SignalItemChanged);
    connect(multiSelectItem, &BGraphicsMultiItem::SignalSaveCurrentOperator, this,
            &BGraphicsScene::SignalGraphicsItemOperatorFinished);
}

// ---------------------------------------------------------------- items

BGraphicsItem* BGraphicsScene::CreateGraphicsItem(QPointer<BClip> clip, ClickedItemType type)
{
    if (!clip) {
        return nullptr;
    }
    BGraphicsItem* item = nullptr;
    const qma::QmClipType kind = clip->GetClipType();
    if (kind == qma::ClipVideo || kind == qma::ClipPicture) {
        switch (type) {
        case ItemOrdinary:
        case ItemSelectedRect: item = new BSelectedRectItem(clip, glPreview); break;
        case ItemTailorRect: item = new BTailorRectItem(clip, glPreview); break;
        case ItemMaskLinear: item = new BMaskLinearItem(clip, glPreview); break;
        case ItemMaskMirror: item = new BMaskMirrorItem(clip, glPreview); break;
        case ItemMaskRect: item = new BMaskRectItem(clip, glPreview); break;
        case ItemMaskCircle: item = new BMaskCircleItem(clip, glPreview); break;
        case ItemMaskHeart: item = new BMaskHeartItem(clip, glPreview); break;
        case ItemMaskStar: item = new BMaskStarItem(clip, glPreview); break;
        default: break;
        }
    } else {
        auto* frame = new BSelectedRectItem(clip, glPreview);
        if (kind == qma::ClipThreeSeries) {
            frame->SetRectControlStatus(false, false, true);
        }
        item = frame;
    }
    if (item) {
        if (auto* frame = qobject_cast<BSelectedRectItem*>(item)) {
            connect(frame, &BGraphicsItem::SignalRectRotateChanged, this,
                    &BGraphicsScene::SignalGraphicsItemRotateChanged);
            connect(frame, &BGraphicsItem::SignalRectTranslationChanged, this,
                    &BGraphicsScene::SignalGraphicsItemTranslationChanged);
            connect(frame, &BGraphicsItem::SignalRectScaleChanged, this,
                    &BGraphicsScene::SignalGraphicsItemScaleChanged);
            connect(frame, &BGraphicsItem::SignalItemPropertyChanged, this, &BGraphicsScene::SignalItemChanged);
        } else if (auto* tailor = qobject_cast<BTailorRectItem*>(item)) {
            connect(tailor, &BTailorRectItem::SignalTailorChanged, this,
                    &BGraphicsScene::SignalGraphicsTailorItemtChanged);
            connect(tailor, &BGraphicsItem::SignalItemPropertyChanged, this, &BGraphicsScene::SignalItemChanged);
        }
        connect(item, &BGraphicsItem::SignalSaveCurrentOperator, this,
                &BGraphicsScene::SignalGraphicsItemOperatorFinished);
        connect(item, &BGraphicsItem::SignalMaskItemValueChanged, this,
                &BGraphicsScene::SignalGraphicsMaskValueChanged);
    }
    const long long id = clip->GetId();
    Entry& entry = clipItems[id];
    if (entry.clip != clip) {
        // Another clip held this id before (ids can come from a record):
        // its item goes with the entry.
        if (entry.item && entry.item != item) {
            if (entry.item == selectedItem) {
                CancelSingleSelectedItem();
            }
            delete entry.item;
        }
        entry.clip = clip;
        connect(clip.data(), &QObject::destroyed, this, [this, id] { ForgetClip(id); });
    }
    entry.item = item;
    return item;
}

void BGraphicsScene::ForgetClip(long long id)
{
    auto it = clipItems.find(id);
    if (it == clipItems.end() || it->clip) {
        return;  // another live clip holds the id now
    }
    BGraphicsItem* item = it->item;
    clipItems.erase(it);
    if (item == selectedItem) {
        CancelSingleSelectedItem();
    }
    delete item;
}

bool BGraphicsScene::AddItemClip(QPointer<BClip> clip)
{
    if (!clip) {
        return false;
    }
    CancelCurrentSelecetedItems();
    if (EntryOf(clip)) {
        return false;
    }
    CreateGraphicsItem(clip, clickedItemType);
    return true;
}

bool BGraphicsScene::RemoveItemClip(QPointer<BClip> clip)
{
    if (!clip) {
        return false;
    }
    currentClips.removeOne(clip);
    Entry* entry = EntryOf(clip);
    if (!entry) {
        return false;
    }
    BGraphicsItem* item = entry->item;
    disconnect(clip.data(), &QObject::destroyed, this, nullptr);
    clipItems.remove(clip->GetId());
    if (item && item == selectedItem) {
        CancelSingleSelectedItem();
    }
    delete item;
    return true;
}

void BGraphicsScene::ChangeClipsItemType(ClickedItemType type, QList<QPointer<BClip>> clips)
{
    if (type == clickedItemType) {
        return;
    }
    clickedItemType = type;
    for (const QPointer<BClip>& clip : clips) {
        ChangeClipItemType(type, clip);
    }
}

void BGraphicsScene::ChangeClipItemType(ClickedItemType type, QPointer<BClip> clip)
{
    Entry* entry = EntryOf(clip);
    if (!entry || !entry->item || entry->item->ItemType() == type) {
        return;
    }
    const bool wasSelected = entry->item == selectedItem;
    if (wasSelected) {
        CancelSingleSelectedItem();
    }
    delete entry->item;
    entry->item = nullptr;
    BGraphicsItem* item = CreateGraphicsItem(clip, type);
    if (!wasSelected || !IsUnderPreview(clip)) {
        return;
    }
    UpdateClipItemInfo(clip, type == ItemTailorRect);
    if (item) {
        SetSingleSelectedItem(item);
    }
}

bool BGraphicsScene::UpdateClickedItemType(QPointer<BClip> clip)
{
    Entry* entry = EntryOf(clip);
    if (!entry || !IsUnderPreview(clip)) {
        return false;
    }
    const qma::QmClipType kind = clip->GetClipType();
    if (kind != qma::ClipVideo && kind != qma::ClipPicture) {
        return true;
    }
    if (!entry->item) {
        return false;  // a mask from an image file: nothing to show
    }
    if (entry->item->ItemType() == clickedItemType) {
        return true;
    }
    if (entry->item->ItemType() == ItemOrdinary && clickedItemType == ItemSelectedRect) {
        return false;
    }
    ChangeClipItemType(clickedItemType, clip);
    return true;
}

// ---------------------------------------------------------------- selection from the timeline

bool BGraphicsScene::SetCurrentSelectedClips(QList<QPointer<BClip>> clips)
{
    if (clips.isEmpty()) {
        CancelCurrentSelecetedItems();
        currentClips.clear();
        return false;
    }
    if (clips.size() == currentClips.size()) {
        bool same = true;
        for (const QPointer<BClip>& clip : clips) {
            if (!currentClips.contains(clip)) {
                same = false;
                break;
            }
        }
        if (same) {
            if (clips.size() == 1 && !IsDisableClip(clips.first())) {
                UpdateClickedItemType(clips.first());
            }
            return false;
        }
    }
    currentClips.clear();
    CancelCurrentSelecetedItems();
    if (clips.size() == 1) {
        const QPointer<BClip> clip = clips.first();
        if (IsDisableClip(clip)) {
            return true;
        }
        if (UpdateClickedItemType(clip)) {
            if (BGraphicsItem* item = ItemOf(clip)) {
                item->UpdateItemRect(CanvasSize().width(), CanvasSize().height(), clickedItemType == ItemTailorRect);
                SetSingleSelectedItem(item);
            }
        }
        currentClips.append(clip);
        return true;
    }
    for (const QPointer<BClip>& clip : clips) {
        if (clip) {
            currentClips.append(clip);
        }
    }
    SetMultiSelectedClip(currentClips);
    return true;
}

bool BGraphicsScene::SetMultiSelectedClip(QList<QPointer<BClip>> clips)
{
    if (clips.isEmpty()) {
        return false;
    }
    CreateMultiSelectedItem();
    multiSelectItem->SetMultiCurrentClips(clips, CanvasSize());
    return true;
}

// ---------------------------------------------------------------- preview refreshes

void BGraphicsScene::UpdateClipItemInfo(QPointer<BClip> clip, bool tailorUpdate)
{
    if (!clip || !glPreview) {
        return;
    }
    if (!IsUnderPreview(clip)) {
        if (clip == selectedItemClip && selectedItem) {
            CancelSingleSelectedItem();
        }
        return;
    }
    Entry* entry = EntryOf(clip);
    if (!entry || !entry->item) {
        return;
    }
    BGraphicsItem* item = entry->item;
    item->UpdateItemRect(CanvasSize().width(), CanvasSize().height(), tailorUpdate);
    if (!selectedItem && currentClips.size() == 1 && currentClips.first() == clip && item->Clip() == clip &&
        !multiSelectItem) {
        SetSingleSelectedItem(item);
    }
}

void BGraphicsScene::UpdateAllClipItemInfo(bool tailorUpdate)
{
    const QSize size = CanvasSize();
    for (const Entry& entry : qAsConst(clipItems)) {
        if (!entry.clip) {
            continue;
        }
        if (!IsUnderPreview(entry.clip)) {
            if (entry.item && entry.item == selectedItem) {
                CancelSingleSelectedItem();
            }
        } else if (entry.item) {
            entry.item->UpdateItemRect(size.width(), size.height(), tailorUpdate);
        }
    }
}

void BGraphicsScene::UpdateMultiClipItemInfo(QList<QPointer<BClip>> clips)
{
    if (clips.isEmpty()) {
        return;
    }
    QList<QPointer<BClip>> known;
    for (const QPointer<BClip>& clip : clips) {
        if (clip && EntryOf(clip)) {
            known << clip;
        }
    }
    if (known.isEmpty()) {
        DeleteMultiSelectedItem();
        return;
    }
    if (!multiSelectItem) {
        CreateMultiSelectedItem();
        multiSelectItem->SetMultiCurrentClips(clips, CanvasSize());
    }
    multiSelectItem->UpdateSingleClipItems(known, CanvasSize());
}

// ---------------------------------------------------------------- presses

void BGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (isAssetPreview) {
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    KvShortCutManager* shortcuts = KvShortCutManager::Instance();
    multiAddMode = shortcuts &&
                   shortcuts->CheckConstShortcutModifiers(event->modifiers(), KvShortCutManager::MultipleSelect);
    if (!multiAddMode) {
        multiAddedClips.clear();
    }
    const QPointF pos = event->scenePos();
    if (multiAddMode && selectedItemClip) {
        if (selectedItemClip->GetClipType() == qma::ClipThreeSeries) {
            CancelSingleSelectedItem();
        } else if (!AddSingleClipToMultiItem(selectedItemClip)) {
            return;
        }
    }
    if (!multiAddMode && multiSelectItem) {
        if (multiSelectItem->IsClickedItem(pos)) {
            removeItem(multiSelectItem);
            multiSelectItem->setSelected(true);
            addItem(multiSelectItem);
            NoticeCurrentSelectedClipsChanged();
            QGraphicsScene::mousePressEvent(event);
            return;
        }
        DeleteMultiSelectedItem();
    }
    GetClickedClipItem(pos);
    NoticeCurrentSelectedClipsChanged();
    QGraphicsScene::mousePressEvent(event);
}

QList<QPointer<BGraphicsItem>> BGraphicsScene::GetOptionalClipInfoList(bool multiMode)
{
    QMap<int, QPointer<BGraphicsItem>> byTrack;
    for (const Entry& entry : qAsConst(clipItems)) {
        if (!entry.item || !entry.clip || !IsUnderPreview(entry.clip)) {
            continue;
        }
        if (multiMode && entry.clip->GetClipType() == qma::ClipThreeSeries) {
            continue;
        }
        if (multiSelectItem && multiSelectItem->IsContainClipItem(entry.clip)) {
            continue;
        }
        const int track = entry.clip->GetTrackIndex();
        if (!byTrack.contains(track)) {
            byTrack.insert(track, entry.item);
        }
    }
    return byTrack.values();
}

void BGraphicsScene::GetClickedClipItem(QPointF scenePos)
{
    const QSize size = CanvasSize();
    QPointer<BGraphicsItem> hit;
    for (const QPointer<BGraphicsItem>& item : GetOptionalClipInfoList(multiAddMode)) {
        if (!item) {
            continue;
        }
        item->UpdateItemRect(size.width(), size.height(), !multiAddMode);
        if (item->IsClickedItem(scenePos, multiAddMode)) {
            hit = item;
            break;
        }
    }
    const bool live = hit && hit->Clip();
    if (multiAddMode) {
        if (live) {
            AddSingleClipToMultiItem(hit->Clip());
        } else {
            multiAddedClips.clear();
            CancelSingleSelectedItem();
            DeleteMultiSelectedItem();
        }
        return;
    }
    if (live) {
        if (multiSelectItem) {
            CancelMultiSelectedItem();
        }
        if (hit) {
            SetSingleSelectedItem(hit);
        }
    } else {
        CancelCurrentSelecetedItems();
    }
}

bool BGraphicsScene::AddSingleClipToMultiItem(QPointer<BClip> clip)
{
    if (!clip || multiAddedClips.contains(clip) || !multiAddMode) {
        return false;
    }
    if (clip == selectedItemClip && selectedItem) {
        CancelSingleSelectedItem();
    }
    CreateMultiSelectedItem();
    multiAddedClips.append(clip);
    multiSelectItem->SetMultiCurrentClips(multiAddedClips, CanvasSize());
    return true;
}

void BGraphicsScene::NoticeCurrentSelectedClipsChanged()
{
    currentClips.clear();
    if (multiSelectItem) {
        currentClips = multiSelectItem->CurrentClips();
    } else if (selectedItem && selectedItemClip) {
        currentClips.append(selectedItemClip);
    }
    emit SignalGraphicsItemClicked(currentClips);
}

// ---------------------------------------------------------------- keys and limits

void BGraphicsScene::ChangeSelecetedItemsPos(Qt::Key key)
{
    lastNudgeKey = key;
    if (multiSelectItem) {
        multiSelectItem->ChangeMultiItemsPos(key);
        return;
    }
    if (currentClips.size() == 1 && selectedItem && currentClips.first() && EntryOf(currentClips.first()) &&
        IsUnderPreview(currentClips.first())) {
        selectedItem->ChangeSingleItemPos(key);
    }
}

void BGraphicsScene::ReCalThreeSeriesLimitPos()
{
    for (const Entry& entry : qAsConst(clipItems)) {
        if (!entry.item || !entry.clip || entry.clip->GetClipType() != qma::ClipThreeSeries) {
            continue;
        }
        if (auto* frame = qobject_cast<BSelectedRectItem*>(entry.item)) {
            if (frame->scene() != this) {
                addItem(frame);
            }
            frame->UpdateItemMoveRangePos();
        }
    }
}
