// The import roads of the media bin, driven through the real dialog, page
// drops and the recording slot, on the real engine.
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "KvLoadingWidget.h"
#include "KvStartup.h"
#include "KvTabButton.h"
#include "MediaBinFixture.h"

using namespace mediabin_test;

namespace {

qint64 FfprobeDurationMs(const QString& path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    p.waitForFinished(30000);
    return qint64(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble() * 1000.0 + 0.5);
}

void DropUrls(CKvPageAsset* page, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = page->getContainerWidget()->geometry().center();
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the page's handler: QApplication delivers a drop only to
    // the target of a drag in progress.
    static_cast<QObject*>(page)->event(&drop);
}

using ImportTest = PageFixture;

}  // namespace

TEST_F(ImportTest, DialogImportsAcceptedFilesAndRefusesTheRestInOrder)
{
    const QStringList names = {"ok.mp4",   "UPPER.MP4", "tone.wav",  "pic.png",
                               "vorb.mkv", "junk.mp4",  "empty.mp4", "short.mp4"};
    for (const QString& n : names)
        ASSERT_FALSE(Media(n).isEmpty()) << n.toStdString();
    Events events;
    ModalCloser closer;

    page->on_assetImport();
    auto* dialog = page->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->nameFilters().value(0),
              "Media Files (*.mp4 *.mov *.avi *.rmvb *.f4v *.mkv *.m4v *.flv *.mpg *.gif *.rm *.mp3 *.wav *.m4a "
              "*.wma *.ogg *.aac *.amr *.flac *.jpg *.jpeg *.png )");
    dialog->setDirectory(MediaDir());
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    QStringList quoted;
    for (const QString& n : names)
        quoted.append("\"" + n + "\"");
    // Typed at once: a completer popup would take single keys.
    edit->setText(quoted.join(' '));
    QTest::keyClick(edit, Qt::Key_Return);

    ASSERT_TRUE(kivotest::WaitFor([&] { return closer.seen.size() == 4 && page->importsIdle(); }, 30000))
        << closer.seen.size() << " boxes, idle " << page->importsIdle() << ", tiles " << Tiles(page).size();
    Snapshot("dialog-import");

    const QList<CKvIconItem*> tiles = Tiles(page);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(page->filterButtons()[0]->text(), "all(4)");
    EXPECT_EQ(page->filterButtons()[1]->text(), "video(2)");
    EXPECT_EQ(page->filterButtons()[2]->text(), "picture(1)");
    EXPECT_EQ(page->filterButtons()[3]->text(), "audio(1)");
    EXPECT_EQ(page->importPath(), MediaDir());
    // The shipped Chinese captions.
    ASSERT_TRUE(kivo::InstallTranslations(*qApp));
    page->updateValue();
    EXPECT_EQ(page->filterButtons()[1]->text(), QString::fromUtf8("视频(2)"));
    EXPECT_EQ(page->filterButtons()[3]->text(), QString::fromUtf8("音频(1)"));
    EXPECT_EQ(CKvPageAsset::tr("Failed to reload asset"), QString::fromUtf8("链接失败"));
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    page->updateValue();
    EXPECT_EQ(page->filterButtons()[1]->text(), "video(2)");

    CKvIconItem* ok = page->tileOf(Media("ok.mp4"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->info().itemType, assetItemTypeLocalVideo);
    EXPECT_EQ(ok->info().width, 1920);
    EXPECT_EQ(ok->info().height, 1080);
    EXPECT_EQ(ok->info().frameRateNum, 25);
    EXPECT_EQ(ok->info().frameRateDen, 1);
    EXPECT_NEAR(ok->info().duration, FfprobeDurationMs(Media("ok.mp4")), 50);
    EXPECT_TRUE(ok->info().importTime.isValid());
    EXPECT_FALSE(ok->info().recentlyUsedTime.isValid());
    ASSERT_NE(page->tileOf(Media("UPPER.MP4")), nullptr);
    EXPECT_EQ(page->tileOf(Media("UPPER.MP4"))->info().itemType, assetItemTypeLocalVideo);
    ASSERT_NE(page->tileOf(Media("pic.png")), nullptr);
    EXPECT_EQ(page->tileOf(Media("pic.png"))->info().durationText, "00:00:05");
    EXPECT_FALSE(page->tileOf(Media("pic.png"))->info().coverPixmap.isNull());
    EXPECT_EQ(page->tileOf(Media("tone.wav"))->info().itemType, assetItemTypeLocalAudio);

    // One box per refused file: damaged or unsupported first, then too short.
    const QStringList order = {"vorb.mkv", "junk.mp4", "empty.mp4", "short.mp4"};
    for (int i = 0; i < 4; ++i) {
        const QString text = closer.seen[i].join("|");
        EXPECT_TRUE(text.contains(order[i])) << text.toStdString();
        EXPECT_EQ(text.contains("shorter than 1 second"), i == 3) << text.toStdString();
        EXPECT_EQ(text.contains("please check if this file is intact"), i < 3) << text.toStdString();
    }

    const auto adds = events.named("editor.editor.local-material.add.click");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].field("video_count"), "2");
    EXPECT_EQ(adds[0].field("music_count"), "1");
    EXPECT_EQ(adds[0].field("picture_count"), "1");
    EXPECT_EQ(adds[0].field("frame_rate"), "25.0");

    // Every tile's file is held open and watched.
    const QStringList open = OpenPaths();
    for (CKvIconItem* t : tiles)
        EXPECT_GE(open.count(t->info().srcPath), 1) << t->info().srcPath.toStdString();
}

