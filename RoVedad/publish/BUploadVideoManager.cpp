#include "BUploadVideoManager.h"

#include "CKvWidgetContainer.h"
#include "DraftFiles.h"
#include "KivoLog.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>

namespace {

const char* const kUploadFile = "/upload.data";
const char* const kPublishFile = "/publish.data";

}  // namespace

BUploadVideoManager* BUploadVideoManager::Inst()
{
    static BUploadVideoManager* inst = new BUploadVideoManager();
    return inst;
}

void BUploadVideoManager::AddWorkItem(const QString& workId, QObject* tile) { m_tiles.insert(workId, tile); }

void BUploadVideoManager::DeleteWorkItem(const QString& workId) { m_tiles.remove(workId); }

QMap<QString, QObject*> BUploadVideoManager::WorkItems() const
{
    QMap<QString, QObject*> live;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.value())
            live.insert(it.key(), it.value().data());
    return live;
}

void BUploadVideoManager::AddUploadQueue(const WorkUploadItem& item) { m_waiting.append(item); }

bool BUploadVideoManager::RemoveUploadQueue(const WorkUploadItem& item)
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).workId == item.workId) {
            m_waiting.removeAt(i);
            break;
        }
    }
    return true;
}

int BUploadVideoManager::UploadStatus() const
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_status;
}

bool BUploadVideoManager::IsUploading() const
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_hasUploader && m_status != 0 && m_status != 6 && m_status != 8;
}

bool BUploadVideoManager::IsUploadingOrQueue() const { return !m_waiting.isEmpty() || IsUploading(); }

bool BUploadVideoManager::loginPasses(bool prompt) const
{
    const auto profile = UserProfile::GetProfile();
    if (profile->IsLogin() && !UserProfile::CsrfOf(profile->GetCookieString()).isEmpty())
        return true;
    KLOG_WARN("upload refused: not signed in, or no CSRF cookie");
    if (prompt) {
        SuerMessageBox box(QObject::tr("You have not logged into your account."),
                           QObject::tr("After successful login, you can upload your works"),
                           SuerMessageBox::BoxTypeConfirmNotice, CKvWidgetContainer::GetInstance()->startWindow);
        box.exec();
    }
    return false;
}

void BUploadVideoManager::startCurrent(bool resume)
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_hasUploader = true;
        m_status = 1;
        m_reportWorkId = m_currentWorkId;
    }
    KLOG_INFO("upload of work {} {} ({}); the uploader is not part of this build, its reports are awaited",
              m_currentWorkId.toStdString(), resume ? "resumed" : "started", m_videoPath.toStdString());
    emit uploadStarted(m_currentWorkId, resume);
}

void BUploadVideoManager::StartUpload()
{
    KLOG_INFO("StartUpload enter");
    if (loginPasses(true))
        startCurrent(false);
    KLOG_INFO("StartUpload leave");
}

void BUploadVideoManager::SetUploadResume(const QString& workId, const QString& videoPath)
{
    emit SigCurUploadItem(workId);
    m_currentWorkId = workId;
    m_videoPath = videoPath;
    const auto cache = m_caches.constFind(workId);
    const bool resumable = cache != m_caches.cend() && (cache->status == 4 || cache->status == 5);
    if (resumable && !loginPasses(true))
        return;
    startCurrent(resumable);
}

void BUploadVideoManager::UploadQueue()
{
    if (m_waiting.isEmpty())
        return;
    const WorkUploadItem next = m_waiting.takeFirst();
    SetUploadResume(next.workId, next.videoPath);
}

void BUploadVideoManager::SetUploadPause()
{
    KLOG_INFO("upload of work {} paused", m_currentWorkId.toStdString());
    std::lock_guard<std::mutex> lock(m_statusMutex);
    if (m_hasUploader)
        m_status = 0;
}

void BUploadVideoManager::SetPauseStatus()
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_status = 0;
    }
    UploadQueue();
}

bool BUploadVideoManager::ReadUploadInfo(const QString& workFolder, UploadCacheS& out)
{
    QByteArray bytes;
    if (draftfiles::ReadBounded(workFolder + kUploadFile, &bytes) != draftfiles::ReadResult::Ok)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue release = document.object().value("release");
    if (!document.isObject() || !release.isObject())
        return false;
    const QJsonObject record = release.toObject();
    out.fields = record;
    out.status = record.value("status").toInt();
    out.videoSize = static_cast<qint64>(record.value("video_size").toDouble());
    out.uploadId = record.value("upload_id").toString();
    out.finishedSize = static_cast<qint64>(record.value("finished_size").toDouble());
    out.startTime = static_cast<qint64>(record.value("start_time").toDouble());
    return true;
}

void BUploadVideoManager::AddUploadCaches(const QString& workId, const UploadCacheS& cache)
{
    m_caches.insert(workId, cache);
}

void BUploadVideoManager::RemoveUploadCaches(const QString& workId) { m_caches.remove(workId); }

void BUploadVideoManager::SaveUploadInfo(const QString& workId, const QString& workFolder)
{
    if (draftfiles::IsSymLink(workFolder) || draftfiles::IsSymLink(workFolder + kUploadFile)) {
        KLOG_ERROR("upload state of work {} not written: {} is a symbolic link", workId.toStdString(),
                   workFolder.toStdString());
        return;
    }
    QJsonObject record = m_caches.value(workId).fields;
    record.insert("status", workId == m_currentWorkId ? UploadStatus() : m_caches.value(workId).status);
    record.insert("start_time", QDateTime::currentSecsSinceEpoch());
    QJsonObject root;
    root.insert("release", record);
    QSaveFile file(workFolder + kUploadFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit())
        KLOG_ERROR("upload state of work {} not written: {}", workId.toStdString(), file.errorString().toStdString());
}

bool BUploadVideoManager::PublishVideo(const QString& workId, const QString& workFolder)
{
    const QString path = workFolder + kPublishFile;
    if (QFileInfo::exists(path) || draftfiles::IsSymLink(path)) {
        QByteArray bytes;
        if (draftfiles::ReadBounded(path, &bytes) != draftfiles::ReadResult::Ok ||
            !QJsonDocument::fromJson(bytes).isObject()) {
            KLOG_ERROR("publish request of work {} not made: {} cannot be read", workId.toStdString(),
                       path.toStdString());
            return false;
        }
    }
    KLOG_INFO("publish request of work {}: the publish client is not part of this build, its answer is awaited",
              workId.toStdString());
    return true;
}

void BUploadVideoManager::ReportUploadStatus(int code, const std::string& message, int retryDelayMs)
{
    QString workId;
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_status = code;
        workId = m_reportWorkId;
    }
    KLOG_INFO("Showing status: {}, errMsg is {}, and retry in {} ms", code, message, retryDelayMs);
    emit SigSendUploadStatus(workId, code, message, retryDelayMs);
}

void BUploadVideoManager::ReportUploadProgress(int progress)
{
    QString workId;
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        workId = m_reportWorkId;
    }
    emit SigSendUploadProgress(workId, progress);
}

void BUploadVideoManager::ReportPublishResult(const QString& workId, bool ok, const QString& text)
{
    KLOG_INFO("publish result of work {}: {}", workId.toStdString(), ok ? "accepted" : "refused");
    emit SigPublishRes(workId, ok, text);
}

void BUploadVideoManager::Reset()
{
    m_tiles.clear();
    m_waiting.clear();
    m_caches.clear();
    m_currentWorkId.clear();
    m_videoPath.clear();
    std::lock_guard<std::mutex> lock(m_statusMutex);
    m_hasUploader = false;
    m_status = 0;
    m_reportWorkId.clear();
}
