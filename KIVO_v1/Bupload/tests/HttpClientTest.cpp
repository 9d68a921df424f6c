// The blocking HTTPS client against the loopback platform server.
#include "HttpClient.h"
#include "KvLocalSettings.h"
#include "KvPlatformServer.h"
#include "PosUtil.h"
#include "testsupport/KvTestApp.h"

#include <spdlog/spdlog.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kivotest::App();
        KvPlatformServer::Instance();
        HttpClient::GlobalInit();
    }
    void SetUp() override
    {
        server = &KvPlatformServer::Instance();
        ASSERT_TRUE(server->IsRunning());
        server->Reset();
    }
    void TearDown() override
    {
        server->Reset();
        KvLocalSettings network("network");
        network.setValue("ca_bundle", server->CaFile());
        network.writeNow();
    }
    std::string url(const QString& path) const { return (server->Root() + path).toStdString(); }

    KvPlatformServer* server = nullptr;
};

int abortAtOnce(void*, int64_t, int64_t, int64_t, int64_t) { return 1; }

// Runs f with standard output going to a file; returns what it wrote.
QByteArray captureStdout(const std::function<void()>& f)
{
    QTemporaryFile file;
    file.open();
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    f();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

bool logsHold(const QByteArray& text)
{
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    QDirIterator it(PosUtil::GetLogPos(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(HttpClientTest, GetsAppendsTheAnswerToWhatTheStringHeld)
{
    server->Set("/up/ok", {{"body", "body-text"}, {"content_type", "text/plain"}});
    HttpClient client;
    std::string response = "pre";
    EXPECT_EQ(client.Gets(url("/up/ok"), response, "SESSDATA=s1", 5, nullptr), 0);
    EXPECT_EQ(response, "prebody-text");
    const QJsonObject seen = server->Log("/up/ok").last().toObject();
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("cookie").toString(), "SESSDATA=s1");
    EXPECT_EQ(headers.value("user-agent").toString(), "kivo-pc build:18221676 mid:0");
}

TEST_F(HttpClientTest, StatusOtherThan200IsAnUploadFailure)
{
    // 8 MiB that is not all one byte.
    std::string body(8 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    server->Set("/up/part", {{"status", 201}, {"body", "{}"}});
    HttpClient client;
    std::string answer;
    EXPECT_EQ(client.Puts(url("/up/part"), body.data(), static_cast<int>(body.size()), {"X-Upos-Id: 1"}, 60, &answer,
                          nullptr, nullptr, nullptr, "", nullptr),
              25);
    EXPECT_EQ(answer, "{}");
    const QJsonObject seen = server->Log("/up/part").last().toObject();
    EXPECT_EQ(seen.value("method").toString(), "PUT");
    EXPECT_EQ(seen.value("body_size").toInt(), 8 << 20);
    EXPECT_EQ(seen.value("body_sha256").toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256).toHex());

    server->Set("/up/part", {{"status", 200}, {"body", "{}"}});
    std::string small = "abc";
    EXPECT_EQ(client.Puts(url("/up/part"), small, {}, 10, nullptr, nullptr, nullptr, nullptr, "", nullptr), 0);

    struct Case {
        int status;
        int expected;
    };
    for (const Case& c : {Case{200, 0}, Case{202, 0}, Case{204, 0}, Case{403, 25}, Case{500, 25}}) {
        server->Set("/up/cancel", {{"status", c.status}, {"body", ""}});
        std::string response;
        EXPECT_EQ(client.Deletes(url("/up/cancel"), response, {}, "", 5, nullptr), c.expected) << c.status;
    }
}

TEST_F(HttpClientTest, ARedirectIsReportedNotFollowed)
{
    const QString target = server->Root() + "/up/never";
    server->Set("/up/moved", {{"status", 302}, {"location", target}, {"body", ""}});
    HttpClient client;
    std::string response;
    std::string redirect = "unset";
    EXPECT_EQ(client.Gets2(url("/up/moved"), response, redirect, {"Content-Type: application/json"}, "", 5, nullptr),
              25);
    EXPECT_EQ(redirect, target.toStdString());
    EXPECT_TRUE(server->Log("/up/never").isEmpty());
}

TEST_F(HttpClientTest, TransportFailuresKeepLibcurlsCodes)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    HttpClient client;
    std::string response;
    EXPECT_EQ(client.Gets(QStringLiteral("https://127.0.0.1:%1/x").arg(closed).toStdString(), response, "", 5, nullptr),
              7);

    // No test CA: the server's certificate cannot be verified.
    KvLocalSettings network("network");
    network.setValue("ca_bundle", QString());
    network.writeNow();
    EXPECT_EQ(client.Gets(url("/up/ok"), response, "", 5, nullptr), 60);
    EXPECT_EQ(HttpClient::CheckConnection(url("/"), nullptr), 60);
    EXPECT_EQ(HttpClient::CheckConnection(url("/"), server->CaFile().toUtf8().constData()), 0);

    // A transfer function that gives up aborts the PUT.
    std::string body(1 << 16, 'x');
    int data = 0;
    EXPECT_EQ(client.Puts(url("/up/part"), body, {}, 10, nullptr, nullptr, &data, abortAtOnce, "",
                          server->CaFile().toUtf8().constData()),
              42);
}

TEST_F(HttpClientTest, SecretsStayOutOfTheDebugOutputAndTheLog)
{
    HttpClient client;
    client.SetDebug(true);
    std::string response;
    const QByteArray out = captureStdout(
        [&] { client.Posts(url("/up/post"), "a=1", response, {"X-Frix-Auth: authQ7"}, "SESSDATA=sesQ7", 5, nullptr); });
    EXPECT_TRUE(out.contains("[HEADER_OUT]"));
    EXPECT_TRUE(out.contains("[DATA_OUT]a=1"));
    EXPECT_FALSE(out.contains("authQ7"));
    EXPECT_FALSE(out.contains("sesQ7"));
    EXPECT_EQ(server->Log("/up/post").last().toObject().value("headers").toObject().value("x-frix-auth").toString(),
              "authQ7");

    client.SetDebug(false);
    server->Set("/up/missing", {{"status", 404}});
    EXPECT_EQ(client.Gets(url("/up/missing?csrf=tokQ7&a=1"), response, "", 5, nullptr), 25);
    EXPECT_TRUE(logsHold("/up/missing"));
    EXPECT_FALSE(logsHold("tokQ7"));
}