TEST_F(ImportTest, DroppedAwkwardNamesKeepTheirExactPaths)
{
    const QString dir = MediaDir() + "/awkward";
    const QStringList names = {"a b.mp4", "q\"t.mp4",    "h#1.mp4",       "p%41.mp4",
                               "-x.mp4",  "新 文件.mp4", "new\nline.mp4", QString(246, QChar('n')) + ".mp4"};
    QList<QUrl> urls;
    QStringList paths;
    for (const QString& n : names) {
        paths.append(CopyOf("ok.mp4", dir, n));
        ASSERT_FALSE(paths.last().isEmpty()) << n.toStdString();
        urls.append(QUrl::fromLocalFile(paths.last()));
    }
    // A name that is no valid UTF-8, beside the file its lossy decoding
    // would name.
    const QByteArray rawName = QFile::encodeName(dir) + "/bad\xff.mp4";
    const QString lookalike = dir + "/bad" + QChar(0xFFFD) + ".mp4";
    ASSERT_TRUE(QFile::copy(Media("ok.mp4"), lookalike));
    {
        const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        QFile src(Media("ok.mp4"));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        const QByteArray bytes = src.readAll();
        ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
        ::close(fd);
    }
    urls.append(QUrl::fromEncoded("file://" + rawName.toPercentEncoding("/")));

    ModalCloser closer;
    DropUrls(page, urls);
    ASSERT_TRUE(WaitIdle(page));

    QStringList tilePaths;
    for (CKvIconItem* t : Tiles(page))
        tilePaths.append(t->info().srcPath);
    for (const QString& p : paths)
        EXPECT_TRUE(tilePaths.contains(p)) << p.toStdString();
    EXPECT_FALSE(tilePaths.contains(lookalike));
    EXPECT_EQ(tilePaths.size(), 8);
    ASSERT_EQ(closer.seen.size(), 1);
    EXPECT_TRUE(closer.seen[0].join("|").contains("bad")) << closer.seen[0].join("|").toStdString();
    for (const QString& p : tilePaths)
        EXPECT_TRUE(QFileInfo(p).isFile()) << p.toStdString();
}

