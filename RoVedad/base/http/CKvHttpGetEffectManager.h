// Downloads of material packages, fonts and covers through the shared HTTP
// client. Every completion arrives on the GUI thread as one of the signals
// (id or key, ok); ok means the file has been written. A file is written
// under a temporary name and renamed into place, replacing an older one.
#pragma once

#include "KvRecords.h"

#include <QObject>
#include <QSet>
#include <QString>

class CKvHttpGetEffectManager : public QObject {
    Q_OBJECT
public:
    static CKvHttpGetEffectManager* getInstance();

    // downloadUrl, or previewVideoUrl when it is empty, into bagLocalPath.
    bool downLoadAssetBag(const SKvEffectInfo& info);
    // downloadUrl into bagLocalPath, keyed by materialId.
    bool downLoadAssetBag(const AssetItemInfo& info);
    // coverUrl into coverLocalPath.
    bool downLoadAssetCover(const SKvEffectInfo& info);
    // coverUrl into coverLocalPath, keyed by musicSid or materialId.
    bool downLoadAssetCover(const AssetItemInfo& info, const bool& keyedBySid);
    // staticCoverUrl into staticCoverLocalPath.
    bool downLoadAssetStaticCover(const SKvEffectInfo& info);
    // fontUrl into fontLocalPath.
    bool downLoadFontBag(const SKvEffectInfo& info);
    // bagUrl into bagPath, keyed by materialId.
    bool downLoadSubAssetBag(const AssetItemInfo& info);

    // Stops taking downloads (application shutdown); running ones end quietly.
    void close();

signals:
    void signalloadAssetBagFinish(const QString& id, bool ok);
    void signalLoadFontFinish(const QString& id, bool ok);
    void signalloadAssetSubBagFinish(const QString& id, bool ok);
    void signalLoadAssetFinish(const QString& id, bool ok);
    void signalLoadStaticAssetFinish(const QString& id, bool ok);

private:
    using Signal = void (CKvHttpGetEffectManager::*)(const QString&, bool);
    CKvHttpGetEffectManager() = default;
    bool fetch(const QString& url, const QString& localPath, const QString& key, Signal signal);

    bool m_closed = false;
};
