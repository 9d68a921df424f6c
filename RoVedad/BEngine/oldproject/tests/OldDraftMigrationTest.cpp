#include "OldDraftMigration.h"
#include "OldProjectFixture.h"

#include <QDirIterator>

using namespace oldprojecttest;

namespace {

class OldDraftMigrationTest : public OldProjectFixture {
protected:
    void SetUp() override
    {
        OldProjectFixture::SetUp();
        paths.trigger = root + "/local/config/CSVPageAsset.ini";
        paths.oldDefault = root + "/Documents/DIRuzivUradari";
        paths.folderRecord = root + "/home/AppData/Local/KivoPath/draftInfo.data";
        paths.newRoot = root + "/Videos/Kivo Drafts";
        paths.home = root + "/home";
        ASSERT_TRUE(WriteFile(paths.trigger, ""));
        const QString old = paths.oldDefault;
        for (const char* id : {"0A1B2C3D-0000-4000-8000-000000000001", "x-0a1b2c3d-0000-4000-8000-000000000002-copy",
                               "0A1B2C3D-0000-4000-8000-000000000003"})
            ASSERT_TRUE(WriteFile(old + "/" + id + "/project.xml", QByteArray("<SVProject/> ") + id));
        ASSERT_TRUE(WriteFile(old + "/0A1B2C3D-0000-4000-8000-000000000003/sub/deep.bin", QByteArray(300000, 'd')));
        ASSERT_TRUE(WriteFile(old + "/works/W1/out.mp4", "work"));
        ASSERT_TRUE(WriteFile(old + "/other/keep-out.txt", "no"));
        ASSERT_TRUE(WriteFile(old + "/notes.txt", "no"));
        // A link loop inside a draft, and a draft folder that is a link.
        ASSERT_TRUE(QFile::link(old + "/0A1B2C3D-0000-4000-8000-000000000001",
                                old + "/0A1B2C3D-0000-4000-8000-000000000001/loop"));
        ASSERT_TRUE(QFile::link(root + "/media", old + "/0A1B2C3D-0000-4000-8000-0000000000FF"));
        ASSERT_TRUE(WriteFile(old + "/draftInfo.json",
                              R"({"draftInfos":[{"id":"B","name":"old B"},{"id":"A","name":"old A"}]})"));
        ASSERT_TRUE(WriteFile(old + "/worksInfo.json", R"({"worksInfos":[{"id":"W1","name":"old"}]})"));
        ASSERT_TRUE(WriteFile(paths.newRoot + "/draftInfo.json",
                              R"({"draftInfos":[{"id":"B","name":"new B"},{"id":"C","name":"new C"}]})"));
    }

    // Every path under the new root with the size of its files.
    QStringList tree() const
    {
        QStringList out;
        QDirIterator it(paths.newRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out << it.filePath().mid(paths.newRoot.size()) + (it.fileInfo().isFile() ? "#" + QString::number(it.fileInfo().size()) : "");
        }
        out.sort();
        return out;
    }