TEST_F(ImportTest, FileDeletedBeforeItsProbeIsRefusedAndDeletedAfterImportTurnsLost)
{
    const QString dir = MediaDir() + "/vanish";
    QStringList first;
    for (int i = 0; i < 6; ++i)
        first.append(CopyOf("tone.wav", dir, QString("first%1.wav").arg(i)));
    const QString victim = CopyOf("ok.mp4", dir, "victim.mp4");
    const QString kept = CopyOf("ok.mp4", dir, "kept.mp4");
    ModalCloser closer;
    ImportFiles(page, first);
    // The second batch waits for the first; the file goes before its turn.
    ImportFiles(page, {victim});
    EXPECT_FALSE(page->importsIdle());
    ASSERT_TRUE(QFile::remove(victim));
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_TRUE(kivotest::WaitFor([&] { return closer.seen.size() == 1; }));
    EXPECT_TRUE(closer.anyContains("victim.mp4"));
    EXPECT_EQ(page->tileOf(victim), nullptr);
    EXPECT_EQ(Tiles(page).size(), 6);

    ImportFiles(page, {kept});
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_NE(page->tileOf(kept), nullptr);
    QSignalSpy deleted(page, &CKvPageAsset::SigDeleteAsset);
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_TRUE(kivotest::WaitFor([&] { return page->tileOf(kept)->info().isMissing; }, 1000));
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_FALSE(page->heldPaths().contains(kept));
}

TEST_F(ImportTest, ThousandFilesImportWhileTheEventLoopRuns)
{
    const QString dir = MediaDir() + "/many";
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        const QString p = dir + QString("/t%1.wav").arg(i, 4, 10, QChar('0'));
        if (!QFile::exists(p))
            ASSERT_TRUE(QFile::copy(Media("tone.wav"), p));
        paths.append(p);
    }
    QProgressBar* bar = page->loadingWidget()->progressBar();
    int highest = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { highest = qMax(highest, v); });
    // The event loop runs all along: a 10 ms timer keeps firing while the
    // probes and tiles come in, at least once a second even on a loaded
    // machine. (How late it fires at worst is a figure of mediabin_bench,
    // not of a unit test.)
    QElapsedTimer clock;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    ModalCloser closer;
    ImportFiles(page, paths);
    tick.start(10);
    clock.start();
    ASSERT_TRUE(WaitIdle(page, 120000));
    tick.stop();
    EXPECT_EQ(highest, 1000);
    // Newest first, though the tiles are placed in groups during the batch.
    const QList<CKvIconItem*> tiles = Tiles(page);
    ASSERT_EQ(tiles.size(), 1000);
    QStringList shown;
    for (CKvIconItem* t : tiles)
        shown.append(t->info().srcPath);
    QStringList newestFirst = paths;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(shown, newestFirst);
    EXPECT_GE(ticks, int(clock.elapsed() / 1000));
    EXPECT_EQ(page->filterButtons()[3]->text(), "audio(1000)");
}

TEST_F(ImportTest, CancelledBatchKeepsItsTilesAndLaterRecordingsStillArrive)
{
    const QString dir = MediaDir() + "/many2";
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        const QString p = dir + QString("/c%1.wav").arg(i, 4, 10, QChar('0'));
        if (!QFile::exists(p))
            ASSERT_TRUE(QFile::copy(Media("tone.wav"), p));
        paths.append(p);
    }
    KvLocalLoadingWidget* loading = page->loadingWidget();
    Events events;
    ImportFiles(page, paths);
    ASSERT_TRUE(kivotest::WaitFor([&] { return loading->progressBar()->value() >= 300; }, 60000));
    QTest::mouseClick(loading->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(page));
    const int kept = Tiles(page).size();
    EXPECT_GE(kept, 300);
    EXPECT_LT(kept, 1000);
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(events.named("editor.editor.local-material.add.click").empty());
    QTest::qWait(300);
    EXPECT_EQ(Tiles(page).size(), kept);  // pending probes were dropped

    const QString recording = CopyOf("tone2.wav", MediaDir() + "/rec", "tone2.wav");
    page->onAutoAddAsset(recording, true, true);
    ASSERT_TRUE(WaitIdle(page));
    CKvIconItem* tile = page->tileOf(recording);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->refCount(), 1);
    EXPECT_EQ(tile->info().audioType, audioSpecificTypeRecord);
}

