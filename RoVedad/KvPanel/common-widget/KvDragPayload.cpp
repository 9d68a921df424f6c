#include "KvDragPayload.h"

#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

namespace kivo {
namespace {

QMutex& RegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QByteArray, QVariant>& Registry()
{
    static QHash<QByteArray, QVariant> registry;
    return registry;
}

}  // namespace

QByteArray DragPayloadRegistry::Issue(const QVariant& payload)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token = QByteArray(reinterpret_cast<const char*>(words), static_cast<int>(sizeof(words))).toHex();
    QMutexLocker lock(&RegistryMutex());
    Registry().insert(token, payload);
    return token;
}

bool DragPayloadRegistry::Resolve(const QByteArray& token, QVariant* payload)
{
    QMutexLocker lock(&RegistryMutex());
    const auto it = Registry().constFind(token);
    if (it == Registry().constEnd()) {
        return false;
    }
    if (payload) {
        *payload = it.value();
    }
    return true;
}

void DragPayloadRegistry::Revoke(const QByteArray& token)
{
    QMutexLocker lock(&RegistryMutex());
    Registry().remove(token);
}

}  // namespace kivo
