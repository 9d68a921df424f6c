// The start page's drafts on a real draft root: reading the index beside the
// folders, the lazily filled grid, and the copy, rename, delete and open
// operations with what they leave in "draftInfo.json".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest/QtTest>

#include <mutex>

#include <unistd.h>

#include "BDraftManager.h"
#include "CKvLineEdit.h"
#include "CKvReminderWidget.h"
#include "DraftItem.h"
#include "DraftWidget.h"
#include "DraftWorksWidget.h"
#include "ScrollArea.h"
#include "SensorsDataManager.h"
#include "TabBarWidget.h"
#include "testsupport/KvTestApp.h"

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QJsonObject readIndex(const QString& root)
{
    QFile file(root + "/draftInfo.json");
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject entryOf(const QJsonObject& index, const QString& id)
{
    for (const QJsonValue& v : index.value("draftInfos").toArray())
        if (v.toObject().value("id").toString() == id)
            return v.toObject();
    return QJsonObject();
}

// A draft root of 45 UUID folders, "notauuid" and a 37-character folder;
// the index lists 40 of the drafts (two with the same time, one with a key
// of its own) and three invalid entries.
struct DraftRoot {
    QTemporaryDir dir;
    QString root;
    QStringList ids;  // the 45 drafts, index order first
    DraftRoot()
    {
        kivotest::App();
        root = dir.path() + "/Kivo Drafts";
        QDir().mkpath(root);
        BDraftManager::setDraftFolderPath(root);
        QJsonArray entries;
        for (int i = 0; i < 45; ++i) {
            const QString id = i % 2 ? newId().toUpper() : newId();
            ids << id;
            QDir().mkpath(root + '/' + id);
            QFile snapshot(root + '/' + id + "/10-00-00-0--{" + newId() + "}.json");
            snapshot.open(QIODevice::WriteOnly);
            snapshot.write("{\"tracks\": []}");
            if (i < 40) {
                // Drafts 0 and 1 share their time; the later draft is newer.
                const double time = 1700000000000.0 + (i == 0 ? 1 : i) * 60000.0;
                entries.append(QJsonObject{{"id", id},
                                           {"name", QString("draft %1").arg(i)},
                                           {"duration", 5000000.0 + i},
                                           {"modifyTime", time},
                                           {"storyLineId", ""},
                                           {"cloud_draft_id", i == 3 ? "ttv-3" : ""},
                                           {"keptByOthers", i == 9 ? "yes" : ""}});
            }
        }
        QDir().mkpath(root + "/notauuid");
        QDir().mkpath(root + '/' + newId() + "0");
        entries.append(QJsonObject{{"id", ids.at(44)}, {"name", "bad"}, {"duration", "5"}, {"modifyTime", 1.0}});
        entries.append(QJsonObject{{"id", ids.at(43)}, {"duration", 1.0}, {"modifyTime", 1.0}});
        entries.append(QString("not an object"));
        QJsonObject top{{"draftInfos", entries}};
        QFile index(root + "/draftInfo.json");
        index.open(QIODevice::WriteOnly);
        index.write(QJsonDocument(top).toJson());
    }
    ~DraftRoot() { QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
};

// The analytics events of one test.
struct Events {
    std::mutex mutex;
    std::vector<SensorsEvent> events;
    Events()
    {
        SensorsDataManager::GetInstance()->SetEventSink([this](const SensorsEvent& e) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(e);
        });
    }
    ~Events() { SensorsDataManager::GetInstance()->SetEventSink(nullptr); }
    QStringList steps(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList found;
        for (const SensorsEvent& e : events)
            if (e.eventId == id)
                for (const auto& f : e.fields)
                    if (f.first == "step" || f.first == "error_code")
                        found << QString::fromStdString(f.second);
        return found;
    }
};

void scrollToBottom(DraftWidget* grid)
{
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    const int from = bar->value();
    ASSERT_TRUE(kivotest::WaitFor([bar, from] { return bar->maximum() > from; }));
    bar->setValue(bar->maximum());
}

}  // namespace

