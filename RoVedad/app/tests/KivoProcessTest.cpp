// Starts the real editor program under the test's display with its own
// HOME/XDG folders.
#include "KvSingleInstance.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct KivoEnv {
    QTemporaryDir dir{QDir::tempPath() + "/kivo-proc-XXXXXX"};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    KivoEnv()
    {
        env.insert("HOME", dir.path() + "/home");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        env.remove("QT_QPA_PLATFORM");
    }
    QString localData() const { return dir.path() + "/data/Kivo"; }
    QString readLog(const QString& name) const
    {
        QFile f(localData() + "/log/kivo-pc-" + name + ".log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void setup(QProcess& p) const
    {
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(KIVO_BUILD_DIR) + "/bin/kivo");
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
};

// Kills the process at the end of a test whatever happened.
struct ProcessGuard {
    QProcess& p;
    ~ProcessGuard()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
};

bool waitListening(const QString& localData, QProcess& first)
{
    const QString name = KvSingleInstance::ServerNameFor(localData);
    return kivotest::WaitFor(
               [&] {
                   if (first.state() == QProcess::NotRunning)
                       return true;
                   QLocalSocket s;
                   s.connectToServer(name);
                   const bool ok = s.waitForConnected(50);
                   s.abort();
                   return ok;
               },
               8000) &&
           first.state() == QProcess::Running;
}

}  // namespace

TEST(KivoProgram, SecondStartForwardsMessageAndSigtermExitsCleanly)
{
    kivotest::App();
    KivoEnv env;
    QProcess first;
    ProcessGuard guard{first};
    env.setup(first);
    first.start();
    ASSERT_TRUE(first.waitForStarted(3000));
    ASSERT_TRUE(waitListening(env.localData(), first)) << "the first instance never listened";
    // The hand-off is timed against a started editor: its launcher is up and
    // has run its start-up check.
    ASSERT_TRUE(kivotest::WaitFor([&] { return env.readLog("mac-ui").contains("OpenGL check: version"); }, 15000));

    struct Case {
        const char* message;
        const char* expectedLine;
    } cases[] = {
        {"kivo://showCloudDraft?id=1", "launch message accepted: show cloud draft 1"},
        {"file:///etc/passwd", "launch message ignored"},
    };
    for (const Case& c : cases) {
        // Within 1 s; a second try absorbs a start slowed by a busy test machine.
        qint64 best = 1 << 30;
        for (int attempt = 0; attempt < 2 && best >= 1000; ++attempt) {
            QProcess second;
            ProcessGuard guard2{second};
            env.setup(second);
            second.setArguments({QString::fromLatin1(c.message)});
            QElapsedTimer t;
            t.start();
            second.start();
            ASSERT_TRUE(second.waitForFinished(5000)) << c.message;
            best = qMin(best, t.elapsed());
            EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(second.exitCode(), 0);
        }
        EXPECT_LT(best, 1000) << c.message;
    }

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    const QString ui = env.readLog("mac-ui");
    for (const Case& c : cases)
        EXPECT_TRUE(ui.contains(c.expectedLine)) << c.expectedLine << "\n" << ui.toStdString();
    EXPECT_TRUE(ui.contains("forwarded launch message received: kivo://showCloudDraft?id=1"));
    EXPECT_TRUE(ui.contains("signal 15 received"));
    const QString sdk = env.readLog("mac-sdk");
    EXPECT_TRUE(sdk.contains("Kivo start")) << sdk.toStdString();
    EXPECT_TRUE(sdk.contains("version 3.4.9 build 18221676"));
}

TEST(KivoProgram, StaleSocketFromDeadInstanceDoesNotBlockStart)
{
    kivotest::App();
    KivoEnv env;
    QProcess first;
    ProcessGuard guard{first};
    env.setup(first);
    first.start();
    ASSERT_TRUE(first.waitForStarted(3000));
    ASSERT_TRUE(waitListening(env.localData(), first));
    first.kill();  // leaves its socket file behind
    ASSERT_TRUE(first.waitForFinished(3000));

    QProcess again;
    ProcessGuard guard2{again};
    env.setup(again);
    again.start();
    ASSERT_TRUE(again.waitForStarted(3000));
    EXPECT_TRUE(waitListening(env.localData(), again));
    ::kill(static_cast<pid_t>(again.processId()), SIGTERM);
    ASSERT_TRUE(again.waitForFinished(5000));
    EXPECT_EQ(again.exitCode(), 0);
}

namespace {
// Children of a process with that command name, from /proc.
QList<qint64> childrenNamed(qint64 parent, const QByteArray& comm)
{
    QList<qint64> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = f.readAll();
        const int open = s.indexOf('('), close = s.lastIndexOf(')');
        const QList<QByteArray> rest = s.mid(close + 2).split(' ');
        if (s.mid(open + 1, close - open - 1) == comm && rest.value(0) != "Z" && rest.value(1).toLongLong() == parent)
            out << pid;
    }
    return out;
}
}  // namespace

