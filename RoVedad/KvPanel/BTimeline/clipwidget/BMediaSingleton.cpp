#include "BMediaSingleton.h"

#include "BEngineManager.h"
#include "KivoLog.h"

#include <QFile>
#include <QPointer>

#include <sys/stat.h>

namespace {
QPointer<BMediaSingleton> gInstance;
}

BMediaSingleton::BMediaSingleton(QObject* parent) : QObject(parent) {}

BMediaSingleton::~BMediaSingleton() = default;

BMediaSingleton* BMediaSingleton::instance() { return gInstance.data(); }

void BMediaSingleton::setInstance(BMediaSingleton* instance) { gInstance = instance; }

BMediaSingleton* BMediaSingleton::obtain()
{
    if (!gInstance) {
        gInstance = new BMediaSingleton(BEngineManager::Inst());
    }
    return gInstance.data();
}

QString BMediaSingleton::KeyOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    const long long mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return path + QLatin1Char('\n') + QString::number(static_cast<long long>(st.st_size)) + QLatin1Char('\n') +
           QString::number(mtimeNs);
}

bool BMediaSingleton::GetMediaInfo(const QString& path, qma::QmMediaInfo& info)
{
    const QString key = KeyOf(path);
    if (key.isEmpty())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.cend()) {
            info = it.value();
            return true;
        }
    }
    // Probed outside the lock: two threads may probe one new file at once
    // and both store the same record.
    BEngineManager* engine = BEngineManager::Inst();
    qma::QmMediaInfo probed;
    ++m_probes;
    if (!engine || !engine->GetMediaInfo(path, probed)) {
        KLOG_WARN("media information of {} not available{}", path.toStdString(), engine ? "" : " (no engine)");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.insert(key, probed);
    info = probed;
    return true;
}
