// The page's works list: reading "worksInfo.json", deleting and renaming works.
#include "BDraftManager.h"
#include "BUploadVideoManager.h"
#include "DraftWorksWidget.h"
#include "TabBarWidget.h"
#include "WorksIndexFile.h"
#include "WorksWidget.h"

#include <KivoLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Changes the JSON object file at path through change, atomically; a missing
// file is passed over, a file that does not parse is left as it is.
void rewriteJsonFile(const QString& path, const std::function<void(QJsonObject&)>& change)
{
    if (!QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        KLOG_INFO("open {} error", QFileInfo(path).fileName().toStdString());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isNull() || error.error != QJsonParseError::NoError || !document.isObject()) {
        KLOG_WARN("{} does not parse; left as it is", path.toStdString());
        return;
    }
    QJsonObject root = document.object();
    change(root);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) ||
        out.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !out.commit())
        KLOG_ERROR("{} not written: {}", path.toStdString(), out.errorString().toStdString());
}

}  // namespace

void DraftWorksWidget::flushWorksData()
{
    KLOG_SCOPE();
    const QString root = BDraftManager::draftFolderPath();
    const QString worksFolder = root + QStringLiteral("/works");
    QDir().mkpath(worksFolder);
    QFile file(worksindex::IndexPath(root));
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG_INFO("works json file failed!");
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError)
        return;
    KLOG_INFO("works json parse success!");
    if (!document.isObject())
        return;
    worksInfoMap.clear();
    for (const QJsonValue& value : document.object().value(worksindex::kKey).toArray()) {
        const QJsonObject e = value.toObject();
        if (!value.isObject() || !e.value("id").isString() || !e.value("name").isString() ||
            !e.value("filePath").isString() || !e.value("draftId").isString() || !e.value("status").isDouble() ||
            !e.value("duration").isDouble() || !e.value("imageRatio").isDouble() || !e.value("modifyTime").isDouble())
            continue;
        SSVWorksInfo work;
        work.id = e.value("id").toString();
        // An id names a folder under "works/": only a UUID may.
        const QString folder = worksindex::WorkFolderOf(root, work.id);
        if (folder.isEmpty())
            continue;
        work.name = e.value("name").toString();
        work.filePath = e.value("filePath").toString();
        work.draftId = e.value("draftId").toString();
        const bool draftExists = BDraftManager::isDraftId(work.draftId) && QFileInfo(root + '/' + work.draftId).isDir();
        if (!QFileInfo::exists(work.filePath) && !draftExists) {
            BUploadVideoManager::Inst()->DeleteWorkItem(work.id);
            continue;
        }
        work.duration = static_cast<qint64>(e.value("duration").toDouble());
        work.modifyTime = static_cast<qint64>(e.value("modifyTime").toDouble());
        work.status = e.value("status").toInt();
        work.imageRatio = static_cast<float>(e.value("imageRatio").toDouble());
        if (!QFileInfo(folder).isDir() && QDir().mkdir(folder) && draftExists)
            QFile::copy(root + '/' + work.draftId + QStringLiteral("/cover.jpg"),
                        folder + QStringLiteral("/cover.jpg"));
        worksInfoMap.insert(work.id, qMakePair(work.modifyTime, work));
    }
}

void DraftWorksWidget::deleteWorksItems(const QString& id)
{
    KLOG_SCOPE();
    if (!worksInfoMap.contains(id))
        return;
    const QString root = BDraftManager::draftFolderPath();
    const QString folder = worksindex::WorkFolderOf(root, id);
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QDir(folder).removeRecursively())
        KLOG_WARN("work folder {} not removed completely", folder.toStdString());
    worksInfoMap.remove(id);
    tabBarWidget->updateWorksSize(worksInfoMap.size());
    worksindex::Remove(root, id);
    worksWidget->DeleteWorksListData(id, worksInfoMap, true);
    worksWidget->UpdatedWorksListUI();
}

void DraftWorksWidget::renameWorksItem(const QString& id, const QString& name)
{
    KLOG_SCOPE();
    auto it = worksInfoMap.find(id);
    if (it == worksInfoMap.end())
        return;
    it->second.name = name;
    const QString root = BDraftManager::draftFolderPath();
    worksindex::Update(root, id, [&name](QJsonObject& entry) {
        if (entry.isEmpty())
            return false;
        entry.insert("name", name);
        return true;
    });
    const QString folder = worksindex::WorkFolderOf(root, id);
    if (folder.isEmpty())
        return;
    rewriteJsonFile(folder + QStringLiteral("/release.data"), [&name](QJsonObject& document) {
        QJsonObject release = document.value("release").toObject();
        release.insert("title", name);
        document.insert("release", release);
    });
    rewriteJsonFile(folder + QStringLiteral("/publish.data"),
                    [&name](QJsonObject& document) { document.insert("title", name); });
}
