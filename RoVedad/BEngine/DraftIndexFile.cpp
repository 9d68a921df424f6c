#include "DraftIndexFile.h"

#include "BDraftManager.h"
#include "DraftFiles.h"
#include "KivoLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace draftindex {

namespace {

// Copies a damaged index next to itself so that nothing the user had is lost.
void keepAside(const QString& path, const char* why)
{
    const QString aside = path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz");
    if (QFile::copy(path, aside))
        KLOG_ERROR("index {} {}, kept as {}", path.toStdString(), why, aside.toStdString());
    else
        KLOG_ERROR("index {} {} and could not be copied aside", path.toStdString(), why);
}

// The salvaged entries by id.
QHash<QString, QJsonObject> salvageEntries(const QByteArray& damaged)
{
    QHash<QString, QJsonObject> found;
    for (const QJsonValue& value : SalvageEntries(damaged)) {
        const QJsonObject entry = value.toObject();
        found.insert(entry.value("id").toString(), entry);
    }
    return found;
}

}  // namespace

QJsonArray SalvageEntries(const QByteArray& damaged)
{
    // Entries are flat objects, so every "{...}" without nested braces is a
    // candidate.
    QJsonArray found;
    QSet<QString> ids;
    static const QRegularExpression flatObject("\\{[^{}]*\\}");
    auto matches = flatObject.globalMatch(QString::fromUtf8(damaged));
    while (matches.hasNext()) {
        const QJsonDocument doc = QJsonDocument::fromJson(matches.next().captured(0).toUtf8());
        const QString id = doc.object().value("id").toString();
        if (doc.isObject() && BDraftManager::isDraftId(id) && !ids.contains(id)) {
            ids.insert(id);
            found.append(doc.object());
        }
    }
    return found;
}

bool ModifyIndexFile(const QString& path, const QString& key, const std::function<bool(QJsonArray&)>& change,
                     const Rebuild& rebuild, bool keepOtherKeys)
{
    // A linked index would be read from and written to wherever it leads.
    if (draftfiles::IsSymLink(path)) {
        KLOG_ERROR("index {} is a symbolic link; neither read nor written through", path.toStdString());
        return false;
    }
    QJsonArray array;
    QJsonObject root;
    QByteArray bytes;
    switch (draftfiles::ReadBounded(path, &bytes)) {
    case draftfiles::ReadResult::Missing: break;
    case draftfiles::ReadResult::Link:
        KLOG_ERROR("index {} is a symbolic link; neither read nor written through", path.toStdString());
        return false;
    case draftfiles::ReadResult::Failed: KLOG_ERROR("index {} cannot be read", path.toStdString()); return false;
    case draftfiles::ReadResult::TooLarge:
        keepAside(path, "is larger than any index");
        if (rebuild)
            array = rebuild(QByteArray());
        break;
    case draftfiles::ReadResult::Ok: {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const QJsonValue value = document.object().value(key);
        if (document.isObject() && value.isArray()) {
            array = value.toArray();
            if (keepOtherKeys)
                root = document.object();
            break;
        }
        // Unparsable, or of another shape: what it lists is not thrown away.
        if (bytes.trimmed().isEmpty())
            KLOG_ERROR("index {} is empty, rebuilt", path.toStdString());
        else
            keepAside(path, document.isNull() ? "does not parse" : "is not an object holding the entry list");
        if (rebuild)
            array = rebuild(bytes);
        break;
    }
    }

    if (!change(array))
        return true;
    root.insert(key, array);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        KLOG_ERROR("index {} does not open for writing: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        KLOG_ERROR("index {} not written: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    return true;
}

bool UpdateIndexFile(const QString& path, const QString& key, const QJsonObject& entry, const Rebuild& rebuild)
{
    const QString id = entry.value("id").toString();
    return ModifyIndexFile(
        path, key,
        [&](QJsonArray& array) {
            for (int i = 0; i < array.size(); ++i) {
                if (array.at(i).toObject().value("id").toString() == id) {
                    array.replace(i, entry);
                    return true;
                }
            }
            array.prepend(entry);
            return true;
        },
        rebuild);
}

bool HoldsOpenableDraft(const QString& root, const QString& folder)
{
    if (!draftfiles::StaysUnder(folder, root) || !QFileInfo(folder).isDir())
        return false;
    const QFileInfoList files =
        QDir(folder).entryInfoList({"*.json", "*.xml"}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.suffix() == "xml")
            return true;
        if (file.size() > 0 && file.size() <= draftfiles::kMaxFileBytes)
            return true;
    }
    return false;
}

