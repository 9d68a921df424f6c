#include "DraftWorksWidget.h"

#include "BDraftManager.h"
#include "CKvReminderWidget.h"
#include "DraftIndexFile.h"
#include "DraftWidget.h"
#include "DraftWidgetUtils.h"
#include "KvStartup.h"
#include "LocalWorkItem.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"
#include "TabBarWidget.h"
#include "WorksWidget.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QStackedLayout>
#include <QUuid>
#include <QVBoxLayout>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitStartPageResources() { Q_INIT_RESOURCE(kivo_startpage); }

namespace {

const char* const kIndexKey = "draftInfos";

QString indexPath(const QString& root) { return root + QStringLiteral("/draftInfo.json"); }

QJsonObject toJson(const SSVDraftInfo& draft)
{
    QJsonObject entry;
    entry.insert("id", draft.id);
    entry.insert("name", draft.name);
    entry.insert("duration", double(draft.duration));
    entry.insert("modifyTime", double(draft.modifyTime));
    entry.insert("storyLineId", draft.storyLineId);
    entry.insert("cloud_draft_id", draft.cloud_draft_id);
    return entry;
}

// Whether an index entry carries the four required keys with their types.
bool isValidEntry(const QJsonValue& value)
{
    const QJsonObject entry = value.toObject();
    return value.isObject() && entry.value("id").isString() && entry.value("name").isString() &&
           entry.value("duration").isDouble() && entry.value("modifyTime").isDouble();
}

// The index entries that carry the four required keys with their types, by id;
// a later entry of an id replaces an earlier one.
QHash<QString, SSVDraftInfo> readIndex(const QString& path)
{
    QHash<QString, SSVDraftInfo> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG_WARN("draft json file failed!");
        return found;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError)
        return found;
    KLOG_INFO("draft json parse success!");
    const QJsonArray entries = document.object().value(kIndexKey).toArray();
    for (const QJsonValue& value : entries) {
        if (!isValidEntry(value))
            continue;
        const QJsonObject entry = value.toObject();
        SSVDraftInfo draft;
        draft.id = entry.value("id").toString();
        draft.name = entry.value("name").toString();
        draft.duration = static_cast<qint64>(entry.value("duration").toDouble());
        draft.modifyTime = static_cast<qint64>(entry.value("modifyTime").toDouble());
        draft.storyLineId = entry.value("storyLineId").toString();
        draft.cloud_draft_id = entry.value("cloud_draft_id").toString();
        found.insert(draft.id, draft);
    }
    return found;
}

bool modifyIndex(const std::function<bool(QJsonArray&)>& change)
{
    const QString root = BDraftManager::draftFolderPath();
    return draftindex::ModifyIndexFile(indexPath(root), kIndexKey, change, [root](const QByteArray& damaged) {
        return draftindex::RebuildDraftEntries(root, damaged);
    });
}

}  // namespace

namespace startpage {

bool ReadDraftList(const QString& root, SSVDraftInfoMap& drafts)
{
    const QHash<QString, SSVDraftInfo> indexed = readIndex(indexPath(root));
    const QDir dir(root);
    if (!QFileInfo(root).isDir()) {
        KLOG_WARN("draft dir is not exist");
        return false;
    }
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    drafts.clear();
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : entries) {
        const QString name = folder.fileName();
        if (name.size() != 36 || !uuid.match(name).hasMatch())
            continue;
        const auto known = indexed.constFind(name);
        if (known != indexed.constEnd()) {
            drafts.insert(known->modifyTime, *known);
            continue;
        }
        KLOG_WARN("draft json not find the current draft file:{}", name.toStdString());
        SSVDraftInfo draft;
        draft.id = name;
        const QDateTime modified = folder.lastModified();
        draft.name = modified.toString(QStringLiteral("yyyyMMddhhmm"));
        draft.modifyTime = modified.toMSecsSinceEpoch();
        drafts.insert(draft.modifyTime, draft);
    }
    return true;
}

