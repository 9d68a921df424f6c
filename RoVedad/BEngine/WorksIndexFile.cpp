#include "WorksIndexFile.h"

#include "BDraftManager.h"
#include "DraftFiles.h"
#include "DraftIndexFile.h"
#include "KivoLog.h"

#include <QDir>
#include <QJsonArray>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

namespace worksindex {

const char* const kFileName = "worksInfo.json";
const char* const kKey = "worksInfos";

namespace {

QMutex& indexLock()
{
    static QMutex lock;
    return lock;
}

// A damaged index keeps what can still be read of its entries.
QJsonArray rebuild(const QByteArray& damaged)
{
    const QJsonArray entries = draftindex::SalvageEntries(damaged);
    KLOG_WARN("works index rebuilt with {} readable entries", entries.size());
    return entries;
}

}  // namespace

bool Modify(const QString& root, const std::function<bool(QJsonArray&)>& change)
{
    QMutexLocker locker(&indexLock());
    // Other processes (a second editor, the start page of another instance)
    // write the same file.
    QLockFile lock(IndexPath(root) + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        KLOG_ERROR("works index {} is locked by another writer", IndexPath(root).toStdString());
        return false;
    }
    return draftindex::ModifyIndexFile(IndexPath(root), kKey, change, rebuild, true);
}

QString IndexPath(const QString& root) { return root + QLatin1Char('/') + QLatin1String(kFileName); }

QString WorkFolderOf(const QString& root, const QString& id)
{
    if (!BDraftManager::isDraftId(id)) {
        KLOG_ERROR("work id {} is not a UUID", id.toStdString());
        return QString();
    }
    const QString folder = QDir::cleanPath(root + QStringLiteral("/works/") + id);
    if (!draftfiles::StaysUnder(folder, root))
        return QString();
    return folder;
}

bool Update(const QString& root, const QString& id, const std::function<bool(QJsonObject&)>& change)
{
    if (!BDraftManager::isDraftId(id)) {
        KLOG_ERROR("works index not changed: work id {} is not a UUID", id.toStdString());
        return false;
    }
    return Modify(root, [&](QJsonArray& entries) {
        for (int i = 0; i < entries.size(); ++i) {
            QJsonObject entry = entries.at(i).toObject();
            if (!entries.at(i).isObject() || entry.value("id").toString() != id)
                continue;
            if (!change(entry))
                return false;
            entries.replace(i, entry);
            return true;
        }
        QJsonObject entry;
        if (!change(entry) || entry.isEmpty())
            return false;
        entry.insert("id", id);
        entries.append(entry);
        return true;
    });
}

bool Remove(const QString& root, const QString& id)
{
    return Modify(root, [&](QJsonArray& entries) {
        bool removed = false;
        for (int i = entries.size() - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value("id").toString() == id) {
                entries.removeAt(i);
                removed = true;
            }
        }
        return removed;
    });
}

}  // namespace worksindex
