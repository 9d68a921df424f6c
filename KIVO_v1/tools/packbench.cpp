// packbench: the editor's packing of a 74 MB log folder (redacted, on the
// packing worker) beside "zip -r -6" of the same folder, and the longest
// stall of the GUI thread's event loop while the packing runs.
//
//   packbench [runs=5]
//
// Prints the medians of paired runs, their ratio and the load average.
#include "Bupload/LogPacking.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// Log files like the editor's: 13 of 5 MiB, a device log, and a crash
// report of 5.8 MB (a core file that is half zero pages): 74 MB in all.
qint64 makeLogFolder(const QString& log)
{
    QDir().mkpath(log + "/dump/completed");
    QRandomGenerator rng(42);
    const char* words[] = {"timeline", "clip", "render", "decode", "frame", "export", "seek", "audio", "track"};
    qint64 total = 0;
    for (int f = 0; f < 13; ++f) {
        QFile file(log + QStringLiteral("/kivo-pc-mac-ui.%1.log").arg(f));
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        while (file.size() + chunk.size() < 5 * 1024 * 1024) {
            chunk += QStringLiteral("[I]2024-03-05 09:%1:%2.%3 %4 BTimeline.cpp:%5 Update -> %6 %7 at %8 ms\n")
                         .arg(rng.bounded(60), 2, 10, QLatin1Char('0'))
                         .arg(rng.bounded(60), 2, 10, QLatin1Char('0'))
                         .arg(rng.bounded(1000), 3, 10, QLatin1Char('0'))
                         .arg(10000 + rng.bounded(50))
                         .arg(rng.bounded(2000))
                         .arg(QLatin1String(words[rng.bounded(9)]))
                         .arg(QLatin1String(words[rng.bounded(9)]))
                         .arg(rng.bounded(1000000))
                         .toUtf8();
            if (chunk.size() > 1 << 20) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
        total += file.size();
    }
    QFile core(log + "/dump/completed/3386c23a-40f1-42ef-b4dd-f3dd27f926b0.core");
    core.open(QIODevice::WriteOnly);
    for (int page = 0; page < 1424; ++page) {
        QByteArray p(4096, '\0');
        if (page % 2)
            for (int i = 0; i < 4096; i += 4)
                *reinterpret_cast<quint32*>(p.data() + i) = rng.generate();
        core.write(p);
    }
    total += core.size();
    QFile device(log + "/kivo-pc-win-device-info.log");
    device.open(QIODevice::WriteOnly);
    device.write("[2024-03-05 09:07:02.045]========== device info ==========\n");
    return total + device.size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString log = dir.path() + "/log";
    const qint64 bytes = makeLogFolder(log);
    // The folder's pages on disk before timing, so its write-back does not
    // fall into the first run.
    ::sync();
    std::printf("log folder: %.1f MB\n", bytes / 1e6);

    // The same 5 ms timer with nothing else running: what the machine alone
    // costs the event loop.
    auto idleStall = [&app](int ms) {
        QElapsedTimer gap, total;
        double worst = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        gap.start();
        total.start();
        tick.start();
        while (total.elapsed() < ms)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        return worst - 5.0;
    };

    std::vector<double> ours, zip, stalls, idle;
    for (int r = 0; r < runs; ++r) {
        for (int order = 0; order < 2; ++order) {
            if ((order == 0) == (r % 2 == 0)) {
                // Ours, while the event loop keeps a 5 ms timer.
                QElapsedTimer t, gap;
                double worst = 0;
                QTimer tick;
                tick.setInterval(5);
                QObject::connect(&tick, &QTimer::timeout, [&] {
                    worst = std::max(worst, gap.nsecsElapsed() / 1e6);
                    gap.restart();
                });
                bool done = false, ok = false;
                kivo::LogPackingJob job;
                job.logFolder = log;
                job.archiveFolder = dir.path() + "/zip";
                job.archiveName = QStringLiteral("bench.zip");
                t.start();
                gap.start();
                tick.start();
                kivo::PackLogsInBackground(job, &app, [&](const kivo::logarchive::PackResult& res, const QString&) {
                    ok = res.ok;
                    done = true;
                });
                while (!done)
                    app.processEvents(QEventLoop::WaitForMoreEvents);
                tick.stop();
                if (!ok)
                    std::fprintf(stderr, "packing failed\n");
                ours.push_back(t.elapsed());
                stalls.push_back(worst - 5.0);
                idle.push_back(idleStall(static_cast<int>(t.elapsed())));
            } else {
                QFile::remove(dir.path() + "/peer.zip");
                QProcess p;
                p.setWorkingDirectory(log);
                QElapsedTimer t;
                t.start();
                p.start(QStringLiteral("zip"), {"-r", "-6", "-q", dir.path() + "/peer.zip", "."});
                p.waitForFinished(-1);
                zip.push_back(t.elapsed());
            }
        }
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("packing %d paired runs\n", runs);
    std::printf("  editor packing: median %.0f ms (archive %.1f MB)\n", median(ours),
                QFileInfo(dir.path() + "/zip/bench.zip").size() / 1e6);
    std::printf("  zip -r -6:      median %.0f ms (archive %.1f MB)\n", median(zip),
                QFileInfo(dir.path() + "/peer.zip").size() / 1e6);
    std::printf("  ratio (ours / zip): %.3f (target <= 1.3)\n", median(ours) / median(zip));
    std::printf("  longest GUI-thread stall while packing: %.1f ms (median of runs %.1f ms; target <= 50)\n",
                *std::max_element(stalls.begin(), stalls.end()), median(stalls));
    std::printf("  per run, packing / idle (ms):");
    for (size_t i = 0; i < stalls.size(); ++i)
        std::printf(" %.0f/%.0f", stalls[i], idle[i]);
    std::printf("\n");
    std::printf("  longest stall of the idle event loop over as long: %.1f ms (median of runs %.1f ms)\n",
                *std::max_element(idle.begin(), idle.end()), median(idle));
    std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
