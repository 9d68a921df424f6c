#include "UploadLog.h"

#include "CrashUpload.h"
#include "LogArchive.h"
#include "LogPacking.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "crash_sight_bug_reporter.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QDebug>

void UploadLog::ZipLogDumpAndUpload()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        KLOG_WARN("no application object: the logs are not sent");
        return;
    }
    QMetaObject::invokeMethod(app, &UploadLog::zipAndUploadOnGuiThread, Qt::QueuedConnection);
}

void UploadLog::zipAndUploadOnGuiThread()
{
    const QString local = PosUtil::GetLocalDataPos();
    kivo::LogPackingJob job;
    job.logFolder = kivo::crashupload::LogFolder(local);
    job.dumpFolder = kivo::crashupload::DumpFolder(local);
    job.keepDumps = 5;
    job.archiveFolder = kivo::crashupload::ArchiveFolder(local);
    job.archiveName = QString::fromStdString(kivo::FetchZipUploadFileName());
    kivo::ResetZipuploadFileName();
    kivo::PackLogsInBackground(
        job, QCoreApplication::instance(),
        [name = job.archiveName](const kivo::logarchive::PackResult& packed, const QString& path) {
            if (!packed.ok) {
                KLOG_WARN("Cannot pack the logs: {}", packed.error.toStdString());
                return;
            }
            KLOG_INFO("Compress dump files and logs into zip file: {}", name.toStdString());
            UploadCrashFile(path, name);
        });
}

void UploadLog::RemoveOldDumpFiles(QString folder, int keep) { kivo::logarchive::RemoveOldDumpFiles(folder, keep); }

void UploadLog::UploadCrashFile(QString archivePath, QString archiveName)
{
    if (ProjectInfo::IsDevEnv()) {
        KLOG_INFO(kivo::crashupload::kDevBuildNotice);
        return;
    }
    kivo::PostCrashArchive(archivePath, archiveName, [](const kivo::UploadAnswer& a) { OnUploadReply(a); });
}

void UploadLog::OnUploadReply(const kivo::UploadAnswer& answer)
{
    const kivo::crashupload::ReplyCheck check = kivo::ReadCrashUploadAnswer(answer);
    if (check.ok()) {
        KLOG_INFO("The download url of the uploaded crash file is {}", check.downloadUrl.toStdString());
        qDebug() << "OnUploadReply";
    }
}

void UploadLog::WriteDumpAndUpload(void*)
{
    KLOG_SCOPE();
    kivo::crashupload::WriteMarker(PosUtil::GetLocalDataPos());
}
