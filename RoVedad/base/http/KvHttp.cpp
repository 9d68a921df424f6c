#include "KvHttp.h"

#include "KvLocalSettings.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <array>
#include <mutex>

namespace kivo {
namespace Http {

namespace {
class Client {
public:
    static Client& Inst()
    {
        static Client client;
        return client;
    }

    QNetworkAccessManager* next()
    {
        QNetworkAccessManager* m = m_managers[m_next];
        m_next = (m_next + 1) % m_managers.size();
        return m;
    }

    std::array<QNetworkAccessManager*, 3>& managers() { return m_managers; }

    // The system's CA store, plus the bundle of the setting "network/ca_bundle"
    // when one is configured. Read again when the setting names another file.
    QList<QSslCertificate> caCertificates()
    {
        KvLocalSettings settings(QStringLiteral("network"));
        const QString bundle = settings.value(QStringLiteral("ca_bundle")).toString();
        std::lock_guard<std::mutex> lock(m_caMutex);
        if (m_caLoaded && bundle == m_caBundle)
            return m_ca;
        // Connections made under the old trust must not be reused.
        if (m_caLoaded) {
            for (QNetworkAccessManager* m : m_managers)
                m->clearConnectionCache();
        }
        m_caLoaded = true;
        m_caBundle = bundle;
        m_ca = QSslConfiguration::systemCaCertificates();
        if (!bundle.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(bundle, QSsl::Pem);
            if (extra.isEmpty())
                KLOG_ERROR("no certificate could be read from the CA bundle {}", bundle.toStdString());
            m_ca += extra;
        }
        return m_ca;
    }

private:
    Client()
    {
        for (auto& m : m_managers) {
            m = new QNetworkAccessManager();
            // Owned by the application so it ends with the event loop's thread.
            if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread())
                m->setParent(QCoreApplication::instance());
        }
    }
    std::array<QNetworkAccessManager*, 3> m_managers{};
    size_t m_next = 0;
    std::mutex m_caMutex;
    bool m_caLoaded = false;
    QString m_caBundle;
    QList<QSslCertificate> m_ca;
};

// Header values are logged only by name: they may carry authorisation.
QString describe(const QNetworkRequest& req)
{
    QUrl u = req.url();
    u.setQuery(QString());
    return u.toString();
}
}  // namespace

QUrlQuery Config::DefaultSerializer(const QMap<QString, QString>& params)
{
    QUrlQuery q;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(it.key())),
                       QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
    return q;
}

QByteArray Response::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QSslConfiguration SslConfiguration()
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setCaCertificates(Client::Inst().caCertificates());
    return ssl;
}

QNetworkRequest BuildRequest(const Config& config)
{
    QUrl url(config.url);
    if (!config.params.isEmpty()) {
        const QUrlQuery extra =
            config.paramSerializer ? config.paramSerializer(config.params) : Config::DefaultSerializer(config.params);
        const QString own = url.query(QUrl::FullyEncoded);
        const QString add = extra.query(QUrl::FullyEncoded);
        if (!add.isEmpty())
            url.setQuery(own.isEmpty() ? add : own + QLatin1Char('&') + add, QUrl::StrictMode);
    }
    QNetworkRequest req(url);
    for (auto it = config.knownHeaders.cbegin(); it != config.knownHeaders.cend(); ++it)
        req.setHeader(it.key(), it.value());
    for (auto it = config.rawHeaders.cbegin(); it != config.rawHeaders.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    req.setTransferTimeout(config.timeoutMs > 0 ? config.timeoutMs : kDefaultTimeoutMs);
    req.setSslConfiguration(SslConfiguration());
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!config.cookies) {
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    return req;
}

ConnectorPtr Send(const Config& config)
{
    QNetworkAccessManager* m = Client::Inst().next();
    const QNetworkRequest req = BuildRequest(config);
    QNetworkReply* reply = nullptr;
    switch (config.method) {
    case Method::Get: reply = m->get(req); break;
    case Method::Delete: reply = m->deleteResource(req); break;
    case Method::Head: reply = m->head(req); break;
    case Method::Post: reply = config.body.isEmpty() ? m->post(req, QByteArray()) : m->post(req, config.body); break;
    case Method::Put: reply = m->put(req, config.body); break;
    }
    KLOG_DEBUG("http {} {}", static_cast<int>(config.method), describe(req).toStdString());
    auto c = std::make_shared<Connector>(reply);
    return c;
}

ConnectorPtr Get(const QString& url, const Config& config)
{
    Config c = config;
    c.url = url;
    c.method = Method::Get;
    return Send(c);
}

ConnectorPtr Post(const QString& url, const QByteArray& body, const Config& config)
{
    Config c = config;
    c.url = url;
    c.method = Method::Post;
    c.body = body;
    return Send(c);
}

ConnectorPtr Put(const QString& url, const QByteArray& body, const Config& config)
{
    Config c = config;
    c.url = url;
    c.method = Method::Put;
    c.body = body;
    return Send(c);
}

ConnectorPtr Delete(const QString& url, const Config& config)
{
    Config c = config;
    c.url = url;
    c.method = Method::Delete;
    return Send(c);
}

ConnectorPtr Head(const QString& url, const Config& config)
{
    Config c = config;
    c.url = url;
    c.method = Method::Head;
    return Send(c);
}

void SetCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    for (QNetworkAccessManager* m : Client::Inst().managers()) {
        auto* jar = new QNetworkCookieJar();
        jar->setCookiesFromUrl(cookies, url);
        m->setCookieJar(jar);
    }
}