    oldproject::MigrationPaths paths;
};

TEST_F(OldDraftMigrationTest, CopiesDraftsAndWorksAndMergesIndexesOnce)
{
    const QByteArray oldIndex = ReadFile(paths.oldDefault + "/draftInfo.json");
    const oldproject::MigrationResult result = oldproject::MigrateEarlierDrafts(paths);
    EXPECT_EQ(result.earlierFolder, paths.oldDefault);
    EXPECT_EQ(result.draftRoot, paths.newRoot);
    EXPECT_FALSE(QFileInfo::exists(paths.trigger));
    EXPECT_EQ(tree(), QStringList({"/0A1B2C3D-0000-4000-8000-000000000001",
                                   "/0A1B2C3D-0000-4000-8000-000000000001/project.xml#49",
                                   "/0A1B2C3D-0000-4000-8000-000000000003",
                                   "/0A1B2C3D-0000-4000-8000-000000000003/project.xml#49",
                                   "/0A1B2C3D-0000-4000-8000-000000000003/sub",
                                   "/0A1B2C3D-0000-4000-8000-000000000003/sub/deep.bin#300000",
                                   "/draftInfo.json#" + QString::number(QFileInfo(paths.newRoot + "/draftInfo.json").size()),
                                   "/works", "/works/W1", "/works/W1/out.mp4#4",
                                   "/worksInfo.json#" + QString::number(QFileInfo(paths.newRoot + "/worksInfo.json").size()),
                                   "/x-0a1b2c3d-0000-4000-8000-000000000002-copy",
                                   "/x-0a1b2c3d-0000-4000-8000-000000000002-copy/project.xml#56"}));
    const QJsonArray drafts = QJsonDocument::fromJson(ReadFile(paths.newRoot + "/draftInfo.json")).object()
                                  .value("draftInfos").toArray();
    ASSERT_EQ(drafts.size(), 3);
    EXPECT_EQ(drafts[0].toObject().value("name").toString(), "old A");
    EXPECT_EQ(drafts[1].toObject().value("name").toString(), "new B");  // the new root wins
    EXPECT_EQ(drafts[2].toObject().value("name").toString(), "new C");
    EXPECT_EQ(QJsonDocument::fromJson(ReadFile(paths.newRoot + "/worksInfo.json")).object().value("worksInfos")
                  .toArray().size(), 1);
    // The earlier folder is only read.
    EXPECT_EQ(ReadFile(paths.oldDefault + "/draftInfo.json"), oldIndex);
    EXPECT_TRUE(QFileInfo::exists(paths.oldDefault + "/0A1B2C3D-0000-4000-8000-000000000003/sub/deep.bin"));

    // Once only: without the trigger nothing happens.
    EXPECT_EQ(oldproject::MigrateEarlierDrafts(paths).earlierFolder, QString(""));
    EXPECT_FALSE(oldproject::MigrateEarlierDrafts(paths).earlierFolder.isNull());
}

TEST_F(OldDraftMigrationTest, InterruptedRunFinishesToTheSameTree)
{
    oldproject::MigrateEarlierDrafts(paths);
    const QStringList clean = tree();
    // As after a kill: a half-copied draft under its temporary name, a
    // draft not yet copied, the trigger still there.
    QDir(paths.newRoot + "/0A1B2C3D-0000-4000-8000-000000000003").removeRecursively();
    ASSERT_TRUE(WriteFile(paths.newRoot + "/0A1B2C3D-0000-4000-8000-000000000003.kivo-part/project.xml", "half"));
    ASSERT_TRUE(WriteFile(paths.trigger, ""));
    oldproject::MigrateEarlierDrafts(paths);
    EXPECT_EQ(tree(), clean);
    EXPECT_FALSE(QFileInfo::exists(paths.trigger));
}

TEST_F(OldDraftMigrationTest, ChosenFolderIsAdoptedOnlyWhenUsable)
{
    const QString chosen = root + "/Chosen";
    ASSERT_TRUE(QDir().mkpath(chosen));
    struct Case {
        QString record;
        QString adopted;  // empty: the default folder is migrated instead
    };
    const Case cases[] = {
        {QString(R"({"draftPath":"%1"})").arg(chosen), chosen},
        {R"({"draftPath":"/"})", QString()},
        {QString(R"({"draftPath":"%1"})").arg(paths.home), QString()},
        {R"({"draftPath":"relative/drafts"})", QString()},
        {QString(R"({"draftPath":"%1/missing"})").arg(root), QString()},
        {"not json", QString()},
    };
    ASSERT_TRUE(QDir().mkpath(paths.home));
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(paths.trigger, ""));
        ASSERT_TRUE(WriteFile(paths.folderRecord, c.record.toUtf8()));
        const oldproject::MigrationResult result = oldproject::MigrateEarlierDrafts(paths);
        if (c.adopted.isEmpty()) {
            EXPECT_EQ(result.draftRoot, paths.newRoot) << c.record.toStdString();
        } else {
            EXPECT_EQ(result.draftRoot, c.adopted);
            EXPECT_FALSE(QFileInfo::exists(paths.newRoot + "/works")) << "nothing is copied";
        }
    }
}

TEST_F(OldDraftMigrationTest, CopyDirectoryFilesSkipsLinksAndReplaces)
{
    ASSERT_TRUE(WriteFile(root + "/src/a/b.txt", "new"));
    ASSERT_TRUE(QFile::link(root + "/media/a.mp4", root + "/src/link.mp4"));
    ASSERT_TRUE(WriteFile(root + "/dst/a/b.txt", "old"));
    EXPECT_TRUE(oldproject::CopyDirectoryFiles(root + "/src", root + "/dst", true));
    EXPECT_EQ(ReadFile(root + "/dst/a/b.txt"), "new");
    EXPECT_FALSE(QFileInfo::exists(root + "/dst/link.mp4"));
    EXPECT_TRUE(QDir(root + "/dst").entryList(QStringList{"*.kivo-part"}, QDir::Files).isEmpty());
}

}  // namespace
