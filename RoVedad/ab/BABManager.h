// A/B experiments.
//
// Values come from the server through the requester the web API layer
// installs and are cached in "<local data>/ab.dat" (binary JSON: experiment
// type number as text -> arm, "A" or "B"). hitAB answers from the cache, or
// from the defaults (arm A) when nothing usable is cached.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

enum BABType {
    BABTypeVoiceClone = 1,  // the version of the text-to-speech panel
};

class BABManager : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QJsonObject& values)>;
    using Requester = std::function<void(const QList<int>& types, Done done)>;

    static std::shared_ptr<BABManager> Inst();

    // True when the experiment of that type is in its B arm; false for an
    // experiment type that is not registered.
    bool hitAB(int type) const;
    // Asks the server for the values of the given types and caches them.
    void startRequest(const QList<BABType>& types);
    // Takes the server's values ({"<type>": "A"|"B"|true|false ...} or an
    // object holding them under "data") for registered types and saves them.
    void ApplyServerValues(const QJsonObject& values);

    static void SetRequester(Requester requester);
    static QList<int> RegisteredTypes();

    // Reads "ab.dat" again (a damaged file is set aside).
    void Reload();
    QString DataFile() const;

signals:
    void sigValuesUpdated();

private:
    BABManager();
    static bool isB(const QJsonValue& v);

    mutable std::mutex m_mutex;
    QMap<int, bool> m_inB;
};
