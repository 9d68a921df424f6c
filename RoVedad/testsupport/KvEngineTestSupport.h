// Test support for widgets on the real engine: the registered engine manager,
// media made with the ffmpeg program in a private folder, clips placed on a
// timeline, frames compared by PSNR.
#pragma once

#include "testsupport/KvTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

#include "BAssetInfo.h"
#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CanvasWorker.h"

namespace kivotest {

// The application and the registered engine manager (main timeline current).
// The engine goes before the application does (environments tear down in
// the reverse order of their registration).
inline bool EnsureEngine()
{
    App();
    static const bool once = [] {
        struct EngineTeardown : ::testing::Environment {
            void TearDown() override
            {
                BEngineManager::UnRegister();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        ::testing::AddGlobalTestEnvironment(new EngineTeardown);
        return true;
    }();
    (void)once;
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    return BEngineManager::Register();
}

inline QString MediaFolder()
{
    static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kivo-media-XXXXXX"));
    return dir->path();
}

// Runs the ffmpeg program quietly with the arguments; true on success.
inline bool Ffmpeg(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A testsrc2 video of the given size, rate and length (H.264), made once per
// name; empty when ffmpeg failed.
inline QString TestVideo(const QString& name, const QString& size, int seconds, const QStringList& extra = {})
{
    const QString path = MediaFolder() + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const QStringList args =
        QStringList{"-f",       "lavfi",
                    "-i",       QStringLiteral("testsrc2=size=%1:rate=30:duration=%2").arg(size).arg(seconds),
                    "-c:v",     "libx264",
                    "-preset",  "ultrafast",
                    "-pix_fmt", "yuv420p"} +
        extra + QStringList{path};
    return Ffmpeg(args) ? path : QString();
}

// The frame ffmpeg decodes at seconds, scaled to size (bilinear), as RGB888.
// hdMatrix converts with BT.709, as the engine does for untagged pictures of
// 720 lines and more; otherwise ffmpeg's default matrix.
inline QImage FfmpegFrame(const QString& path, double seconds, const QSize& size, bool hdMatrix = false)
{
    const QString out = MediaFolder() + QStringLiteral("/ref-%1-%2x%3-%4.png")
                                            .arg(QFileInfo(path).completeBaseName())
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(QString::number(seconds) + (hdMatrix ? "hd" : ""));
    const QString matrix = hdMatrix ? QStringLiteral(":in_color_matrix=bt709") : QString();
    if (!Ffmpeg({"-ss", QString::number(seconds), "-i", path, "-frames:v", "1", "-vf",
                 QStringLiteral("scale=%1:%2:flags=bilinear%3").arg(size.width()).arg(size.height()).arg(matrix), out}))
        return QImage();
    return QImage(out).convertToFormat(QImage::Format_RGB888);
}

// PSNR over the RGB channels of two images of one size (0 when they differ
// in size or either is empty; 99 when identical).
inline double Psnr(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(x.width()) * x.height() * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A clip of the file on a new track of the timeline at time 0 (kind 1 video,
// 3 picture, 7 three-series).
inline QPointer<BClip> PlaceClip(BTimeline* timeline, const QString& path, int kind, long long at = 0)
{
    BTrack* track = timeline->InsertTrack(timeline->trackCount() + 1);
    BAssetInfo asset;
    asset.type = kind;
    asset.srcPath = path;
    asset.displayName = QStringLiteral("clip");
    asset.itemName = QStringLiteral("clip");
    return track->InsertClip(asset, at);
}

// Number of threads of this process.
inline int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

}  // namespace kivotest
