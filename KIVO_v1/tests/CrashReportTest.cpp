// The editor's side of crash reporting: the crash-report information, the
// handler's start-up, the archive name, the upload after a crash and the log
// upload on demand, against the loopback upload server.
#include "Bupload/UploadLog.h"
#include "CrashTestSupport.h"
#include "PosUtil.h"
#include "crash_report_manager.h"
#include "crash_sight_bug_reporter.h"
#include "crashpad_bug_reporter.h"
#include "testsupport/KvTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

QString local()
{
    kivotest::App();
    return PosUtil::GetLocalDataPos();
}

// A local data folder with a log, the given marker and dump files, and the
// upload configuration for the server.
void prepare(const QString& host, bool marker, const QStringList& dumps)
{
    const QString l = local();
    QDir(l + "/log/dump").removeRecursively();
    QDir(l + "/zip").removeRecursively();
    QFile::remove(l + "/zip");
    QFile::remove(l + "/log/notUpload.ini");
    kivotest::Touch(l + "/log/kivo-pc-mac-ui.log", "editor Cookie: SESSDATA=abc\n");
    for (const QString& d : dumps)
        kivotest::Touch(l + "/log/dump/" + d);
    if (marker)
        kivotest::Touch(l + "/log/notUpload.ini", "");
    kivotest::WriteUploadConfig(l, host);
}

// Runs the launcher's first-show upload and waits for its end; the results
// as the launcher's slot saw them.
QMap<int, QString> uploadAtStart(int waitMs = 20000, bool* finished = nullptr)
{
    QObject launcher;
    BCrashReportInfoManager* m = BCrashReportInfoManager::Inst();
    QMap<int, QString> seen;
    bool done = false;
    QObject::connect(m, &BCrashReportInfoManager::SigUploadDumpLogFileFinish, &launcher, [&] {
        seen = m->ReportingDumpLogFileRet();
        done = true;
    });
    UploadDumpLogFileOnFirstShow(&launcher);
    kivotest::WaitFor([&] { return done; }, waitMs);
    if (finished)
        *finished = done;
    return seen;
}

TEST(CrashReportInfo, HardwareSwitchesFollowTheirArguments)
{
    local();
    BCrashReportInfoManager* m = BCrashReportInfoManager::Inst();
    m->UpdateReportHardwareState(0, 0);
    m->UpdateReportHardwareState(-1, 0);
    EXPECT_FALSE(m->HardwareEncode());
    EXPECT_FALSE(m->HardwareDecode());
    m->UpdateReportHardwareState(5, 1);
    EXPECT_TRUE(m->HardwareEncode());
    EXPECT_TRUE(m->HardwareDecode());
    m->UpdateReportHardwareState(-1, 0);
    EXPECT_TRUE(m->HardwareEncode());
    EXPECT_FALSE(m->HardwareDecode());
    EXPECT_TRUE(m->DeviceInfo().contains(SystemVersion));
}

TEST(CrashReportInfo, ReportInfoToLogAppendsTheStateBlock)
{
    const QString path = local() + "/log/kivo-pc-win-device-info.log";
    QFile::remove(path);
    BCrashReportInfoManager* m = BCrashReportInfoManager::Inst();
    m->UpdateReportTimelineState(32, BReportFileInfo{720, 1.5f});
    m->UpdateReportHardwareState(1, 0);
    ASSERT_TRUE(m->ReportInfoToLog());
    m->UpdateReportTimelineState(48, BReportFileInfo{720, 1.5f});
    ASSERT_TRUE(CrashCallbackFunc(0, nullptr));
    const QByteArray text = kivotest::ReadAll(path);
    EXPECT_EQ(text.count("Crash happened"), 2);
    EXPECT_EQ(text.count("Preview size: ratio 1.5, height 720\n"), 1);  // 32 has it, 48 not
    EXPECT_TRUE(text.contains("timeline current state: making \n"));
    EXPECT_TRUE(text.contains("timeline current state: previewing  making \n"));
    EXPECT_EQ(text.count("Hardware decode sate 0, encode sate 1\n"), 2);
    EXPECT_TRUE(QRegularExpression("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]=")
                    .match(QString::fromUtf8(text))
                    .hasMatch());
}

