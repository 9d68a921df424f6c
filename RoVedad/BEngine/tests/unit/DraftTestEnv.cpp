#include "DraftTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace drafttest {
namespace {

QTemporaryDir* gTemp = nullptr;
QCoreApplication* gApp = nullptr;

class DraftEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        gTemp = new QTemporaryDir(QDir::tempPath() + "/kivo-drafts-test-XXXXXX");
        ASSERT_TRUE(gTemp->isValid());
        const QString home = gTemp->path() + "/home";
        QDir().mkpath(home + "/.config");
        QDir().mkpath(home + "/.local/share");
        QDir().mkpath(home + "/.cache");
        setenv("HOME", home.toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8().constData(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8().constData(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8().constData(), 1);
        static int argc = 1;
        static char name[] = "kivo_drafts_tests";
        static char* argv[] = {name, nullptr};
        gApp = new QCoreApplication(argc, argv);
        QCoreApplication::setApplicationName("Kivo");
        QCoreApplication::setApplicationVersion("3.4.9");
    }
    void TearDown() override
    {
        delete gApp;
        gApp = nullptr;
        delete gTemp;
        gTemp = nullptr;
    }
};

const auto* const gRegistered = ::testing::AddGlobalTestEnvironment(new DraftEnvironment);

}  // namespace

QString tempRoot() { return gTemp->path(); }
QString homeDir() { return gTemp->path() + "/home"; }

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

int run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool makeVideo(const QString& path)
{
    // ffmpeg runs once per process; later files are copies of its output.
    static const QString source = [] {
        const QString made = tempRoot() + "/source.mp4";
        const int rc = run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=duration=0.2:size=64x48:rate=10", "-pix_fmt", "yuv420p", made});
        return rc == 0 ? made : QString();
    }();
    return !source.isEmpty() && QFile::copy(source, path);
}

}  // namespace drafttest
