// The local video check on files made by the ffmpeg program, probed through
// the real engine.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "CanvasWorker.h"
#include "LocalWorkItem.h"
#include "testsupport/KvTestApp.h"

namespace {

bool ffmpeg(const QStringList& args)
{
    return QProcess::execute("ffmpeg", QStringList{"-v", "error", "-y"} + args) == 0;
}

struct Engine {
    BMediaSingleton media;
    Engine()
    {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(format);
        kivotest::App();
        qma::CCanvasWorker::SetBindTimeoutMs(20000);
        BMediaSingleton::setInstance(&media);
        EXPECT_TRUE(BEngineManager::Register());
    }
    ~Engine()
    {
        BMediaSingleton::setInstance(nullptr);
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST(LocalVideo, ThePlatformsLimitsAndFilesThatAreNoVideo)
{
    Engine engine;
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=8194x64:d=0.2", "-vf", "scale=8193:64,format=gray", "-c:v",
                        "ffv1", d + "wide.mkv"}));
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "color=s=320x240:d=0.5", "-f", "lavfi", "-i", "sine=sample_rate=96000:d=0.5",
                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", d + "hires.mp4"}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac", d + "audio.mp4"}));
    ASSERT_TRUE(ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=s=1280x720:d=0.5", "-c:v", "libx264", "-pix_fmt", "yuv420p", d + "good.MP4"}));
    QFile(d + "empty.mp4").open(QIODevice::WriteOnly);
    QFile::copy(d + "good.MP4", d + "good.mp4.bak");

    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"wide.mkv", "Maximum size ≤ 8192 * 4320"},
        {"hires.mp4", "Maximum Audio sampling rate ≤ 48000Hz"},
        {"audio.mp4", "The file cannot be read as a video"},
        {"empty.mp4", "The file cannot be read as a video"},
        {"missing.mp4", "The file cannot be read as a video"},
        {"good.mp4.bak", "The file format is not supported"},
        {"good.MP4", ""},
    };
    for (const auto& c : cases) {
        float ratio = 1.f;
        qint64 duration = 0;
        EXPECT_EQ(LocalWorkItem::CheckVideoValid(d + c.file, ratio, duration), QString::fromUtf8(c.message)) << c.file;
        if (QString(c.file) == "good.MP4") {
            EXPECT_NEAR(ratio, 1280.0 / 720.0, 1e-3);
            EXPECT_NEAR(duration, 500, 100);
        }
    }

    BDraftManager::setDraftFolderPath(d + "drafts");
    const QString id = LocalWorkItem::PrepareWorkFolder(d + "good.MP4");
    ASSERT_TRUE(BDraftManager::isDraftId(id));
    EXPECT_EQ(id, id.toUpper());
    const QImage cover(d + "drafts/works/" + id + "/cover.jpg");
    ASSERT_FALSE(cover.isNull());
    EXPECT_LE(cover.width(), 250);
    EXPECT_LE(cover.height(), 141);
}