TEST_F(ImportTest, TemporaryFilesAreCopiedUnderUniqueNames)
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString a = CopyOf("tone.wav", temp + "/one", "rec.wav");
    const QString b = CopyOf("ok.mp4", temp + "/two", "rec.wav");  // same name, other file
    const QString first = CKvPageAsset::CopyTemporaryFileToDraft(a);
    const QString second = CKvPageAsset::CopyTemporaryFileToDraft(b);
    EXPECT_TRUE(first.contains("/Kivo Drafts/TemporaryFiles/"));
    EXPECT_NE(first, second);
    EXPECT_FALSE(second.isEmpty());
    QFile fa(first), fb(second);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    EXPECT_NE(fa.readAll(), fb.readAll());
    EXPECT_EQ(CKvPageAsset::CopyTemporaryFileToDraft(temp + "/gone.wav"), QString());
    EXPECT_EQ(CKvPageAsset::CopyTemporaryFileToDraft(Media("ok.mp4")), Media("ok.mp4"));
}

// A batch appends its tiles and moves them to row 1 together; a row removed
// before that is left out, and every tile stays with its row.
TEST(ListBatch, PlacesItsTilesAtRowOneNewestFirst)
{
    ASSERT_TRUE(kivotest::EnsureEngine());  // makes the application too
    CKvListWidget list;
    auto add = [&](const QString& name, bool rowOne) {
        AssetItemInfo info;
        info.srcPath = name;
        return list.addIconItem(QSize(10, 10), info, false, rowOne);
    };
    add("head", false);
    add("old", false);
    list.openBatch();
    add("a", true);
    add("b", true);
    CKvIconItem* gone = add("c", true);
    add("d", true);
    delete list.takeItem(list.row(gone->row()));
    auto order = [&] {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names.append(list.tileAt(i) ? list.tileAt(i)->info().srcPath : QString("?"));
        return names;
    };
    EXPECT_EQ(order(), QStringList({"head", "old", "a", "b", "d"}));  // appended so far
    list.closeBatch();
    EXPECT_EQ(order(), QStringList({"head", "d", "b", "a", "old"}));
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.tileAt(i)->row(), list.item(i));
    add("e", true);  // no batch: straight to row 1
    EXPECT_EQ(order().at(1), "e");
}

// Rows appended during a batch are laid out once per pass of the event loop,
// not once per row: after each pass, and after the batch is placed, every
// tile of a shown list sits on its row.
TEST(ListBatch, ShownTilesSitOnTheirRowsAfterEachPass)
{
    ASSERT_TRUE(kivotest::EnsureEngine());
    CKvListWidget list;
    CKvBasePagePanel::setListWidgetProperty(&list, QListView::IconMode);
    list.setGridSize(QSize(60, 50));
    list.resize(200, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto add = [&](const QString& name, bool rowOne) {
        AssetItemInfo info;
        info.srcPath = name;
        return list.addIconItem(QSize(40, 40), info, false, rowOne);
    };
    auto tilesOnRows = [&] {
        QStringList wrong;
        for (int i = 0; i < list.count(); ++i) {
            CKvIconItem* tile = list.tileAt(i);
            if (!tile || tile->geometry() != list.visualItemRect(list.item(i)) || !tile->isVisible())
                wrong.append(tile ? tile->info().srcPath : QString("?"));
        }
        return wrong;
    };
    add("head", false);
    add("old", false);
    list.openBatch();
    for (const char* name : {"a", "b", "c"})
        add(name, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(tilesOnRows(), QStringList()) << "appended, before the batch is placed";
    for (const char* name : {"d", "e"})
        add(name, true);
    list.closeBatch();
    QCoreApplication::processEvents();
    EXPECT_EQ(tilesOnRows(), QStringList()) << "after the batch is placed";
    EXPECT_EQ(list.tileAt(1)->info().srcPath, "e");
}
