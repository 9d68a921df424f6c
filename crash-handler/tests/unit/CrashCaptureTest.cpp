// End to end: crashme (the editor's capture linked in) crashes, KIVOHandler
// writes the report and sends the logs to the loopback upload server.
#include "CrashTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct CrashRun {
    QString local;       // the local data folder
    int exitSignal = 0;  // 0 when it exited normally
    int exitCode = 0;
    qint64 elapsedMs = 0;
    qint64 crashmePid = 0;
    qint64 handlerPid = 0;
    qint64 endedAtMs = 0;  // wall clock
    QString output;
};

bool processGone(qint64 pid)
{
    if (pid <= 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && (s.mid(close + 2, 1) == "Z" || s.mid(close + 2, 1) == "X");
}

bool waitGone(qint64 pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!processGone(pid)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Runs crashme in its own local data folder and waits for it to end.
CrashRun RunCrashme(const QStringList& args, const QString& host = QString(),
                    const QMap<QString, QString>& extra = QMap<QString, QString>(), QString local = QString())
{
    CrashRun run;
    run.local = local.isEmpty() ? kivotest::NewTempFolder(QStringLiteral("crash")) + QStringLiteral("/Kivo") : local;
    const QString dataHome = QFileInfo(run.local).absolutePath();
    if (!host.isEmpty())
        kivotest::WriteUploadConfig(run.local, host, extra);
    // Spawned by hand: the test needs the signal that ended it.
    QStringList all = QStringList{QStringLiteral(KIVO_CRASHME), QStringLiteral(KIVO_HANDLER)} + args;
    std::vector<QByteArray> argBytes;
    for (const QString& a : all)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) {
        if (strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            envBytes.emplace_back(*e);
    }
    envBytes.push_back("XDG_DATA_HOME=" + QFile::encodeName(dataHome));
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    QElapsedTimer t;
    t.start();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    int status = 0;
    while (spawned == 0) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (t.elapsed() > 60000)
            ::kill(pid, SIGKILL);
        QThread::msleep(5);
    }
    run.elapsedMs = t.elapsed();
    run.endedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (WIFSIGNALED(status))
        run.exitSignal = WTERMSIG(status);
    else
        run.exitCode = WEXITSTATUS(status);
    // The handler shares the pipe: read what is there without waiting for its end.
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    QByteArray text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<int>(n));
    ::close(out[0]);
    run.output = QString::fromLatin1(text);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("pid (\\d+) handler (\\d+)")).match(QString::fromLatin1(text));
    run.crashmePid = m.captured(1).toLongLong();
    run.handlerPid = m.captured(2).toLongLong();
    return run;
}

QString completed(const CrashRun& r) { return r.local + QStringLiteral("/log/dump/completed"); }

QStringList reports(const CrashRun& r, const QString& ext)
{
    return QDir(completed(r)).entryList({QStringLiteral("*") + ext}, QDir::Files);
}

QJsonObject reportJson(const CrashRun& r)
{
    const QStringList json = reports(r, QStringLiteral(".json"));
    if (json.isEmpty())
        return QJsonObject();
    QFile f(completed(r) + QLatin1Char('/') + json.first());
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

QStringList crashingFrames(const QJsonObject& report, int n)
{
    QStringList names;
    const QJsonArray threads = report.value(QStringLiteral("threads")).toArray();
    if (threads.isEmpty())
        return names;
    for (const QJsonValue& f : threads.first().toObject().value(QStringLiteral("frames")).toArray()) {
        if (names.size() == n)
            break;
        names << f.toObject().value(QStringLiteral("function")).toString();
    }
    return names;
}

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAll());
}

int SignalOf(const CrashRun& r) { return r.exitSignal; }

// The capture is compiled out of sanitizer builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_WITHOUT_CAPTURE() GTEST_SKIP() << "no crash capture in sanitizer builds"
#else
#define SKIP_WITHOUT_CAPTURE() (void)0
#endif

