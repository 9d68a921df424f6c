// The media bin's draft round trip, its file watching and relinking on the
// real monitor, and its actions against a real timeline.
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "BDraftManager.h"
#include "CKvBrowserPanel.h"
#include "CKvReminderWidget.h"
#include "FSMonitor.h"
#include "MediaBinFixture.h"

using namespace mediabin_test;

namespace {
using DraftTest = PageFixture;
using WatchTest = PageFixture;
}  // namespace

TEST_F(DraftTest, RoundTripKeepsTimesAndOrderAndReopensMissingFilesAsLost)
{
    const QString dir = MediaDir() + "/draft";
    const QStringList paths = {CopyOf("ok.mp4", dir, "ok.mp4"), CopyOf("UPPER.MP4", dir, "UPPER.MP4"),
                               CopyOf("tone.wav", dir, "tone.wav"), CopyOf("pic.png", dir, "pic.png")};
    ImportFiles(page, paths);
    ASSERT_TRUE(WaitIdle(page));
    QJsonArray array = page->getAssetsJsonArray();
    ASSERT_EQ(array.size(), 4);

    // Distinct import times, rows shuffled: the reopened bin lists them
    // newest first with the times it was given.
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    QStringList newestFirst;
    QList<QJsonObject> entries;
    for (int i = 0; i < array.size(); ++i) {
        QJsonObject o = array[i].toObject();
        o["importTime"] = base.addSecs(i * 60).toString(Qt::TextDate);
        o["recentlyUsedTime"] = base.addSecs(i * 60 + 5).toString(Qt::TextDate);
        newestFirst.prepend(o["srcPath"].toString());
        entries.append(o);
    }
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    QJsonArray shuffled;
    for (const QJsonObject& o : entries)
        shuffled.append(o);

    Events events;
    CKvPageAsset second(window.get());
    second.initListByDraft(shuffled);
    // A save before the tiles are made writes the draft's entries as given.
    EXPECT_EQ(second.getAssetsJsonArray(), shuffled);
    ASSERT_TRUE(WaitIdle(&second));
    QStringList order;
    for (CKvIconItem* t : Tiles(&second))
        order.append(t->info().srcPath);
    EXPECT_EQ(order, newestFirst);
    const QJsonArray written = second.getAssetsJsonArray();
    for (const QJsonValue& v : written) {
        const QJsonObject o = v.toObject();
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const QJsonObject& e) { return e["srcPath"] == o["srcPath"]; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(o["importTime"], (*it)["importTime"]);
        EXPECT_EQ(o["recentlyUsedTime"], (*it)["recentlyUsedTime"]);
        EXPECT_FALSE(second.tileOf(o["srcPath"].toString())->info().isMissing);
    }
    const auto sorts = events.named("editor.editor.local-material.sort.click");
    ASSERT_EQ(sorts.size(), 1u);
    EXPECT_EQ(sorts[0].field("sort_order"), "3");

    // A deleted picture and a FIFO named by the draft reopen as lost tiles;
    // the FIFO is never opened (that would block).
    ASSERT_TRUE(QFile::remove(dir + "/pic.png"));
    const QString fifo = dir + "/pipe.mp4";
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QJsonArray withFifo = written;
    QJsonObject pipe = written[0].toObject();
    pipe["srcPath"] = fifo;
    withFifo.append(pipe);
    CKvPageAsset third(window.get());
    QElapsedTimer clock;
    clock.start();
    third.initListByDraft(withFifo);
    ASSERT_TRUE(WaitIdle(&third, 1000));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_EQ(Tiles(&third).size(), 5);
    for (const QString& lost : {dir + "/pic.png", fifo}) {
        ASSERT_NE(third.tileOf(lost), nullptr) << lost.toStdString();
        EXPECT_TRUE(third.tileOf(lost)->info().isMissing);
        EXPECT_TRUE(BEngineManager::Inst()->getDraftManager()->missingPaths().contains(lost));
        EXPECT_FALSE(third.heldPaths().contains(lost));
    }
    EXPECT_EQ(third.tileOf(dir + "/pic.png")->info().itemType, assetItemTypeLocalImage);
    EXPECT_FALSE(OpenPaths().contains(fifo));
}

