#include "DraftFixture.h"

#include <QMap>
#include <QRegularExpression>
#include <QSettings>

using DraftIndexTest = drafttest::DraftFixture;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QJsonObject entry(const QString& id, const QString& name)
{
    return QJsonObject{{"id", id},          {"name", name},         {"duration", 0}, {"modifyTime", 1},
                       {"storyLineId", ""}, {"cloud_draft_id", ""}, {"extra", "x"}};
}

TEST_F(DraftIndexTest, UpdateKeepsPlaceOfKnownIdAndPutsNewOnesFirst)
{
    const QString a = BDraftManager::newDraftId();
    const QString b = BDraftManager::newDraftId();
    writeFile(
        root + "/draftInfo.json",
        QJsonDocument(QJsonObject{{"draftInfos", QJsonArray{entry(a, "A"), entry(b, "B")}}, {"other", 1}}).toJson());
    BDraftManager::setStorylineId("story");
    BDraftManager::setCloudDraftId("cloud");
    manager->setUid(b);
    manager->setDraftName("B2");
    ASSERT_EQ(manager->writeDraftInfo(), 0);

    QFile file(root + "/draftInfo.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(top.keys(), QStringList{"draftInfos"});  // other top-level keys go
    QJsonArray entries = top.value("draftInfos").toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject updated = entries.at(1).toObject();
    EXPECT_EQ(updated.value("name").toString(), "B2");
    EXPECT_EQ(updated.value("storyLineId").toString(), "story");
    EXPECT_EQ(updated.value("cloud_draft_id").toString(), "cloud");
    EXPECT_EQ(updated.value("duration").toDouble(), 2500000.0);
    EXPECT_FALSE(updated.contains("extra"));  // the entry is replaced as a whole

    manager->setUid(QString());  // a new draft gets an id and goes first
    timeline.durationMs = -1;    // no live current timeline
    ASSERT_EQ(manager->writeDraftInfo(), 0);
    EXPECT_TRUE(BDraftManager::isDraftId(manager->uid()));
    entries = indexEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).toObject().value("id").toString(), manager->uid());
    EXPECT_EQ(entries.at(0).toObject().value("duration").toDouble(), 0.0);
}

TEST_F(DraftIndexTest, UnparsableIndexIsKeptAsideAndRebuiltFromDraftFolders)
{
    // Three drafts on disk, and an index cut short by an earlier crash.
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        manager->initDraftPath(QString(), QString("D%1").arg(i), QString());
        ids << manager->uid();
    }
    QDir().mkpath(root + "/not-a-draft");
    writeFile(root + "/not-a-draft/x.json", "{}");
    QFile index(root + "/draftInfo.json");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray whole = index.readAll();
    index.close();
    // Cut inside the oldest entry: the two newer entries are still whole.
    const QByteArray cut = whole.left(whole.indexOf("\"D0\""));
    writeFile(root + "/draftInfo.json", cut);

    manager->setUid(ids[1]);
    manager->setDraftName("again");
    ASSERT_EQ(manager->writeDraftInfo(), 0);

    const QJsonArray entries = indexEntries();
    QStringList listed;
    for (const QJsonValue& e : entries)
        listed << e.toObject().value("id").toString();
    EXPECT_EQ(listed.size(), 3);
    for (const QString& id : ids)
        EXPECT_TRUE(listed.contains(id)) << id.toStdString();
    QMap<QString, QString> names;
    for (const QJsonValue& e : entries)
        names.insert(e.toObject().value("id").toString(), e.toObject().value("name").toString());
    EXPECT_EQ(names.value(ids[2]), "D2");     // read back from the damaged index
    EXPECT_EQ(names.value(ids[1]), "again");  // the entry being written
    EXPECT_TRUE(QRegularExpression("^[0-9]{12}$").match(names.value(ids[0])).hasMatch())
        << names.value(ids[0]).toStdString();  // lost: named after its last save

    const QStringList backups = QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    QFile backup(root + "/" + backups.first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), cut);
}

QStringList listedIds(const QJsonArray& entries)
{
    QStringList ids;
    for (const QJsonValue& e : entries)
        ids << e.toObject().value("id").toString();
    return ids;
}

// An index that parses but is no object holding the entry list, or is larger
// than any index, loses nothing: it is kept aside and the list is rebuilt from
// the draft folders.
TEST_F(DraftIndexTest, IndexOfWrongShapeOrSizeIsKeptAsideAndRebuilt)
{
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        manager->initDraftPath(QString(), QString("D%1").arg(i), QString());
        ids << manager->uid();
    }
    const QByteArray listed = QJsonDocument(QJsonArray{entry(ids[0], "D0"), entry(ids[1], "D1")}).toJson();
    QByteArray huge = QJsonDocument(QJsonObject{{"draftInfos", QJsonArray{entry(ids[0], "D0")}}}).toJson();
    huge.append(QByteArray(int(64LL * 1024 * 1024 + 1 - huge.size()), ' '));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"top-level array", listed},
        {"entries not an array", "{\"draftInfos\": {\"id\": \"" + ids[0].toUtf8() + "\"}}"},
        {"no entry list", "{\"drafts\": []}"},
        {"larger than any index", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& old : QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files))
            QFile::remove(root + "/" + old);
        writeFile(root + "/draftInfo.json", c.bytes);
        manager->setUid(BDraftManager::newDraftId());
        ASSERT_EQ(manager->writeDraftInfo(), 0);
        const QStringList now = listedIds(indexEntries());
        EXPECT_EQ(now.size(), 3);
        EXPECT_EQ(now.value(0), manager->uid());
        EXPECT_TRUE(now.contains(ids[0]) && now.contains(ids[1]));
        const QStringList backups = QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files);
        ASSERT_EQ(backups.size(), 1);
        EXPECT_EQ(QFileInfo(root + "/" + backups.first()).size(), c.bytes.size());
    }
}