Connector::Connector(QNetworkReply* reply) : m_reply(reply) {}

Connector::~Connector()
{
    if (m_reply && !m_done) {
        m_aborted = true;
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Connector::setHandlers(OnAnswer onAnswer, OnFailure onFailure, QObject* context)
{
    m_onAnswer = std::move(onAnswer);
    m_onFailure = std::move(onFailure);
    m_hasContext = context != nullptr;
    m_context = context;
    if (!m_reply)
        return;
    m_self = shared_from_this();
    QObject* receiver = context ? context : m_reply.data();
    auto weak = std::weak_ptr<Connector>(m_self);
    if (m_reply->isFinished()) {
        QMetaObject::invokeMethod(
            receiver,
            [weak] {
                if (auto self = weak.lock())
                    self->onFinished();
            },
            Qt::QueuedConnection);
        return;
    }
    QObject::connect(m_reply, &QNetworkReply::finished, receiver, [weak] {
        if (auto self = weak.lock())
            self->onFinished();
    });
    if (context) {
        // When the context goes away the handlers must never run; release the call.
        QObject::connect(context, &QObject::destroyed, m_reply, [weak] {
            if (auto self = weak.lock()) {
                self->m_onAnswer = nullptr;
                self->m_onFailure = nullptr;
                self->m_self.reset();
            }
        });
    }
}

void Connector::SetBeforeFinishCallback(std::function<void(const Response&)> cb) { m_before = std::move(cb); }

void Connector::BeforeFinishCallback(const Response& response)
{
    if (m_before)
        m_before(response);
}

void Connector::Abort()
{
    if (m_reply && m_reply->isRunning()) {
        m_aborted = true;
        m_reply->abort();
    }
}

void Connector::onFinished()
{
    if (m_done || !m_reply)
        return;
    m_done = true;
    auto keep = shared_from_this();
    m_self.reset();
    QNetworkReply* reply = m_reply;
    const bool contextGone = m_hasContext && !m_context;
    if (!contextGone) {
        if (reply->error() == QNetworkReply::NoError) {
            Response r;
            r.body = reply->readAll();
            r.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            r.headers = reply->rawHeaderPairs();
            BeforeFinishCallback(r);
            if (m_onAnswer)
                m_onAnswer(r);
        } else {
            Error e;
            e.code = static_cast<int>(reply->error());
            e.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            e.message = reply->errorString();
            // A transfer time-out ends the reply as "operation canceled".
            e.timedOut = !m_aborted && (reply->error() == QNetworkReply::OperationCanceledError ||
                                        reply->error() == QNetworkReply::TimeoutError);
            e.body = reply->readAll();
            KLOG_WARN("http request {} failed: {} ({})", describe(reply->request()).toStdString(), e.code,
                      e.message.toStdString());
            if (m_onFailure)
                m_onFailure(e);
        }
    }
    m_onAnswer = nullptr;
    m_onFailure = nullptr;
    reply->deleteLater();
}

}  // namespace Http
}  // namespace kivo