TEST_F(WatchTest, MonitorFollowsRenamesDeletionsAndPutBacks)
{
    const QString dir = MediaDir() + "/watch";
    const QString ok = CopyOf("ok.mp4", dir, "ok.mp4");
    ImportFiles(page, {ok});
    ASSERT_TRUE(WaitIdle(page));
    const QDateTime imported = page->tileOf(ok)->info().importTime;
    QSignalSpy renamed(page, &CKvPageAsset::SigRenameAsset);
    QSignalSpy deleted(page, &CKvPageAsset::SigDeleteAsset);
    QSignalSpy putBack(page, &CKvPageAsset::SigPutbackAsset);

    const QString m = dir + "/m.mp4";
    ASSERT_EQ(QProcess::execute("mv", {ok, m}), 0);
    ASSERT_TRUE(kivotest::WaitFor([&] { return renamed.count() == 1; }, 1000));
    EXPECT_EQ(renamed[0][0].toString(), ok);
    EXPECT_EQ(renamed[0][1].toString(), m);
    ASSERT_NE(page->tileOf(m), nullptr);
    EXPECT_EQ(page->tileOf(m)->info().importTime, imported);
    EXPECT_EQ(page->assetList().value(0).importTime, imported);
    EXPECT_TRUE(OpenPaths().contains(m));
    EXPECT_FALSE(OpenPaths().contains(ok));

    // Another suffix is no rename: the record is lost until the file is back.
    const QString mov = dir + "/m.mov";
    ASSERT_EQ(QProcess::execute("mv", {m, mov}), 0);
    ASSERT_TRUE(kivotest::WaitFor([&] { return deleted.count() == 1; }, 1000));
    EXPECT_TRUE(page->tileOf(m)->info().isMissing);
    ASSERT_EQ(QProcess::execute("mv", {mov, m}), 0);
    ASSERT_TRUE(kivotest::WaitFor([&] { return putBack.count() == 1; }, 1000));
    EXPECT_FALSE(page->tileOf(m)->info().isMissing);
    EXPECT_EQ(page->tileOf(m)->info().importTime, imported);

    // The trash and a restore.
    QProcess gio;
    gio.start("gio", {"trash", m});
    ASSERT_TRUE(gio.waitForFinished(30000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    ASSERT_TRUE(kivotest::WaitFor([&] { return deleted.count() == 2; }, 1000));
    const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/m.mp4";
    ASSERT_TRUE(QFile::exists(trashed));
    ASSERT_EQ(QProcess::execute("mv", {trashed, m}), 0);
    ASSERT_TRUE(kivotest::WaitFor([&] { return putBack.count() == 2; }, 1000));
    EXPECT_FALSE(page->tileOf(m)->info().isMissing);
    EXPECT_TRUE(page->heldPaths().contains(m));
}

TEST_F(WatchTest, RelinkAcceptsTheSameMaterialOnlyAndRemovalReleasesTheFile)
{
    const QString dir = MediaDir() + "/relink";
    const QString ok = CopyOf("ok.mp4", dir, "ok.mp4");
    const QString remux = dir + "/remux.mp4";
    QFile::remove(remux);
    ASSERT_TRUE(Ffmpeg({"-i", ok, "-c", "copy", remux}));
    const QString tone = CopyOf("tone.wav", dir, "tone.wav");
    ImportFiles(page, {ok});
    ASSERT_TRUE(WaitIdle(page));
    QSignalSpy restored(page, &CKvPageAsset::signalRestoreLostFile);
    QSignalSpy deleted(page, &CKvPageAsset::SigDeleteAsset);
    ASSERT_TRUE(QFile::remove(ok));
    ASSERT_TRUE(kivotest::WaitFor([&] { return deleted.count() == 1; }, 1000));
    const int row = page->listWidget()->row(page->tileOf(ok)->row());

    QMetaObject::invokeMethod(page, "reloadSelectedFiles", Q_ARG(QStringList, {tone}), Q_ARG(int, row));
    EXPECT_EQ(restored.count(), 0);
    bool toast = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        toast = toast || label->text() == "Failed to reload asset";
    EXPECT_TRUE(toast);
    EXPECT_TRUE(page->tileOf(ok)->info().isMissing);

    QMetaObject::invokeMethod(page, "reloadSelectedFiles", Q_ARG(QStringList, {remux}), Q_ARG(int, row));
    ASSERT_EQ(restored.count(), 1);
    EXPECT_EQ(restored[0][0].toString(), ok);
    EXPECT_EQ(restored[0][1].toString(), remux);
    ASSERT_NE(page->tileOf(remux), nullptr);
    EXPECT_FALSE(page->tileOf(remux)->info().isMissing);
    EXPECT_FALSE(FSMonitor::GetInstance()->watchedPaths().contains(ok));

    // Removing the tile closes its file and stops watching it.
    page->removeItem(page->tileOf(remux)->row(), false);
    EXPECT_TRUE(Tiles(page).isEmpty());
    // (The tile's cover may still be read on a worker for a moment.)
    EXPECT_TRUE(kivotest::WaitFor([&] { return !OpenPaths().contains(remux); }, 2000));
    EXPECT_FALSE(FSMonitor::GetInstance()->watchedPaths().contains(remux));

    // A lost path imported again brings its record back: one tile.
    const QString again = CopyOf("ok.mp4", dir, "again.mp4");
    ImportFiles(page, {again});
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_TRUE(QFile::remove(again));
    ASSERT_TRUE(kivotest::WaitFor([&] { return page->tileOf(again)->info().isMissing; }, 1000));
    ASSERT_FALSE(CopyOf("ok.mp4", dir, "again.mp4").isEmpty());
    ImportFiles(page, {again});
    ASSERT_TRUE(WaitIdle(page));
    QTest::qWait(400);
    EXPECT_EQ(Tiles(page).size(), 1);
    EXPECT_EQ(page->assetList().size(), 1);
    EXPECT_FALSE(page->tileOf(again)->info().isMissing);
}

namespace {
// The page inside the browser panel, whose use counts follow the current
// timeline's clips.
struct TimelineTest : PageFixture {
    CKvBrowserPanel* panel = nullptr;
    void build() override
    {
        panel = new CKvBrowserPanel(window.get());
        panel->resize(900, 700);
        page = panel->pageAsset();
        BTimeline* timeline = BEngineManager::Inst()->CurTimeline();
        QObject::connect(timeline, &BTimeline::sigClipAdd, panel, &CKvBrowserPanel::OnClipAdded);
        QObject::connect(timeline, &BTimeline::sigClipToRemove, panel, &CKvBrowserPanel::OnClipToRemove);
    }
    QPoint centre(CKvIconItem* tile) { return page->listWidget()->visualItemRect(tile->row()).center(); }
};
}  // namespace

TEST_F(TimelineTest, AddToTrackCountsUsesAndDeletingAUsedFileTellsTheTimeline)
{
    const QString dir = MediaDir() + "/track";
    const QString video = CopyOf("ok.mp4", dir, "v.mp4");
    const QString audio = CopyOf("tone.wav", dir, "a.wav");
    ImportFiles(page, {video, audio});
    ASSERT_TRUE(WaitIdle(page));
    QWidget* viewport = page->listWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(page->tileOf(video)));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(page->tileOf(audio)));
    page->listWidget()->setCurrentItem(page->tileOf(audio)->row());

    QSignalSpy adds(panel, &CKvBrowserPanel::signalAddItems);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre(page->tileOf(audio)),
                                viewport->mapToGlobal(centre(page->tileOf(audio))));
    QApplication::sendEvent(viewport, &menuEvent);
    CKvMenuItem* addRow = nullptr;
    for (CKvMenu* menu : window->findChildren<CKvMenu*>())
        for (CKvMenuItem* item : menu->GetItems())
            if (item->data() == "2")
                addRow = item;
    ASSERT_NE(addRow, nullptr);
    QTest::mouseClick(addRow, Qt::LeftButton);
    ASSERT_EQ(adds.count(), 1);
    const auto infos = adds[0][0].value<QList<AssetItemInfo>>();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_FALSE(infos[0].recentlyUsedTime.isValid());  // the copies keep the previous time
    EXPECT_TRUE(page->tileOf(video)->info().recentlyUsedTime.isValid());

    BTimeline* timeline = BEngineManager::Inst()->CurTimeline();
    ASSERT_NE(kivotest::PlaceClip(timeline, video, 1).data(), nullptr);
    ASSERT_NE(kivotest::PlaceClip(timeline, audio, 2).data(), nullptr);
    ASSERT_TRUE(kivotest::WaitFor([&] { return page->tileOf(audio)->refCount() == 1; }));
    EXPECT_EQ(page->tileOf(video)->refCount(), 1);

    ModalCloser closer;
    QSignalSpy removed(panel, &CKvBrowserPanel::signalRemoveFile);
    panel->removeItem(page->tileOf(video)->row());
    EXPECT_TRUE(closer.anyContains("already been used in the track"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toString(), video);
    EXPECT_EQ(page->tileOf(video), nullptr);
}

