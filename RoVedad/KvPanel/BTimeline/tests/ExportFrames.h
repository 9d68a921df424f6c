// Export of the timeline for the end-to-end tests, and the frames of a film
// as 8-bit luma (the Y plane ffmpeg decodes) with their PSNR: compares
// pictures without depending on the colour matrix a file is tagged with.
#pragma once

#include <QFile>

#include <cmath>
#include <string>
#include <vector>

#include "BEngineManager.h"
#include "BTimeline.h"
#include "TimelineFixture.h"

namespace timeline_test {

// Exports the timeline to out at 640x360 and waits for the end (up to three
// minutes); true when the engine reports success.
inline bool ExportFilm(BTimeline* timeline, const QString& out)
{
    bool done = false;
    auto connection = QObject::connect(timeline, &BTimeline::sigMakeDone, [&] { done = true; });
    qma::QmMakeConfig config;
    config.width = 640;
    config.height = 360;
    config.quality = 90;
    BEngineManager::Inst()->MakeTimeline(out, config, timeline);
    const bool finished = Pump([&] { return done; }, 180000);
    QObject::disconnect(connection);
    return finished && timeline->LastExportRes() == qma::MakeSucceeded;
}

// One frame (by index) of a file as 8-bit luma at w x h.
inline std::vector<unsigned char> Luma(const QString& file, int frame, int w, int h)
{
    const std::string out = (MediaDir() + QStringLiteral("frame.gray")).toStdString();
    const std::string args = "-i '" + file.toStdString() + "' -vf \"select=eq(n\\," + std::to_string(frame) +
                             "),scale=" + std::to_string(w) + ":" + std::to_string(h) +
                             "\" -frames:v 1 -pix_fmt gray -f rawvideo '" + out + "'";
    if (!bridge_test::Ffmpeg(args)) {
        return {};
    }
    QFile f(QString::fromStdString(out));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

inline double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.empty() || a.size() != b.size()) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace timeline_test
