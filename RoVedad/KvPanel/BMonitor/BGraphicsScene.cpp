#include "BGraphicsScene.h"

#include <QGraphicsSceneMouseEvent>

#include "BClip.h"
#include "CQmPreviewWidget.h"

BGraphicsScene::BGraphicsScene(QObject* parent) : QGraphicsScene(parent) {}

bool BGraphicsScene::IsDisableClip(const QPointer<BClip>& clip) const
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

void BGraphicsScene::AddItemClip(QPointer<BClip> clip)
{
    if (clip && !m_itemClips.contains(clip)) {
        m_itemClips.append(clip);
    }
}

void BGraphicsScene::RemoveItemClip(QPointer<BClip> clip) { m_itemClips.removeAll(clip); }

void BGraphicsScene::SetCurrentSelectedClips(QList<QPointer<BClip>> clips) { m_selected = clips; }

void BGraphicsScene::CancelCurrentSelecetedItems() { ++m_cancelCount; }

void BGraphicsScene::ChangeClipsItemType(ClickedItemType type, QList<QPointer<BClip>> clips)
{
    m_itemType = type;
    m_selected = clips;
}

void BGraphicsScene::UpdateClipItemInfo(QPointer<BClip>, bool) { ++m_refreshCount; }

void BGraphicsScene::UpdateAllClipItemInfo(bool) { ++m_refreshCount; }

void BGraphicsScene::UpdateMultiClipItemInfo(QList<QPointer<BClip>>) { ++m_refreshCount; }

void BGraphicsScene::ChangeSelecetedItemsPos(Qt::Key key) { m_lastNudgeKey = key; }

void BGraphicsScene::ReCalThreeSeriesLimitPos() {}

void BGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_previewing) {
        event->ignore();
        return;
    }
    QGraphicsScene::mousePressEvent(event);
}
