#include "CrashUploadTransport.h"

#include "PosUtil.h"

#include <KivoLog.h>

#include <QDateTime>

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace kivo {

namespace {

class QtCrashUploadTransport : public ICrashUploadTransport {
public:
    void PostForm(const QUrl& url, const QList<UploadFormPart>& parts, const crashupload::Config& config,
                  std::function<void(const UploadAnswer&)> done) override
    {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const UploadFormPart& p : parts) {
            QHttpPart part;
            QByteArray disposition = "form-data; name=\"" + p.name + "\"";
            if (!p.filePath.isEmpty()) {
                auto* file = new QFile(p.filePath, multi);
                if (!file->open(QIODevice::ReadOnly)) {
                    delete multi;
                    UploadAnswer answer;
                    answer.error = QStringLiteral("cannot open %1").arg(p.filePath);
                    QTimer::singleShot(0, [done, answer] { done(answer); });
                    return;
                }
                disposition += "; filename=\"" + p.fileName.toUtf8() + "\"";
                part.setBodyDevice(file);
            } else {
                part.setBody(p.value);
            }
            part.setRawHeader("Content-Disposition", disposition);
            multi->append(part);
        }

        QNetworkRequest request(url);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!config.caBundle.isEmpty())
            ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                  QSslCertificate::fromPath(config.caBundle, QSsl::Pem));
        request.setSslConfiguration(ssl);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

        auto* manager = new QNetworkAccessManager();
        manager->setObjectName(QStringLiteral("UploadCrashFile_QNetworkAccessManager"));
        QNetworkReply* reply = manager->post(request, multi);
        multi->setParent(reply);

        auto* idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(config.inactivityTimeoutS * 1000);
        auto timedOut = std::make_shared<bool>(false);
        QObject::connect(idle, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        auto progress = [idle](qint64, qint64) { idle->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, progress);
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, progress);
        idle->start();

        QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, done, timedOut] {
            UploadAnswer answer;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            answer.httpStatus = status.isValid() ? status.toInt() : 0;
            answer.body = reply->readAll();
            answer.timedOut = *timedOut;
            answer.answered = !answer.timedOut && answer.httpStatus != 0 &&
                              (reply->error() == QNetworkReply::NoError || answer.httpStatus >= 400);
            if (!answer.answered)
                answer.error = answer.timedOut ? QStringLiteral("no progress, aborted") : reply->errorString();
            reply->deleteLater();
            manager->deleteLater();
            done(answer);
        });
    }
};

QMutex g_transportMutex;
std::shared_ptr<ICrashUploadTransport> g_transport;

}  // namespace

std::shared_ptr<ICrashUploadTransport> CrashUploadTransport()
{
    QMutexLocker lock(&g_transportMutex);
    if (!g_transport)
        g_transport = std::make_shared<QtCrashUploadTransport>();
    return g_transport;
}

void SetCrashUploadTransport(std::shared_ptr<ICrashUploadTransport> transport)
{
    QMutexLocker lock(&g_transportMutex);
    g_transport = std::move(transport);
}

bool PostCrashArchive(const QString& archivePath, const QString& archiveName,
                      std::function<void(const UploadAnswer&)> done)
{
    const crashupload::Config config = crashupload::Config::Load(PosUtil::GetLocalDataPos());
    if (!config.CanUpload()) {
        KLOG_WARN("the crash and log upload is not configured; {} is not sent", archiveName.toStdString());
        return false;
    }
    const QUrl url = crashupload::SignedUrl(config, QDateTime::currentMSecsSinceEpoch() / 1000);
    QList<UploadFormPart> parts;
    parts.append({"filename", archiveName.toUtf8(), QString(), QString()});
    parts.append({"expire", crashupload::kExpire, QString(), QString()});
    parts.append({"file", QByteArray(), archivePath, archiveName});
    CrashUploadTransport()->PostForm(url, parts, config, std::move(done));
    KLOG_INFO("Post file {} into url {}", archivePath.toStdString(), config.Endpoint().toString().toStdString());
    return true;
}

crashupload::ReplyCheck ReadCrashUploadAnswer(const UploadAnswer& answer)
{
    static const char kName[] = "Upload crash file";
    if (!answer.answered) {
        KLOG_WARN("The QNetworkReply is destroyed");
        KLOG_WARN("{} failed: {}", kName, answer.error.toStdString());
        crashupload::ReplyCheck failed;
        failed.problem = crashupload::ReplyProblem::HttpStatus;
        return failed;
    }
    if (answer.httpStatus != 200)
        KLOG_WARN("The QNetworkReply return code {}", answer.httpStatus);
    if (answer.body.size() <= 199)
        KLOG_INFO("The reply json of {} is {}", kName, QString::fromUtf8(answer.body.constData()).toStdString());
    const crashupload::ReplyCheck check = crashupload::CheckReply(answer.httpStatus, answer.body);
    using P = crashupload::ReplyProblem;
    switch (check.problem) {
    case P::None:
    case P::HttpStatus: break;
    case P::NotJsonObject: KLOG_WARN("The reply of {} is not json object", kName); break;
    case P::CodeNotZero: KLOG_WARN("The returned code of {} is not 0", kName); break;
    case P::DataNotObject: KLOG_WARN("The returned data of {} is not json object", kName); break;
    case P::UrlInvalid: KLOG_WARN("The returned download url of {} is not valid", kName); break;
    }
    return check;
}

}  // namespace kivo
