#include "DraftFixture.h"

#include <QRegularExpression>
#include "KvLocalSettings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

using DraftRootTest = drafttest::DraftFixture;

namespace {

TEST_F(DraftRootTest, DefaultRootIsKivoDraftsInVideosWithoutCreatingIt)
{
    KvLocalSettings("BDraftManager").remove("floder");
    const QString expected = drafttest::homeDir() + "/Videos/Kivo Drafts";
    EXPECT_EQ(BDraftManager::draftFolderPath(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));

    // The first draft creates it, with the draft's folder inside.
    manager->initDraftPath(QString(), QString(), QString());
    EXPECT_TRUE(QFileInfo(expected + "/" + manager->uid()).isDir());
    EXPECT_TRUE(QFileInfo(expected + "/draftInfo.json").isFile());
}

TEST_F(DraftRootTest, RootBehindSymlinkIsReturnedResolved)
{
    const QString real = drafttest::tempRoot() + "/real-root";
    const QString link = drafttest::tempRoot() + "/link-root";
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    BDraftManager::setDraftFolderPath(link + "/drafts");
    EXPECT_EQ(BDraftManager::draftFolderPath(), QFileInfo(real).canonicalFilePath() + "/drafts");
}

TEST_F(DraftRootTest, NewDraftGetsUpperCaseUuidFolderNameIndexAndEmptySnapshot)
{
    QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
    EXPECT_EQ(manager->initDraftPath(QString(), QString(), QString()), 0);

    const QString uid = manager->uid();
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(uid).hasMatch())
        << uid.toStdString();
    EXPECT_TRUE(QRegularExpression("^[0-9]{12}$").match(manager->draftName()).hasMatch());
    EXPECT_EQ(manager->version(), "3.4.9");

    const QStringList files = snapshots();
    ASSERT_EQ(files.size(), 1);
    QFile first(folder() + "/" + files.first());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(first.readAll()).object(), QJsonObject());
    EXPECT_FALSE(QFile::exists(folder() + "/cover.jpg"));
    EXPECT_TRUE(QFile::exists(folder() + "/TransformOldDraft.ini"));

    const QJsonArray entries = indexEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).toObject().value("id").toString(), uid);
    EXPECT_EQ(entries.at(0).toObject().value("name").toString(), manager->draftName());
    EXPECT_EQ(reads.count(), 0);

    // A named second draft is another folder at the front of the index.
    manager->initDraftPath(QString(), "Holiday", QString());
    EXPECT_NE(manager->uid(), uid);
    EXPECT_EQ(indexEntries().at(0).toObject().value("name").toString(), "Holiday");
}

// A new draft is listed only once its folder and first snapshot are on disk:
// when the snapshot cannot be written (here: no engine manager), it is not
// listed at all.
TEST_F(DraftRootTest, NewDraftIsListedOnlyWithItsFirstSnapshot)
{
    BDraftManager::SetTimelineAccess(nullptr);
    EXPECT_EQ(manager->initDraftPath(QString(), "unsaved", QString()), 0);
    EXPECT_FALSE(QFile::exists(root + "/draftInfo.json"));
    EXPECT_FALSE(QFileInfo::exists(folder()));

    BDraftManager::SetTimelineAccess(&timeline);
    EXPECT_EQ(manager->initDraftPath(QString(), "saved", QString()), 0);
    const QJsonArray entries = indexEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).toObject().value("id").toString(), manager->uid());
    EXPECT_EQ(snapshots().size(), 1);
}

TEST_F(DraftRootTest, ExistingDraftIsAnnouncedThroughQueuedRead)
{
    manager->initDraftPath(QString(), "A", QString());
    const QString uid = manager->uid();

    BDraftManager reopened;
    QString announced;
    QObject::connect(
        &reopened, &BDraftManager::sigReadDraft, &reopened,
        [&announced](QString path, const QString&) { announced = path; }, Qt::QueuedConnection);
    EXPECT_EQ(reopened.initDraftPath(uid, "A", "flow-1"), 0);
    EXPECT_TRUE(announced.isEmpty());  // the project is rebuilt after the call returns
    EXPECT_TRUE(drafttest::waitUntil([&] { return !announced.isEmpty(); }, 1000));
    EXPECT_TRUE(announced.startsWith(root + "/" + uid + "/"));
    EXPECT_EQ(reopened.uid(), uid);
}

TEST(DraftManagerVersion, ParsesThreeNumbersOnly)
{
    struct Case {
        const char* text;
        bool ok;
        const char* version;
    };
    const Case cases[] = {
        {"3.4.9", true, "3.4.9"}, {"v3.4.9", true, "3.4.9"}, {"10.20.300", true, "10.20.300"}, {"3.4", false, "0.0.0"},
        {"3..9", false, "0.0.0"}, {"", false, "0.0.0"},      {"3.4.9.1", false, "0.0.0"},
    };
    BDraftManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        manager.setVersion("1.1.1");
        EXPECT_EQ(manager.setVersion(c.text), c.ok);
        EXPECT_EQ(manager.version(), c.version);
    }
}

TEST(DraftManagerFacts, EntryKindTextsAndStorylineIds)
{
    const std::pair<int, const char*> kinds[] = {{0, "draft"},      {1, "mainbutton"}, {2, "storyline"},
                                                 {3, "screenshot"}, {4, "newproject"}, {5, "ttv"}};
    for (const auto& kind : kinds) {
        BDraftManager::setEditorFrom(static_cast<EEditFrom>(kind.first));
        EXPECT_EQ(BDraftManager::getEditorFrom(), kind.second);
    }
    BDraftManager::m_edit_from = 6;
    EXPECT_TRUE(BDraftManager::getEditorFrom().isNull());
    BDraftManager::setEditorFrom(EditFromDraft);

    BDraftManager::resetStorylineId();
    EXPECT_TRUE(QRegularExpression("^_[0-9]{13,}$").match(BDraftManager::generateStorylineid()).hasMatch());
    BDraftManager::setStorylineId("S");
    EXPECT_TRUE(BDraftManager::generateStorylineid().startsWith("S_"));
    EXPECT_EQ(BDraftManager::getStorylineid(), "S");  // generating stores nothing
    BDraftManager::setCloudDraftId("C");
    EXPECT_EQ(BDraftManager::getCloudDraftId(), "C");
    BDraftManager::resetCloudDraftId();
    BDraftManager::resetStorylineId();
    EXPECT_TRUE(BDraftManager::getCloudDraftId().isEmpty());
}

TEST_F(DraftRootTest, IdsNameFoldersOnlyAsUuidsUnderTheRoot)
{
    const QString id = BDraftManager::newDraftId();
    EXPECT_EQ(BDraftManager::draftFolderOf(id), root + "/" + id);
    EXPECT_EQ(BDraftManager::draftFolderOf(id.toLower()), root + "/" + id.toLower());
    for (const char* bad : {"", "..", "../x", "/etc",
                            "{"
                            "1B4E28BA-2FA1-11D2-883F-0016D3CCA427}",
                            "1B4E28BA-2FA1-11D2-883F-0016D3CCA42Z", "a/../../b"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(BDraftManager::draftFolderOf(bad).isEmpty());
    }
}

}  // namespace