TEST(CrashCapture, EachFatalSignalLeavesOneReadableReport)
{
    SKIP_WITHOUT_CAPTURE();
    const QString readelf = runTool(QStringLiteral("readelf"), {QStringLiteral("-n"), QStringLiteral(KIVO_CRASHME)});
    const QString buildId = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]+)")).match(readelf).captured(1);
    ASSERT_FALSE(buildId.isEmpty());
    const struct {
        const char* kind;
        int signal;
    } cases[] = {{"segv", SIGSEGV}, {"abrt", SIGABRT}, {"bus", SIGBUS}, {"fpe", SIGFPE}, {"ill", SIGILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const CrashRun run = RunCrashme({QString::fromLatin1(c.kind)});
        EXPECT_EQ(SignalOf(run), c.signal);
        EXPECT_LT(run.elapsedMs, 10000);
        ASSERT_EQ(reports(run, ".core").size(), 1);
        ASSERT_EQ(reports(run, ".json").size(), 1);
        const QString fn = QStringLiteral("crash_%1").arg(QLatin1String(c.kind));
        const QJsonObject report = reportJson(run);
        EXPECT_EQ(report.value("signal").toInt(), c.signal);
        EXPECT_EQ(report.value("crashing_thread").toVariant().toLongLong(), run.crashmePid);
        EXPECT_TRUE(report.value("threads").toArray().first().toObject().value("crashing").toBool());
        EXPECT_TRUE(crashingFrames(report, 8).contains(fn)) << crashingFrames(report, 8).join(",").toStdString();
        EXPECT_EQ(report.value("annotations").toObject().value("format").toString(), "elf-core");

        const QString core = completed(run) + QLatin1Char('/') + reports(run, ".core").first();
        const QString stack = runTool(QStringLiteral("eu-stack"), {QStringLiteral("--core=") + core});
        // The crashing thread comes first: its frame lines precede the second "TID".
        const int second = stack.indexOf(QStringLiteral("TID"), stack.indexOf(QStringLiteral("TID")) + 1);
        const QString first = stack.left(second < 0 ? stack.size() : second);
        const QStringList frames = first.split('\n').filter(QRegularExpression(QStringLiteral("^#[0-7] ")));
        EXPECT_TRUE(frames.join('\n').contains(fn)) << stack.left(2000).toStdString();
        const QString modules =
            runTool(QStringLiteral("eu-unstrip"), {QStringLiteral("-n"), QStringLiteral("--core=") + core});
        EXPECT_TRUE(modules.contains(buildId + QLatin1Char('@'))) << modules.left(400).toStdString();
    }
}

