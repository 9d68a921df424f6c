// Draft storage never reads, writes or deletes through a symbolic link: a
// draft folder, snapshot, index, cover or marker that is a link is left alone,
// and whatever it leads to stays as it was.
#include "DraftFixture.h"

#include <QSignalSpy>

using DraftLinkTest = drafttest::DraftFixture;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh folder outside the draft root.
QString outsideFolder()
{
    static int counter = 0;
    const QString path = drafttest::tempRoot() + QString("/outside-%1").arg(++counter);
    QDir().mkpath(path);
    return path;
}

TEST_F(DraftLinkTest, DraftFolderLeadingOutsideIsNeitherWrittenNorPruned)
{
    const QString outside = outsideFolder();
    for (int i = 0; i < 5; ++i)
        writeAged(outside + "/" + snapshotName(i), "{}", 10 * (i + 1));
    const QStringList before = QDir(outside).entryList(QDir::Files);
    const QString uid = BDraftManager::newDraftId();
    QDir().mkpath(root);
    ASSERT_TRUE(QFile::link(outside, root + "/" + uid));

    manager->setUid(uid);
    EXPECT_TRUE(BDraftManager::draftFolderOf(uid).isEmpty());
    QJsonObject snapshot{{"tracks", QJsonArray()}};
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1);
    EXPECT_FALSE(manager->readDraft(uid, QString())) << "nothing to read";
    manager->SetExported(true);
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), before);
}

TEST_F(DraftLinkTest, SnapshotThatIsALinkIsNotOpenedMovedOrPruned)
{
    manager->initDraftPath(QString(), "L", QString());
    const QString own = folder() + "/" + snapshots().first();
    writeAged(own, readAll(own), 60);
    const QString outside = outsideFolder() + "/secret.json";
    writeAged(outside, "{\"outside\": true}", 0);
    const QString link = folder() + "/" + snapshotName(9);
    ASSERT_TRUE(QFile::link(outside, link));

    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    EXPECT_TRUE(manager->readDraft(manager->uid(), QString()));
    ASSERT_TRUE(reads.wait(5000));
    EXPECT_EQ(reads.at(0).at(0).toString(), own);
    EXPECT_EQ(reads.at(0).at(2).toJsonObject(), QJsonObject());

    // Saves prune the draft's own snapshots; the link never counts.
    for (int i = 0; i < 8; ++i) {
        QJsonObject snapshot{{"save", i}};
        ASSERT_EQ(manager->saveDraft(snapshot, false), 0);
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(outside), "{\"outside\": true}");
}

TEST_F(DraftLinkTest, IndexCoverAndMarkerLinksAreNotWrittenThrough)
{
    manager->initDraftPath(QString(), "C", QString());
    const QString outside = outsideFolder();
    const QString index = root + "/draftInfo.json";
    writeAged(outside + "/index.json", readAll(index), 0);
    const QByteArray indexBefore = readAll(outside + "/index.json");
    ASSERT_TRUE(QFile::remove(index));
    ASSERT_TRUE(QFile::link(outside + "/index.json", index));
    writeAged(outside + "/cover.jpg", "my picture", 0);
    ASSERT_TRUE(QFile::link(outside + "/cover.jpg", folder() + "/cover.jpg"));
    ASSERT_TRUE(QFile::remove(folder() + "/TransformOldDraft.ini"));
    ASSERT_TRUE(QFile::link(outside + "/marker.ini", folder() + "/TransformOldDraft.ini"));

    timeline.renderOk = true;
    QJsonObject snapshot{{"tracks", QJsonArray()}};
    EXPECT_EQ(manager->saveDraft(snapshot, true), 0) << "the snapshot itself is written";
    EXPECT_EQ(manager->writeDraftInfo(), -1);
    manager->SetExported(true);
    EXPECT_FALSE(manager->IsExported());
    EXPECT_EQ(readAll(outside + "/index.json"), indexBefore);
    EXPECT_EQ(readAll(outside + "/cover.jpg"), "my picture");
    EXPECT_FALSE(QFileInfo::exists(outside + "/marker.ini"));
    EXPECT_TRUE(QFileInfo(index).isSymLink());
}

TEST_F(DraftLinkTest, StorylineFolderLeadingOutsideIsNotWritten)
{
    const QString outside = outsideFolder();
    QDir().mkpath(root);
    ASSERT_TRUE(QFile::link(outside, root + "/storyline"));
    manager->writeStoryDraftInfo("Story", QString(), 1000, 1);
    EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
