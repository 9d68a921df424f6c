#include "FileManager.h"

#include "DraftFiles.h"
#include "KivoLog.h"
#include "KvDataFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

namespace {
const char* const kDateFormat = "yyyy.MM.dd";
const char* const kTimeFormat = "hh:mm:ss";
constexpr int kRecordVersion = 1;
}  // namespace

const QString FileManager::kRecordDraftFileName = QStringLiteral("draft_files.json");
const QString FileManager::kRecordWorksFileName = QStringLiteral("works_files.json");

FileManager::FileInformation::FileInformation(const QString& path, const QDate& date, const QTime& time,
                                              const QString& showName)
    : file_path(path), last_used_date(date), last_used_time(time), show_name(showName)
{}

QJsonObject FileManager::FileInformation::ToJson() const
{
    QJsonObject object;
    object.insert("filePath", file_path);
    object.insert("lastUsedDate", last_used_date.toString(kDateFormat));
    object.insert("lastUsedTime", last_used_time.toString(kTimeFormat));
    object.insert("showName", show_name);
    return object;
}

bool FileManager::FileInformation::FromJson(const QJsonObject& object)
{
    auto text = [&object](const char* key, QString* out) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            return false;
        *out = value.toString();
        return true;
    };
    QString value;
    if (!text("filePath", &value))
        return false;
    file_path = value;
    if (!text("lastUsedDate", &value))
        return false;
    last_used_date = QDate::fromString(value, kDateFormat);
    if (!text("lastUsedTime", &value))
        return false;
    last_used_time = QTime::fromString(value, kTimeFormat);
    if (!text("showName", &value))
        return false;
    show_name = value;
    return true;
}

FileManager* FileManager::Instance()
{
    static FileManager* recent_files_manager = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { recent_files_manager = new FileManager(); });
    return recent_files_manager;
}

FileManager::FileManager(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<FileManager::FileList>("FileManager::FileList");
    LoadDiskDraftRecord();
    LoadDiskRecordWorks();
}

FileManager::~FileManager() = default;

QString FileManager::recordFilePath(const QString& fileName)
{
    // An empty data folder means the working folder.
    return QDir(DirectoryManager::user_data_directory_).absolutePath() + "/" + fileName;
}

void FileManager::saveList(const FileList& list, const QString& fileName)
{
    QJsonArray records;
    for (const FileInformation& info : list)
        records.append(info.ToJson());
    QJsonObject root;
    root.insert("version", kRecordVersion);
    root.insert("recentFiles", records);

    // A linked record file would be written wherever the link leads.
    const QString path = recordFilePath(fileName);
    if (draftfiles::IsSymLink(path)) {
        KLOG_ERROR("record file {} is a symbolic link; not written through", path.toStdString());
        return;
    }
    // Written through a temporary file, so a crash never leaves half a list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    file.commit();
}

FileManager::FileList FileManager::loadList(const QString& fileName)
{
    qDebug() << "file:" << QDir(DirectoryManager::user_data_directory_).absolutePath();
    FileList list;
    const QString path = recordFilePath(fileName);
    if (draftfiles::IsSymLink(path)) {
        KLOG_ERROR("record file {} is a symbolic link; not read", path.toStdString());
        return list;
    }
    QFile file(path);
    QJsonDocument document;
    bool hadContent = false;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        hadContent = !bytes.trimmed().isEmpty();
        document = QJsonDocument::fromJson(bytes);
        file.close();
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value("version");
    const QJsonValue records = root.value("recentFiles");
    if (!version.isDouble() || version.toInt() != kRecordVersion || !records.isArray()) {
        // The list starts empty; a file it cannot use is kept aside rather
        // than overwritten by the next save.
        if (hadContent)
            kivo::SetFileAside(path, QStringLiteral("not a version 1 record list"));
        return list;
    }
    for (const QJsonValue& element : records.toArray()) {
        if (!element.isObject())
            continue;
        FileInformation info;
        if (info.FromJson(element.toObject()))
            list.append(info);
    }
    return list;
}

