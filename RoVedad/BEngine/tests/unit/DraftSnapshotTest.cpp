#include "DraftFixture.h"

#include <QImageReader>
#include <QJsonArray>
#include <QSignalSpy>

using DraftSnapshotTest = drafttest::DraftFixture;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(DraftSnapshotTest, ManySavesKeepFourSnapshotsAndNeverTouchOtherFiles)
{
    manager->initDraftPath(QString(), "Trip", QString());
    // Files of the folder that are not snapshots survive every pruning.
    writeAged(folder() + "/project.json", "{\"converted\": true}", 3600);
    writeAged(folder() + "/draftInfo.json", "{\"draftInfos\": []}", 3600);
    writeAged(folder() + "/notes.txt", "mine", 3600);

    for (int i = 0; i < 25; ++i) {
        QJsonObject snapshot{{"needlePos", i}};
        ASSERT_EQ(manager->saveDraft(snapshot, false), 0);
    }
    const QStringList names = snapshots();
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(QDir(folder()).entryList({"*.json"}, QDir::Files).size(), 6);
    EXPECT_TRUE(QFile::exists(folder() + "/notes.txt"));

    const QJsonArray entries = indexEntries();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries.at(0).toObject();
    EXPECT_EQ(entry.value("id").toString(), manager->uid());
    EXPECT_EQ(entry.value("name").toString(), "Trip");
    EXPECT_EQ(entry.value("duration").toDouble(), 2500.0 * 1000);
    EXPECT_NEAR(entry.value("modifyTime").toDouble(), QDateTime::currentMSecsSinceEpoch(), 60000);
    EXPECT_TRUE(entry.value("storyLineId").isString());
    EXPECT_TRUE(entry.value("cloud_draft_id").isString());
    EXPECT_EQ(entry.keys().size(), 6);
}

TEST_F(DraftSnapshotTest, PruningRemovesFourthNewestOrEveryTwentyFirstTimeTheOldest)
{
    manager->setUid(BDraftManager::newDraftId());
    ASSERT_TRUE(QDir().mkpath(folder()));
    struct Case {
        int lastCountBefore;
        int removedAge;  // index into the aged files, 0 newest
        int lastCountAfter;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{19, 2, 20}, Case{20, 3, 0}}) {
        SCOPED_TRACE(c.lastCountBefore);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        QStringList aged;
        for (int i = 0; i < 4; ++i) {
            aged << folder() + "/" + snapshotName(i);
            writeAged(aged.last(), "{}", 10 * (i + 1));
        }
        BDraftManager::lastCount = c.lastCountBefore;
        QJsonObject snapshot;
        ASSERT_EQ(manager->saveDraft(snapshot, false), 0);
        EXPECT_EQ(snapshots().size(), 4);
        EXPECT_EQ(BDraftManager::lastCount, c.lastCountAfter);
        // The fourth newest of five is the third aged file (index 2).
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(QFile::exists(aged[i]), i != c.removedAge) << i;
    }
    // Three snapshots and a save: four, nothing deleted.
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    for (int i = 0; i < 3; ++i)
        writeAged(folder() + "/" + snapshotName(i), "{}", 10 * (i + 1));
    BDraftManager::lastCount = 5;
    QJsonObject snapshot;
    manager->saveDraft(snapshot, false);
    EXPECT_EQ(snapshots().size(), 4);
    EXPECT_EQ(BDraftManager::lastCount, 5);
}

