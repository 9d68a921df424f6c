#include "BABManager.h"

#include "BasicVariables.h"
#include "KvDataFile.h"
#include "PosUtil.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QPointer>

namespace {
std::mutex g_requesterMutex;
BABManager::Requester g_requester;
}  // namespace

std::shared_ptr<BABManager> BABManager::Inst()
{
    static std::shared_ptr<BABManager> instance = [] {
        std::shared_ptr<BABManager> m(new BABManager(), [](BABManager* p) { p->deleteLater(); });
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return instance;
}

BABManager::BABManager() { Reload(); }

QList<int> BABManager::RegisteredTypes() { return {BABTypeVoiceClone}; }

QString BABManager::DataFile() const
{
    return PosUtil::GetLocalDataPos() + QLatin1Char('/') + BasicVariables::abDataFile;
}

bool BABManager::isB(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString())
        return v.toString().compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
    if (v.isDouble())
        return v.toInt() == 1;
    if (v.isObject())
        return isB(v.toObject().value(QStringLiteral("group")));
    return false;
}

void BABManager::Reload()
{
    const QJsonObject stored = kivo::ReadDataFile(DataFile());
    QMap<int, bool> values;
    for (int type : RegisteredTypes())
        values.insert(type, isB(stored.value(QString::number(type))));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inB = values;
}

bool BABManager::hitAB(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inB.value(type, false);
}

void BABManager::SetRequester(Requester requester)
{
    std::lock_guard<std::mutex> lock(g_requesterMutex);
    g_requester = std::move(requester);
}

void BABManager::startRequest(const QList<BABType>& types)
{
    Requester requester;
    {
        std::lock_guard<std::mutex> lock(g_requesterMutex);
        requester = g_requester;
    }
    QList<int> asked;
    for (BABType t : types) {
        if (RegisteredTypes().contains(t))
            asked << t;
    }
    if (asked.isEmpty())
        return;
    if (!requester) {
        KLOG_INFO("experiments: no server request available; cached values in use");
        return;
    }
    QPointer<BABManager> self(this);
    requester(asked, [self](bool ok, const QJsonObject& values) {
        if (!self)
            return;
        if (ok)
            self->ApplyServerValues(values);
        else
            KLOG_WARN("experiments request failed; cached values in use");
    });
}

void BABManager::ApplyServerValues(const QJsonObject& values)
{
    const QJsonObject data =
        values.value(QStringLiteral("data")).isObject() ? values.value(QStringLiteral("data")).toObject() : values;
    QJsonObject stored = kivo::ReadDataFile(DataFile());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int type : RegisteredTypes()) {
            const QString key = QString::number(type);
            if (!data.contains(key))
                continue;
            const bool b = isB(data.value(key));
            m_inB[type] = b;
            stored.insert(key, b ? QStringLiteral("B") : QStringLiteral("A"));
        }
    }
    kivo::WriteDataFile(DataFile(), stored);
    emit sigValuesUpdated();
}
