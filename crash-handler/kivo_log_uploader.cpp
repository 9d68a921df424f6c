#include "kivo_log_uploader.h"

#include "LogArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace kivo {

namespace {

constexpr size_t kMaxReply = 64 * 1024;

size_t collectReply(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    const size_t room = kMaxReply > static_cast<size_t>(body->size()) ? kMaxReply - body->size() : 0;
    body->append(data, static_cast<int>(std::min(n, room)));
    return n;
}

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string GetCrashPackageDataName(const std::string& reportId)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz"));
    return time.toStdString() + "_" + reportId + "_Kivo-Mac-crashpad-dump-log.zip";
}

crashupload::ReplyCheck UploadCrashFile(const QString& archivePath, const QString& archiveName,
                                        const crashupload::Config& config)
{
    crashupload::ReplyCheck failed;
    failed.problem = crashupload::ReplyProblem::HttpStatus;
    ensureCurl();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return failed;
    }
    const qint64 ts = QDateTime::currentMSecsSinceEpoch() / 1000;
    const QByteArray url = crashupload::SignedUrl(config, ts).toEncoded();
    const QByteArray name = archiveName.toUtf8();
    const QByteArray path = QFile::encodeName(archivePath);
    const QByteArray ca = QFile::encodeName(config.caBundle);

    curl_mime* mime = curl_mime_init(easy);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, "filename");
    curl_mime_data(part, name.constData(), CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(mime);
    curl_mime_name(part, "expire");
    curl_mime_data(part, crashupload::kExpire, CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(mime);
    curl_mime_name(part, "file");
    const bool fileOk = curl_mime_filedata(part, path.constData()) == CURLE_OK;
    curl_mime_filename(part, name.constData());
    curl_mime_type(part, "application/zip");

    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    QByteArray body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty()) {
        // The configured bundle in addition to the system's store.
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(config.connectTimeoutS));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(config.lowSpeedBytesPerS));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.lowSpeedTimeS));
    curl_multi_add_handle(multi, easy);

    CURLcode done = CURLE_FAILED_INIT;
    if (fileOk) {
        int running = 0;
        curl_multi_perform(multi, &running);
        while (running) {
            int activity = 0;
            if (curl_multi_wait(multi, nullptr, 0, 1000, &activity) != CURLM_OK)
                break;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                done = msg->data.result;
        }
    }
    long status = 0;
    if (done == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    if (done != CURLE_OK) {
        std::fprintf(stderr, "log upload: transfer failed: %s\n", curl_easy_strerror(done));
        return failed;
    }
    return crashupload::CheckReply(static_cast<int>(status), body);
}

LogSendOutcome ZipLogDumpAndUploadWithGivenPath(const std::string& archiveName, const QString& archiveFolder,
                                                const QString& logFolder)
{
    const QString localData = QFileInfo(QDir::cleanPath(logFolder)).absolutePath();
    const crashupload::Config config = crashupload::Config::Load(localData);
    LogSendOutcome outcome;
    if (!config.CanUpload()) {
        outcome = LogSendOutcome::NotConfigured;
    } else if (!crashupload::TakeAutomaticSendSlot(archiveFolder, QDateTime::currentMSecsSinceEpoch() / 1000)) {
        outcome = LogSendOutcome::HeldBack;
    } else if (!logarchive::PrepareArchiveFolder(archiveFolder)) {
        outcome = LogSendOutcome::PackFailed;
    } else {
        const QString name = QString::fromStdString(archiveName);
        const QString path = archiveFolder + QLatin1Char('/') + name;
        const logarchive::PackResult packed = logarchive::PackLogFolder(logFolder, path);
        if (!packed.ok) {
            std::fprintf(stderr, "log upload: %s\n", packed.error.toLocal8Bit().constData());
            outcome = LogSendOutcome::PackFailed;
        } else {
            outcome = UploadCrashFile(path, name, config).ok() ? LogSendOutcome::Sent : LogSendOutcome::UploadFailed;
        }
    }
    if (outcome != LogSendOutcome::Sent)
        crashupload::WriteMarker(localData);
    return outcome;
}

}  // namespace kivo
