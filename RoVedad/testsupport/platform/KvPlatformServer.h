// Test helper: the loopback platform server (platform_server.py) for one
// test program.
//
// Instance() starts the server once (HTTPS on 127.0.0.1, a test CA) and points
// the editor at it: the host settings "api_host" and "static_host" become
// https://127.0.0.1:<port>, "member_site" https://localhost:<port>, the
// store lookup ("app_store_lookup") https://127.0.0.1:<port>/lookup, and
// "network/ca_bundle" names the test CA. Call it after kivotest::App() and
// before anything reads a host or creates a request centre.
//
// Overrides, the request log and files under /files/ are driven through the
// server's control port; the calls block until the server has answered.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

class KvPlatformServer {
public:
    static KvPlatformServer& Instance();

    bool IsRunning() const;
    int Port() const { return m_port; }
    // https://<host>:<port>
    QString Root(const QString& host = QStringLiteral("127.0.0.1")) const;
    QString CaFile() const { return m_caFile; }
    // The folder served at /files/.
    QString FilesDir() const;

    // Answers path as the spec says (keys of the control port's /__ctl/set).
    void Set(const QString& path, const QJsonObject& spec);
    void Clear(const QString& path = QString());
    // Drops every override and the request log.
    void Reset();
    // The request log, or its entries for one path.
    QJsonArray Log(const QString& path = QString());

    // Stops the server (its port then refuses connections) and starts it
    // again on the same port.
    void Stop();
    bool Restart();

    // Points the host settings and the CA bundle at this server.
    void ApplySettings();

private:
    KvPlatformServer();
    ~KvPlatformServer();
    bool start(int port);
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonObject& body = QJsonObject());

    QProcess* m_process = nullptr;
    QString m_dir;
    int m_port = 0;
    int m_ctlPort = 0;
    QString m_caFile;
};
