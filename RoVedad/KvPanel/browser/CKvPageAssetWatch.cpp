// File watching and relinking of the media bin: the monitor's reports
// (renamed, deleted, put back), the user's relink of a lost record, and the
// use counts that follow the timeline's clips.
#include "CKvPageAsset.h"

#include <QFileDialog>
#include <QFileInfo>

#include "BClip.h"
#include "CKvReminderWidget.h"
#include "FSMonitor.h"
#include "KivoLog.h"

namespace {
bool IsControlOrCoverKind(int kind)
{
    return kind == assetItemTypeLocalAudio || kind == assetItemTypeLocalImage || kind == assetItemTypeImageMaterial;
}

// The cover of a record that came back, by the extension of its path.
void SetCoverByExtension(AssetItemInfo& info, const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (IMAGE_FORMAT.contains(ext))
        info.coverPixmap = QPixmap(path).scaledToHeight(80, Qt::SmoothTransformation);
    else if (AUDIO_FORMAT.contains(ext))
        info.coverPixmap = QPixmap(QStringLiteral(":/res/svg/browser/icon_audio_72x72.svg"))
                               .scaledToWidth(72, Qt::SmoothTransformation);
}
}  // namespace

void CKvPageAsset::initFileMonitor()
{
    FSMonitor* monitor = FSMonitor::GetInstance();
    monitor->RemoveAllWatchingPathes();
    monitor->disconnect();
    connect(monitor, &FSMonitor::SigPathRenamed, this, &CKvPageAsset::SlotRenameAsset);
    connect(monitor, &FSMonitor::SigPathHasDeleted, this, &CKvPageAsset::SlotDeleteAsset);
    connect(monitor, &FSMonitor::SigPathHasPutback, this, &CKvPageAsset::SlotPutbackAsset);
    monitor->AddRenameFilter([](const QString& oldPath, const QString& newPath) {
        return QFileInfo(oldPath).suffix() == QFileInfo(newPath).suffix();
    });
    monitor->BringUp();
}

void CKvPageAsset::watchPath(const QString& path)
{
    // A path that names something other than a regular file (a FIFO, a
    // device, a folder) is never opened; a missing one is watched as deleted.
    if (path.isEmpty() || (QFileInfo::exists(path) && !KvIsRegularFile(path)))
        return;
    const bool ok = FSMonitor::GetInstance()->AddPath(path);
    KLOG_INFO("FSMonitor path {}, succ {}", path.toStdString(), ok);
}

void CKvPageAsset::unwatchIfUnused(const QString& path)
{
    if (path.isEmpty() || firstRecordOf(path, true) >= 0)
        return;
    FSMonitor::GetInstance()->RemovePath(path);
}

int CKvPageAsset::firstRecordOf(const QString& path, bool orLostPath) const
{
    for (int i = 0; i < m_assetList.size(); ++i) {
        const AssetItemInfo& info = m_assetList[i];
        if (info.srcPath == path || (orLostPath && info.isMissing && info.lostPath == path))
            return i;
    }
    return -1;
}

void CKvPageAsset::SlotRenameAsset(const QString& oldpath, const QString& newpath)
{
    if (!QFileInfo::exists(newpath)) {
        SlotDeleteAsset(oldpath);
        return;
    }
    const int index = firstRecordOf(oldpath, false);
    if (index < 0) {
        KLOG_ERROR("Not found path {} in m_assetList.", oldpath.toStdString());
        return;
    }
    AssetItemInfo probed = GetItemInfo(newpath, false, QString());
    if (!isSameInfo(m_assetList[index], probed)) {
        KLOG_ERROR("not same info");
        SlotDeleteAsset(oldpath);
        return;
    }
    holdFileHandleRemove(oldpath);
    holdFileHandle(newpath);
    // The record follows the file; when it was imported and last used stays.
    probed.importTime = m_assetList[index].importTime;
    probed.recentlyUsedTime = m_assetList[index].recentlyUsedTime;
    if (CKvIconItem* tile = tileOf(oldpath))
        probed.recentlyUsedTime = tile->info().recentlyUsedTime;
    m_assetList[index] = probed;
    UpdateIconItem(probed, oldpath);
    emit SigRenameAsset(oldpath, newpath);
}

