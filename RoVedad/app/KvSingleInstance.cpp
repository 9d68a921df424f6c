#include "KvSingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kMaxMessage = 64 * 1024;
}

KvSingleInstance::KvSingleInstance(const QString& key, QObject* parent) : QObject(parent), m_name(key) {}

KvSingleInstance::~KvSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString KvSingleInstance::ServerNameFor(const QString& localDataPos)
{
    const QByteArray h = QCryptographicHash::hash(localDataPos.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("kivo-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(QString::fromLatin1(h));
}

bool KvSingleInstance::SendToRunning(const QString& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray line = message.toUtf8().left(kMaxMessage);
    line.replace('\n', ' ');
    line.append('\n');
    socket.write(line);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the running instance to acknowledge, so the message is not
    // lost when this process exits at once.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool KvSingleInstance::Listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A stale socket file from a process that died: nobody answers it.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(200))
            return false;
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (s->bytesAvailable() > kMaxMessage && !s->canReadLine()) {
                    s->abort();
                    return;
                }
                while (s->canReadLine()) {
                    const QString msg = QString::fromUtf8(s->readLine()).trimmed();
                    s->write("ok\n");
                    s->flush();
                    emit messageReceived(msg);
                }
            });
        }
    });
    return true;
}
