#include "BMediaSingleton.h"

#include "BEngineManager.h"
#include "KivoLog.h"

#include <QFileInfo>
#include <QPointer>

namespace {
QPointer<BMediaSingleton> gInstance;
}

BMediaSingleton::BMediaSingleton(QObject* parent)
    : QObject(parent)
{
}

BMediaSingleton::~BMediaSingleton() = default;

BMediaSingleton* BMediaSingleton::instance()
{
    return gInstance.data();
}

void BMediaSingleton::setInstance(BMediaSingleton* instance)
{
    gInstance = instance;
}

bool BMediaSingleton::GetMediaInfo(const QString& path, qma::QmMediaInfo& info)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString key = path.toLower() + QLatin1Char('|') + QString::number(file.lastModified().toSecsSinceEpoch());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.cend()) {
            info = it.value();
            return true;
        }
    }
    BEngineManager* engine = BEngineManager::Inst();
    qma::QmMediaInfo probed;
    if (!engine || !engine->GetMediaInfo(path, probed)) {
        KLOG_WARN("media information of {} not available{}", path.toStdString(), engine ? "" : " (no engine)");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.insert(key, probed);
    info = probed;
    return true;
}
