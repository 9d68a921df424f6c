#include "HttpRequest.h"

#include "HttpDataComponent.h"
#include "KvLocalSettings.h"
#include "PCSystemInfo.h"
#include "ProjectInfo.h"
#include "UserProfile.h"
#include "WebApiHosts.h"

#include <KivoLog.h>

#include <QUrl>

#include <algorithm>
#include <vector>

const std::string kMobiApp = "pc_kivo";

CHttpRequest::CHttpRequest(const std::string& url, bool post, std::weak_ptr<CHttpDataComponent> dataComponent,
                           QObject* parent)
    : QObject(parent), url(url), post(post), dataComponent(std::move(dataComponent))
{}

CHttpRequest::~CHttpRequest() = default;

HttpForm CHttpRequest::customHeader() { return HttpForm(); }

int CHttpRequest::TimeoutMs()
{
    KvLocalSettings settings(QStringLiteral("network"));
    const int ms = settings.value(QStringLiteral("web_api_timeout_ms"), 30000).toInt();
    return ms > 0 ? ms : 30000;
}

HttpForm CHttpRequest::FullForm()
{
    HttpForm form = ToForm();
    const PCSystemInfo system;
    QString version = ProjectInfo::GetProjectVersion();
    const int dash = version.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        version = version.left(dash);
    const std::pair<QString, QString> common[] = {
        {QStringLiteral("mid"), QString::number(UserProfile::GetProfile()->GetMid())},
        {QStringLiteral("kuvid"), QString::fromStdString(system.GetKuvid())},
        {QStringLiteral("kivo_platform"), ProjectInfo::GetPlatform()},
        {QStringLiteral("kivo_build"), ProjectInfo::GetProjectBuild()},
        {QStringLiteral("client_app"), QString::fromStdString(kMobiApp)},
        {QStringLiteral("app_version"), version},
        {QStringLiteral("sdk_version"), ProjectInfo::GetSDKVersion(QStringLiteral("qmaCore.dll"))},
        {QStringLiteral("os_version"), QString::fromStdString(system.GetOsVersion())},
    };
    for (const auto& kv : common)
        form.emplace(kv.first, kv.second);
    return form;
}

void CHttpRequest::Request()
{
    if (m_sent) {
        KLOG_WARN("web API request sent twice; ignored");
        return;
    }
    m_sent = true;
    const HttpForm form = FullForm();

    QMap<QString, QString> headers = {
        {QStringLiteral("Version"), QString::fromStdString(headerVersion)},
        {QStringLiteral("Agent"), QString::fromStdString(headerAgent)},
        {QStringLiteral("Agent-Name"), QString::fromStdString(headerAgentName)},
        {QStringLiteral("Device-Id"), QString::fromStdString(headerDeviceId)},
        {QStringLiteral("Device-Name"), QString::fromStdString(headerDeviceName)},
    };
    for (const auto& h : customHeader())
        headers.insert(h.first, h.second);

    kivo::Http::Config config;
    config.rawHeaders = headers;
    config.timeoutMs = TimeoutMs();
    config.cookies = withCookies();

    const QString target = QString::fromStdString(url);
    KLOG_INFO("web API {} {}", post ? "POST" : "GET", kivo::webapi::LoggableUrl(QUrl(target)).toStdString());
    kivo::Http::ConnectorPtr connector;
    if (post) {
        // Sorted keys make the body reproducible.
        std::vector<std::pair<QString, QString>> pairs(form.begin(), form.end());
        std::sort(pairs.begin(), pairs.end());
        QByteArray body;
        for (const auto& kv : pairs) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(kv.first) + '=' + QUrl::toPercentEncoding(kv.second);
        }
        config.knownHeaders.insert(QNetworkRequest::ContentTypeHeader,
                                   QStringLiteral("application/x-www-form-urlencoded"));
        connector = kivo::Http::Post(target, body, config);
    } else {
        for (const auto& kv : form)
            config.params.insert(kv.first, kv.second);
        connector = kivo::Http::Get(target, config);
    }
    connector->Finished([this](const kivo::Http::Response& r) { SltFulfilled(r); },
                        [this](const kivo::Http::Error& e) { SltRejected(e); }, this);
}

void CHttpRequest::SltFulfilled(const kivo::Http::Response& response)
{
    auto registry = dataComponent.lock();
    if (!registry)
        return;
    if (auto rsp = registry->ResponseFor(this)) {
        const QByteArray type = response.header("Content-Type").toLower();
        if (kivo::webapi::IsJsonContentType(type)) {
            const int nul = response.body.indexOf('\0');
            rsp->Parse((nul >= 0 ? response.body.left(nul) : response.body).toStdString(), this);
        } else {
            KLOG_WARN("web API {}: answer is not JSON ({}); treated as failed",
                      kivo::webapi::LoggableUrl(QUrl(QString::fromStdString(url))).toStdString(), type.toStdString());
            rsp->Reject();
        }
    }
    finish(0);
}

void CHttpRequest::SltRejected(const kivo::Http::Error& error)
{
    auto registry = dataComponent.lock();
    if (!registry)
        return;
    const int code = error.code != 0 ? error.code : -1;
    if (auto rsp = registry->ResponseFor(this))
        rsp->SetTransportError(code);
    KLOG_WARN("web API {} failed: network error {}{}",
              kivo::webapi::LoggableUrl(QUrl(QString::fromStdString(url))).toStdString(), code,
              error.timedOut ? " (timed out)" : "");
    finish(code);
}

void CHttpRequest::finish(int code)
{
    // Keep the registry alive across the signal: a receiver may drop its last
    // other reference.
    auto registry = dataComponent.lock();
    emit SigResponse(code, std::string());
    if (registry)
        registry->DeleteRequest(this);
}