void FileManager::UpdateDiskDraftRecord() const { saveList(draft_records_, kRecordDraftFileName); }
void FileManager::UpdateDiskWorksRecord() const { saveList(works_records_, kRecordWorksFileName); }
void FileManager::LoadDiskDraftRecord() { draft_records_ = loadList(kRecordDraftFileName); }
void FileManager::LoadDiskRecordWorks() { works_records_ = loadList(kRecordWorksFileName); }

QString FileManager::ShowName(const QString& file_path) const
{
    for (const FileInformation& info : draft_records_) {
        if (info.file_path == file_path)
            return info.show_name;
    }
    return QString();
}

void FileManager::UpdateDraft(const QString& file_path, const QString& show_name)
{
    int found = -1;
    for (int i = 0; i < draft_records_.size(); ++i) {
        if (draft_records_[i].file_path == file_path) {
            found = i;
            break;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    FileInformation record(file_path, now.date(), now.time(), found >= 0 ? draft_records_[found].show_name : QString());
    if (found >= 0)
        draft_records_.removeAt(found);
    if (!show_name.isEmpty())
        record.show_name = show_name;
    draft_records_.prepend(record);
    UpdateDiskDraftRecord();
    emit sigDraftListUpdated(draft_records_);
}

void FileManager::DeleteDraft(const QString& file_path)
{
    draft_records_.erase(std::remove_if(draft_records_.begin(), draft_records_.end(),
                                        [&](const FileInformation& info) { return info.file_path == file_path; }),
                         draft_records_.end());
    UpdateDiskDraftRecord();
    emit sigDraftListUpdated(draft_records_);
}

void FileManager::DeleteWorks(const QString& file_path)
{
    works_records_.erase(std::remove_if(works_records_.begin(), works_records_.end(),
                                        [&](const FileInformation& info) { return info.file_path == file_path; }),
                         works_records_.end());
    UpdateDiskWorksRecord();
    emit sigWorksListUpdated(works_records_);
}

namespace {
bool renameFirst(FileManager::FileList& list, const QString& path, const QString& name)
{
    for (FileManager::FileInformation& info : list) {
        if (info.file_path == path) {
            info.show_name = name;
            return true;
        }
    }
    return false;
}
}  // namespace

void FileManager::RenameShowNameDraft(const QString& file_path, const QString& new_show_name, bool* success)
{
    const bool found = renameFirst(draft_records_, file_path, new_show_name);
    if (found)
        UpdateDiskDraftRecord();
    if (success)
        *success = found;
}

void FileManager::RenameShowNameWorks(const QString& file_path, const QString& new_show_name, bool* success)
{
    const bool found = renameFirst(works_records_, file_path, new_show_name);
    if (found)
        UpdateDiskWorksRecord();
    if (success)
        *success = found;
}

// DirectoryManager ----------------------------------------------------------

QString DirectoryManager::project_name_ = QStringLiteral("KivoStudio");
QString DirectoryManager::user_id_;
QString DirectoryManager::user_data_directory_;
QString DirectoryManager::user_config_directory_;
QString DirectoryManager::user_log_directory_;
QString DirectoryManager::temp_directory_;
QString DirectoryManager::user_data_draft_directory_;
QString DirectoryManager::user_data_wroks_directory_;

void DirectoryManager::SetUserId(const QString& user_id)
{
    if (user_id == user_id_)
        return;
    user_id_ = user_id;

    // The per-user application data lives in the XDG data folder
    // (~/.local/share/KivoStudio/<id>/...), its logs beside it.
    auto makeDir = [](const QString& path) {
        if (!QDir(path).exists())
            QDir().mkdir(path);
        return path;
    };
    const QString support =
        makeDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + project_name_);
    const QString userFolder = makeDir(support + "/" + user_id_);
    user_data_directory_ = makeDir(userFolder + "/data");
    const QString logFolder = makeDir(support + "/Logs");
    user_log_directory_ = makeDir(logFolder + "/" + user_id_);
    user_config_directory_ = makeDir(userFolder + "/config");
    temp_directory_ = makeDir(QDir::tempPath() + "/" + project_name_);
}
