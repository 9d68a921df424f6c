#include "CrashTestSupport.h"

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

namespace kivotest {

namespace {
QString tempRoot()
{
    // Removed when the test binary ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kivo-crash-test-XXXXXX"));
    return dir.path();
}

bool run(const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}  // namespace

void Touch(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString NewTempFolder(const QString& prefix)
{
    const QString dir =
        tempRoot() + QLatin1Char('/') + prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(dir);
    return dir;
}

const TestCa& SharedTestCa()
{
    static const TestCa ca = [] {
        TestCa c;
        const QString dir = NewTempFolder(QStringLiteral("ca"));
        QFile ext(dir + QStringLiteral("/server.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        const bool ok =
            run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 "ca.key", "-out", "ca.pem", "-days", "3", "-subj", "/CN=Kivo Test CA", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                dir) &&
            run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "server.key",
                 "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                dir) &&
            run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.pem", "-days", "3", "-extfile", "server.ext"},
                dir);
        if (ok) {
            c.caCert = dir + QStringLiteral("/ca.pem");
            c.serverCert = dir + QStringLiteral("/server.pem");
            c.serverKey = dir + QStringLiteral("/server.key");
        }
        return c;
    }();
    return ca;
}

UploadServer::UploadServer(const QString& mode)
{
    const TestCa& ca = SharedTestCa();
    if (ca.caCert.isEmpty())
        return;
    m_folder = NewTempFolder(QStringLiteral("server"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral(KIVO_SOURCE_DIR "/crash-handler/tests/support/upload_server.py"),
                     QStringLiteral("--cert"), ca.serverCert, QStringLiteral("--key"), ca.serverKey,
                     QStringLiteral("--out"), m_folder, QStringLiteral("--mode"), mode, QStringLiteral("--app-key"),
                     QString::fromLatin1(kTestAppKey), QStringLiteral("--app-secret"),
                     QString::fromLatin1(kTestAppSecret)});
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray line;
    while (!line.contains('\n') && m_process.waitForReadyRead(20000))
        line += m_process.readAllStandardOutput();
    if (line.startsWith("port "))
        m_port = line.mid(5).trimmed().toInt();
}

UploadServer::~UploadServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString UploadServer::Host() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

int UploadServer::RequestCount() const
{
    return QDir(m_folder).entryList({QStringLiteral("request-*.json")}, QDir::Files).size();
}

QJsonObject UploadServer::Request(int n) const
{
    QFile f(m_folder + QStringLiteral("/request-%1.json").arg(n));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray UploadServer::RequestFile(int n) const
{
    QFile f(m_folder + QStringLiteral("/request-%1.zip").arg(n));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteUploadConfig(const QString& localData, const QString& host, const QMap<QString, QString>& extra)
{
    QDir().mkpath(localData + QStringLiteral("/config"));
    {
        QSettings s(localData + QStringLiteral("/config/crash_upload.ini"), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("upload"));
        s.setValue(QStringLiteral("host"), host);
        s.setValue(QStringLiteral("app_key"), QString::fromLatin1(kTestAppKey));
        s.setValue(QStringLiteral("app_secret"), QString::fromLatin1(kTestAppSecret));
        s.setValue(QStringLiteral("sentry_token"), QString::fromLatin1(kTestSentryToken));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.endGroup();
    }
    QSettings n(localData + QStringLiteral("/config/network.ini"), QSettings::IniFormat);
    n.setValue(QStringLiteral("ca_bundle"), SharedTestCa().caCert);
}

QMap<QString, QByteArray> ReadZip(const QByteArray& zip)
{
    QMap<QString, QByteArray> out;
    QBuffer buffer;
    buffer.setData(zip);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdUnzip))
        return out;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFile file(&archive);
        if (file.open(QIODevice::ReadOnly))
            out[archive.getCurrentFileName()] = file.readAll();
    }
    return out;
}

}  // namespace kivotest
