#include "crash_report_manager.h"

#include "Bupload/LogPacking.h"
#include "CrashReportText.h"
#include "CrashUpload.h"
#include "PCSystemInfo.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "SensorsDataManager.h"
#include "crash_capture.h"
#include "crash_sight_bug_reporter.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstring>
#include <mutex>

namespace kivo {

namespace {
std::mutex g_publishMutex;
}  // namespace

BCrashReportInfoManager* BCrashReportInfoManager::inst_ = nullptr;

BCrashReportInfoManager* BCrashReportInfoManager::Inst()
{
    static std::once_flag once;
    std::call_once(once, [] { inst_ = new BCrashReportInfoManager(); });
    return inst_;
}

BCrashReportInfoManager::BCrashReportInfoManager() : QObject(nullptr)
{
    GetDeviceInfo();
    publish();
}

void BCrashReportInfoManager::GetDeviceInfo()
{
    m_deviceInfo[SystemVersion] = QString::fromStdWString(system_information::GetSystemVersion());
    const system_information::ProcessorInformation cpu = system_information::GetProcessorInformation();
    if (cpu.valid)
        m_deviceInfo[ProcessorInfo] = QString::fromStdWString(cpu.description);
    const std::vector<system_information::GpuInformation> gpus = system_information::GetGpuInformation();
    if (!gpus.empty()) {
        m_deviceInfo[GraphicsAdapter] = QString::fromStdWString(gpus.front().name);
        m_deviceInfo[GraphicsDriver] = QString::fromStdWString(gpus.front().driver);
    }
}

void BCrashReportInfoManager::publish()
{
    crash::StatePage* page = crashcapture::SharedState();
    if (!page)
        return;
    crash::StateValues v = crash::DefaultStateValues();
    v.timelineState = m_timelineState;
    v.hasFileInfo = m_hasFileInfo ? 1 : 0;
    v.previewHeight = m_fileInfo.height;
    v.previewRatio = m_fileInfo.ratio;
    v.hardwareDecode = m_hardwareDecode ? 1 : 0;
    v.hardwareEncode = m_hardwareEncode ? 1 : 0;
    for (auto it = m_deviceInfo.cbegin(); it != m_deviceInfo.cend(); ++it) {
        const int k = static_cast<int>(it.key());
        if (k < 0 || k > 3)
            continue;
        QByteArray text = it.value().toUtf8();
        // Cut on a character boundary to fit.
        while (text.size() >= static_cast<int>(sizeof v.device[k]))
            text = it.value().left(it.value().size() * 3 / 4).toUtf8();
        std::memcpy(v.device[k], text.constData(), static_cast<size_t>(text.size()));
        v.deviceMask |= 1u << k;
    }
    std::lock_guard<std::mutex> lock(g_publishMutex);
    crash::PublishState(page, v);
}

void BCrashReportInfoManager::UpdateReportTimelineState(int const& state, BReportFileInfo const& info)
{
    m_timelineState = state;
    m_fileInfo = info;
    m_hasFileInfo = true;
    publish();
}

void BCrashReportInfoManager::UpdateReportHardwareState(int encode, int decode)
{
    if (encode >= 0)
        m_hardwareEncode = encode != 0;
    if (decode >= 0)
        m_hardwareDecode = decode != 0;
    publish();
}

QString BCrashReportInfoManager::ConvertDeviceInfoToString(BReportDeviceInfoType const& type)
{
    return crashtext::DeviceInfoLabel(type);
}

QString BCrashReportInfoManager::ConvertTimlineTypeToString(int const& state) { return crashtext::TimelineText(state); }

std::string BCrashReportInfoManager::GetDateStr() { return crashtext::DateText(); }

bool BCrashReportInfoManager::ReportInfoToLog()
{
    crashtext::ReportInfo info;
    info.timelineState = m_timelineState;
    info.hasFileInfo = m_hasFileInfo;
    info.previewHeight = m_fileInfo.height;
    info.previewRatio = m_fileInfo.ratio;
    info.hardwareDecode = m_hardwareDecode;
    info.hardwareEncode = m_hardwareEncode;
    for (auto it = m_deviceInfo.cbegin(); it != m_deviceInfo.cend(); ++it)
        info.device[it.key()] = it.value();
    return crashtext::AppendReportBlock(crashtext::DeviceInfoLogPath(PosUtil::GetLogPos()), info);
}

void BCrashReportInfoManager::UploadDumpLogFile()
{
    if (ProjectInfo::IsDevEnv()) {
        KLOG_INFO(crashupload::kDevBuildNotice);
        return;
    }
    const QString local = PosUtil::GetLocalDataPos();
    if (!QFileInfo::exists(crashupload::MarkerPath(local)))
        return;
    if (!QFileInfo(crashupload::DumpFolder(local)).isDir())
        return;
    if (m_running)
        return;
    const crashupload::Config config = crashupload::Config::Load(local);
    if (!config.CanUpload()) {
        KLOG_WARN("the crash and log upload is not configured; the logs wait for the next start");
        return;
    }
    if (!crashupload::TakeAutomaticSendSlot(crashupload::ArchiveFolder(local),
                                            QDateTime::currentMSecsSinceEpoch() / 1000)) {
        KLOG_INFO("no automatic send is free within the hour, or the archive folder cannot be used; the logs "
                  "wait for the next start");
        return;
    }
    m_running = true;
    LogPackingJob job;
    job.logFolder = crashupload::LogFolder(local);
    job.dumpFolder = crashupload::DumpFolder(local);
    job.keepDumps = 5;
    job.archiveFolder = crashupload::ArchiveFolder(local);
    job.archiveName = QString::fromStdString(FetchZipUploadFileName());
    PackLogsInBackground(job, this,
                         [this, name = job.archiveName](const logarchive::PackResult& packed, const QString& path) {
                             if (!packed.ok) {
                                 KLOG_WARN("Cannot pack the logs: {}", packed.error.toStdString());
                                 UploadDumpLogFileFinish();
                                 return;
                             }
                             KLOG_INFO("Compress dump files and logs into zip file: {}", name.toStdString());
                             UploadCrashFile_mirel(path, name);
                         });
}

void BCrashReportInfoManager::UploadCrashFile_mirel(QString const& archivePath, QString const& archiveName)
{
    const int index = m_pending;
    const bool posted = PostCrashArchive(archivePath, archiveName, [this, index](const UploadAnswer& answer) {
        OnUploadReply_mirel(index, answer);
        if (--m_pending <= 0)
            UploadDumpLogFileFinish();
    });
    if (posted)
        ++m_pending;
    else
        UploadDumpLogFileFinish();
}

void BCrashReportInfoManager::OnUploadReply_mirel(int, UploadAnswer const& answer)
{
    qDebug() << "OnUploadReply_mirel" << answer.body;
    const crashupload::ReplyCheck check = ReadCrashUploadAnswer(answer);
    if (!check.ok())
        return;
    for (int key = 0; key < 3; ++key)
        m_results[key] = check.downloadUrl;
    KLOG_INFO("The download url of the uploaded crash file is {}", check.downloadUrl.toStdString());
}

void BCrashReportInfoManager::UploadDumpLogFileFinish()
{
    qDebug() << "UploadDumpLogFileFinish";
    emit SigUploadDumpLogFileFinish();
    m_results.clear();
    m_pending = 0;
    m_running = false;
}

QMap<int, QString> BCrashReportInfoManager::ReportingDumpLogFileRet() const { return m_results; }

void OnUploadDumpLogFileFinish()
{
    const QMap<int, QString> results = BCrashReportInfoManager::Inst()->ReportingDumpLogFileRet();
    if (results.size() != 3)
        return;
    SensorsDataManager::GetInstance()->AddEvent("editor.crash.crash.other",
                                                {{"crashed_ver", ProjectInfo::GetProjectVersion().toStdString()},
                                                 {"crash_id", "unknow"},
                                                 {"dmp_url", results.value(0).toStdString()},
                                                 {"log_url", results.value(1).toStdString()},
                                                 {"cef_log_url", results.value(2).toStdString()}},
                                                false);
    QFile::remove(crashupload::MarkerPath(PosUtil::GetLocalDataPos()));
}

void UploadDumpLogFileOnFirstShow(QObject* launcher)
{
    BCrashReportInfoManager* manager = BCrashReportInfoManager::Inst();
    // One connection per launcher, however often it is shown.
    if (!launcher->property("kivoCrashUploadConnected").toBool()) {
        launcher->setProperty("kivoCrashUploadConnected", true);
        QObject::connect(manager, &BCrashReportInfoManager::SigUploadDumpLogFileFinish, launcher,
                         [] { OnUploadDumpLogFileFinish(); });
    }
    manager->UploadDumpLogFile();
}

}  // namespace kivo
