// What the timeline's benchmark programs share: the application on the
// engine's OpenGL format, the machine's load for each figure, medians, the
// event loop with the engine's notices, and the ffmpeg program.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BAssetInfo.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimelineSingle.h"
#include "CanvasWorker.h"
#include "NotifyManager.h"

namespace timelinebench {

// The application, with an OpenGL 3.3 core default format, the timeline's
// resources and the engine's patient canvas binding.
inline std::unique_ptr<QApplication> MakeApp(int& argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<QApplication>(argc, argv);
    kivo::InitTimelineResources();
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    return app;
}

// The value at fraction p of the sorted values (0.5: the median).
inline double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

inline double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// The three load averages, as /proc/loadavg gives them.
inline std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Runs engine notices and Qt events for ms.
inline void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        qma::CNotifyManager::checkEvent();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Runs the ffmpeg program quietly with args; true when it succeeded.
inline bool Ffmpeg(const std::string& args)
{
    const std::string command = "ffmpeg -nostdin -loglevel error -y " + args;
    return std::system(command.c_str()) == 0;
}

// Makes a 2 s 320x180 test video at path with the ffmpeg program, points
// the drafts at draftFolder and registers the engine; false (with a line on
// stderr) when either fails.
inline bool MakeVideoAndRegister(const QString& path, const QString& draftFolder)
{
    if (!Ffmpeg("-f lavfi -i testsrc2=size=320x180:rate=30:duration=2 -c:v libx264 -preset ultrafast "
                "-pix_fmt yuv420p '" +
                path.toStdString() + "'")) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return false;
    }
    BDraftManager::setDraftFolderPath(draftFolder);
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine refused\n");
        return false;
    }
    return true;
}

// A material of the given kind and length, as the media bin hands it over.
inline BAssetInfo Asset(const QString& path, int kind, long long duration)
{
    BAssetInfo asset;
    asset.type = kind;
    asset.srcPath = path;
    asset.displayName = QStringLiteral("bench");
    asset.itemName = QStringLiteral("bench");
    asset.duration = duration;
    return asset;
}

}  // namespace timelinebench
