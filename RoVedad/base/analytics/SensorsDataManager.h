// Analytics events.
//
// Each event gets an id, a category (from the text after the last "." of the
// id: "pv" 1, "click" 2, "show" 3, "sys" 4, else 0), the time, a sequence
// number, the logged-in user's id when there is one and its extended fields
// (in the given order; a key given twice keeps its last value). The stream
// flag files it under log id "002312" with the field "app_key" (a setting,
// store "analytics" key "app_key") or under "001538".
//
// Events are appended as JSON lines to "<local data>/analytics/events.jsonl"
// for the sender of the web API layer; nothing is sent from here. The
// app key is not written to that file: the sender adds it.
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(std::string)

struct SensorsEvent {
    std::string eventId;
    int category = 0;
    qint64 timeMs = 0;
    qint64 sequence = 0;
    std::string userId;
    std::string logId;
    std::vector<std::pair<std::string, std::string>> fields;

    // The event as JSON; the "app_key" field only with withAppKey.
    QJsonObject ToJson(bool withAppKey) const;
};

class SensorsDataManager : public QObject {
    Q_OBJECT
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Created on first use (thread-safe); never null. Registers std::string
    // for queued signal delivery under the name "std::string".
    static SensorsDataManager* GetInstance();

    // Records the event; callable from any thread; never reports a failure.
    void AddEvent(const std::string& eventId, const Pairs& pairs, bool withAppKey);
    void AddEvent(const std::string& eventId, bool withAppKey);
    // The form that records an event under a waiting dialog is
    // CKvWaitingDialog::AddEventSync (dialogs): this service shows nothing.

    // Builds the event without recording it.
    SensorsEvent BuildEvent(const std::string& eventId, const Pairs& pairs, bool withAppKey);

    static int CategoryOf(const std::string& eventId);
    static QString AppKey();

    // The logged-in user's id (empty when nobody is logged in).
    void SetUserId(const std::string& userId);

    // The JSON-lines file the events go to.
    QString EventFile() const;
    void SetEventFile(const QString& path);

    // Called with every recorded event (for the sender and for tests).
    // Events are recorded from any thread; the sink is called by one thread
    // at a time, so it needs no lock of its own.
    void SetEventSink(std::function<void(const SensorsEvent&)> sink);

    void Flush();

signals:
    void eventRecorded(const QString& eventId);

private:
    SensorsDataManager();
    void record(const SensorsEvent& event);

    std::mutex m_mutex;
    // Held while the sink runs; apart from m_mutex so that a sink may call
    // back into this manager.
    std::mutex m_sinkMutex;
    qint64 m_sequence = 0;
    std::string m_userId;
    QString m_file;
    std::function<void(const SensorsEvent&)> m_sink;
};