TEST(DraftList, FoldersDecideWhichDraftsExistAndTheIndexNamesThem)
{
    DraftRoot fixture;
    SSVDraftInfoMap drafts;
    ASSERT_TRUE(startpage::ReadDraftList(fixture.root, drafts));
    // 45 UUID folders; "notauuid" and the 37-character folder are not drafts.
    ASSERT_EQ(drafts.size(), 45);
    QHash<QString, SSVDraftInfo> byId;
    for (const SSVDraftInfo& d : drafts)
        byId.insert(d.id, d);
    EXPECT_EQ(byId.value(fixture.ids.at(7)).name, "draft 7");
    EXPECT_EQ(byId.value(fixture.ids.at(3)).cloud_draft_id, "ttv-3");
    // The entries with a string duration or without a name give folder-made
    // records: the folder time as name, no duration.
    for (int i : {43, 44}) {
        const SSVDraftInfo d = byId.value(fixture.ids.at(i));
        EXPECT_EQ(d.duration, 0);
        EXPECT_EQ(d.name.size(), 12) << d.name.toStdString();
    }
    // Two drafts with the same time both stay.
    EXPECT_EQ(drafts.values(1700000060000).size(), 2);
    // Reading never writes.
    EXPECT_EQ(readIndex(fixture.root).value("draftInfos").toArray().size(), 43);

    SSVDraftInfoMap untouched = drafts;
    EXPECT_FALSE(startpage::ReadDraftList(fixture.root + "/missing", untouched));
    EXPECT_EQ(untouched.size(), 45);
}

TEST(DraftPage, GridFillsTwentyTilesAPageAsTheUserScrolls)
{
    DraftRoot fixture;
    DraftWorksWidget page;
    page.resize(640, 480);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.tabBar()->draftButton()->text(), "Drafts(45)");
    DraftWidget* grid = page.draftGrid();
    EXPECT_EQ(grid->shownTiles().size(), 20u);
    page.grab().save(kivotest::ArtifactDir("startpage") + "/drafts.png");

    // Newest first; both drafts of the same time are listed.
    QStringList names;
    for (DraftItem* tile : grid->shownTiles())
        names << tile->name();
    EXPECT_LT(names.indexOf("draft 39"), names.indexOf("draft 38"));
    scrollToBottom(grid);
    EXPECT_EQ(grid->shownTiles().size(), 40u);
    scrollToBottom(grid);
    EXPECT_EQ(grid->shownTiles().size(), 45u);
    QStringList shown;
    for (DraftItem* tile : grid->shownTiles())
        shown << tile->itemID();
    EXPECT_TRUE(shown.contains(fixture.ids.at(0)) && shown.contains(fixture.ids.at(1)));
    // The text-to-video draft carries its badge.
    for (DraftItem* tile : grid->shownTiles())
        if (tile->itemID() == fixture.ids.at(3))
            EXPECT_TRUE(tile->preview()->ttvBadge()->isVisibleTo(tile));
}

TEST(DraftPage, CopyMakesAnUpperCaseTwinFolderAndItsOwnEntry)
{
    DraftRoot fixture;
    const QString source = fixture.ids.at(5);
    QFile extra(fixture.root + '/' + source + "/cover.jpg");
    extra.open(QIODevice::WriteOnly);
    extra.write(QByteArray(2048, 'x'));
    extra.close();
    DraftWorksWidget page;
    page.copyItem(source);

    ASSERT_EQ(page.drafts().size(), 46);
    const SSVDraftInfo copy = page.drafts().last();
    EXPECT_EQ(copy.id, copy.id.toUpper());
    EXPECT_TRUE(BDraftManager::isDraftId(copy.id));
    EXPECT_EQ(copy.name, "draft 5 Replica");
    EXPECT_EQ(QProcess::execute("diff", {"-r", fixture.root + '/' + source, fixture.root + '/' + copy.id}), 0);
    const QJsonObject index = readIndex(fixture.root);
    EXPECT_EQ(entryOf(index, copy.id).value("name").toString(), "draft 5 Replica");
    EXPECT_EQ(entryOf(index, fixture.ids.at(9)).value("keptByOthers").toString(), "yes");
    EXPECT_EQ(page.tabBar()->draftButton()->text(), "Drafts(46)");
}