TEST(CrashReporterStartUp, WithoutTheHandlerTheDatabaseIsStillReady)
{
    const QString dump = local() + "/log/dump";
    kivotest::Touch(dump + "/old-loose.dmp");
    kivotest::Touch(dump + "/.hidden");
    kivotest::Touch(dump + "/completed/kept.core", "kept");
    kivotest::Touch(dump + "/settings.dat", "client_id=x\nuploads_enabled=1\n");
    EXPECT_FALSE(InitCrashpadBugReporterWithHandler(QStringLiteral("/nonexistent/KIVOHandler")));
    EXPECT_FALSE(QFileInfo::exists(dump + "/old-loose.dmp"));
    EXPECT_TRUE(QFileInfo::exists(dump + "/.hidden"));
    EXPECT_EQ(kivotest::ReadAll(dump + "/completed/kept.core"), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(dump + "/pending").isDir());
    const QByteArray settings = kivotest::ReadAll(dump + "/settings.dat");
    EXPECT_TRUE(settings.contains("uploads_enabled=0"));
    EXPECT_TRUE(QRegularExpression("client_id=[0-9a-f-]{36}").match(QString::fromLatin1(settings)).hasMatch());
    EXPECT_FALSE(InitBugReporter());

    // A missing dump folder (first run) is made.
    QDir(dump).removeRecursively();
    EXPECT_FALSE(InitCrashpadBugReporterWithHandler(QStringLiteral("/nonexistent/KIVOHandler")));
    EXPECT_TRUE(QFileInfo(dump + "/completed").isDir());
}

TEST(CrashReporterStartUp, ArchiveNameStaysUntilRenewed)
{
    const std::string a = FetchZipUploadFileName();
    EXPECT_EQ(FetchZipUploadFileName(), a);
    const QRegularExpression form(
        "^(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3})_([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
        "[0-9A-F]{4}-[0-9A-F]{12})_0_Kivo-Mac-dump-log\\.zip$");
    const QRegularExpressionMatch ma = form.match(QString::fromStdString(a));
    ASSERT_TRUE(ma.hasMatch()) << a;
    EXPECT_EQ(ma.captured(1).size(), 23);
    ResetZipuploadFileName();
    const QRegularExpressionMatch mb = form.match(QString::fromStdString(FetchZipUploadFileName()));
    ASSERT_TRUE(mb.hasMatch());
    EXPECT_NE(mb.captured(2), ma.captured(2));

    // Threads fetching at once see one name.
    ResetZipuploadFileName();
    const std::string current = FetchZipUploadFileName();
    std::atomic<int> same{0};
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i) {
        threads << QThread::create([&] {
            if (FetchZipUploadFileName() == current)
                same.fetch_add(1);
        });
        threads.back()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(same.load(), 8);
}

TEST(CrashUploadAtStart, SendsOnceWhenTheMarkerAsksAndDeletesIt)
{
    kivotest::UploadServer server;
    ASSERT_TRUE(server.ok());
    prepare(server.Host(), true, {"g", "c", "a", "e", "b", "f", "d"});
    const QMap<int, QString> results = uploadAtStart();
    ASSERT_EQ(server.RequestCount(), 1);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.value(0), QStringLiteral("https://dl.example.test/log/1.zip"));
    EXPECT_EQ(results.value(1), results.value(0));
    EXPECT_EQ(results.value(2), results.value(0));
    EXPECT_TRUE(BCrashReportInfoManager::Inst()->ReportingDumpLogFileRet().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(local() + "/log/notUpload.ini"));
    EXPECT_EQ(QDir(local() + "/log/dump").entryList(QDir::Files, QDir::Name), QStringList({"c", "d", "e", "f", "g"}));

    const QJsonObject request = server.Request(1);
    EXPECT_TRUE(request.value("sign_ok").toBool());
    const QJsonArray parts = request.value("parts").toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value("name").toString(), "filename");
    EXPECT_EQ(parts[1].toObject().value("value").toString(), "604800");
    EXPECT_EQ(parts[2].toObject().value("headers").toArray().size(), 1);  // Content-Disposition only
    const QString name = parts[0].toObject().value("value").toString();
    EXPECT_EQ(parts[2].toObject().value("filename").toString(), name);
    EXPECT_TRUE(name.endsWith("_Kivo-Mac-dump-log.zip"));
    const QMap<QString, QByteArray> zip = kivotest::ReadZip(server.RequestFile(1));
    EXPECT_EQ(zip.value("kivo-pc-mac-ui.log"), QByteArray("editor Cookie: [redacted]\n"));
    EXPECT_TRUE(zip.contains("dump/g"));
    EXPECT_FALSE(zip.contains("dump/a"));
}