QJsonArray RebuildDraftEntries(const QString& root, const QByteArray& damaged)
{
    const QHash<QString, QJsonObject> salvaged = salvageEntries(damaged);
    struct Found {
        QString id;
        QDateTime modified;
    };
    std::vector<Found> found;
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (!BDraftManager::isDraftId(folder.fileName()) || !HoldsOpenableDraft(root, folder.absoluteFilePath()))
            continue;
        const QFileInfoList files = QDir(folder.absoluteFilePath())
                                        .entryInfoList({"*.json", "*.xml"}, QDir::Files | QDir::NoSymLinks, QDir::Time);
        found.push_back({folder.fileName(), files.isEmpty() ? folder.lastModified() : files.first().lastModified()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.modified > b.modified; });

    QJsonArray array;
    for (const Found& f : found) {
        const QJsonObject old = salvaged.value(f.id);
        QJsonObject entry;
        entry.insert("id", f.id);
        // Without a readable old entry the name is lost; the time of the last
        // save stands in, in the form of a default draft name.
        entry.insert("name",
                     old.value("name").isString() ? old.value("name").toString() : f.modified.toString("yyyyMMddhhmm"));
        entry.insert("duration", old.value("duration").toDouble(0));
        entry.insert("modifyTime", f.modified.toMSecsSinceEpoch());
        entry.insert("storyLineId", old.value("storyLineId").toString());
        entry.insert("cloud_draft_id", old.value("cloud_draft_id").toString());
        array.append(entry);
    }
    KLOG_WARN("draft index rebuilt from {} draft folders", array.size());
    return array;
}

QJsonArray RebuildStorylineEntries(const QString& storylineRoot, const QByteArray& damaged)
{
    const QHash<QString, QJsonObject> salvaged = salvageEntries(damaged);
    QJsonArray array;
    const QFileInfoList folders =
        QDir(storylineRoot).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& folder : folders) {
        if (!BDraftManager::isDraftId(folder.fileName()))
            continue;
        const QJsonObject old = salvaged.value(folder.fileName());
        QJsonObject entry;
        entry.insert("id", folder.fileName());
        entry.insert("name", old.value("name").toString());
        entry.insert("duration", old.value("duration").toDouble(0));
        entry.insert("modifyTime", folder.lastModified().toMSecsSinceEpoch());
        entry.insert("storyboardNums", old.value("storyboardNums").toInt(0));
        array.append(entry);
    }
    KLOG_WARN("storyline index rebuilt from {} storyline folders", array.size());
    return array;
}

int RemoveStaleTemporaries(const QString& path, int olderThanSecs)
{
    const QFileInfo index(path);
    // What QSaveFile leaves when it is stopped between writing and renaming.
    const QRegularExpression temporary("^" + QRegularExpression::escape(index.fileName()) + "\\.[A-Za-z0-9]{6}$");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-olderThanSecs);
    int removed = 0;
    const QFileInfoList files =
        QDir(index.absolutePath()).entryInfoList({index.fileName() + ".*"}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (!temporary.match(file.fileName()).hasMatch() || file.lastModified() >= before)
            continue;
        if (QFile::remove(file.absoluteFilePath())) {
            KLOG_WARN("stale temporary index file {} removed", file.absoluteFilePath().toStdString());
            ++removed;
        }
    }
    return removed;
}

}  // namespace draftindex
