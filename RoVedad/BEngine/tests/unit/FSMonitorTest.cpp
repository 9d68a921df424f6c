#include "DraftTestEnv.h"
#include "FSMonitor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

using drafttest::waitUntil;

class FSMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        dir = drafttest::tempRoot() + QString("/media-%1").arg(++counter);
        ASSERT_TRUE(QDir().mkpath(dir));
        // What both media pages add: a rename must keep the file's suffix.
        monitor.AddRenameFilter(
            [](const QString& from, const QString& to) { return QFileInfo(from).suffix() == QFileInfo(to).suffix(); });
        ASSERT_TRUE(monitor.BringUp());
    }

    QString video(const QString& name)
    {
        const QString path = dir + "/" + name;
        EXPECT_TRUE(drafttest::makeVideo(path));
        return path;
    }

    // Lets the monitor poll a few times.
    void settle(int ms = 500)
    {
        QElapsedTimer clock;
        clock.start();
        waitUntil([&] { return clock.elapsed() >= ms; }, ms + 100);
    }

    QString dir;
    FSMonitor monitor;
    QSignalSpy renamed{&monitor, &FSMonitor::SigPathRenamed};
    QSignalSpy deleted{&monitor, &FSMonitor::SigPathHasDeleted};
    QSignalSpy putback{&monitor, &FSMonitor::SigPathHasPutback};
};

TEST_F(FSMonitorTest, RenameIsReportedWithin400msAndFollowed)
{
    const QString a = video("clip.mp4");
    ASSERT_TRUE(monitor.AddPath(a));
    settle(250);
    const QString b = dir + "/renamed clip.mp4";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QFile::rename(a, b));
    ASSERT_TRUE(waitUntil([&] { return renamed.count() > 0; }, 1000));
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_EQ(renamed.at(0).at(0).toString(), a);
    EXPECT_EQ(renamed.at(0).at(1).toString(), b);
    settle(300);
    EXPECT_EQ(monitor.watchedPaths(), QStringList{b});
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(deleted.count(), 0);

    // The record now answers for the new path.
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }, 1000));
    EXPECT_EQ(deleted.at(0).at(0).toString(), b);
}

TEST_F(FSMonitorTest, PathThroughSymlinkedFolderIsNoRename)
{
    video("linked.mp4");
    const QString link = dir + "-link";
    ASSERT_TRUE(QFile::link(dir, link));
    ASSERT_TRUE(monitor.AddPath(link + "/linked.mp4"));
    settle(450);
    EXPECT_EQ(renamed.count() + deleted.count() + putback.count(), 0);
    EXPECT_EQ(monitor.watchedPaths(), QStringList{link + "/linked.mp4"});

    ASSERT_TRUE(QFile::rename(dir + "/linked.mp4", dir + "/moved.mp4"));
    ASSERT_TRUE(waitUntil([&] { return renamed.count() > 0; }, 1000));
    EXPECT_EQ(renamed.at(0).at(0).toString(), link + "/linked.mp4");
    EXPECT_EQ(renamed.at(0).at(1).toString(), QFileInfo(dir).canonicalFilePath() + "/moved.mp4");
}

TEST_F(FSMonitorTest, TrashIsOneDeletionAndRestoreIsPutBack)
{
    const QString a = video("holiday.mp4");
    ASSERT_TRUE(monitor.AddPath(a));
    settle(250);
    // What a freedesktop file manager does: move into Trash/files, note in Trash/info.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    ASSERT_TRUE(QDir().mkpath(trash + "/files"));
    ASSERT_TRUE(QDir().mkpath(trash + "/info"));
    const QString trashed = trash + "/files/holiday.mp4";
    ASSERT_TRUE(QFile::rename(a, trashed));
    QFile info(trash + "/info/holiday.mp4.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("[Trash Info]\nPath=" + a.toUtf8() + "\nDeletionDate=2026-12-16T20:00:00\n");
    info.close();

    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }, 1000));
    settle(600);  // however long it stays there
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), a);
    EXPECT_EQ(renamed.count(), 0);

    ASSERT_TRUE(QFile::rename(trashed, a));
    QFile::remove(info.fileName());
    ASSERT_TRUE(waitUntil([&] { return putback.count() > 0; }, 1000));
    EXPECT_EQ(putback.at(0).at(0).toString(), a);
    settle(300);
    EXPECT_EQ(putback.count(), 1);
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(FSMonitorTest, VolumeTrashFolderCountsAsTrash)
{
    const QString a = video("volume.mp4");
    ASSERT_TRUE(monitor.AddPath(a));
    const QString volumeTrash = dir + "/.Trash-1000/files";
    ASSERT_TRUE(QDir().mkpath(volumeTrash));
    ASSERT_TRUE(QFile::rename(a, volumeTrash + "/volume.mp4"));
    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }, 1000));
    EXPECT_EQ(renamed.count(), 0);
}