TEST(CrashUploadAtStart, NothingHappensWithoutMarkerOrDumpFolder)
{
    kivotest::UploadServer server;
    ASSERT_TRUE(server.ok());
    prepare(server.Host(), false, {"a"});
    bool finished = true;
    uploadAtStart(1000, &finished);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(QFileInfo::exists(local() + "/zip"));

    prepare(server.Host(), true, {});
    QDir(local() + "/log/dump").removeRecursively();
    uploadAtStart(1000, &finished);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(QFileInfo::exists(local() + "/log/notUpload.ini"));
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST(CrashUploadAtStart, AnythingButAGoodAnswerKeepsTheMarker)
{
    const struct {
        const char* mode;
        int posts;
    } cases[] = {{"code1", 1}, {"nourl", 1}, {"http500", 1}, {"nonjson", 1}, {"unwritable zip", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool unwritable = QByteArray(c.mode) == "unwritable zip";
        kivotest::UploadServer server(unwritable ? QStringLiteral("ok") : QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.ok());
        prepare(server.Host(), true, {"a"});
        if (unwritable)
            kivotest::Touch(local() + "/zip", "a file where the archive folder should be");
        bool finished = false;
        const QMap<int, QString> results = uploadAtStart(unwritable ? 1500 : 20000, &finished);
        EXPECT_EQ(finished, !unwritable);  // without an archive folder nothing starts
        EXPECT_TRUE(results.isEmpty());
        EXPECT_EQ(server.RequestCount(), c.posts);
        EXPECT_TRUE(QFileInfo::exists(local() + "/log/notUpload.ini"));
    }
}

TEST(CrashUploadAtStart, ASilentServerIsGivenUpAfterThirtySeconds)
{
    kivotest::UploadServer server(QStringLiteral("silent"));
    ASSERT_TRUE(server.ok());
    prepare(server.Host(), true, {"a"});
    QElapsedTimer t;
    t.start();
    bool finished = false;
    const QMap<int, QString> results = uploadAtStart(45000, &finished);
    EXPECT_TRUE(finished);
    EXPECT_GE(t.elapsed(), 29000);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(local() + "/log/notUpload.ini"));
}

TEST(LogUploadOnDemand, EachCallSendsItsOwnArchiveAndLeavesTheMarkerAlone)
{
    kivotest::UploadServer server;
    ASSERT_TRUE(server.ok());
    prepare(server.Host(), false, {"a", "b", "c", "d", "e", "f", "g"});
    kivotest::Touch(local() + "/zip/keep/inner.zip");
    // The first call comes from another thread, as an uploader's destructor may.
    QThread* caller = QThread::create([] { UploadLog::ZipLogDumpAndUpload(); });
    caller->start();
    caller->wait();
    delete caller;
    ASSERT_TRUE(kivotest::WaitFor([&] { return server.RequestCount() == 1; }, 20000));
    UploadLog::ZipLogDumpAndUpload();
    ASSERT_TRUE(kivotest::WaitFor([&] { return server.RequestCount() == 2; }, 20000));
    const QString first = server.Request(1).value("parts").toArray()[0].toObject().value("value").toString();
    const QString second = server.Request(2).value("parts").toArray()[0].toObject().value("value").toString();
    EXPECT_NE(first, second);
    EXPECT_EQ(QDir(local() + "/zip").entryList(QDir::Files), QStringList({second}));
    EXPECT_TRUE(QFileInfo::exists(local() + "/zip/keep/inner.zip"));
    EXPECT_EQ(QDir(local() + "/log/dump").entryList(QDir::Files).size(), 5);
    EXPECT_FALSE(QFileInfo::exists(local() + "/log/notUpload.ini"));

    UploadLog::WriteDumpAndUpload(nullptr);
    EXPECT_TRUE(QFileInfo::exists(local() + "/log/notUpload.ini"));
    kivotest::Touch(local() + "/log/notUpload.ini", "content");
    UploadLog::WriteDumpAndUpload(nullptr);
    EXPECT_EQ(kivotest::ReadAll(local() + "/log/notUpload.ini"), QByteArray("content"));
}

// The web API client will take the transport's place; the callers only see
// the interface.
class RecordingTransport : public ICrashUploadTransport {
public:
    void PostForm(const QUrl& url, const QList<UploadFormPart>& parts, const crashupload::Config&,
                  std::function<void(const UploadAnswer&)> done) override
    {
        urls << url;
        names.clear();
        for (const UploadFormPart& p : parts)
            names << QString::fromLatin1(p.name);
        fileReadable = QFileInfo(parts.last().filePath).isReadable();
        UploadAnswer a;
        a.answered = true;
        a.httpStatus = 200;
        a.body = R"({"code":0,"data":{"download_url":"https://dl.test/x"}})";
        QTimer::singleShot(0, [done, a] { done(a); });
    }
    QList<QUrl> urls;
    QStringList names;
    bool fileReadable = false;
};

TEST(LogUploadOnDemand, TheTransportCanBeReplaced)
{
    prepare(QStringLiteral("https://upload.example.test"), false, {});
    auto transport = std::make_shared<RecordingTransport>();
    SetCrashUploadTransport(transport);
    UploadLog::ZipLogDumpAndUpload();
    ASSERT_TRUE(kivotest::WaitFor([&] { return !transport->urls.isEmpty(); }, 20000));
    SetCrashUploadTransport(nullptr);
    EXPECT_EQ(transport->names, QStringList({"filename", "expire", "file"}));
    EXPECT_TRUE(transport->fileReadable);
    const QUrl url = transport->urls.first();
    EXPECT_EQ(url.host(), "upload.example.test");
    EXPECT_EQ(url.path(), "/x/kivo/pc/upload");
    EXPECT_TRUE(url.query().startsWith("appkey=0123456789abcdef&sign="));
}

}  // namespace