TEST(CrashCapture, HardCasesEndByTheirSignalAndLeaveNoProcess)
{
    SKIP_WITHOUT_CAPTURE();
    const struct {
        const char* name;
        QStringList args;
        int minThreads;  // in the report; 0: no report expected
    } cases[] = {
        {"before the application", {"segv", "--before-app"}, 1},
        {"worker 5 of 8", {"segv", "--threads", "8", "--fault-thread", "5"}, 9},
        {"stack overflow, main", {"stack"}, 1},
        {"stack overflow, worker", {"stack", "--threads", "3", "--fault-thread", "2"}, 4},
        {"two faults at once", {"segv", "--double", "--threads", "4"}, 5},
        {"fault inside the handler", {"segv", "--fault-in-handler"}, 0},
        {"handler killed", {"segv", "--kill-handler"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CrashRun run = RunCrashme(c.args);
        EXPECT_EQ(SignalOf(run), SIGSEGV);
        EXPECT_LT(run.elapsedMs, 5000);
        EXPECT_TRUE(waitGone(run.handlerPid, 5000));
        if (c.minThreads == 0) {
            EXPECT_TRUE(reports(run, ".core").isEmpty());
            continue;
        }
        ASSERT_EQ(reports(run, ".json").size(), 1);
        ASSERT_EQ(reports(run, ".core").size(), 1);
        const QJsonObject report = reportJson(run);
        const QJsonArray threads = report.value("threads").toArray();
        EXPECT_GE(threads.size(), c.minThreads);
        EXPECT_EQ(threads.first().toObject().value("tid").toVariant().toLongLong(),
                  report.value("crashing_thread").toVariant().toLongLong());
        const QString fn = c.args.first() == "stack" ? QStringLiteral("crash_stack") : QStringLiteral("crash_segv");
        EXPECT_TRUE(crashingFrames(report, 8).contains(fn)) << crashingFrames(report, 8).join(",").toStdString();
    }
}

TEST(CrashCapture, AForkChildDiesByItsSignalWithoutAReport)
{
    SKIP_WITHOUT_CAPTURE();
    const CrashRun run = RunCrashme({"segv", "--in-fork-child"});
    EXPECT_EQ(run.exitSignal, 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("child signal %1").arg(SIGSEGV))) << run.output.toStdString();
    EXPECT_TRUE(reports(run, ".json").isEmpty());
}

TEST(CrashCapture, AStoppedHandlerHoldsTheCrashAtMostTwentySeconds)
{
    SKIP_WITHOUT_CAPTURE();
    const CrashRun run = RunCrashme({"segv", "--stop-handler"});
    EXPECT_EQ(SignalOf(run), SIGSEGV);
    EXPECT_LT(run.elapsedMs, 25000);
    EXPECT_GE(run.elapsedMs, 19000);
    // Let it go: it finds the editor gone and ends.
    ::kill(static_cast<pid_t>(run.handlerPid), SIGCONT);
    EXPECT_TRUE(waitGone(run.handlerPid, 10000));
}

TEST(CrashCapture, ReportIsSentWithStateAndWithoutSecrets)
{
    SKIP_WITHOUT_CAPTURE();
    kivotest::UploadServer server(QStringLiteral("delay:5"));
    ASSERT_TRUE(server.ok());
    const CrashRun run = RunCrashme({"segv", "--report"}, server.Host());
    EXPECT_EQ(SignalOf(run), SIGSEGV);
    QElapsedTimer t;
    t.start();
    while (server.RequestCount() < 1 && t.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_EQ(server.RequestCount(), 1);
    const QJsonObject request = server.Request(1);
    // crashme was gone before the delayed answer could have come.
    EXPECT_LT(run.endedAtMs, qint64(request.value("time").toDouble() * 1000) + 5000);
    EXPECT_EQ(request.value("path").toString(), "/x/kivo/pc/upload");
    QStringList keys;
    for (const QJsonValue& q : request.value("query").toArray())
        keys << q.toArray().first().toString();
    EXPECT_EQ(keys, QStringList({"appkey", "sign", "ts"}));
    EXPECT_TRUE(request.value("sign_ok").toBool());
    EXPECT_FALSE(request.value("headers").toObject().contains("expect"));
    const QJsonArray parts = request.value("parts").toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value("name").toString(), "filename");
    EXPECT_EQ(parts[1].toObject().value("name").toString(), "expire");
    EXPECT_EQ(parts[1].toObject().value("value").toString(), "604800");
    EXPECT_EQ(parts[2].toObject().value("name").toString(), "file");
    const QString name = parts[0].toObject().value("value").toString();
    EXPECT_EQ(parts[2].toObject().value("filename").toString(), name);
    EXPECT_TRUE(name.endsWith("_Kivo-Mac-crashpad-dump-log.zip"));

    const QMap<QString, QByteArray> zip = kivotest::ReadZip(server.RequestFile(1));
    const QStringList names = zip.keys();
    EXPECT_EQ(names.filter(QRegularExpression("^dump/completed/[0-9a-f-]{36}\\.core$")).size(), 1)
        << names.join(",").toStdString();
    EXPECT_EQ(names.filter(QRegularExpression("^dump/completed/[0-9a-f-]{36}\\.json$")).size(), 1);
    EXPECT_TRUE(name.contains(names.filter(".json").first().mid(15, 36)));
    EXPECT_TRUE(zip.value("kivo-pc-mac-ui.log").contains("crashme state reported"));
    const QByteArray device = zip.value("kivo-pc-win-device-info.log");
    EXPECT_TRUE(device.contains("timeline current state: edit  making \n"));
    EXPECT_TRUE(device.contains("Hardware decode sate 0, encode sate 1\n"));
    for (auto it = zip.cbegin(); it != zip.cend(); ++it) {
        for (const char* secret : {"cookie-secret-1", "csrf-secret-2", "bearer-secret-3"})
            EXPECT_FALSE(it.value().contains(secret)) << it.key().toStdString() << " holds " << secret;
    }
    EXPECT_FALSE(QFileInfo::exists(run.local + "/log/notUpload.ini"));
    EXPECT_TRUE(waitGone(run.handlerPid, 10000));
}

TEST(CrashCapture, UnsentReportsLeaveTheMarkerAndAtMostThreeSendAnHour)
{
    SKIP_WITHOUT_CAPTURE();
    {
        kivotest::UploadServer silent(QStringLiteral("silent"));
        ASSERT_TRUE(silent.ok());
        const CrashRun run = RunCrashme({"segv"}, silent.Host(), {{"low_speed_time_s", "2"}});
        EXPECT_EQ(SignalOf(run), SIGSEGV);
        EXPECT_TRUE(waitGone(run.handlerPid, 20000));
        EXPECT_EQ(silent.RequestCount(), 1);
        EXPECT_TRUE(QFileInfo::exists(run.local + "/log/notUpload.ini"));
    }
    kivotest::UploadServer server;
    ASSERT_TRUE(server.ok());
    const QString local = kivotest::NewTempFolder(QStringLiteral("six")) + QStringLiteral("/Kivo");
    for (int i = 0; i < 6; ++i) {
        const CrashRun run = RunCrashme({"abrt"}, server.Host(), {}, local);
        EXPECT_EQ(SignalOf(run), SIGABRT);
        EXPECT_TRUE(waitGone(run.handlerPid, 20000));
    }
    EXPECT_EQ(server.RequestCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(local + "/log/notUpload.ini"));
    // The newest five reports stay.
    EXPECT_EQ(QDir(local + "/log/dump/completed").entryList({"*.core"}, QDir::Files).size(), 5);
}

}  // namespace
