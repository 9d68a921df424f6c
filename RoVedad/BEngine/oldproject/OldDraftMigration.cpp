#include "OldDraftMigration.h"

#include "DraftIndexFile.h"
#include "KivoLog.h"
#include "PosUtil.h"
#include "WorksIndexFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oldproject {

namespace {

const char* const kDraftIndex = "draftInfo.json";
const char* const kDraftKey = "draftInfos";
const char* const kWorksIndex = "worksInfo.json";
const char* const kPartSuffix = ".kivo-part";

// One file through the kernel's copy; false on any short copy.
bool CopyFileData(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    const int out = ok ? ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    ok = ok && out >= 0;
    off_t left = ok ? st.st_size : 0;
    while (ok && left > 0) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n < 0)
            n = ::sendfile(out, in, nullptr, static_cast<size_t>(left));
        ok = n > 0;
        left -= n > 0 ? n : 0;
    }
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
}

// Merges the earlier index file into the new root's file of the same name:
// entries by id, the new root's entry winning, sorted by id.
void MergeIndex(const QString& earlier, const QString& current, const QString& key)
{
    QByteArray bytes;
    QFile file(earlier);
    if (!QFileInfo(earlier).isSymLink() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonArray old =
        doc.isObject() ? doc.object().value(key).toArray() : draftindex::SalvageEntries(bytes);
    draftindex::ModifyIndexFile(
        current, key,
        [&old](QJsonArray& entries) {
            QMap<QString, QJsonValue> byId;
            for (const QJsonValue& e : old)
                byId.insert(e.toObject().value("id").toString(), e);
            for (const QJsonValue& e : entries)
                byId.insert(e.toObject().value("id").toString(), e);
            entries = QJsonArray();
            for (const QJsonValue& e : byId)
                entries.append(e);
            return true;
        },
        [](const QByteArray& damaged) { return draftindex::SalvageEntries(damaged); });
}

// A folder the user chose in the earlier product, when it can be this
// version's draft root.
bool Adoptable(const QString& folder, const QString& home)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir() || !info.isWritable())
        return false;
    const QString canonical = info.canonicalFilePath();
    return canonical != QLatin1String("/") && canonical != QDir(home).canonicalPath();
}

}  // namespace

bool CopyDirectoryFiles(const QString& source, const QString& target, bool replace)
{
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!CopyDirectoryFiles(entry.filePath(), to, replace))
                return false;
        } else if (entry.isFile()) {
            if (QFileInfo::exists(to) && !replace)
                continue;
            const QString part = to + QLatin1String(kPartSuffix);
            if (!CopyFileData(entry.filePath(), part) || ::rename(QFile::encodeName(part).constData(),
                                                                  QFile::encodeName(to).constData()) != 0) {
                QFile::remove(part);
                return false;
            }
        }
    }
    return true;
}

MigrationPaths DefaultMigrationPaths()
{
    MigrationPaths paths;
    paths.trigger = PosUtil::GetLocalDataPos() + QStringLiteral("/%1/%2.ini").arg("config", "CSVPageAsset");
    paths.oldDefault =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/DIRuzivUradari");
    paths.home = QDir::homePath();
    paths.folderRecord = paths.home + QStringLiteral("/AppData") + QStringLiteral("/Local/%1").arg("KivoPath") +
                         QStringLiteral("/draftInfo.data");
    paths.newRoot = PosUtil::GetDefaultDraftRoot();
    return paths;
}

MigrationResult MigrateEarlierDrafts(const MigrationPaths& paths)
{
    MigrationResult result;
    if (!QFileInfo::exists(paths.trigger))
        return result;
    QString folder = paths.oldDefault;
    if (QFileInfo::exists(paths.folderRecord)) {
        QFile record(paths.folderRecord);
        if (!record.open(QIODevice::ReadOnly)) {
            // Not tried again: the earlier product's record stays unreadable.
            QFile::remove(paths.trigger);
            result.earlierFolder = QString();
            return result;
        }
        const QJsonValue chosen = QJsonDocument::fromJson(record.read(1 << 20)).object().value("draftPath");
        if (chosen.isString() && Adoptable(chosen.toString(), paths.home))
            folder = chosen.toString();
        else if (chosen.isString())
            KLOG_WARN("earlier draft folder {} is not adopted", chosen.toString().toStdString());
    }

    if (folder != paths.oldDefault) {
        result.earlierFolder = folder;
        result.draftRoot = folder;
        QFile::remove(paths.trigger);
        return result;
    }

    if (!QFileInfo(paths.newRoot).isDir() && !QDir().mkpath(paths.newRoot))
        KLOG_ERROR("QuerySVDraftPath mkdir error {}", paths.newRoot.toStdString());
    static const QRegularExpression draftName(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
    bool whole = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        const QString target = paths.newRoot + QLatin1Char('/') + name;
        if (entry.isDir() && (name == QLatin1String("works") || draftName.match(name).hasMatch())) {
            if (name != QLatin1String("works") && QFileInfo(target).isDir())
                continue;  // taken over before an interruption
            if (name == QLatin1String("works")) {
                whole = CopyDirectoryFiles(entry.filePath(), target, true) && whole;
            } else {
                // A draft appears whole or not at all.
                const QString part = target + QLatin1String(kPartSuffix);
                QDir(part).removeRecursively();
                const bool ok = CopyDirectoryFiles(entry.filePath(), part, true) &&
                                ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
                if (!ok)
                    QDir(part).removeRecursively();
                whole = ok && whole;
            }
            ++result.copied;
        } else if (entry.isFile() && name == QLatin1String(kDraftIndex)) {
            MergeIndex(entry.filePath(), paths.newRoot + QLatin1Char('/') + name, kDraftKey);
        } else if (entry.isFile() && name == QLatin1String(kWorksIndex)) {
            MergeIndex(entry.filePath(), worksindex::IndexPath(paths.newRoot), worksindex::kKey);
        }
    }
    result.earlierFolder = folder;
    result.draftRoot = paths.newRoot;
    // Last: while the trigger stays, the next start finishes the work.
    if (whole)
        QFile::remove(paths.trigger);
    else
        KLOG_WARN("earlier drafts were not all copied from {}; tried again at the next start", folder.toStdString());
    return result;
}

}  // namespace oldproject
