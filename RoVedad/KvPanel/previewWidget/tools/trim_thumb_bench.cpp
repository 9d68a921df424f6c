// Thumbnails of the trim strip against the ffmpeg program: the 8 thumbnails
// of a strip over a long 1080p file, decoded as the strip decodes them (4 at
// a time on the preview manager's pool, at the thumbnail's pixel size), and
// the same 8 frames from 8 `ffmpeg -ss T -i file -frames:v 1` runs scaled to
// the same size, 4 at a time. Paired runs alternate which side goes first;
// the medians and the median of the per-pair ratios are printed.
//
//   trim_thumb_bench [file] [--runs N]
//
// Without a file a 60 s testsrc2 1920x1080 30 fps H.264 file with a key frame
// every 250 frames is made with ffmpeg in a temporary folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BPreviewManager.h"
#include "BPreviewThumbListWidget.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// A thumbnail of a 448 px strip: 56 x 50 px, decoded at (56 / 2) x 2 x 50.
constexpr int kThumbWidth = 56;
constexpr int kThumbHeight = 50;
constexpr int kCount = 8;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

int64_t DurationUs(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const int64_t d = format->duration;
    avformat_close_input(&format);
    return d > 0 ? d : 0;
}

// The strip's way: 8 tasks on the manager's pool of at most 4 threads.
double OursMs(const QString& path, const std::vector<int64_t>& seconds, int* empty)
{
    QElapsedTimer wall;
    wall.start();
    std::vector<QFuture<QImage>> futures;
    for (int64_t s : seconds) {
        futures.push_back(QtConcurrent::run(BPreviewManager::getInstance()->threadPool(), [path, s] {
            QImage image;
            BPreviewThumbItemWidget::getFrameAtTime(path, s, kThumbWidth, kThumbHeight, image);
            return image;
        }));
    }
    *empty = 0;
    for (QFuture<QImage>& f : futures)
        *empty += f.result().isNull();
    return wall.nsecsElapsed() / 1e6;
}

// The peer: 8 ffmpeg runs, 4 at a time, each decoding one frame at T and
// scaling it to the thumbnail's size.
double FfmpegMs(const QString& path, const std::vector<int64_t>& seconds, int* failed)
{
    QElapsedTimer wall;
    wall.start();
    *failed = 0;
    size_t next = 0;
    std::vector<QProcess*> running;
    auto start = [&](int64_t s) {
        auto* p = new QProcess();
        p->start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-hide_banner", "-loglevel", "error", "-ss", QString::number(s), "-i", path, "-frames:v",
                  "1", "-s", QStringLiteral("%1x%2").arg(kThumbWidth).arg(kThumbHeight), "-pix_fmt", "rgb24", "-f",
                  "rawvideo", "-y", "/dev/null"});
        running.push_back(p);
    };
    while (next < seconds.size() || !running.empty()) {
        while (running.size() < 4 && next < seconds.size())
            start(seconds[next++]);
        QProcess* p = running.front();
        p->waitForFinished(-1);
        *failed += p->exitCode() != 0;
        running.erase(running.begin());
        delete p;
    }
    return wall.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString path;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            path = a;
    }
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/long1080p.mp4");
        std::printf("making %s ...\n", qPrintable(path));
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v", "libx264", "-preset", "veryfast",
                               "-g", "250", "-pix_fmt", "yuv420p", path}) != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }
    const int64_t duration = DurationUs(path);
    if (duration <= 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    std::vector<int64_t> seconds;
    for (int i = 0; i < kCount; ++i)
        seconds.push_back(BPreviewThumbItemWidget::thumbSecond(i, kCount, duration));
    QString list;
    for (int64_t s : seconds)
        list += QString::number(s) + QLatin1Char(' ');
    std::printf("trim_thumb_bench: %s, %.1f s, thumbnails at %s s, %dx%d, pool of %d threads\n", qPrintable(path),
                duration / 1e6, qPrintable(list.trimmed()), kThumbWidth, kThumbHeight,
                BPreviewManager::getInstance()->threadPool()->maxThreadCount());

    std::vector<double> ours, peer, ratios;
    for (int run = 0; run < runs; ++run) {
        int empty = 0;
        int failed = 0;
        double a = 0;
        double b = 0;
        if (run % 2 == 0) {
            a = OursMs(path, seconds, &empty);
            b = FfmpegMs(path, seconds, &failed);
        } else {
            b = FfmpegMs(path, seconds, &failed);
            a = OursMs(path, seconds, &empty);
        }
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(a / b);
        std::printf("run %d: strip %.0f ms (%d empty), ffmpeg %.0f ms (%d failed), ratio %.3f, load %s\n", run + 1, a,
                    empty, b, failed, a / b, qPrintable(LoadAverage()));
        std::fflush(stdout);
    }
    std::printf("median of %d paired runs: strip %.0f ms, ffmpeg %.0f ms, ratio %.3f (target <= 1.2), load %s\n", runs,
                Median(ours), Median(peer), Median(ratios), qPrintable(LoadAverage()));
    return 0;
}
