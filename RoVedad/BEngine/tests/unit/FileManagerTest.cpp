#include "DraftTestEnv.h"
#include "FileManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DirectoryManager::user_data_directory_ = dir.path();
    }
    void TearDown() override { DirectoryManager::user_data_directory_.clear(); }

    QString draftFile() const { return dir.path() + "/draft_files.json"; }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QJsonArray recordsOnDisk() const
    {
        QFile file(draftFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(root.value("version").toInt(), 1);
        return root.value("recentFiles").toArray();
    }

    QTemporaryDir dir;
};

QByteArray recordFile(const QJsonArray& records, const QJsonValue& version = 1)
{
    return QJsonDocument(QJsonObject{{"version", version}, {"recentFiles", records}}).toJson();
}

QJsonObject record(const QString& path, const QString& name)
{
    return QJsonObject{
        {"filePath", path}, {"lastUsedDate", "2024.01.02"}, {"lastUsedTime", "03:04:05"}, {"showName", name}};
}

TEST_F(FileManagerTest, FirstUpdateWritesOneRecordAndSignals)
{
    FileManager manager;
    EXPECT_TRUE(manager.draftRecords().isEmpty());
    EXPECT_TRUE(manager.worksRecords().isEmpty());
    QSignalSpy spy(&manager, &FileManager::sigDraftListUpdated);

    manager.UpdateDraft("/drafts/a", "First");

    ASSERT_EQ(spy.count(), 1);
    const QJsonArray records = recordsOnDisk();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject first = records.at(0).toObject();
    EXPECT_EQ(first.value("filePath").toString(), "/drafts/a");
    EXPECT_EQ(first.value("showName").toString(), "First");
    EXPECT_EQ(first.value("lastUsedDate").toString(), QDate::currentDate().toString("yyyy.MM.dd"));
    EXPECT_TRUE(QTime::fromString(first.value("lastUsedTime").toString(), "hh:mm:ss").isValid());
}

TEST_F(FileManagerTest, UpdateMovesToFrontKeepingOrReplacingName)
{
    writeFile("draft_files.json", recordFile({record("/a", "A"), record("/b", "B"), record("/a", "A2")}));
    FileManager manager;
    ASSERT_EQ(manager.draftRecords().size(), 3);

    // Only the first record of a listed path is replaced; it keeps its name.
    manager.UpdateDraft("/b");
    ASSERT_EQ(manager.draftRecords().size(), 3);
    EXPECT_EQ(manager.draftRecords().at(0).file_path, "/b");
    EXPECT_EQ(manager.draftRecords().at(0).show_name, "B");
    EXPECT_EQ(manager.draftRecords().at(0).last_used_date, QDate::currentDate());

    manager.UpdateDraft("/a", "renamed");
    ASSERT_EQ(manager.draftRecords().size(), 3);
    EXPECT_EQ(manager.draftRecords().at(0).show_name, "renamed");
    EXPECT_EQ(manager.draftRecords().at(2).show_name, "A2");
    EXPECT_EQ(manager.ShowName("/a"), "renamed");

    // Deleting removes every record of the path.
    manager.DeleteDraft("/a");
    ASSERT_EQ(manager.draftRecords().size(), 1);
    EXPECT_EQ(recordsOnDisk().size(), 1);
}

TEST_F(FileManagerTest, RenameReportsWhetherFoundAndWritesOnlyThen)
{
    writeFile("works_files.json", recordFile({record("/w", "W")}));
    FileManager manager;
    bool success = true;
    manager.RenameShowNameDraft("/missing", "x", &success);
    EXPECT_FALSE(success);
    EXPECT_FALSE(QFile::exists(draftFile()));

    QSignalSpy spy(&manager, &FileManager::sigWorksListUpdated);
    manager.RenameShowNameWorks("/w", "", &success);
    EXPECT_TRUE(success);
    EXPECT_EQ(manager.worksRecords().at(0).show_name, "");
    EXPECT_EQ(spy.count(), 0);
    FileManager reloaded;
    ASSERT_EQ(reloaded.worksRecords().size(), 1);
    EXPECT_EQ(reloaded.worksRecords().at(0).show_name, "");

    manager.DeleteWorks("/w");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(manager.worksRecords().isEmpty());
}