// At start-up, drafts listed without anything to open leave the list, and
// temporary files of interrupted index writes go once they are a minute old.
TEST_F(DraftIndexTest, TidyingDropsDraftsThatCannotOpenAndStaleTemporaries)
{
    manager->initDraftPath(QString(), "snapshot", QString());
    const QString withSnapshot = manager->uid();
    const QString noFolder = BDraftManager::newDraftId();
    const QString markerOnly = BDraftManager::newDraftId();
    const QString oldProject = BDraftManager::newDraftId();
    const QString linkedOnly = BDraftManager::newDraftId();
    writeFile(root + "/" + markerOnly + "/TransformOldDraft.ini", "");
    writeFile(root + "/" + oldProject + "/project.xml", "<project/>");
    writeFile(drafttest::tempRoot() + "/elsewhere.json", "{}");
    QDir().mkpath(root + "/" + linkedOnly);
    ASSERT_TRUE(
        QFile::link(drafttest::tempRoot() + "/elsewhere.json", root + "/" + linkedOnly + "/" + snapshotName(1)));
    QJsonArray entries = indexEntries();
    for (const QString& id : {noFolder, markerOnly, oldProject, linkedOnly})
        entries.append(entry(id, "x"));
    entries.append(QJsonObject{{"id", "made-by-someone-else"}});
    writeFile(root + "/draftInfo.json", QJsonDocument(QJsonObject{{"draftInfos", entries}}).toJson());

    writeAged(root + "/draftInfo.json.Ab12Cd", "{\"draftInfos\": [", 120);
    writeAged(root + "/draftInfo.json.Young1", "{\"draftInfos\": [", 0);
    writeAged(root + "/draftInfo.json.damaged-20240101000000000", "kept", 120);
    writeFile(root + "/storyline/stroyDraftInfo.json", "{\"storyLineInfos\": []}");
    writeAged(root + "/storyline/stroyDraftInfo.json.Zz99Yy", "{", 120);

    BDraftManager::tidyDraftRoot();
    EXPECT_EQ(listedIds(indexEntries()), (QStringList{withSnapshot, oldProject, "made-by-someone-else"}));
    QStringList left = QDir(root).entryList({"draftInfo.json.*"}, QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"draftInfo.json.Young1", "draftInfo.json.damaged-20240101000000000"}));
    EXPECT_EQ(QDir(root + "/storyline").entryList(QDir::Files), QStringList{"stroyDraftInfo.json"});
    EXPECT_TRUE(QFile::exists(root + "/" + markerOnly + "/TransformOldDraft.ini")) << "folders stay on disk";
}

TEST_F(DraftIndexTest, StorylineIndexEntriesAndIds)
{
    manager->writeStoryDraftInfo("Story", QString(), 1500000, 7);
    const QString id = BDraftManager::getStorylineid();
    EXPECT_TRUE(BDraftManager::isDraftId(id));
    EXPECT_EQ(id, id.toUpper());
    EXPECT_TRUE(QDir(root + "/storyline/" + id).exists());

    manager->writeStoryDraftInfo("Second", QString(), 10, 1);
    manager->writeStoryDraftInfo("Story renamed", id, 2000000, 8);

    QFile file(root + "/storyline/stroyDraftInfo.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("storyLineInfos").toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject first = entries.at(1).toObject();
    EXPECT_EQ(first.value("id").toString(), id);
    EXPECT_EQ(first.value("name").toString(), "Story renamed");
    EXPECT_EQ(first.value("duration").toDouble(), 2000000.0);
    EXPECT_EQ(first.value("storyboardNums").toInt(), 8);
    EXPECT_TRUE(first.value("modifyTime").isDouble());

    // A damaged storyline index is kept aside and rebuilt from the folders.
    file.close();
    writeFile(root + "/storyline/stroyDraftInfo.json", "{\"storyLineInfos\": [{\"id\": \"");
    manager->writeStoryDraftInfo("Third", QString(), 1, 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("storyLineInfos").toArray().size(), 3);
    file.close();
    EXPECT_EQ(QDir(root + "/storyline").entryList({"stroyDraftInfo.json.damaged-*"}, QDir::Files).size(), 1);

    // An id that is not a UUID names no folder and writes nothing.
    manager->writeStoryDraftInfo("Evil", "../../outside", 1, 1);
    EXPECT_FALSE(QFileInfo::exists(root + "/outside"));
    EXPECT_NE(BDraftManager::getStorylineid(), "../../outside");
}

TEST_F(DraftIndexTest, ExportedFlagLivesInTheMarkerFile)
{
    manager->initDraftPath(QString(), "E", QString());
    EXPECT_FALSE(manager->IsExported());
    manager->SetExported(true);
    EXPECT_TRUE(manager->IsExported());
    EXPECT_TRUE(QSettings(folder() + "/TransformOldDraft.ini", QSettings::IniFormat).value("IsExported").toBool());

    // A later save leaves the marker's content alone.
    QJsonObject snapshot;
    manager->saveDraft(snapshot, false);
    EXPECT_TRUE(manager->IsExported());
}

}  // namespace