TEST_F(FSMonitorTest, SuffixChangeIsDeletionAndRenamingBackPutsBack)
{
    const QString a = video("scene.mp4");
    ASSERT_TRUE(monitor.AddPath(a));
    const QString b = dir + "/scene.mov";
    ASSERT_TRUE(QFile::rename(a, b));
    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }, 1000));
    EXPECT_EQ(deleted.at(0).at(0).toString(), a);
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_EQ(monitor.watchedPaths(), QStringList{a});

    ASSERT_TRUE(QFile::rename(b, a));
    ASSERT_TRUE(waitUntil([&] { return putback.count() > 0; }, 1000));
    EXPECT_EQ(putback.at(0).at(0).toString(), a);
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(FSMonitorTest, RenamesBetweenPollsAreReportedAsTheirOutcome)
{
    const QString a = video("a.mp4");
    const QString x = video("x.mp4");
    ASSERT_TRUE(monitor.AddPath(a));
    ASSERT_TRUE(monitor.AddPath(x));
    settle(250);
    // No event is handled between the renames, so no poll sees the middle.
    ASSERT_TRUE(QFile::rename(a, dir + "/b.mp4"));
    ASSERT_TRUE(QFile::rename(dir + "/b.mp4", dir + "/c.mp4"));
    ASSERT_TRUE(QFile::rename(x, dir + "/y.mp4"));
    ASSERT_TRUE(QFile::rename(dir + "/y.mp4", x));
    settle(500);
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), a);
    EXPECT_EQ(renamed.at(0).at(1).toString(), dir + "/c.mp4");
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(putback.count(), 0);
}

TEST_F(FSMonitorTest, MissingFileStartsDeletedAndAppearsAsPutBack)
{
    const QString later = dir + "/later.mp4";
    EXPECT_TRUE(monitor.AddPath(later));
    EXPECT_TRUE(monitor.AddPath(later));  // already watched: unchanged
    settle(300);
    EXPECT_EQ(deleted.count() + putback.count() + renamed.count(), 0);
    video("later.mp4");
    ASSERT_TRUE(waitUntil([&] { return putback.count() > 0; }, 1000));
    EXPECT_EQ(putback.at(0).at(0).toString(), later);

    // Deleted for good and made again: deletion, then put back.
    ASSERT_TRUE(QFile::remove(later));
    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }, 1000));
    video("later.mp4");
    ASSERT_TRUE(waitUntil([&] { return putback.count() > 1; }, 1000));
    EXPECT_EQ(putback.at(1).at(0).toString(), later);
}

TEST_F(FSMonitorTest, RemovingPathsAndStartStop)
{
    const QString a = video("r.mp4");
    EXPECT_TRUE(monitor.AddPath(a));
    EXPECT_TRUE(monitor.AddPath(dir + "/none.mp4"));
    EXPECT_TRUE(monitor.RemovePath(a));
    EXPECT_FALSE(monitor.RemovePath(a));
    monitor.RemoveAllWatchingPathes();
    EXPECT_TRUE(monitor.watchedPaths().isEmpty());
    ASSERT_TRUE(QFile::remove(a));
    settle(300);
    EXPECT_EQ(deleted.count(), 0);

    EXPECT_FALSE(monitor.BringUp());
    EXPECT_TRUE(monitor.IsRunning());
    EXPECT_TRUE(monitor.Shutdown());
    EXPECT_FALSE(monitor.Shutdown());
    EXPECT_FALSE(monitor.IsRunning());

    // A file that exists but cannot be opened is not watched.
    const QString locked = video("locked.mp4");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (::geteuid() != 0) {
        EXPECT_FALSE(monitor.AddPath(locked));
    }
}

}  // namespace