bool copyDir1(const QString& source, const QString& target)
{
    QDir targetDir(target);
    if (!targetDir.exists() && !QDir().mkdir(target))
        return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString to = targetDir.filePath(entry.fileName());
        const bool ok = entry.isDir() && !entry.isSymLink() ? copyDir1(entry.absoluteFilePath(), to)
                                                            : QFile::copy(entry.absoluteFilePath(), to);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace startpage

DraftWorksWidget::DraftWorksWidget(QWidget* parent) : QWidget(parent)
{
    InitStartPageResources();
    setStyle(new ProxyStyle());
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/start_page.qss"));
    setObjectName(QStringLiteral("draftWorksWidget"));
    flushData();
    flushWorksData();

    auto* layout = new QVBoxLayout(this);
    tabBarWidget = new TabBarWidget(nullptr, draftInfoMap.size(), worksInfoMap.size());
    layout->addWidget(tabBarWidget, 0, Qt::AlignTop);
    layout->addSpacing(32);
    stackedLayout = new QStackedLayout();
    layout->addLayout(stackedLayout, 0);

    draftWidget = new DraftWidget(nullptr, draftInfoMap);
    stackedLayout->addWidget(draftWidget);
    connect(draftWidget, &DraftWidget::sigOpen, this, &DraftWorksWidget::openItem);
    connect(draftWidget, &DraftWidget::sigRename, this, &DraftWorksWidget::renameItem);
    connect(draftWidget, &DraftWidget::sigCopy, this, &DraftWorksWidget::copyItem);
    connect(draftWidget, &DraftWidget::sigDelete, this, &DraftWorksWidget::deleteItems);
    connect(draftWidget, &DraftWidget::sigDelete, tabBarWidget, &TabBarWidget::setBatchWidget);

    worksWidget = new WorksWidget(nullptr, worksInfoMap);
    stackedLayout->addWidget(worksWidget);
    connect(worksWidget, &WorksWidget::sigDelete, this, &DraftWorksWidget::deleteWorksItems);
    connect(worksWidget, &WorksWidget::sigRename, this, &DraftWorksWidget::renameWorksItem);
    connect(worksWidget, &WorksWidget::sigOpenDraft, this, &DraftWorksWidget::openItem);
    connect(worksWidget, &WorksWidget::sigReleaseWorks, this, &DraftWorksWidget::releaseWorks);
    connect(worksWidget, &WorksWidget::sigReleaseLocalWorks, this, &DraftWorksWidget::OnReleaseLocalWork);
    connect(worksWidget, &WorksWidget::open_login, this, &DraftWorksWidget::open_login);

    connect(tabBarWidget, &TabBarWidget::sigDeleteBtn, this, [this] {
        if (tabBarWidget->currentTab == 0)
            draftWidget->SlotOnBatchDelete();
    });
    connect(tabBarWidget, &TabBarWidget::sigBatchShow, this, [this](bool on) {
        if (tabBarWidget->currentTab == 0)
            draftWidget->SetBatchShow(on);
    });
    connect(tabBarWidget, &TabBarWidget::sigBatchSelected, this, [this](bool on) {
        if (tabBarWidget->currentTab == 0)
            draftWidget->SetBatchSelected(on);
    });
    connect(tabBarWidget, &TabBarWidget::sigDraftWidget, this,
            [this] { stackedLayout->setCurrentWidget(draftWidget); });
    connect(tabBarWidget, &TabBarWidget::sigWorksWidget, this, [this] {
        if (!worksListInitialized) {
            worksListInitialized = true;
            worksWidget->InitWorksList(worksInfoMap);
        }
        stackedLayout->setCurrentWidget(worksWidget);
    });
    connect(tabBarWidget, &TabBarWidget::sigShowClodDraftView, this, [] {
        KLOG_INFO("the cloud-draft list is not available in this version");
        SensorsDataManager::GetInstance()->AddEvent("editor.cloud-draft.0.0.pv", false);
    });

    stackedLayout->setCurrentWidget(draftWidget);
    if (draftInfoMap.isEmpty())
        tabBarWidget->setWorkWidgetCurrent();
}

DraftWorksWidget::~DraftWorksWidget() = default;

void DraftWorksWidget::flushData() { startpage::ReadDraftList(BDraftManager::draftFolderPath(), draftInfoMap); }

void DraftWorksWidget::refreshDrafts()
{
    tabBarWidget->update(draftInfoMap.size());
    draftWidget->RecentDraftsListUpdated(draftInfoMap);
}

void DraftWorksWidget::flush()
{
    flushData();
    refreshDrafts();
}

void DraftWorksWidget::flushWorks()
{
    if (skipNextWorksFlush) {
        skipNextWorksFlush = false;
        return;
    }
    flushWorksData();
    tabBarWidget->updateWorksSize(worksInfoMap.size());
    worksWidget->UpdatedWorksListData(worksInfoMap, releasingWorkId);
}

void DraftWorksWidget::updateWindow() { tabBarWidget->cancelBtn(); }

void DraftWorksWidget::showCloudDraftTap() { tabBarWidget->showCloudDraftTap(); }

void DraftWorksWidget::showCloudDraftView(const QString& message)
{
    // The cloud-draft list is not part of this build: the request is logged.
    const kivo::LaunchMessage parsed = kivo::ParseLaunchMessage(message);
    if (parsed.kind != kivo::LaunchMessage::ShowCloudDraft)
        return;
    m_lastCloudDraft = parsed.cloudDraftId;
    KLOG_INFO("cloud draft {} asked for; the cloud-draft list is not available in this version",
              parsed.cloudDraftId.toStdString());
}

void DraftWorksWidget::closeCloudDraftView() {}

void DraftWorksWidget::hideCloudDraftView() {}

const SSVDraftInfo* DraftWorksWidget::findDraft(const QString& id) const
{
    for (auto it = draftInfoMap.cbegin(); it != draftInfoMap.cend(); ++it)
        if (it->id == id)
            return &it.value();
    return nullptr;
}

void DraftWorksWidget::deleteItems(const QList<QString>& ids)
{
    KLOG_SCOPE();
    const QString root = BDraftManager::draftFolderPath();
    QSet<QString> removed;
    for (const QString& id : ids) {
        auto it = draftInfoMap.begin();
        while (it != draftInfoMap.end() && it->id != id)
            ++it;
        if (it == draftInfoMap.end())
            continue;
        // Only a draft id names a folder here: never the root or a path.
        const QString folder = BDraftManager::isDraftId(id) ? BDraftManager::draftFolderOf(id) : QString();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            KLOG_INFO("draft_delete_path:{}", QFileInfo(folder).absoluteFilePath().toStdString());
            if (!QDir(folder).removeRecursively())
                KLOG_WARN("draft folder {} not removed completely", folder.toStdString());
        }
        draftInfoMap.erase(it);
        removed.insert(id);
    }
    refreshDrafts();
    if (!removed.isEmpty()) {
        modifyIndex([&removed](QJsonArray& entries) {
            bool changed = false;
            for (int i = entries.size() - 1; i >= 0; --i) {
                if (removed.contains(entries.at(i).toObject().value("id").toString())) {
                    entries.removeAt(i);
                    changed = true;
                }
            }
            return changed;
        });
    }
    flushWorksData();
    tabBarWidget->updateWorksSize(worksInfoMap.size());
    // Works whose draft and video are both gone left the list.
    if (worksListInitialized)
        worksWidget->UpdatedWorksListUI();
}

