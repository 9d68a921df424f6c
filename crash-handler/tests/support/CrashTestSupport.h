// Test support for crash reporting: a throw-away certificate authority, the
// loopback upload server (upload_server.py), the upload configuration of a
// local data folder, and reading zip archives back.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <memory>

namespace kivotest {

constexpr const char* kTestAppKey = "0123456789abcdef";
constexpr const char* kTestAppSecret = "00112233445566778899aabbccddeeff";
constexpr const char* kTestSentryToken = "KivoExitSentryTestToken-0123456789abcdef";  // 40 characters

// A CA and a server certificate for 127.0.0.1, made once per test binary
// with the openssl program in a temporary folder. Empty paths when openssl
// failed.
struct TestCa {
    QString caCert;
    QString serverCert;
    QString serverKey;
};
const TestCa& SharedTestCa();

// The loopback upload server in one answer mode ("ok", "code1", "nourl",
// "http500", "nonjson", "silent", "delay:<s>"). Requests are recorded in
// its own folder.
class UploadServer {
public:
    explicit UploadServer(const QString& mode = QStringLiteral("ok"));
    ~UploadServer();
    bool ok() const { return m_port > 0; }
    QString Host() const;  // "https://127.0.0.1:<port>"
    int RequestCount() const;
    QJsonObject Request(int n) const;     // 1-based
    QByteArray RequestFile(int n) const;  // the file part's bytes
    QString Folder() const { return m_folder; }

private:
    QProcess m_process;
    QString m_folder;
    int m_port = 0;
};

// Writes "<local data>/config/crash_upload.ini" and "network.ini" so the
// upload goes to the host with the test CA trusted.
void WriteUploadConfig(const QString& localData, const QString& host,
                       const QMap<QString, QString>& extra = QMap<QString, QString>());

// The entries of a zip archive, name -> bytes (small archives only).
QMap<QString, QByteArray> ReadZip(const QByteArray& zip);

// Writes a file, making its folder.
void Touch(const QString& path, const QByteArray& content = "x");
// A file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& path);

// A fresh folder below the test binary's temporary root.
QString NewTempFolder(const QString& prefix);

}  // namespace kivotest
