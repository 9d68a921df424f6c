#include "DraftIndexFile.h"

#include "BDraftManager.h"
#include "KivoLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace draftindex {

namespace {

// Copies a damaged index next to itself so that nothing the user had is lost.
void keepAside(const QString& path)
{
    const QString aside =
        path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz");
    if (QFile::copy(path, aside))
        KLOG_ERROR("index {} does not parse, kept as {}", path.toStdString(), aside.toStdString());
    else
        KLOG_ERROR("index {} does not parse and could not be copied aside", path.toStdString());
}

// The entry objects that still parse in a damaged index text, by id. Entries
// are flat objects, so every "{...}" without nested braces is a candidate.
QHash<QString, QJsonObject> salvageEntries(const QByteArray& damaged)
{
    QHash<QString, QJsonObject> found;
    static const QRegularExpression flatObject("\\{[^{}]*\\}");
    auto matches = flatObject.globalMatch(QString::fromUtf8(damaged));
    while (matches.hasNext()) {
        const QJsonDocument doc = QJsonDocument::fromJson(matches.next().captured(0).toUtf8());
        const QString id = doc.object().value("id").toString();
        if (doc.isObject() && BDraftManager::isDraftId(id) && !found.contains(id))
            found.insert(id, doc.object());
    }
    return found;
}

}  // namespace

bool UpdateIndexFile(const QString& path, const QString& key, const QJsonObject& entry,
                     const std::function<QJsonArray(const QByteArray&)>& rebuild)
{
    QJsonArray array;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            KLOG_ERROR("index {} does not open: {}", path.toStdString(),
                       existing.errorString().toStdString());
            return false;
        }
        const QByteArray bytes = existing.readAll();
        existing.close();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (document.isNull()) {
            if (!bytes.trimmed().isEmpty())
                keepAside(path);
            else
                KLOG_ERROR("index {} is empty, rebuilt", path.toStdString());
            if (rebuild)
                array = rebuild(bytes);
        } else {
            const QJsonValue value = document.object().value(key);
            array = value.isArray() ? value.toArray() : QJsonArray();
        }
    }

    const QString id = entry.value("id").toString();
    bool replaced = false;
    for (int i = 0; i < array.size(); ++i) {
        if (array.at(i).toObject().value("id").toString() == id) {
            array.replace(i, entry);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        array.prepend(entry);

    QJsonObject root;
    root.insert(key, array);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        KLOG_ERROR("index {} does not open for writing: {}", path.toStdString(),
                   file.errorString().toStdString());
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        KLOG_ERROR("index {} not written: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    return true;
}

QJsonArray RebuildDraftEntries(const QString& root, const QByteArray& damaged)
{
    const QHash<QString, QJsonObject> salvaged = salvageEntries(damaged);
    struct Found {
        QString id;
        QDateTime modified;
    };
    std::vector<Found> found;
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (!BDraftManager::isDraftId(folder.fileName()))
            continue;
        QDir dir(folder.absoluteFilePath());
        const QFileInfoList files =
            dir.entryInfoList({"*.json"}, QDir::Files, QDir::Time);
        if (files.isEmpty() && !dir.exists("TransformOldDraft.ini"))
            continue;
        found.push_back({folder.fileName(),
                         files.isEmpty() ? folder.lastModified() : files.first().lastModified()});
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
        entry.insert("name", old.value("name").isString() ? old.value("name").toString()
                                                          : f.modified.toString("yyyyMMddhhmm"));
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
        QDir(storylineRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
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

}  // namespace draftindex
