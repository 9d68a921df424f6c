// The main window's share of the project: the keys it adds to every draft
// snapshot and restores from it, the auto-save tip, the hand-off of
// materials to the timeline, and the report of how long the tracks took to
// lay out.
#include "CKvMainEditWindow.h"

#include "BAssetInfo.h"
#include "BClip.h"
#include "BEngineManager.h"
#include "BMaterialInst.h"
#include "BTimelineWidget.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "KvRecords.h"
#include "KvUtils.h"
#include "SensorsDataManager.h"
#include "ToBAssetInfo.h"

#include <KivoLog.h>

#include <QJsonArray>
#include <QLabel>
#include <QTime>

namespace {

const QString kMainWindowKey = QStringLiteral("mainWindow");
const QString kBrowserFilesKey = QStringLiteral("browserPanelFiles");
const QString kCreatedVersionKey = QStringLiteral("draftCreatedVersion");

BDraftManager* draftManager()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine ? engine->getDraftManager() : nullptr;
}

// "1" for audio, "2" otherwise.
std::string materialType(bool audio) { return audio ? "1" : "2"; }

// "1" local, "3" hot meme, "4" library music or sound effect, "2" otherwise.
std::string materialSource(int videoType, int audioType, bool hotMeme)
{
    if (videoType == videoSpecificTypeLocal || audioType == audioSpecificTypeLocal)
        return "1";
    if (hotMeme)
        return "3";
    if (audioType == audioSpecificTypeLibraryBgm || audioType == audioSpecificTypeLibrarySoundEffect)
        return "4";
    return "2";
}

std::string msText(qint64 ms) { return utils::FormatMsToStringSimplify(ms).toStdString(); }

}  // namespace

// --- Snapshot keys -----------------------------------------------------------------------

void CKvMainEditWindow::slot_timeLineWidget_saveDraft(QJsonObject& snapshot)
{
    QJsonObject mainWindow;
    mainWindow.insert(kBrowserFilesKey, browserPanel->pageAsset()->getAssetsJsonArray());
    snapshot.insert(kMainWindowKey, mainWindow);
    if (BDraftManager* drafts = draftManager()) {
        const QString version = drafts->version();
        if (version != QLatin1String("0.0.0"))
            snapshot.insert(kCreatedVersionKey, version);
    }
    BMaterialInst::Inst()->ToJson(snapshot);
}

void CKvMainEditWindow::slot_timeLineWidget_readDraft(QJsonObject& snapshot)
{
    const QJsonObject mainWindow = snapshot.value(kMainWindowKey).toObject();
    QJsonArray files = mainWindow.value(kBrowserFilesKey).toArray();
    browserPanel->pageAsset()->initListByDraft(files);
    const QJsonValue version = snapshot.value(kCreatedVersionKey);
    BDraftManager* drafts = draftManager();
    if (version.isString() && drafts)
        drafts->setVersion(version.toString());
    BMaterialInst::Inst()->FromJson(snapshot);
}

void CKvMainEditWindow::slot_engine_autosavedraft(int result)
{
    if (result != 0)
        return;
    const QString time = QTime::currentTime().toString(Qt::TextDate);
    autoSaveTip->setText(time + QLatin1Char(' ') + tr("auto saved"));
    KLOG_DEBUG("slot_engine_autosavedraft {}", time.toStdString());
}

// --- Materials ------------------------------------------------------------------------------

void CKvMainEditWindow::OnSignalAddItem(const AssetItemInfo* item)
{
    if (!item)
        return;
    SensorsDataManager::Pairs pairs = {{"add_method", "2"}};
    const auto& points = BMaterialInst::Inst()->InOutPoints();
    const auto found = points.constFind(item->srcPath);
    std::string clipped = "2";
    if (found == points.cend()) {
        emit timelineWidget->sigAddItem(item);
    } else {
        pairs.push_back({"clip_time", msText(found->trimIn) + "--" + msText(found->trimOut)});
        BAssetInfo asset;
        ToBAssetInfo(item, asset);
        asset.properties.insert(1001, QVariant::fromValue<qint64>(found->trimIn));
        asset.properties.insert(1002, QVariant::fromValue<qint64>(found->trimOut));
        emit timelineWidget->sigAddItem(asset);
        clipped = "1";
    }
    pairs.push_back({"whether_clipped", clipped});
    pairs.push_back({"material_type", materialType(item->itemType == assetItemTypeLocalAudio)});
    pairs.push_back({"material_source", materialSource(item->videoType, item->audioType, item->categoryItemType == 8)});
    pairs.push_back({"raw_material_deration", msText(item->duration)});
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.add.click", pairs, false);
}