void CKvPageAsset::SlotDeleteAsset(const QString& asset_path)
{
    const int index = firstRecordOf(asset_path, false);
    if (index < 0) {
        KLOG_ERROR("Not found path {} in m_assetList.", asset_path.toStdString());
        return;
    }
    AssetItemInfo& info = m_assetList[index];
    if (!info.isMissing) {
        info.isMissing = true;
        info.coverPixmap = lostCover();
        info.lostPath = asset_path;
        holdFileHandleRemove(asset_path);
        AssetItemInfo copy = info;
        if (CKvIconItem* tile = tileOf(asset_path))
            copy.recentlyUsedTime = tile->info().recentlyUsedTime;
        UpdateIconItem(copy, asset_path);
    }
    emit SigDeleteAsset(asset_path);
}

void CKvPageAsset::SlotPutbackAsset(const QString& asset_path)
{
    const int index = firstRecordOf(asset_path, true);
    if (index < 0) {
        KLOG_ERROR("Not found path {} in m_assetList.", asset_path.toStdString());
        return;
    }
    AssetItemInfo probed = GetItemInfo(asset_path, false, QString());
    if (!isSameInfo(m_assetList[index], probed)) {
        KLOG_ERROR("not same info");
        return;
    }
    probed.importTime = m_assetList[index].importTime;
    probed.recentlyUsedTime = m_assetList[index].recentlyUsedTime;
    if (CKvIconItem* tile = tileOf(asset_path))
        probed.recentlyUsedTime = tile->info().recentlyUsedTime;
    SetCoverByExtension(probed, asset_path);
    m_assetList[index] = probed;
    holdFileHandle(probed.srcPath);
    UpdateIconItem(probed, asset_path);
    emit SigPutbackAsset(asset_path);
}

void CKvPageAsset::UpdateIconItem(const AssetItemInfo& info, const QString& path)
{
    CKvIconItem* tile = tileOf(path);
    if (!tile)
        return;
    tile->setInfo(info);
    if (IsControlOrCoverKind(info.itemType) || info.isMissing)
        tile->setItemCoverPixmap(info.coverPixmap);
    else
        tile->getVideoCover();
    tile->setDuration(info.durationText);
    m_listWidget->update();
    tile->setText(info.itemName);
}