TEST(DraftPage, CopyIntoARootThatTakesNoFolderAddsNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which writes into any folder";
    DraftRoot fixture;
    DraftWorksWidget page;
    QFile::setPermissions(fixture.root, QFile::ReadOwner | QFile::ExeOwner);
    const QStringList before = QDir(fixture.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    page.copyItem(fixture.ids.at(5));
    EXPECT_EQ(page.drafts().size(), 45);
    EXPECT_EQ(QDir(fixture.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(page.findChildren<CKvReminderWidget*>().isEmpty());
}

TEST(DraftPage, CopyThatFailsPartWayLeavesNoDraftBehind)
{
    DraftRoot fixture;
    const QString source = fixture.ids.at(6);
    // A link to a folder cannot be copied as a file: the copy stops after the
    // entries before it.
    ASSERT_TRUE(QFile::link(fixture.root, fixture.root + '/' + source + "/b-link"));
    QFile after(fixture.root + '/' + source + "/c-after.bin");
    after.open(QIODevice::WriteOnly);
    after.write("later");
    after.close();
    DraftWorksWidget page;
    const QStringList before = QDir(fixture.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    page.copyItem(source);
    EXPECT_EQ(page.drafts().size(), 45);
    EXPECT_EQ(QDir(fixture.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(readIndex(fixture.root).value("draftInfos").toArray().size(), 43);
    EXPECT_FALSE(page.findChildren<CKvReminderWidget*>().isEmpty());
}

TEST(DraftPage, RenameInPlaceKeepsEightyCharactersAcrossARestart)
{
    DraftRoot fixture;
    auto page = std::make_unique<DraftWorksWidget>();
    page->resize(640, 480);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    DraftItem* tile = page->draftGrid()->shownTiles().front();
    const QString id = tile->itemID();
    tile->OnRename();
    CKvLineEdit* editor = tile->nameEditor();
    ASSERT_TRUE(kivotest::WaitFor([editor] { return editor->isVisible(); }));
    editor->selectAll();
    QTest::keyClicks(editor, QString(81, QChar('n')));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(tile->name(), QString(80, QChar('n')));

    page.reset();
    DraftWorksWidget reopened;
    for (const SSVDraftInfo& d : reopened.drafts())
        if (d.id == id)
            EXPECT_EQ(d.name, QString(80, QChar('n')));
    EXPECT_EQ(entryOf(readIndex(fixture.root), id).value("name").toString(), QString(80, QChar('n')));
}

TEST(DraftPage, BatchDeleteRemovesFoldersAndEntriesOnly)
{
    DraftRoot fixture;
    DraftWorksWidget page;
    const QList<QString> gone{fixture.ids.at(2), fixture.ids.at(42), fixture.ids.at(2), newId()};
    page.deleteItems(gone);
    EXPECT_EQ(page.drafts().size(), 43);
    EXPECT_FALSE(QFileInfo::exists(fixture.root + '/' + fixture.ids.at(2)));
    EXPECT_FALSE(QFileInfo::exists(fixture.root + '/' + fixture.ids.at(42)));
    EXPECT_TRUE(QFileInfo::exists(fixture.root + "/notauuid"));
    const QJsonObject index = readIndex(fixture.root);
    EXPECT_TRUE(entryOf(index, fixture.ids.at(2)).isEmpty());
    EXPECT_FALSE(entryOf(index, fixture.ids.at(7)).isEmpty());
    // Keys and entries the page does not own stay.
    EXPECT_EQ(entryOf(index, fixture.ids.at(9)).value("keptByOthers").toString(), "yes");
    EXPECT_EQ(index.value("draftInfos").toArray().size(), 42);
    EXPECT_EQ(page.tabBar()->draftButton()->text(), "Drafts(43)");
}

TEST(DraftPage, OpenCarriesTheCloudDraftFlagOrReportsAMissingDraft)
{
    DraftRoot fixture;
    Events events;
    DraftWorksWidget page;
    QSignalSpy opened(&page, &DraftWorksWidget::itemOpen);
    page.openItem(fixture.ids.at(3));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), fixture.ids.at(3));
    EXPECT_TRUE(opened.at(0).at(2).toBool());
    EXPECT_EQ(BDraftManager::getCloudDraftId(), "ttv-3");

    page.openItem(newId());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(events.steps("kivo.pc.draft.open"), (QStringList{"start", "start", "fail", "1"}));
    EXPECT_FALSE(page.findChildren<CKvReminderWidget*>().isEmpty());
}

namespace {

void writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject workEntry(const QString& id, const QString& filePath)
{
    return QJsonObject{{"id", id},        {"name", "trip"},       {"filePath", filePath}, {"draftId", ""},
                       {"duration", 3e6}, {"modifyTime", 1.7e12}, {"imageRatio", 1.78},   {"status", 0}};
}

}  // namespace

TEST(WorksList, OnlyUuidWorksAreListedAndTheirOperationsStayInTheirFolder)
{
    DraftRoot fixture;
    const QString video = fixture.dir.path() + "/video.mp4";
    QFile(video).open(QIODevice::WriteOnly);
    const QString id = newId().toUpper();
    QJsonObject good = workEntry(id, video);
    good.insert("extra", "kept");
    QJsonArray works{workEntry("", video), workEntry("..", video), workEntry("../x", video), good};
    writeJson(fixture.root + "/worksInfo.json", QJsonObject{{"worksInfos", works}});
    const QString folder = fixture.root + "/works/" + id;
    writeJson(folder + "/release.data", QJsonObject{{"release", QJsonObject{{"title", "old"}, {"tid", 21}}}});
    writeJson(folder + "/publish.data", QJsonObject{{"title", "old"}, {"tags", "a,b"}});
    QDir().mkpath(fixture.root + "/works/other");

    DraftWorksWidget page;
    ASSERT_EQ(page.works().size(), 1);
    EXPECT_TRUE(page.works().contains(id));
    EXPECT_EQ(page.tabBar()->worksButton()->text(), "Local works(1)");

    // Ids that are not listed name nothing that can be changed.
    page.deleteWorksItems("..");
    page.deleteWorksItems("");
    EXPECT_TRUE(QFileInfo(fixture.root + "/works").isDir());

    page.renameWorksItem(id, "holiday");
    QJsonObject entry;
    for (const QJsonValue& v : readJson(fixture.root + "/worksInfo.json").value("worksInfos").toArray())
        if (v.toObject().value("id").toString() == id)
            entry = v.toObject();
    EXPECT_EQ(entry.value("name").toString(), "holiday");
    EXPECT_EQ(entry.value("extra").toString(), "kept");
    EXPECT_EQ(readJson(folder + "/release.data").value("release").toObject(),
              (QJsonObject{{"title", "holiday"}, {"tid", 21}}));
    EXPECT_EQ(readJson(folder + "/publish.data"), (QJsonObject{{"title", "holiday"}, {"tags", "a,b"}}));

    page.deleteWorksItems(id);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(fixture.root + "/works/other").isDir());
    EXPECT_TRUE(QFileInfo(fixture.root + '/' + fixture.ids.at(0)).isDir());
    EXPECT_EQ(readJson(fixture.root + "/worksInfo.json").value("worksInfos").toArray().size(), 3);
    EXPECT_EQ(page.tabBar()->worksButton()->text(), "Local works(0)");
}
