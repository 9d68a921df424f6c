#include "CrashTestSupport.h"
#include "exitsentry.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kivo::exitsentry;

// A local data folder "<data home>/Kivo" with logs, loose dumps and the
// upload configuration.
struct Local {
    QString dataHome;
    QString local;
    explicit Local(const QString& host)
    {
        dataHome = kivotest::NewTempFolder(QStringLiteral("sentry"));
        local = dataHome + QStringLiteral("/Kivo");
        kivotest::WriteUploadConfig(local, host.isEmpty() ? QStringLiteral("https://127.0.0.1:9") : host);
        kivotest::Touch(local + "/log/kivo-pc-mac-ui.log", "editor line\n");
        kivotest::Touch(local + "/log/dump/loose.core");
        kivotest::Touch(local + "/log/dump/completed/r.json");
        kivotest::Touch(local + "/zip/earlier.zip");
    }
    QString zip() const { return local + QStringLiteral("/zip"); }
    QString log() const { return local + QStringLiteral("/log"); }
};

// Every file below the folder with its size and modification time.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out[it.filePath()] = QString::number(it.fileInfo().size()) + "@" +
                             QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    return out;
}

QProcess* startSentry(const Local& l, const QStringList& args)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), l.dataHome);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(KIVO_EXITSENTRY), args);
    p->waitForStarted(5000);
    return p;
}

TEST(ExitSentry, ExitStatusFileSaysNormalOnlyForThatPidAndStatusTwo)
{
    const QString dir = kivotest::NewTempFolder(QStringLiteral("status"));
    const struct {
        const char* content;  // null: no file
        bool normal;
    } cases[] = {
        {"4242 2", true},  {"4242 2\n", true}, {"  4242\n2 trailing", true},
        {"4242 1", false}, {"4243 2", false},  {"4242", false},
        {"", false},       {nullptr, false},   {"x 2", false},
        {"4242 2x", true},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir + QStringLiteral("/status-%1").arg(i++);
        if (c.content)
            kivotest::Touch(path, c.content);
        EXPECT_EQ(IsKIVOExitNormally(path.toStdString(), 4242), c.normal) << (c.content ? c.content : "(no file)");
    }
}

TEST(ExitSentry, AProcessThatEndedOrWasNeverThereNeedsNoWaiting)
{
    QElapsedTimer t;
    t.start();
    WaitForEnd(999999999, 2000);  // no such process
    EXPECT_LT(t.elapsed(), 1000);
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // The child is a zombie until it is reaped: it counts as ended.
    siginfo_t info;
    waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
    EXPECT_FALSE(IsKIVOAlive(child));
    t.restart();
    WaitForEnd(child, 2000);
    EXPECT_LT(t.elapsed(), 1000);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(IsKIVOAlive(getpid()));
    unsigned long long start = 0;
    EXPECT_TRUE(ProcessStartTime(getpid(), &start));
    EXPECT_GT(start, 0u);
}

TEST(ExitSentry, BadArgumentsEndAtOnceTouchingNothing)
{
    kivotest::UploadServer server;
    ASSERT_TRUE(server.ok());
    Local l(server.Host());
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QString pid = QString::number(sleeper.processId());
    const QString token = QString::fromLatin1(kivotest::kTestSentryToken);
    const QString status = l.dataHome + QStringLiteral("/status");
    const QStringList good = {token, "a.zip", l.zip(), l.log(), pid, status};
    auto with = [&good](int index, const QString& value) {
        QStringList a = good;
        a[index] = value;
        return a;
    };
    const QList<QStringList> cases = {
        {},
        with(0, token.left(39)),
        with(0, token + "x"),
        with(0, QString(token).replace(5, 1, "#")),
        good.mid(0, 5),
        good + QStringList{"extra"},
        with(4, "12x"),
        with(4, "0"),
        with(4, "1"),
        with(4, "-5"),
        with(2, l.dataHome + "/elsewhere"),
        with(3, QStringLiteral("/tmp")),
        with(3, l.local + "/log/dump"),
        with(1, "../escape.zip"),
        with(1, ".hidden.zip"),
    };
    const QMap<QString, QString> before = snapshot(l.local);
    // A sentry that took any of these as valid would watch the sleeper for
    // its 30 s; ending well inside that is "at once" on a loaded machine too.
    for (const QStringList& args : cases) {
        std::unique_ptr<QProcess> p(startSentry(l, args));
        ASSERT_TRUE(p->waitForFinished(10000)) << args.join(' ').toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        EXPECT_EQ(snapshot(l.local), before) << args.join(' ').toStdString();
    }
    EXPECT_EQ(server.RequestCount(), 0);
    sleeper.kill();
    sleeper.waitForFinished();
}

