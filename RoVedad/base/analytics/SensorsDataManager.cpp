#include "SensorsDataManager.h"

#include "KvLocalSettings.h"
#include "PosUtil.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <QMetaType>
#include <QThread>
#include <QTimer>

namespace {
const char* kDefaultAppKey = "luka_ge_cza";
}

QJsonObject SensorsEvent::ToJson(bool withAppKey) const
{
    QJsonObject o;
    o.insert(QStringLiteral("event_id"), QString::fromStdString(eventId));
    o.insert(QStringLiteral("event_category"), category);
    o.insert(QStringLiteral("ctime"), timeMs);
    o.insert(QStringLiteral("seqno"), sequence);
    o.insert(QStringLiteral("mid"), QString::fromStdString(userId));
    o.insert(QStringLiteral("logid"), QString::fromStdString(logId));
    QJsonObject ext;
    for (const auto& kv : fields) {
        if (kv.first == "app_key" && !withAppKey)
            continue;
        ext.insert(QString::fromStdString(kv.first), QString::fromStdString(kv.second));
    }
    o.insert(QStringLiteral("extended_fields"), ext);
    return o;
}

SensorsDataManager* SensorsDataManager::GetInstance()
{
    static SensorsDataManager* instance = [] {
        auto* m = new SensorsDataManager();
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return instance;
}

SensorsDataManager::SensorsDataManager()
{
    qRegisterMetaType<std::string>("std::string");
    m_file = PosUtil::GetLocalDataPos() + QStringLiteral("/analytics/events.jsonl");
}

int SensorsDataManager::CategoryOf(const std::string& eventId)
{
    const size_t dot = eventId.rfind('.');
    const std::string tail = dot == std::string::npos ? eventId : eventId.substr(dot + 1);
    if (tail == "pv")
        return 1;
    if (tail == "click")
        return 2;
    if (tail == "show")
        return 3;
    if (tail == "sys")
        return 4;
    return 0;
}

QString SensorsDataManager::AppKey()
{
    KvLocalSettings settings(QStringLiteral("analytics"));
    return settings.value(QStringLiteral("app_key"), QString::fromLatin1(kDefaultAppKey)).toString();
}

SensorsEvent SensorsDataManager::BuildEvent(const std::string& eventId, const Pairs& pairs, bool withAppKey)
{
    SensorsEvent e;
    e.eventId = eventId;
    e.category = CategoryOf(eventId);
    e.timeMs = QDateTime::currentMSecsSinceEpoch();
    e.logId = withAppKey ? "002312" : "001538";
    for (const auto& kv : pairs) {
        auto it = std::find_if(e.fields.begin(), e.fields.end(),
                               [&](const std::pair<std::string, std::string>& f) { return f.first == kv.first; });
        if (it != e.fields.end())
            it->second = kv.second;
        else
            e.fields.push_back(kv);
    }
    if (withAppKey) {
        const std::string key = AppKey().toStdString();
        auto it = std::find_if(e.fields.begin(), e.fields.end(),
                               [](const std::pair<std::string, std::string>& f) { return f.first == "app_key"; });
        if (it != e.fields.end())
            it->second = key;
        else
            e.fields.emplace_back("app_key", key);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    e.sequence = ++m_sequence;
    e.userId = m_userId;
    return e;
}

void SensorsDataManager::AddEvent(const std::string& eventId, const Pairs& pairs, bool withAppKey)
{
    record(BuildEvent(eventId, pairs, withAppKey));
}

void SensorsDataManager::AddEvent(const std::string& eventId, bool withAppKey)
{
    AddEvent(eventId, Pairs(), withAppKey);
}

void SensorsDataManager::SetUserId(const std::string& userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userId = userId;
}

QString SensorsDataManager::EventFile() const { return m_file; }

void SensorsDataManager::SetEventFile(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = path;
}

void SensorsDataManager::SetEventSink(std::function<void(const SensorsEvent&)> sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = std::move(sink);
}

void SensorsDataManager::Flush() {}

void SensorsDataManager::record(const SensorsEvent& event)
{
    std::function<void(const SensorsEvent&)> sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sink = m_sink;
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QByteArray line = QJsonDocument(event.ToJson(false)).toJson(QJsonDocument::Compact);
            line.append('\n');
            if (file.write(line) != line.size())
                KLOG_WARN("analytics event {} not fully written: {}", event.eventId, file.errorString().toStdString());
        } else {
            KLOG_WARN("cannot open the analytics file: {}", file.errorString().toStdString());
        }
    }
    if (sink) {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        sink(event);
    }
    const QString id = QString::fromStdString(event.eventId);
    QMetaObject::invokeMethod(
        this, [this, id] { emit eventRecorded(id); }, Qt::QueuedConnection);
}