TEST(KivoProgram, RunsItsCrashHandlerAndQuitsOnAKillSentBusError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "no crash capture in sanitizer builds";
#endif
    kivotest::App();
    KivoEnv env;
    QProcess editor;
    ProcessGuard guard{editor};
    env.setup(editor);
    editor.start();
    ASSERT_TRUE(editor.waitForStarted(3000));
    ASSERT_TRUE(waitListening(env.localData(), editor));
    const QList<qint64> handlers = childrenNamed(editor.processId(), "KIVOHandler");
    ASSERT_EQ(handlers.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(env.localData() + "/log/dump/settings.dat"));

    // SIGBUS sent by kill quits like SIGTERM; a real bus error would be a crash.
    ::kill(static_cast<pid_t>(editor.processId()), SIGBUS);
    ASSERT_TRUE(editor.waitForFinished(5000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(env.readLog("mac-ui").contains("signal 7 received"));
    // The handler ends with its editor.
    QElapsedTimer t;
    t.start();
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(handlers.first())) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(handlers.first())));
}

// Under a file-size limit of 0 every write to a file fails: the editor runs on
// (its writes fail with EFBIG) and still exits cleanly, where SIGXFSZ would
// end it at its first log line.
TEST(KivoProgram, FileSizeLimitFailsWritesInsteadOfEndingTheProgram)
{
    kivotest::App();
    KivoEnv env;
    QProcess limited;
    ProcessGuard guard{limited};
    env.setup(limited);
    const QString kivo = limited.program();
    limited.setProgram("/bin/sh");
    limited.setArguments({"-c", "ulimit -f 0 && exec \"$0\"", kivo});
    limited.start();
    ASSERT_TRUE(limited.waitForStarted(3000));
    ASSERT_TRUE(waitListening(env.localData(), limited))
        << "ended with status " << limited.exitStatus() << ", code " << limited.exitCode();
    ::kill(static_cast<pid_t>(limited.processId()), SIGTERM);
    ASSERT_TRUE(limited.waitForFinished(5000));
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(limited.exitCode(), 0);
}

TEST(KivoProgram, OpenGlBelowTheEditorsNeedsWarnsOrRefusesAtStart)
{
    kivotest::App();
    const struct {
        const char* override;
        const char* expected;
        const char* absent;
    } cases[] = {{"3.0", "(box kind 12)", "(box kind 14)"}, {"2.0", "(box kind 14)", "(box kind 12)"}};
    for (const auto& c : cases) {
        KivoEnv env;
        env.env.insert("MESA_GL_VERSION_OVERRIDE", c.override);
        QProcess kivo;
        ProcessGuard guard{kivo};
        env.setup(kivo);
        kivo.start();
        ASSERT_TRUE(kivo.waitForStarted(3000));
        ASSERT_TRUE(kivotest::WaitFor([&] { return env.readLog("mac-ui").contains("box kind"); }, 15000))
            << c.override << "\n"
            << env.readLog("mac-ui").toStdString();
        // The box waits for the user; the system's quit request still ends the program.
        ::kill(static_cast<pid_t>(kivo.processId()), SIGTERM);
        ASSERT_TRUE(kivo.waitForFinished(10000)) << c.override;
        EXPECT_EQ(kivo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kivo.exitCode(), 0);
        const QString ui = env.readLog("mac-ui");
        EXPECT_TRUE(ui.contains(c.expected)) << c.override << "\n" << ui.toStdString();
        EXPECT_FALSE(ui.contains(c.absent)) << c.override;
    }
}

TEST(KivoProgram, StartsOnTheLauncherWithAModernOpenGl)
{
    kivotest::App();
    KivoEnv env;
    QProcess kivo;
    ProcessGuard guard{kivo};
    env.setup(kivo);
    kivo.start();
    ASSERT_TRUE(kivo.waitForStarted(3000));
    ASSERT_TRUE(kivotest::WaitFor([&] { return env.readLog("mac-ui").contains("OpenGL check: version"); }, 15000))
        << env.readLog("mac-ui").toStdString();
    ::kill(static_cast<pid_t>(kivo.processId()), SIGTERM);
    ASSERT_TRUE(kivo.waitForFinished(10000));
    EXPECT_EQ(kivo.exitCode(), 0);
    const QString ui = env.readLog("mac-ui");
    const QRegularExpression version("OpenGL check: version (\\d+(\\.\\d+)?)");
    const QRegularExpressionMatch m = version.match(ui);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GE(m.captured(1).toDouble(), 3.3);
    EXPECT_FALSE(ui.contains("box kind"));
}
