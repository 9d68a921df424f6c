// The upload request's configuration, signature, answer check, rate limit
// and marker, and the packing of the log folder.
#include "CrashTestSupport.h"
#include "CrashUpload.h"
#include "LogArchive.h"
#include "kivo_log_uploader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(CrashUploadRequest, SignatureAndQueryOrder)
{
    EXPECT_EQ(crashupload::Sign("0123456789abcdef", 1700000000, "00112233445566778899aabbccddeeff"),
              QByteArray("65a8e95452b55e42dfed5dc05f905c3c"));
    crashupload::Config c;
    c.host = QStringLiteral("https://upload.example.test:8443");
    c.appKey = "0123456789abcdef";
    c.appSecret = "00112233445566778899aabbccddeeff";
    const QUrl url = crashupload::SignedUrl(c, 1700000000);
    EXPECT_EQ(url.toString(), QStringLiteral("https://upload.example.test:8443/x/kivo/pc/upload"
                                             "?appkey=0123456789abcdef&sign=65a8e95452b55e42dfed5dc05f905c3c"
                                             "&ts=1700000000"));
}

TEST(CrashUploadRequest, OnlyAWellFormedHttpsConfigurationUploads)
{
    crashupload::Config good;
    good.host = QStringLiteral("https://h.test");
    good.appKey = "0123456789abcdef";
    good.appSecret = "00112233445566778899aabbccddeeff";
    EXPECT_TRUE(good.CanUpload());
    auto with = [&](auto change) {
        crashupload::Config c = good;
        change(c);
        return c.CanUpload();
    };
    EXPECT_FALSE(with([](auto& c) { c.host = QStringLiteral("http://h.test"); }));
    EXPECT_FALSE(with([](auto& c) { c.host.clear(); }));
    EXPECT_FALSE(with([](auto& c) { c.appKey = "0123456789ABCDEF"; }));
    EXPECT_FALSE(with([](auto& c) { c.appKey = "0123"; }));
    EXPECT_FALSE(with([](auto& c) { c.appSecret.chop(1); }));

    // The user's file overrides key by key; numbers out of range are ignored.
    const QString local = kivotest::NewTempFolder(QStringLiteral("config"));
    kivotest::WriteUploadConfig(local, QStringLiteral("https://127.0.0.1:1"),
                                {{QStringLiteral("connect_timeout_s"), QStringLiteral("3")},
                                 {QStringLiteral("low_speed_time_s"), QStringLiteral("-4")}});
    const crashupload::Config loaded = crashupload::Config::Load(local);
    EXPECT_TRUE(loaded.CanUpload());
    EXPECT_EQ(loaded.connectTimeoutS, 3);
    EXPECT_EQ(loaded.lowSpeedTimeS, 30);
    EXPECT_EQ(loaded.sentryToken.size(), 40);
    EXPECT_EQ(loaded.caBundle, kivotest::SharedTestCa().caCert);
    EXPECT_FALSE(crashupload::Config::Load(kivotest::NewTempFolder(QStringLiteral("empty"))).CanUpload());
}