TEST(ExitSentry, UploadsUnlessThatProcessSaidItEndedNormally)
{
    const struct {
        const char* name;
        const char* status;  // %1 the watched pid, %2 another pid; null: no file
        int posts;
    } cases[] = {
        {"normal", "%1 2", 0},   {"status 1", "%1 1", 1}, {"another pid", "%2 2", 1},
        {"one number", "%1", 1}, {"no file", nullptr, 1},
    };
    struct Running {
        std::unique_ptr<kivotest::UploadServer> server;
        std::unique_ptr<Local> local;
        std::unique_ptr<QProcess> sleeper;
        std::unique_ptr<QProcess> sentry;
        qint64 sleepEndsAtMs = 0;
    };
    std::vector<Running> runs;
    for (const auto& c : cases) {
        Running r;
        r.server = std::make_unique<kivotest::UploadServer>();
        ASSERT_TRUE(r.server->ok());
        r.local = std::make_unique<Local>(r.server->Host());
        r.sleeper = std::make_unique<QProcess>();
        r.sleeper->start(QStringLiteral("sleep"), {QStringLiteral("3")});
        ASSERT_TRUE(r.sleeper->waitForStarted());
        r.sleepEndsAtMs = QDateTime::currentMSecsSinceEpoch() + 3000;
        const QString pid = QString::number(r.sleeper->processId());
        const QString statusFile = r.local->dataHome + QStringLiteral("/status");
        if (c.status)
            kivotest::Touch(statusFile, QString::fromLatin1(c.status)
                                            .replace(QStringLiteral("%1"), pid)
                                            .replace(QStringLiteral("%2"), QString::number(getpid()))
                                            .toUtf8());
        r.sentry.reset(startSentry(*r.local, {QString::fromLatin1(kivotest::kTestSentryToken), "sentry.zip",
                                              r.local->zip(), r.local->log(), pid, statusFile}));
        runs.push_back(std::move(r));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Running& r = runs[i];
        // The loose dump files go before the waiting, whatever follows.
        QThread::msleep(200);
        EXPECT_FALSE(QFileInfo::exists(r.local->log() + "/dump/loose.core"));
        EXPECT_TRUE(QFileInfo::exists(r.local->log() + "/dump/completed/r.json"));
        ASSERT_TRUE(r.sentry->waitForFinished(20000));
        EXPECT_EQ(r.sentry->exitCode(), 0);
        EXPECT_EQ(r.server->RequestCount(), cases[i].posts);
        if (cases[i].posts == 0) {
            EXPECT_TRUE(QFileInfo::exists(r.local->zip() + "/earlier.zip"));
            continue;
        }
        const QJsonObject request = r.server->Request(1);
        EXPECT_LT(qint64(request.value("time").toDouble() * 1000) - r.sleepEndsAtMs, 2000);
        EXPECT_TRUE(request.value("sign_ok").toBool());
        EXPECT_EQ(request.value("parts").toArray().at(0).toObject().value("value").toString(), "sentry.zip");
        const QMap<QString, QByteArray> zip = kivotest::ReadZip(r.server->RequestFile(1));
        EXPECT_EQ(zip.value("kivo-pc-mac-ui.log"), QByteArray("editor line\n"));
        EXPECT_TRUE(zip.contains("dump/completed/r.json"));
        // The earlier archive made way for this one.
        EXPECT_FALSE(QFileInfo::exists(r.local->zip() + "/earlier.zip"));
        EXPECT_TRUE(QFileInfo::exists(r.local->zip() + "/sentry.zip"));
        EXPECT_FALSE(QFileInfo::exists(r.local->log() + "/notUpload.ini"));
    }
    for (Running& r : runs)
        r.sleeper->waitForFinished();
}

}  // namespace
