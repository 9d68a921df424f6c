// Records of recently used drafts and works, and the per-user folders.
//
// FileManager keeps two lists of FileInformation records (drafts, most
// recently used first; works, in file order), stores each list in a JSON file
// ("draft_files.json", "works_files.json") in the per-user data folder of
// DirectoryManager, and announces a changed list with a signal. All operations
// but Instance() run on the main thread.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

class FileManager : public QObject {
    Q_OBJECT
public:
    struct FileInformation {
        FileInformation() = default;
        FileInformation(const QString& path, const QDate& date, const QTime& time, const QString& showName);

        // The four keys "filePath", "lastUsedDate" ("yyyy.MM.dd"),
        // "lastUsedTime" ("hh:mm:ss") and "showName".
        QJsonObject ToJson() const;
        // Reads the keys in that order; a key counts only as a string and is
        // stored only when every earlier key counted. True when all four counted.
        bool FromJson(const QJsonObject& object);

        QString file_path;
        QDate last_used_date;
        QTime last_used_time;
        QString show_name;
    };
    using FileList = QList<FileInformation>;

    static const QString kRecordDraftFileName;  // "draft_files.json"
    static const QString kRecordWorksFileName;  // "works_files.json"

    // The process-wide manager, created and loaded on the first call (thread-safe).
    static FileManager* Instance();

    explicit FileManager(QObject* parent = nullptr);
    ~FileManager() override;

    const FileList& draftRecords() const { return draft_records_; }
    const FileList& worksRecords() const { return works_records_; }

    // Show name of the first draft record with that path; empty when none.
    QString ShowName(const QString& file_path) const;

    void UpdateDiskDraftRecord() const;
    void UpdateDiskWorksRecord() const;
    void LoadDiskDraftRecord();
    void LoadDiskRecordWorks();

public slots:
    // Moves or adds the draft record to the front, stamped now; saves; signals.
    void UpdateDraft(const QString& file_path, const QString& show_name = QString());
    // Removes every draft record with that path; saves; signals.
    void DeleteDraft(const QString& file_path);
    // Renames the first record with that path and saves; *success tells
    // whether one was found. No signal.
    void RenameShowNameDraft(const QString& file_path, const QString& new_show_name, bool* success);
    void RenameShowNameWorks(const QString& file_path, const QString& new_show_name, bool* success);
    // Removes every works record with that path; saves; signals.
    void DeleteWorks(const QString& file_path);

signals:
    void sigDraftListUpdated(const FileManager::FileList& list);
    void sigWorksListUpdated(const FileManager::FileList& list);

private:
    static QString recordFilePath(const QString& fileName);
    static void saveList(const FileList& list, const QString& fileName);
    static FileList loadList(const QString& fileName);

    FileList draft_records_;
    FileList works_records_;
};

// Per-user folders derived from a user id. Everything but project_name_ is
// empty until SetUserId runs.
class DirectoryManager {
public:
    // Sets the id and forms and creates the per-user folders; a repeated id
    // does nothing.
    static void SetUserId(const QString& user_id);

    static QString project_name_;  // "KivoStudio"
    static QString user_id_;
    static QString user_data_directory_;
    static QString user_config_directory_;
    static QString user_log_directory_;
    static QString temp_directory_;
    static QString user_data_draft_directory_;
    static QString user_data_wroks_directory_;
};
