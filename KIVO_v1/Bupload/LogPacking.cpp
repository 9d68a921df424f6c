#include "LogPacking.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

namespace kivo {

namespace {
QThreadPool* packingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return pool;
}

struct Packed {
    logarchive::PackResult result;
    QString path;
};
}  // namespace

void PackLogsInBackground(const LogPackingJob& job, QObject* context,
                          std::function<void(const logarchive::PackResult&, const QString&)> done)
{
    auto* watcher = new QFutureWatcher<Packed>(context);
    QObject::connect(watcher, &QFutureWatcher<Packed>::finished, watcher, [watcher, done] {
        const Packed packed = watcher->result();
        watcher->deleteLater();
        done(packed.result, packed.path);
    });
    watcher->setFuture(QtConcurrent::run(packingPool(), [job] {
        Packed packed;
        packed.path = job.archiveFolder + QLatin1Char('/') + job.archiveName;
        if (!job.dumpFolder.isEmpty())
            logarchive::RemoveOldDumpFiles(job.dumpFolder, job.keepDumps);
        if (!logarchive::PrepareArchiveFolder(job.archiveFolder)) {
            packed.result.error = QStringLiteral("cannot create the archive folder %1").arg(job.archiveFolder);
            return packed;
        }
        packed.result = logarchive::PackLogFolder(job.logFolder, packed.path);
        return packed;
    }));
}

}  // namespace kivo