TEST_F(DraftSnapshotTest, SaveIsRefusedWithoutDraftIdOrEngine)
{
    QJsonObject snapshot{{"a", 1}};
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1);  // no draft open
    manager->setUid("../escape");
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1);
    EXPECT_FALSE(QFileInfo::exists(root));

    manager->setUid(BDraftManager::newDraftId());
    BDraftManager::SetTimelineAccess(nullptr);
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(DraftSnapshotTest, CoverOnlyWhenAskedAndRendered)
{
    manager->initDraftPath(QString(), "C", QString());
    QJsonObject snapshot;
    timeline.renderOk = true;
    EXPECT_EQ(manager->saveDraft(snapshot, false), 0);
    EXPECT_FALSE(QFile::exists(folder() + "/cover.jpg"));

    timeline.renderOk = false;
    EXPECT_EQ(manager->saveDraft(snapshot, true), 0);
    EXPECT_FALSE(QFile::exists(folder() + "/cover.jpg"));

    timeline.renderOk = true;
    EXPECT_EQ(manager->saveDraft(snapshot, true), 0);
    QImageReader cover(folder() + "/cover.jpg");
    EXPECT_EQ(cover.format(), "jpeg");
    EXPECT_EQ(cover.size(), QSize(1280, 720));
}

TEST_F(DraftSnapshotTest, DamagedNewestIsKeptAsideAndNextOlderOpens)
{
    manager->setUid(BDraftManager::newDraftId());
    QDir().mkpath(folder());
    const QString older = folder() + "/" + snapshotName(1);
    const QString newest = folder() + "/" + snapshotName(2);
    const QByteArray whole = QJsonDocument(QJsonObject{{"tracks", QJsonArray{1, 2, 3}}}).toJson();
    writeAged(older, whole, 20);
    writeAged(newest, whole.left(whole.size() / 2), 10);  // cut in half
    const QString array = folder() + "/" + snapshotName(3);
    writeAged(array, "[1, 2, 3]", 15);                  // JSON, but no project
    const QString usersOwn = folder() + "/notes.json";  // not a snapshot, not JSON
    writeAged(usersOwn, "my notes", 5);

    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    EXPECT_TRUE(manager->readDraft(manager->uid(), "flow"));
    ASSERT_TRUE(reads.count() == 1 || reads.wait(5000));
    EXPECT_EQ(reads.at(0).at(0).toString(), older);
    EXPECT_EQ(reads.at(0).at(1).toString(), "flow");
    EXPECT_EQ(reads.at(0).at(2).toJsonObject(), QJsonDocument::fromJson(whole).object());
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_EQ(readAll(newest + ".damaged"), whole.left(whole.size() / 2));
    EXPECT_EQ(readAll(array + ".damaged"), "[1, 2, 3]");
    EXPECT_EQ(readAll(usersOwn), "my notes");

    // The draft saves normally afterwards; the damaged copy stays aside.
    QJsonObject snapshot;
    EXPECT_EQ(manager->saveDraft(snapshot, false), 0);
    EXPECT_TRUE(QFile::exists(newest + ".damaged"));
}

TEST_F(DraftSnapshotTest, AllDamagedIsReportedAndLeftUntouched)
{
    manager->setUid(BDraftManager::newDraftId());
    QDir().mkpath(folder());
    QMap<QString, QByteArray> before;
    for (int i = 0; i < 4; ++i) {
        const QString path = folder() + "/" + snapshotName(i);
        const QByteArray bytes = QByteArray("{\"tracks\": [") + QByteArray::number(i);
        writeAged(path, bytes, 10 * (i + 1));
        before.insert(path, bytes);
    }
    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    QSignalSpy damaged(manager.get(), &BDraftManager::sigDraftDamaged);
    EXPECT_TRUE(manager->readDraft(manager->uid(), QString()));  // the read starts
    ASSERT_TRUE(damaged.count() == 1 || damaged.wait(5000));
    EXPECT_EQ(reads.count(), 0);
    ASSERT_EQ(damaged.count(), 1);
    EXPECT_EQ(damaged.at(0).at(0).toString(), manager->uid());
    EXPECT_TRUE(manager->isDamaged(manager->uid()));

    // Auto-saves keep coming (every 15 s in the editor); none may bury the files.
    for (int i = 0; i < 8; ++i) {
        QJsonObject empty;
        EXPECT_EQ(manager->saveDraft(empty, true), -1);
    }
    const QStringList now = QDir(folder()).entryList(QDir::Files);
    EXPECT_EQ(now.size(), 4);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(readAll(it.key()), it.value()) << it.key().toStdString();
}