void DraftWorksWidget::renameItem(const QString& id, const QString& name)
{
    for (auto it = draftInfoMap.begin(); it != draftInfoMap.end(); ++it) {
        if (it->id != id)
            continue;
        it->name = name;
        const SSVDraftInfo draft = it.value();
        modifyIndex([&draft](QJsonArray& entries) {
            for (int i = 0; i < entries.size(); ++i) {
                QJsonObject entry = entries.at(i).toObject();
                if (entry.value("id").toString() == draft.id) {
                    entry.insert("name", draft.name);
                    // An entry the list could not read gets the listed record,
                    // keys of its own kept.
                    if (!isValidEntry(entry)) {
                        const QJsonObject listed = toJson(draft);
                        for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
                            entry.insert(it.key(), it.value());
                    }
                    entries.replace(i, entry);
                    return true;
                }
            }
            entries.append(toJson(draft));
            return true;
        });
        return;
    }
}

void DraftWorksWidget::copyItem(const QString& id)
{
    const QString newId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const SSVDraftInfo* source = findDraft(id);
    if (!source)
        return;
    SSVDraftInfo copy = *source;
    copy.id = newId;
    copy.name = source->name + tr(" Replica");
    copy.modifyTime = QDateTime::currentMSecsSinceEpoch();

    // A copy that fails part way would be a draft that never was: the partial
    // folder goes and nothing is listed.
    const QString root = BDraftManager::draftFolderPath();
    const QString from = root + QLatin1Char('/') + id;
    const QString to = root + QLatin1Char('/') + newId;
    if (!BDraftManager::isDraftId(id) || !startpage::copyDir1(from, to)) {
        KLOG_ERROR("draft {} not copied to {}", id.toStdString(), to.toStdString());
        QDir(to).removeRecursively();
        CKvReminderWidget::Show(
            tr("The draft could not be copied. Check the free space and the draft folder's permissions."), this,
            QString());
        return;
    }
    if (!draftindex::UpdateIndexFile(indexPath(root), kIndexKey, toJson(copy), [root](const QByteArray& damaged) {
            return draftindex::RebuildDraftEntries(root, damaged);
        })) {
        // The folder is whole; the next read lists it under its folder time.
        KLOG_ERROR("index entry of the copy {} not written", newId.toStdString());
    }
    draftInfoMap.insert(copy.modifyTime, copy);
    refreshDrafts();
}

void DraftWorksWidget::openItem(const QString& id)
{
    const QString flowId = QString::number(QDateTime::currentMSecsSinceEpoch());
    SensorsDataManager::GetInstance()->AddEvent("kivo.pc.draft.open",
                                                {{"step", "start"}, {"flow_id", flowId.toStdString()}}, true);
    if (const SSVDraftInfo* draft = findDraft(id)) {
        BDraftManager::setCloudDraftId(draft->cloud_draft_id);
        BDraftManager::setStorylineId(draft->storyLineId);
        emit itemOpen(draft->id, draft->name, !draft->cloud_draft_id.isEmpty(), flowId);
        return;
    }
    SensorsDataManager::GetInstance()->AddEvent("kivo.pc.draft.open",
                                                {{"step", "fail"},
                                                 {"error_msg", "can't find draft id"},
                                                 {"error_code", "1"},
                                                 {"flow_id", flowId.toStdString()}},
                                                true);
    CKvReminderWidget::Show(tr("Sorry. This draft cannot be found."), this, QString());
}

LocalWorkItem* DraftWorksWidget::localWork() const { return worksWidget->localWorkItem(); }
