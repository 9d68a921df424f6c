// The shared HTTP client of the editor over QNetworkAccessManager.
//
// Calls are made on the thread that owns the client (the GUI thread, where
// it is first used) and spread in turn over three network access managers.
// Every request has a transfer time-out: the config's, or kDefaultTimeoutMs
// when the config gives none, so no request waits forever. TLS peers are
// always verified (TLS 1.2 or later); no proxy is set here.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace kivo {
namespace Http {

constexpr int kDefaultTimeoutMs = 30000;

enum class Method { Get, Delete, Head, Post, Put };

struct Config {
    QString url;
    Method method = Method::Get;
    QMap<QNetworkRequest::KnownHeaders, QVariant> knownHeaders;
    // Set as UTF-8 name and value, also when the value is empty.
    QMap<QString, QString> rawHeaders;
    QMap<QString, QString> params;
    // Turns params into the query added after the URL's own query. The
    // default adds one item per pair in the map's order.
    std::function<QUrlQuery(const QMap<QString, QString>&)> paramSerializer = DefaultSerializer;
    QByteArray body;
    // Transfer time-out in milliseconds; 0 takes kDefaultTimeoutMs.
    int timeoutMs = 0;
    // False: the cookie jar is neither read nor written for this call.
    bool cookies = true;

    static QUrlQuery DefaultSerializer(const QMap<QString, QString>& params);
};

struct Response {
    QByteArray body;
    int statusCode = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray header(const QByteArray& name) const;
};

struct Error {
    int code = 0;        // QNetworkReply::NetworkError, non-zero
    int statusCode = 0;  // HTTP status when the server answered
    QString message;     // the reply's error text
    bool timedOut = false;
    QByteArray body;  // whatever the server sent with an error status
};

// One call in flight. Register the handlers with Finished; exactly one of them
// runs, once, on the client's thread.
class Connector : public std::enable_shared_from_this<Connector> {
public:
    using OnAnswer = std::function<void(const Response&)>;
    using OnFailure = std::function<void(const Error&)>;

    explicit Connector(QNetworkReply* reply);
    ~Connector();

    // Connects the handlers; with a context object neither runs once it is
    // destroyed. Returns this connector.
    template <typename A, typename F>
    std::shared_ptr<Connector> Finished(A&& onAnswer, F&& onFailure, QObject* context = nullptr)
    {
        setHandlers(OnAnswer(std::forward<A>(onAnswer)), OnFailure(std::forward<F>(onFailure)), context);
        return shared_from_this();
    }

    // Runs before the answer handler sees the response (when the reply
    // succeeded).
    void SetBeforeFinishCallback(std::function<void(const Response&)> cb);
    void BeforeFinishCallback(const Response& response);

    void Abort();
    QNetworkReply* reply() const { return m_reply; }

private:
    void setHandlers(OnAnswer onAnswer, OnFailure onFailure, QObject* context);
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    OnAnswer m_onAnswer;
    OnFailure m_onFailure;
    std::function<void(const Response&)> m_before;
    bool m_hasContext = false;
    QPointer<QObject> m_context;
    bool m_done = false;
    bool m_aborted = false;
    std::shared_ptr<Connector> m_self;  // keeps the call alive until it ends
};

using ConnectorPtr = std::shared_ptr<Connector>;

ConnectorPtr Get(const QString& url, const Config& config = Config());
ConnectorPtr Post(const QString& url, const QByteArray& body, const Config& config = Config());
ConnectorPtr Put(const QString& url, const QByteArray& body, const Config& config = Config());
ConnectorPtr Delete(const QString& url, const Config& config = Config());
ConnectorPtr Head(const QString& url, const Config& config = Config());
// Sends config.method to config.url with config.body.
ConnectorPtr Send(const Config& config);

// Installs on every manager of the shared client a new cookie jar holding
// these cookies for that URL; the previous jars and their cookies are gone.
void SetCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url);

// Builds the request that Send would send (exposed for tests).
QNetworkRequest BuildRequest(const Config& config);

// The TLS settings of every request of the client: TLS 1.2 or later, the peer
// verified against the system's CA store and the bundle of the setting
// "network/ca_bundle". For requests sent outside the client.
QSslConfiguration SslConfiguration();

}  // namespace Http
}  // namespace kivo