TEST(CrashUploadRequest, AnswerCountsOnlyWith2xxCodeZeroAndAnAddress)
{
    using P = crashupload::ReplyProblem;
    const QByteArray good = R"({"code":0,"data":{"download_url":"https://dl.test/a.zip"}})";
    const struct {
        int status;
        QByteArray body;
        P problem;
    } cases[] = {
        {200, good, P::None},
        {201, good, P::None},
        {500, good, P::HttpStatus},
        {0, good, P::HttpStatus},
        {200, R"({"code":1,"data":{"download_url":"https://dl.test/a.zip"}})", P::CodeNotZero},
        {200, R"({"data":{"download_url":"https://dl.test/a.zip"}})", P::None},  // a missing code is 0
        {200, R"({"code":0,"data":{}})", P::UrlInvalid},
        {200, R"({"code":0,"data":{"download_url":null}})", P::UrlInvalid},
        {200, R"({"code":0,"data":{"download_url":""}})", P::UrlInvalid},
        {200, R"({"code":0,"data":[1]})", P::DataNotObject},
        {200, "[1,2]", P::NotJsonObject},
        {200, "<html>oops</html>", P::NotJsonObject},
    };
    for (const auto& c : cases) {
        const crashupload::ReplyCheck check = crashupload::CheckReply(c.status, c.body);
        EXPECT_EQ(check.problem, c.problem) << c.status << " " << c.body.constData();
        EXPECT_EQ(check.ok(), !check.downloadUrl.isEmpty());
    }
}

TEST(CrashUploadRequest, ThreeAutomaticSendsAnHourAcrossRacingSenders)
{
    const QString zip = kivotest::NewTempFolder(QStringLiteral("rate")) + QStringLiteral("/zip");
    const qint64 now = 1700000000;
    std::atomic<int> granted{0};
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i) {
        threads << QThread::create([&] {
            if (crashupload::TakeAutomaticSendSlot(zip, now))
                granted.fetch_add(1);
        });
        threads.back()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(granted.load(), 3);
    EXPECT_FALSE(crashupload::TakeAutomaticSendSlot(zip, now + 3599));
    EXPECT_TRUE(crashupload::TakeAutomaticSendSlot(zip, now + 3601));
    // The count lives in a hidden file that the archive clean-up spares.
    logarchive::PrepareArchiveFolder(zip);
    EXPECT_TRUE(crashupload::TakeAutomaticSendSlot(zip, now + 3602));
    EXPECT_TRUE(crashupload::TakeAutomaticSendSlot(zip, now + 3603));
    EXPECT_FALSE(crashupload::TakeAutomaticSendSlot(zip, now + 3604));
}

TEST(CrashUploadRequest, MarkerIsCreatedButNeverRewritten)
{
    const QString local = kivotest::NewTempFolder(QStringLiteral("marker"));
    ASSERT_TRUE(crashupload::WriteMarker(local));
    EXPECT_TRUE(QFileInfo::exists(local + "/log/notUpload.ini"));
    kivotest::Touch(local + "/log/notUpload.ini", "kept");
    ASSERT_TRUE(crashupload::WriteMarker(local));
    EXPECT_EQ(kivotest::ReadAll(local + "/log/notUpload.ini"), QByteArray("kept"));
}

TEST(LogRedaction, SecretsGoAndTheRestStays)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Cookie: SESSDATA=abc; velt_jct=def", "Cookie: [redacted]"},
        {"set-cookie: SESSDATA=abc; Path=/", "set-cookie: [redacted]"},
        {"hdr Authorization: Bearer tok.en-1 ", "hdr Authorization: [redacted] "},
        {R"({"Cookie":"a=b; c=d","x":1})", R"({"Cookie":"[redacted]","x":1})"},
        {"url ?appkey=0123&sign=abcd&ts=17", "url ?appkey=[redacted]&sign=[redacted]&ts=17"},
        {"csrf=tok&csrf_token=tok2 done", "csrf=[redacted]&csrf_token=[redacted] done"},
        {R"({"access_key":"k1","access_token": "t2"})", R"({"access_key":"[redacted]","access_token": "[redacted]"})"},
        {"SESSDATA=s1,velt_jct=j2", "SESSDATA=[redacted],velt_jct=[redacted]"},
        // Words that only look alike stay.
        {"design=flat signal=11 cookies: 3 sign in", "design=flat signal=11 cookies: 3 sign in"},
        {"appkeys=1 mycsrf=2", "appkeys=1 mycsrf=2"},
        {"sign=", "sign="},
        {"plain line", "plain line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logarchive::RedactLine(c.in), QByteArray(c.out)) << c.in;
}

TEST(LogArchive, PacksRegularFilesRedactedWithoutLinksOrPendingReports)
{
    const QString root = kivotest::NewTempFolder(QStringLiteral("pack"));
    const QString log = root + "/log";
    kivotest::Touch(log + "/kivo-pc-mac-ui.log", "line one\nCookie: SESSDATA=zzz\nlast line without end csrf=q");
    kivotest::Touch(log + "/dump/completed/r.core", "core Cookie: SESSDATA=kept-in-dumps");
    kivotest::Touch(log + "/dump/pending/r.core.part", "half");
    kivotest::Touch(log + "/.hidden", "h");
    kivotest::Touch(root + "/outside/secret.txt", "outside");
    QFile::link(root + "/outside/secret.txt", log + "/linked.txt");
    QFile::link(root + "/outside", log + "/linked-dir");
    const QString archive = root + "/zip/a.zip";
    QDir().mkpath(root + "/zip");

    const logarchive::PackResult r = logarchive::PackLogFolder(log, archive);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archive + ".part"));
    const QMap<QString, QByteArray> entries = kivotest::ReadZip(kivotest::ReadAll(archive));
    EXPECT_EQ(entries.keys(), QStringList({"dump/completed/r.core", "kivo-pc-mac-ui.log"}));
    EXPECT_EQ(entries.value("kivo-pc-mac-ui.log"),
              QByteArray("line one\nCookie: [redacted]\nlast line without end csrf=[redacted]"));
    EXPECT_EQ(entries.value("dump/completed/r.core"), QByteArray("core Cookie: SESSDATA=kept-in-dumps"));

    // A folder that cannot take the archive: nothing is left behind.
    const logarchive::PackResult bad = logarchive::PackLogFolder(log, root + "/missing/a.zip");
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

TEST(LogArchive, LongLinesAcrossReadChunksAreRedactedWhole)
{
    const QString root = kivotest::NewTempFolder(QStringLiteral("chunks"));
    QByteArray text(1 << 20, 'a');
    text.append(" Authorization: Bearer across-the-chunk-edge\nnext\n");
    kivotest::Touch(root + "/log/big.log", text);
    ASSERT_TRUE(logarchive::PackLogFolder(root + "/log", root + "/a.zip").ok);
    const QByteArray packed = kivotest::ReadZip(kivotest::ReadAll(root + "/a.zip")).value("big.log");
    EXPECT_FALSE(packed.contains("across-the-chunk-edge"));
    EXPECT_TRUE(packed.endsWith(" Authorization: [redacted]\nnext\n"));
}

TEST(LogArchive, CleanUpsSpareSubfoldersAndHiddenFiles)
{
    const QString dump = kivotest::NewTempFolder(QStringLiteral("dump"));
    for (const char* n : {"g", "c", "a", "e", "b", "f", "d"})
        kivotest::Touch(dump + "/" + n);
    kivotest::Touch(dump + "/completed/r.core");
    kivotest::Touch(dump + "/.hidden");
    logarchive::RemoveOldDumpFiles(dump, 5);
    EXPECT_EQ(QDir(dump).entryList(QDir::Files, QDir::Name), QStringList({"c", "d", "e", "f", "g"}));
    logarchive::RemoveOldDumpFiles(dump, 5);
    EXPECT_EQ(QDir(dump).entryList(QDir::Files).size(), 5);
    EXPECT_TRUE(QFileInfo::exists(dump + "/completed/r.core"));

    logarchive::DeleteLooseFiles(dump);
    EXPECT_TRUE(QDir(dump).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump + "/.hidden"));
    EXPECT_TRUE(QFileInfo::exists(dump + "/completed/r.core"));

    const QString zip = kivotest::NewTempFolder(QStringLiteral("zipdir")) + "/zip";
    ASSERT_TRUE(logarchive::PrepareArchiveFolder(zip));
    kivotest::Touch(zip + "/old.zip");
    kivotest::Touch(zip + "/keep/inner.zip");
    ASSERT_TRUE(logarchive::PrepareArchiveFolder(zip));
    EXPECT_FALSE(QFileInfo::exists(zip + "/old.zip"));
    EXPECT_TRUE(QFileInfo::exists(zip + "/keep/inner.zip"));
}

TEST(LogUploader, ArchiveNameCarriesTheReportId)
{
    const QString name = QString::fromStdString(GetCrashPackageDataName("3386c23a-40f1-42ef-b4dd-f3dd27f926b0"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3}_"
                                          "3386c23a-40f1-42ef-b4dd-f3dd27f926b0_Kivo-Mac-crashpad-dump-log\\.zip$"))
            .match(name)
            .hasMatch())
        << name.toStdString();
}

TEST(LogUploader, WithoutConfigurationNothingIsSentAndTheMarkerIsWritten)
{
    const QString local = kivotest::NewTempFolder(QStringLiteral("noconf"));
    kivotest::Touch(local + "/log/kivo-pc-mac-ui.log");
    kivotest::Touch(local + "/zip/earlier.zip");
    const LogSendOutcome out = ZipLogDumpAndUploadWithGivenPath("a.zip", local + "/zip/", local + "/log");
    EXPECT_EQ(out, LogSendOutcome::NotConfigured);
    EXPECT_TRUE(QFileInfo::exists(local + "/log/notUpload.ini"));
    EXPECT_TRUE(QFileInfo::exists(local + "/zip/earlier.zip"));
}

}  // namespace