TEST_F(TimelineTest, FileTypeSortRunsAgainstItsDirectionBitAndRecordsItsOrder)
{
    const QString dir = MediaDir() + "/sort";
    const QString mov = dir + "/b.mov";
    QDir().mkpath(dir);
    QFile::remove(mov);
    ASSERT_TRUE(Ffmpeg({"-i", Media("UPPER.MP4"), "-c", "copy", mov}));
    const QStringList files = {CopyOf("ok.mp4", dir, "a.mp4"), CopyOf("tone.wav", dir, "c.wav"), mov,
                               CopyOf("pic.png", dir, "d.png")};
    ImportFiles(page, files);
    ASSERT_TRUE(WaitIdle(page));
    Events events;
    auto suffixes = [&] {
        QStringList s;
        for (CKvIconItem* t : Tiles(page))
            s.append(QFileInfo(t->info().srcPath).suffix());
        return s;
    };
    QMetaObject::invokeMethod(
        page, "on_sortTypeChange",
        Q_ARG(KvStoryPanelMaterialSortMenu::SORT_TYPE, KvStoryPanelMaterialSortMenu::SORT_TYPE(0x88)));
    EXPECT_EQ(suffixes(), QStringList({"wav", "png", "mov", "mp4"}));
    QMetaObject::invokeMethod(
        page, "on_sortTypeChange",
        Q_ARG(KvStoryPanelMaterialSortMenu::SORT_TYPE, KvStoryPanelMaterialSortMenu::SORT_TYPE(0x108)));
    EXPECT_EQ(suffixes(), QStringList({"mp4", "mov", "png", "wav"}));
    EXPECT_EQ(page->listWidget()->tileAt(0)->row(), nullptr);  // the add tile stays first
    const auto sorts = events.named("editor.editor.local-material.sort.click");
    ASSERT_EQ(sorts.size(), 2u);
    for (const auto& e : sorts)
        EXPECT_EQ(e.field("sort_order"), "4");

    // The menu keeps the kind when the direction changes and vice versa.
    auto* menu = new KvStoryPanelMaterialSortMenu(window.get());
    QSignalSpy changed(menu, &KvStoryPanelMaterialSortMenu::sortTypeChange);
    menu->setType(KvStoryPanelMaterialSortMenu::SORT_TYPE(260));
    menu->row(KvStoryPanelMaterialSortMenu::Ascending)->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(quint64(changed[0][0].value<KvStoryPanelMaterialSortMenu::SORT_TYPE>()), 132u);
}
