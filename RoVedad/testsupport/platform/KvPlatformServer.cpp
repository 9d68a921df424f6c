#include "KvPlatformServer.h"

#include "KvLocalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#ifndef KIVO_PLATFORM_SERVER_DIR
#error "KIVO_PLATFORM_SERVER_DIR must name the folder of platform_server.py"
#endif

KvPlatformServer& KvPlatformServer::Instance()
{
    static KvPlatformServer* server = [] {
        auto* s = new KvPlatformServer();
        if (s->start(0))
            s->ApplySettings();
        return s;
    }();
    return *server;
}

KvPlatformServer::KvPlatformServer()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kivo-platform-XXXXXX"));
    m_dir = dir.path();
}

KvPlatformServer::~KvPlatformServer() { Stop(); }

bool KvPlatformServer::start(int port)
{
    m_process = new QProcess();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"),
                     {QStringLiteral(KIVO_PLATFORM_SERVER_DIR) + QStringLiteral("/platform_server.py"),
                      QStringLiteral("--port"), QString::number(port), QStringLiteral("--dir"), m_dir,
                      QStringLiteral("--exit-with-stdin")});
    if (!m_process->waitForStarted(10000)) {
        qWarning("platform server: python3 did not start");
        return false;
    }
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Key generation on a busy machine can take a while.
    while (t.elapsed() < 60000 && !out.contains("CA ")) {
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
        if (m_process->state() != QProcess::Running)
            break;
    }
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("PORT "))
            m_port = line.mid(5).trimmed().toInt();
        else if (line.startsWith("CTL "))
            m_ctlPort = line.mid(4).trimmed().toInt();
        else if (line.startsWith("CA "))
            m_caFile = QString::fromUtf8(line.mid(3).trimmed());
    }
    if (m_port == 0 || m_ctlPort == 0 || m_caFile.isEmpty()) {
        qWarning("platform server did not report its ports: %s", out.constData());
        return false;
    }
    return true;
}

bool KvPlatformServer::IsRunning() const { return m_process && m_process->state() == QProcess::Running; }

QString KvPlatformServer::Root(const QString& host) const
{
    return QStringLiteral("https://%1:%2").arg(host).arg(m_port);
}

QString KvPlatformServer::FilesDir() const { return m_dir + QStringLiteral("/files"); }

void KvPlatformServer::ApplySettings()
{
    KvLocalSettings hosts(QStringLiteral("hosts"));
    hosts.setValue(QStringLiteral("api_host"), Root());
    hosts.setValue(QStringLiteral("static_host"), Root());
    hosts.setValue(QStringLiteral("member_site"), Root(QStringLiteral("localhost")));
    hosts.setValue(QStringLiteral("app_store_lookup"), Root() + QStringLiteral("/lookup?bundleId=com.kivoapp.kivo"));
    hosts.writeNow();
    KvLocalSettings network(QStringLiteral("network"));
    network.setValue(QStringLiteral("ca_bundle"), m_caFile);
    network.writeNow();
}

QJsonValue KvPlatformServer::control(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    // A manager of its own, used only here, so no test's jar or settings apply.
    static QNetworkAccessManager* manager = new QNetworkAccessManager();
    QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_ctlPort).arg(path)));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setTransferTimeout(10000);
    QNetworkReply* reply =
        method == "GET" ? manager->get(req) : manager->post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

void KvPlatformServer::Set(const QString& path, const QJsonObject& spec)
{
    QJsonObject body = spec;
    body.insert(QStringLiteral("path"), path);
    control("POST", QStringLiteral("/__ctl/set"), body);
}

void KvPlatformServer::Clear(const QString& path)
{
    QJsonObject body;
    if (!path.isEmpty())
        body.insert(QStringLiteral("path"), path);
    control("POST", QStringLiteral("/__ctl/clear"), body);
}

void KvPlatformServer::Reset() { control("POST", QStringLiteral("/__ctl/reset")); }

QJsonArray KvPlatformServer::Log(const QString& path)
{
    const QJsonArray all = control("GET", QStringLiteral("/__ctl/log")).toArray();
    if (path.isEmpty())
        return all;
    QJsonArray some;
    for (const QJsonValue& e : all) {
        if (e.toObject().value(QStringLiteral("path")).toString() == path)
            some.append(e);
    }
    return some;
}

void KvPlatformServer::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
    delete m_process;
    m_process = nullptr;
}

bool KvPlatformServer::Restart()
{
    const int port = m_port;
    Stop();
    m_port = m_ctlPort = 0;
    // The port may linger briefly after the kill.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (start(port) && m_port == port)
            return true;
        Stop();
        QThread::msleep(250);
    }
    return false;
}