// A JSON object text of size bytes: the object, then spaces.
QByteArray paddedObject(const QByteArray& object, qint64 size)
{
    QByteArray bytes = object;
    bytes.append(QByteArray(int(size - object.size()), ' '));
    return bytes;
}

TEST_F(DraftSnapshotTest, SnapshotsBeyondTheSizeLimitAreDamagedAndReadOffTheGuiThread)
{
    manager->setUid(BDraftManager::newDraftId());
    QDir().mkpath(folder());
    const QString older = folder() + "/" + snapshotName(1);
    const QString huge = folder() + "/" + snapshotName(2);
    writeAged(older, "{\"tracks\": [1]}", 20);
    // Valid JSON, but larger than any draft: it is not even parsed.
    writeAged(huge, paddedObject("{\"tracks\": [2]}", 64LL * 1024 * 1024 + 1), 10);

    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    EXPECT_TRUE(manager->readDraft(manager->uid(), "flow"));
    EXPECT_EQ(reads.count(), 0) << "the snapshot is read after readDraft returns";
    QJsonObject snapshot;
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1) << "no save before the draft is read";
    ASSERT_TRUE(reads.wait(10000));
    EXPECT_EQ(reads.at(0).at(0).toString(), older);
    EXPECT_EQ(reads.at(0).at(2).toJsonObject(), QJsonObject({{"tracks", QJsonArray{1}}}));
    EXPECT_FALSE(QFile::exists(huge));
    EXPECT_EQ(QFileInfo(huge + ".damaged").size(), 64LL * 1024 * 1024 + 1);

    // A snapshot that large is not written either: it could not be read back.
    const QStringList before = snapshots();
    QJsonObject tooLarge{{"text", QString(64 * 1024 * 1024, QChar('a'))}};
    EXPECT_EQ(manager->saveDraft(tooLarge, false), -1);
    EXPECT_EQ(snapshots(), before);
    EXPECT_EQ(manager->saveDraft(snapshot, false), 0);
}

TEST_F(DraftSnapshotTest, ReadGivesUpEarlyWithoutEngineTimelineOrFiles)
{
    manager->setUid(BDraftManager::newDraftId());
    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    EXPECT_FALSE(manager->readDraft(manager->uid(), "f"));  // no folder
    EXPECT_FALSE(manager->readDraft("../../etc", "f"));     // not an id

    QDir().mkpath(folder());
    writeAged(folder() + "/" + snapshotName(1), "{}", 1);
    timeline.hasMain = false;
    EXPECT_FALSE(manager->readDraft(manager->uid(), "f"));
    BDraftManager::SetTimelineAccess(nullptr);
    EXPECT_FALSE(manager->readDraft(manager->uid(), "f"));
    EXPECT_EQ(reads.count(), 0);
}

TEST_F(DraftSnapshotTest, SnapshotNamesCarryTimeAndBracedUuid)
{
    manager->initDraftPath(QString(), "N", QString());
    QJsonObject snapshot;
    manager->saveDraft(snapshot, false);
    manager->saveDraft(snapshot, false);  // same millisecond or not: another file
    // Every JSON file of the folder is a snapshot by its name.
    EXPECT_EQ(snapshots().size(), 3);
    EXPECT_EQ(QDir(folder()).entryList({"*.json"}, QDir::Files).size(), 3);
    EXPECT_TRUE(BDraftManager::isSnapshotFileName("09-05-07-42--{1b4e28ba-2fa1-11d2-883f-0016d3cca427}.json"));
    EXPECT_FALSE(BDraftManager::isSnapshotFileName("project.json"));
    EXPECT_FALSE(BDraftManager::isSnapshotFileName("09-05-07-42--{1b4e28ba-2fa1-11d2-883f-0016d3cca427}.json.damaged"));
}

}  // namespace
