#include "CKvHttpGetEffectManager.h"

#include "KvHttp.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

CKvHttpGetEffectManager* CKvHttpGetEffectManager::getInstance()
{
    static CKvHttpGetEffectManager* instance = [] {
        auto* m = new CKvHttpGetEffectManager();
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return instance;
}

void CKvHttpGetEffectManager::close() { m_closed = true; }

bool CKvHttpGetEffectManager::fetch(const QString& url, const QString& localPath, const QString& key, Signal signal)
{
    if (url.isEmpty() || m_closed)
        return false;
    QPointer<CKvHttpGetEffectManager> self(this);
    auto finish = [self, key, signal](bool ok) {
        if (self && !self->m_closed)
            emit(self.data()->*signal)(key, ok);
    };
    kivo::Http::Get(url)->Finished(
        [finish, localPath, key](const kivo::Http::Response& r) {
            if (localPath.isEmpty()) {
                KLOG_WARN("download of {} has no target file", key.toStdString());
                finish(false);
                return;
            }
            QDir().mkpath(QFileInfo(localPath).absolutePath());
            QSaveFile file(localPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(r.body) != r.body.size() || !file.commit()) {
                KLOG_ERROR("cannot write download {} to {}: {}", key.toStdString(), localPath.toStdString(),
                           file.errorString().toStdString());
                finish(false);
                return;
            }
            finish(true);
        },
        [finish, key](const kivo::Http::Error& e) {
            KLOG_WARN("download of {} failed: {} {}", key.toStdString(), e.code, e.message.toStdString());
            finish(false);
        },
        this);
    return true;
}

bool CKvHttpGetEffectManager::downLoadAssetBag(const SKvEffectInfo& info)
{
    const QString url = info.downloadUrl.isEmpty() ? info.previewVideoUrl : info.downloadUrl;
    return fetch(url, info.bagLocalPath, info.id, &CKvHttpGetEffectManager::signalloadAssetBagFinish);
}

bool CKvHttpGetEffectManager::downLoadAssetBag(const AssetItemInfo& info)
{
    return fetch(info.downloadUrl, info.bagLocalPath, info.materialId,
                 &CKvHttpGetEffectManager::signalloadAssetBagFinish);
}

bool CKvHttpGetEffectManager::downLoadAssetCover(const SKvEffectInfo& info)
{
    return fetch(info.coverUrl, info.coverLocalPath, info.id, &CKvHttpGetEffectManager::signalLoadAssetFinish);
}

bool CKvHttpGetEffectManager::downLoadAssetCover(const AssetItemInfo& info, const bool& keyedBySid)
{
    return fetch(info.coverUrl, info.coverLocalPath, keyedBySid ? info.musicSid : info.materialId,
                 &CKvHttpGetEffectManager::signalLoadAssetFinish);
}

bool CKvHttpGetEffectManager::downLoadAssetStaticCover(const SKvEffectInfo& info)
{
    return fetch(info.staticCoverUrl, info.staticCoverLocalPath, info.id,
                 &CKvHttpGetEffectManager::signalLoadStaticAssetFinish);
}

bool CKvHttpGetEffectManager::downLoadFontBag(const SKvEffectInfo& info)
{
    return fetch(info.fontUrl, info.fontLocalPath, info.id, &CKvHttpGetEffectManager::signalLoadFontFinish);
}

bool CKvHttpGetEffectManager::downLoadSubAssetBag(const AssetItemInfo& info)
{
    return fetch(info.bagUrl, info.bagPath, info.materialId, &CKvHttpGetEffectManager::signalloadAssetSubBagFinish);
}
