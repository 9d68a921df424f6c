// What the window relays between the media bin, the monitor and the track
// list: materials to place, files removed, renamed, deleted or put back,
// lost files found again, and clip selections made on the monitor.
#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"

namespace {

// Ends any preview and stops playback before clips change under it.
void StopTimeline()
{
    if (const QPointer<BTimeline> timeline =
            BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>()) {
        timeline->ExitPreview();
        timeline->Stop(false);
    }
}

}  // namespace

void BTimelineWidget::ConnectTrackList()
{
    using List = BTrackListWidget;
    connect(this, qOverload<const AssetItemInfo*>(&BTimelineWidget::sigAddItem), m_trackList,
            qOverload<const AssetItemInfo*>(&List::AddItem));
    connect(this, qOverload<const BAssetInfo&>(&BTimelineWidget::sigAddItem), m_trackList,
            qOverload<const BAssetInfo&>(&List::AddItem));
    connect(this, &BTimelineWidget::sigAddItems, m_trackList, &List::AddItems);
    connect(this, qOverload<const QString&>(&BTimelineWidget::sigRemoveItem), m_trackList,
            qOverload<const QString&>(&List::RemoveItem));
    connect(this, qOverload<qma::QmClipType>(&BTimelineWidget::sigRemoveItem), m_trackList,
            qOverload<qma::QmClipType>(&List::RemoveItem));
    connect(this, &BTimelineWidget::sigAddTtsItem, m_trackList, &List::AddTtsItem);
    connect(this, &BTimelineWidget::sigRestoreLostFile, m_trackList, &List::OnLostFileRestored);
    connect(m_config, &BTimelineWidgetConfig::sigShotClipSelected, this, &BTimelineWidget::slotShotClipSelected);
}

void BTimelineWidget::SlotRenameAsset(const QString& oldpath, const QString& newpath)
{
    StopTimeline();
    m_trackList->ChangeClipsSrcPath(oldpath, newpath);
}

void BTimelineWidget::SlotDeleteAsset(const QString& asset_path)
{
    StopTimeline();
    m_trackList->ChangeClipsToSrcMissing({asset_path});
}

// A file put back is checked the same way: its clips get their kind again.
void BTimelineWidget::SlotPutbackAsset(const QString& asset_path) { SlotDeleteAsset(asset_path); }

void BTimelineWidget::slotShotClipSelected(const QString& clipId) { emit sigShotClipSelected(clipId); }

void BTimelineWidget::SetClipSelect(QPointer<BClip> clip, bool setSelect, bool exclusive)
{
    m_config->setClipSelect(clip.data(), setSelect, exclusive);
}

void BTimelineWidget::SetClipsSelect(QList<QPointer<BClip>> clips, bool setSelect)
{
    m_config->setClipsSelect(clips, setSelect);
}
