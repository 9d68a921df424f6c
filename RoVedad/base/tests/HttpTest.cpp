#include "KvHttp.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A loopback HTTP server: "/echo" answers 200 with the raw request as body,
// "/fail" answers 500, "/hang" reads the request and never answers.
class LoopbackServer : public QObject {
public:
    LoopbackServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QByteArray lastRequest;

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        int length = 0;
        for (const QByteArray& line : buf.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        if (buf.size() < end + 4 + length)
            return;
        lastRequest = buf;
        const QByteArray path = buf.split(' ').value(1);
        if (path.startsWith("/hang"))
            return;
        const bool fail = path.startsWith("/fail");
        const QByteArray body = fail ? QByteArray("{\"code\":-500}") : buf;
        QByteArray reply = fail ? "HTTP/1.1 500 Internal Server Error\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += "Content-Type: text/plain\r\nX-Kivo: yes\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
        s->write(reply);
        s->disconnectFromHost();
    }
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct Outcome {
    bool answered = false;
    bool failed = false;
    kivo::Http::Response response;
    kivo::Http::Error error;
    bool done() const { return answered || failed; }
};

void watch(const kivo::Http::ConnectorPtr& c, Outcome& o, QObject* context = nullptr)
{
    c->Finished(
        [&o](const kivo::Http::Response& r) {
            o.answered = true;
            o.response = r;
        },
        [&o](const kivo::Http::Error& e) {
            o.failed = true;
            o.error = e;
        },
        context);
}

}  // namespace

TEST(Http, GetAddsParamsAndHeadersAndDeliversTheAnswer)
{
    kivotest::App();
    LoopbackServer server;
    kivo::Http::Config config;
    config.params.insert("b key", "2&3");
    config.params.insert("a", "1");
    config.rawHeaders.insert("Device-Id", "dev-1");
    config.rawHeaders.insert("Empty-Header", "");
    Outcome o;
    watch(kivo::Http::Get(server.url("/echo?mid=7"), config), o);
    ASSERT_TRUE(kivotest::WaitFor([&] { return o.done(); }));
    ASSERT_TRUE(o.answered) << o.error.message.toStdString();
    EXPECT_EQ(o.response.statusCode, 200);
    EXPECT_EQ(o.response.header("x-kivo"), "yes");
    const QByteArray req = o.response.body;
    EXPECT_TRUE(req.startsWith("GET /echo?mid=7&a=1&b%20key=2%263 HTTP/1.1")) << req.toStdString();
    EXPECT_TRUE(req.contains("Device-Id: dev-1\r\n"));
    EXPECT_TRUE(req.contains("Empty-Header: \r\n"));
}

TEST(Http, PostSendsTheBodyAndCookiesAfterSetCookies)
{
    kivotest::App();
    LoopbackServer server;
    QNetworkCookie cookie("velt_jct", "tok123");
    kivo::Http::SetCookiesFromUrl({cookie}, QUrl(server.url("/")));
    // Three managers take the calls in turn: each must carry the cookie.
    for (int i = 0; i < 3; ++i) {
        Outcome o;
        kivo::Http::Config config;
        config.knownHeaders.insert(QNetworkRequest::ContentTypeHeader, "application/json");
        watch(kivo::Http::Post(server.url("/echo"), "{\"n\":" + QByteArray::number(i) + "}", config), o);
        ASSERT_TRUE(kivotest::WaitFor([&] { return o.done(); }));
        ASSERT_TRUE(o.answered);
        EXPECT_TRUE(o.response.body.startsWith("POST /echo")) << i;
        EXPECT_TRUE(o.response.body.contains("Cookie: velt_jct=tok123")) << i;
        EXPECT_TRUE(o.response.body.endsWith("{\"n\":" + QByteArray::number(i) + "}")) << i;
    }
    kivo::Http::SetCookiesFromUrl({}, QUrl(server.url("/")));
}

TEST(Http, ServerThatNeverAnswersFailsWithinTheTimeout)
{
    kivotest::App();
    LoopbackServer server;
    const QNetworkRequest defaults = kivo::Http::BuildRequest(kivo::Http::Config());
    EXPECT_EQ(defaults.transferTimeout(), kivo::Http::kDefaultTimeoutMs);
    EXPECT_EQ(defaults.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);
    EXPECT_EQ(defaults.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    kivo::Http::Config config;
    config.timeoutMs = 300;
    Outcome o;
    QElapsedTimer t;
    t.start();
    watch(kivo::Http::Get(server.url("/hang"), config), o);
    ASSERT_TRUE(kivotest::WaitFor([&] { return o.done(); }, 5000));
    EXPECT_TRUE(o.failed);
    EXPECT_NE(o.error.code, 0);
    EXPECT_TRUE(o.error.timedOut);
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(Http, ErrorStatusReachesTheFailureHandlerWithItsBody)
{
    kivotest::App();
    LoopbackServer server;
    Outcome o;
    watch(kivo::Http::Get(server.url("/fail")), o);
    ASSERT_TRUE(kivotest::WaitFor([&] { return o.done(); }));
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.error.statusCode, 500);
    EXPECT_FALSE(o.error.timedOut);
    EXPECT_EQ(o.error.body, "{\"code\":-500}");

    // A closed port fails too.
    Outcome refused;
    watch(kivo::Http::Get("http://127.0.0.1:1/x"), refused);
    ASSERT_TRUE(kivotest::WaitFor([&] { return refused.done(); }));
    EXPECT_TRUE(refused.failed);
}

TEST(Http, NoHandlerRunsAfterTheContextIsDestroyed)
{
    kivotest::App();
    LoopbackServer server;
    Outcome o;
    auto* context = new QObject();
    kivo::Http::Config config;
    config.timeoutMs = 200;
    watch(kivo::Http::Get(server.url("/hang"), config), o, context);
    delete context;
    kivotest::WaitFor([] { return false; }, 500);
    EXPECT_FALSE(o.done());

    // The before-finish step runs ahead of the answer.
    QStringList order;
    auto c = kivo::Http::Get(server.url("/echo"));
    c->SetBeforeFinishCallback([&](const kivo::Http::Response&) { order << "before"; });
    c->Finished([&](const kivo::Http::Response&) { order << "answer"; },
                [&](const kivo::Http::Error&) { order << "error"; });
    c.reset();
    ASSERT_TRUE(kivotest::WaitFor([&] { return order.size() >= 2; }));
    EXPECT_EQ(order, QStringList({"before", "answer"}));
}
