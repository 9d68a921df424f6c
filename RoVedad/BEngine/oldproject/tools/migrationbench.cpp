// Speed of taking over the earlier product's drafts against `cp -r` on the
// same tree (4 drafts of 512 MB by default), paired runs, medians; the
// migration runs on a worker, as in the launcher, while the main thread's
// event loop runs a 16 ms timer: the longest gap between its ticks tells
// whether a window would keep painting.
//   migrationbench [runs] [MB per draft]
#include "OldDraftMigration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool WriteFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    for (qint64 done = 0; done < bytes; done += block.size())
        if (file.write(block.constData(), std::min<qint64>(block.size(), bytes - done)) < 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const qint64 perDraft = (argc > 2 ? std::max(1, atoi(argv[2])) : 512) * qint64(1 << 20);
    QTemporaryDir dir(QDir::currentPath() + "/migrationbench-XXXXXX");
    if (!dir.isValid())
        return 1;
    const QString old = dir.path() + "/old";
    for (int i = 0; i < 4; ++i) {
        const QString draft = old + '/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(draft);
        if (!WriteFile(draft + "/media.bin", perDraft) || !WriteFile(draft + "/project.json", 4096))
            return 1;
    }
    std::vector<double> ratios, gaps;
    for (int run = 0; run < runs; ++run) {
        const QString target = dir.path() + "/new";
        const QString copy = dir.path() + "/cp";
        QDir(target).removeRecursively();
        QDir(copy).removeRecursively();
        oldproject::MigrationPaths paths;
        paths.trigger = dir.path() + "/trigger.ini";
        QFile(paths.trigger).open(QIODevice::WriteOnly);
        paths.oldDefault = old;
        paths.folderRecord = dir.path() + "/no-record";
        paths.newRoot = target;
        paths.home = dir.path();
        QProcess::execute("sync", {});

        // The peer goes first in even runs and last in odd ones, so neither
        // always meets the other's writeback.
        auto runCp = [&] {
            QElapsedTimer t;
            t.start();
            QProcess cp;
            cp.start("cp", {"-r", old, copy});
            cp.waitForFinished(-1);
            const double ms = t.nsecsElapsed() / 1e6;
            QProcess::execute("sync", {});
            return ms;
        };
        double cpMs = run % 2 == 0 ? runCp() : 0;
        QElapsedTimer t;

        qint64 lastTick = 0, longestGap = 0;
        QElapsedTimer ticks;
        QTimer timer;
        timer.setInterval(16);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = ticks.elapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        t.restart();
        ticks.start();
        timer.start();
        QFutureWatcher<oldproject::MigrationResult> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<oldproject::MigrationResult>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([paths] { return oldproject::MigrateEarlierDrafts(paths); }));
        loop.exec();
        const double migrateMs = t.nsecsElapsed() / 1e6;
        timer.stop();
        const oldproject::MigrationResult result = watcher.result();
        QProcess::execute("sync", {});
        if (run % 2 == 1)
            cpMs = runCp();
        if (result.copied != 4) {
            std::fprintf(stderr, "migration copied %d of 4 drafts\n", result.copied);
            return 1;
        }
        ratios.push_back(migrateMs / cpMs);
        gaps.push_back(double(longestGap));
        std::printf("run %d: migration %.0f ms, cp -r %.0f ms, longest event-loop gap %lld ms\n", run + 1, migrateMs,
                    cpMs, longestGap);
        QDir(target).removeRecursively();
        QDir(copy).removeRecursively();
    }
    std::printf("%.1f GB in 4 drafts; median ratio migration/cp -r %.2f; median longest event-loop gap %.0f ms\n",
                4.0 * perDraft / (1 << 30), Median(ratios), Median(gaps));
    return 0;
}