void CKvPageAsset::reloadItem()
{
    KIVO_LOG::ScopedFuncLogger scope(KIVO_LOG::gMainLogger, __FILE__, "void CKvPageAsset::reloadItem()", __LINE__);
    CKvIconItem* tile = m_listWidget ? m_listWidget->tileAt(m_listWidget->currentRow()) : nullptr;
    if (!tile || !tile->row())
        return;
    const AssetItemInfo info = tile->info();
    KLOG_INFO("Reload item, item's source path : {}, duration: {}, resolution: {}x{} ", info.srcPath.toStdString(),
              info.duration, info.height, info.width);
    try {
        const QStringList& list = info.itemType == assetItemTypeLocalAudio   ? AUDIO_FORMAT
                                  : info.itemType == assetItemTypeLocalImage ? IMAGE_FORMAT
                                                                             : VIDEO_FORMAT;
        QString patterns;
        for (const QString& ext : list)
            patterns += QStringLiteral("*.") + ext + QLatin1Char(' ');
        auto* dialog = new QFileDialog(this, QString(), QString(), QString());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowTitle(tr("Select file"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilter(QStringLiteral("Media Files (%1)").arg(patterns));
        dialog->setDirectory(m_importPath);
        const int row = m_listWidget->currentRow();
        connect(dialog, &QFileDialog::filesSelected, this,
                [this, row](const QStringList& files) { reloadSelectedFiles(files, row); });
        dialog->open();
    } catch (...) {
        KLOG_INFO("catch exception when reloading asset");
    }
}

void CKvPageAsset::reloadSelectedFiles(QStringList filePath, int index)
{
    if (filePath.isEmpty())
        return;
    QListWidgetItem* rowItem = m_listWidget->item(index);
    CKvIconItem* tile = rowItem ? qobject_cast<CKvIconItem*>(m_listWidget->itemWidget(rowItem)) : nullptr;
    if (!tile) {
        KLOG_INFO("curItem is nullptr!, filePaths {}", filePath.join(',').toStdString());
        return;
    }
    const AssetItemInfo old = tile->info();
    const QString newPath = filePath.first();
    m_importPath = QFileInfo(newPath).absolutePath();
    AssetItemInfo probed = GetItemInfo(newPath, false, QString());
    if (!isSameInfo(old, probed)) {
        CKvReminderWidget::Show(tr("Failed to reload asset"), this, QString());
        return;
    }
    const bool ok = FSMonitor::GetInstance()->AddPath(newPath);
    KLOG_INFO("FSMonitor path {}, succ {}", newPath.toStdString(), ok);

    if (isAssetExisted(newPath) && old.srcPath != newPath) {
        // Merges into the record already at that path.
        for (int i = m_listWidget->count() - 1; i >= 1; --i) {
            CKvIconItem* other = m_listWidget->tileAt(i);
            if (other && other != tile && other->info().srcPath == newPath) {
                if (tile->refCount() > 0) {
                    other->updateRefCount(false);
                    tile->setRefCount(0);
                }
                break;
            }
        }
        removeItem(rowItem, false);
    } else {
        const int at = deleteItemFromAssetList(old);
        holdFileHandle(newPath);
        probed.importTime = old.importTime;
        probed.recentlyUsedTime = old.recentlyUsedTime;
        tile->setInfo(probed);
        if (at < 0)
            m_assetList.append(probed);
        else
            m_assetList.insert(at, probed);
        if (probed.itemType == assetItemTypeLocalAudio) {
            tile->info().coverPixmap = QPixmap(QStringLiteral(":/res/svg/browser/icon_audio_72x72.svg"))
                                           .scaledToWidth(72, Qt::SmoothTransformation);
            tile->setItemCoverPixmap(tile->info().coverPixmap);
        } else if (probed.itemType == assetItemTypeLocalVideo) {
            tile->getVideoCover();
        } else {
            tile->setItemCover(newPath);
        }
        tile->setDuration(probed.durationText);
        tile->setText(probed.itemName);
        if (tile->refCount() > 0)
            tile->updateRefCount(false);
    }
    if (old.srcPath != newPath)
        unwatchIfUnused(old.srcPath);
    emit signalRestoreLostFile(old.srcPath, newPath);
}

void CKvPageAsset::updateAssetRefCount(BClip* clip, bool added)
{
    if (!clip || clip->GetTrackIndex() == -1 || !m_listWidget || m_listWidget->count() < 2)
        return;
    const QString file = clip->GetFileNamePath();
    const bool missing = clip->GetClipType() == 13;
    for (int i = 1; i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        if (!tile)
            continue;
        const AssetItemInfo& info = tile->info();
        bool match = info.srcPath == file;
        if (!match && missing) {
            const QString origin = clip->OriginSrcFile();
            match = !info.lostPath.isEmpty() ? info.lostPath == origin : info.srcPath == origin;
        }
        if (match) {
            tile->updateRefCount(added);
            return;
        }
    }
}

QList<AssetItemInfo> CKvPageAsset::CheckLocalAssetExists() const
{
    QList<AssetItemInfo> changed;
    for (const AssetItemInfo& info : m_assetList) {
        if ((!info.isMissing && !KvIsRegularFile(info.srcPath)) || (info.isMissing && KvIsRegularFile(info.lostPath)))
            changed.append(info);
    }
    return changed;
}

void CKvPageAsset::CheckLocalFileExistsAndNotifyTimeline()
{
    for (AssetItemInfo info : CheckLocalAssetExists()) {
        const QString path = info.isMissing ? info.lostPath : info.srcPath;
        const int index = firstRecordOf(path, true);
        if (info.isMissing) {
            info.isMissing = false;
            info.srcPath = info.lostPath;
            info.lostPath.clear();
            SetCoverByExtension(info, info.srcPath);
            holdFileHandle(info.srcPath);
        } else {
            info.isMissing = true;
            info.coverPixmap = lostCover();
            info.lostPath = info.srcPath;
            holdFileHandleRemove(info.srcPath);
        }
        if (index >= 0)
            m_assetList[index] = info;
        UpdateIconItem(info, path);
    }
}