void CKvMainEditWindow::OnSignalPlayerAddItem(const BAssetInfo& asset)
{
    SensorsDataManager::Pairs pairs = {{"add_method", "1"}};
    const auto& points = BMaterialInst::Inst()->InOutPoints();
    const auto found = points.constFind(asset.srcPath);
    if (found != points.cend())
        pairs.push_back({"clip_time", msText(found->trimIn) + "--" + msText(found->trimOut)});
    pairs.push_back({"whether_clipped", found != points.cend() ? "1" : "2"});
    pairs.push_back({"material_type", materialType(asset.type == 2)});
    pairs.push_back({"material_source", materialSource(asset.videoType, asset.audioType, asset.assetItemType == 8)});
    pairs.push_back({"raw_material_deration", msText(asset.duration)});
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.add.click", pairs, false);
    emit timelineWidget->sigAddItem(asset);
}

void CKvMainEditWindow::onBrowserPreview(const AssetItemInfo* item, long long time)
{
    if (!item)
        return;
    previewMaterialKey = item->srcPath;
    const auto& points = BMaterialInst::Inst()->InOutPoints();
    const auto found = points.constFind(previewMaterialKey);
    const qint64 trimIn = found == points.cend() ? 0 : found->trimIn;
    const qint64 trimOut = found == points.cend() ? 0 : found->trimOut;
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline())
            timeline->OnAssetPreview(item, time, trimIn, trimOut);
    }
}

void CKvMainEditWindow::onPreviewTrimChanged(const long long& trimIn, const long long& trimOut)
{
    KLOG_DEBUG("preview trim changed: in {} out {}", trimIn, trimOut);
    const MaterialInOutPoint point{previewMaterialKey, trimIn, trimOut};
    BMaterialInst* table = BMaterialInst::Inst();
    if (table->InOutPoints().contains(previewMaterialKey))
        table->UpdateInOutPoints(previewMaterialKey, point);
    else
        table->AddInOutPoints(previewMaterialKey, point);
}

// --- Track report ------------------------------------------------------------------------------

void CKvMainEditWindow::OnTrackStart(QString) {}

void CKvMainEditWindow::OnTrackFinished(int trackCount, int clipCount)
{
    if (!editingClock)
        return;
    browserPanel->OnTimelineDidLoad();
    QString firstVideoId;
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
            if (QPointer<BClip> first = timeline->GeFirstVideo())
                firstVideoId = QString::number(first->GetId());
        }
    }
    KLOG_DEBUG("OnTrackFinished 进入主编辑器方式 发送 clipId = {}", firstVideoId.toStdString());
    browserPanel->OnShotClipSelected(firstVideoId);
    reportTrackData(1, trackCount, clipCount);
}

void CKvMainEditWindow::reportTrackData(int status, int trackCount, int clipCount)
{
    if (!editingClock)
        return;
    BDraftManager* drafts = draftManager();
    const QString draftId = drafts ? drafts->uid() : QString();
    const QString cloudDraftId = BDraftManager::getCloudDraftId();
    const QString draftName = drafts ? drafts->draftName() : QString();
    const qint64 elapsed = editingClock->isValid() ? editingClock->elapsed() : 0;
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.status.show",
                                                {{"track_status", std::to_string(status)},
                                                 {"draft_id", draftId.toStdString()},
                                                 {"cloud_draft_id", cloudDraftId.toStdString()},
                                                 {"draft_name", draftName.toStdString()},
                                                 {"track_count", std::to_string(trackCount)},
                                                 {"clip_count", std::to_string(clipCount)},
                                                 {"duration", std::to_string(elapsed)}},
                                                false);
    KLOG_INFO("主编辑器铺轨耗时: draft_id = {},  cloud_draft_id = {}, draftName = {}, trackCounts = {}, clipCount = "
              "{}, 耗时 = {}ms",
              draftId.toStdString(), cloudDraftId.toStdString(), draftName.toStdString(), trackCount, clipCount,
              elapsed);
    delete editingClock;
    editingClock = nullptr;
}