TEST_F(FileManagerTest, LoadingSkipsWhatIsNotAValidRecordFile)
{
    QJsonObject noName = record("/c", "C");
    noName.remove("showName");
    QJsonObject numericPath = record("/d", "D");
    numericPath.insert("filePath", 5);
    QJsonObject badDate = record("/e", "E");
    badDate.insert("lastUsedDate", "yesterday");

    struct Case {
        const char* what;
        QByteArray bytes;
        int loaded;
    };
    const Case cases[] = {
        {"version as text", recordFile({record("/a", "A")}, "1"), 0},
        {"version 2", recordFile({record("/a", "A")}, 2), 0},
        {"not JSON", "{\"version\": 1, \"recentFiles\": [", 0},
        {"recentFiles not an array", QJsonDocument(QJsonObject{{"version", 1}, {"recentFiles", "x"}}).toJson(), 0},
        {"bad records skipped, unparsable date kept", recordFile({record("/a", "A"), noName, numericPath, 7, badDate}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("draft_files.json", c.bytes);
        FileManager manager;
        ASSERT_EQ(manager.draftRecords().size(), c.loaded);
        // A file that gives no list is kept aside, not overwritten later.
        EXPECT_EQ(QFile::exists(draftFile()), c.loaded > 0);
        const QStringList aside = QDir(dir.path()).entryList({"draft_files.json.*"}, QDir::Files);
        EXPECT_EQ(aside.size(), c.loaded > 0 ? 0 : 1);
        for (const QString& name : aside)
            QFile::remove(dir.path() + "/" + name);
        if (c.loaded == 2) {
            EXPECT_EQ(manager.draftRecords().at(1).file_path, "/e");
            EXPECT_FALSE(manager.draftRecords().at(1).last_used_date.isValid());
            EXPECT_TRUE(manager.draftRecords().at(1).last_used_time.isValid());
        }
    }
}

// A record file that is a symbolic link is neither read nor written through.
TEST_F(FileManagerTest, RecordFileThatIsALinkIsLeftAlone)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.path() + "/records.json";
    const QByteArray bytes = recordFile({record("/a", "A")});
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(QFile::link(target, draftFile()));
    FileManager manager;
    EXPECT_TRUE(manager.draftRecords().isEmpty());
    manager.UpdateDraft("/b", "B");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_TRUE(QFileInfo(draftFile()).isSymLink());
}

TEST(DirectoryManagerTest, FormsAndCreatesFoldersOncePerId)
{
    DirectoryManager::SetUserId("42");
    const QString data = DirectoryManager::user_data_directory_;
    EXPECT_TRUE(data.endsWith("/KivoStudio/42/data"));
    EXPECT_TRUE(data.startsWith(drafttest::homeDir()));
    EXPECT_TRUE(QDir(data).exists());
    EXPECT_TRUE(QDir(DirectoryManager::user_config_directory_).exists());
    EXPECT_TRUE(QDir(DirectoryManager::user_log_directory_).exists());
    EXPECT_TRUE(QDir(DirectoryManager::temp_directory_).exists());

    // The same id again does nothing, even when the folders went away.
    QDir(data).removeRecursively();
    DirectoryManager::SetUserId("42");
    EXPECT_FALSE(QDir(data).exists());

    DirectoryManager::SetUserId("43");
    EXPECT_TRUE(DirectoryManager::user_data_directory_.endsWith("/KivoStudio/43/data"));
    EXPECT_TRUE(QDir(DirectoryManager::user_data_directory_).exists());
    EXPECT_FALSE(QDir(data).exists());
    DirectoryManager::user_data_directory_.clear();
}

}  // namespace
