#include "LogPacking.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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
        // The packing worker yields to the GUI thread: it runs niced, so a
        // busy machine delays the packing, not the event loop.
        static thread_local const bool niced =
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10) == 0;
        (void)niced;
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
