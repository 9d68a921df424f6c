// Single instance of the editor per local data folder.
//
// The first process listens on a local socket whose name is derived from the
// user and the local data folder; a later process connects, sends its launch
// message (one UTF-8 line) and exits. Works before the application object
// exists (blocking socket calls).
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class KvSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit KvSingleInstance(const QString& key, QObject* parent = nullptr);
    ~KvSingleInstance() override;

    // The socket name for a local data folder.
    static QString ServerNameFor(const QString& localDataPos);

    // Sends the message to a running instance. True when one took it.
    bool SendToRunning(const QString& message, int timeoutMs = 500);
    // Starts listening; false when another process holds the name.
    bool Listen();

signals:
    void messageReceived(const QString& message);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
