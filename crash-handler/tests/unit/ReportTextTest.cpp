// The crash-report texts, the shared state page and the report database.
#include "CrashDatabase.h"
#include "CrashReportText.h"
#include "CrashTestSupport.h"
#include "ProcessDumper.h"
#include "crash_protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(CrashReportText, TimelineTextNamesTheSetBitsInOrder)
{
    const struct {
        int state;
        const char* text;
    } cases[] = {
        {0, "timeline current state:"},
        {1, "timeline current state:"},
        {34, "timeline current state: edit  making "},
        {16, "timeline current state: previewing "},
        {126, "timeline current state: edit  playing  paused  previewing  making  cover edit "},
        {128 | 4, "timeline current state: playing "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crashtext::TimelineText(c.state), QString::fromLatin1(c.text)) << c.state;
    EXPECT_EQ(crashtext::DeviceInfoLabel(3), "GPU Driver info: ");
    EXPECT_TRUE(crashtext::DeviceInfoLabel(7).isEmpty());
}

TEST(CrashReportText, BlockHasThePreviewSizeOnlyWhilePreviewingOrMaking)
{
    crashtext::ReportInfo info;
    info.hasFileInfo = true;
    info.previewHeight = 360;
    info.previewRatio = 16.f / 9.f;
    info.hardwareEncode = true;
    info.device[crashtext::GraphicsAdapter] = QStringLiteral("llvmpipe");
    info.device[crashtext::SystemVersion] = QString();
    auto date = [] { return std::string("2024-03-05 09:07:02.045"); };
    for (int state : {16, 32, 48, 2}) {
        info.timelineState = state;
        const QByteArray block = crashtext::FormatReportBlock(info, date);
        const bool expected = state == 16 || state == 32;
        EXPECT_EQ(block.contains("Preview size: ratio 1.77778, height 360\n"), expected) << state;
    }
    info.timelineState = 16;
    const QList<QByteArray> lines = crashtext::FormatReportBlock(info, date).split('\n');
    ASSERT_EQ(lines.size(), 10);  // nine lines and the empty rest after the last line feed
    EXPECT_EQ(lines[0], "[2024-03-05 09:07:02.045]=========================================. Crash happened . ");
    EXPECT_EQ(lines[1], "[2024-03-05 09:07:02.045]========== device info ==========");
    EXPECT_EQ(lines[2], "system info: ");  // an empty version keeps its label
    EXPECT_EQ(lines[3], "GPU info: llvmpipe");
    EXPECT_EQ(lines[4], "[2024-03-05 09:07:02.045]========== timeline state ==========");
    EXPECT_EQ(lines[5], "timeline current state: previewing ");
    EXPECT_EQ(lines[7], "[2024-03-05 09:07:02.045]========== hardware state ==========");
    EXPECT_EQ(lines[8], "Hardware decode sate 0, encode sate 1");
}

TEST(CrashReportText, BlocksAreAppendedNeverTruncated)
{
    const QString path =
        kivotest::NewTempFolder(QStringLiteral("text")) + QStringLiteral("/kivo-pc-win-device-info.log");
    kivotest::Touch(path, "earlier line\n");
    crashtext::ReportInfo info;
    ASSERT_TRUE(crashtext::AppendReportBlock(path, info));
    ASSERT_TRUE(crashtext::AppendReportBlock(path, info));
    const QByteArray text = kivotest::ReadAll(path);
    EXPECT_TRUE(text.startsWith("earlier line\n"));
    EXPECT_EQ(text.count("Crash happened"), 2);
    EXPECT_FALSE(crashtext::AppendReportBlock(QStringLiteral("/nonexistent-folder/x.log"), info));
}

TEST(CrashStatePage, ReaderSeesWholeUpdatesOnly)
{
    crash::StatePage page;
    crash::InitStatePage(&page);
    crash::StateValues read;
    ASSERT_TRUE(crash::ReadState(&page, &read));
    EXPECT_EQ(read.timelineState, 1);
    crash::StateValues first = crash::DefaultStateValues();
    first.timelineState = first.previewHeight = 0;
    crash::PublishState(&page, first);

    // A writer hammers the page while a reader checks every copy it takes
    // is one that was written whole.
    std::atomic<bool> stop{false};
    QThread* writer = QThread::create([&] {
        for (int i = 0; !stop.load(); ++i) {
            crash::StateValues v = crash::DefaultStateValues();
            v.timelineState = i;
            v.previewHeight = i;
            v.hardwareEncode = i & 1;
            crash::PublishState(&page, v);
        }
    });
    writer->start();
    for (int k = 0; k < 20000; ++k) {
        if (crash::ReadState(&page, &read)) {
            ASSERT_EQ(read.timelineState, read.previewHeight);
            ASSERT_EQ(read.hardwareEncode, read.timelineState & 1);
        }
    }
    stop = true;
    writer->wait();
    delete writer;

    // A writer that died inside an update leaves an odd sequence.
    page.sequence.fetch_add(1);
    EXPECT_FALSE(crash::ReadState(&page, &read));
    crash::StatePage foreign;
    std::memset(static_cast<void*>(&foreign), 0, sizeof foreign);
    EXPECT_FALSE(crash::ReadState(&foreign, &read));
    EXPECT_EQ(read.timelineState, 1);
}

TEST(CrashDatabase, OpensWithUploadsOffAndKeepsTheNewestReports)
{
    const QString dump = kivotest::NewTempFolder(QStringLiteral("db")) + QStringLiteral("/log/dump/");
    crashdb::Database db;
    ASSERT_TRUE(crashdb::Open(dump, &db));
    EXPECT_TRUE(QFileInfo(db.PendingFolder()).isDir());
    EXPECT_TRUE(QFileInfo(db.CompletedFolder()).isDir());
    EXPECT_TRUE(crashdb::IsReportId(db.clientId));
    EXPECT_TRUE(kivotest::ReadAll(db.folder + "/settings.dat").contains("uploads_enabled=0"));

    // Settings that switched uploads on are switched off again.
    kivotest::Touch(db.folder + "/settings.dat", "client_id=" + db.clientId.toLatin1() + "\nuploads_enabled=1\n");
    crashdb::Database again;
    ASSERT_TRUE(crashdb::Open(dump, &again));
    EXPECT_EQ(again.clientId, db.clientId);
    EXPECT_FALSE(again.uploadsEnabled);
    EXPECT_TRUE(kivotest::ReadAll(db.folder + "/settings.dat").contains("uploads_enabled=0"));

    // Seven reports, each a core and a JSON file, written a second apart.
    QStringList ids;
    const QDateTime base = QDateTime::currentDateTime().addSecs(-100);
    for (int i = 0; i < 7; ++i) {
        const QString id = QStringLiteral("0000000%1-0000-4000-8000-000000000000").arg(i);
        ids << id;
        for (const char* ext : {".core", ".json"}) {
            const QString path = db.CompletedFolder() + "/" + id + ext;
            kivotest::Touch(path);
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
        }
    }
    crashdb::PruneCompleted(db);
    const QStringList left = QDir(db.CompletedFolder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 10);
    EXPECT_FALSE(left.join(",").contains(ids[0]));
    EXPECT_FALSE(left.join(",").contains(ids[1]));
    EXPECT_TRUE(left.contains(ids[6] + ".core"));
    EXPECT_TRUE(left.contains(ids[2] + ".json"));
}

TEST(ProcessMaps, LinesAreReadWithTheirPaths)
{
    ProcessDumper::Mapping m;
    ASSERT_TRUE(ParseMapsLine("7f00a000-7f00c000 r-xp 00002000 08:01 1234   /usr/lib/with space.so", &m));
    EXPECT_EQ(m.start, 0x7f00a000u);
    EXPECT_EQ(m.end, 0x7f00c000u);
    EXPECT_EQ(m.offset, 0x2000u);
    EXPECT_TRUE(m.read && m.exec && !m.write);
    EXPECT_EQ(m.path, "/usr/lib/with space.so");
    ASSERT_TRUE(ParseMapsLine("7ffd0000-7ffd2000 rw-p 00000000 00:00 0                          [stack]", &m));
    EXPECT_EQ(m.path, "[stack]");
    ASSERT_TRUE(ParseMapsLine("55550000-55551000 rw-p 00000000 00:00 0", &m));
    EXPECT_TRUE(m.path.empty());
    EXPECT_FALSE(ParseMapsLine("garbage", &m));
}

}  // namespace
