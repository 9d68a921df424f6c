// JSON file and Qt property helpers.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>

class JsonHelper : public QObject {
    Q_OBJECT
public:
    enum ContainObjectName { ExcludeObjectName = 0, IncludeObjectName = 1 };

    // Reads and parses the file; an unreadable or unparsable file leaves a
    // null document and an empty root object (with a debug line).
    explicit JsonHelper(const QString& path, QObject* parent = nullptr);
    QJsonDocument rootDocument() const { return m_doc; }
    QJsonObject rootObject() const { return m_root; }

    // Objects and arrays as indented UTF-8 JSON; other values as their text.
    static QByteArray jsonValue2String(const QJsonValue& value);
    // Writes non-empty bytes to the file atomically. False on failure or empty bytes.
    static bool saveJsonStrFile(const QByteArray& bytes, const QString& path);
    // Puts the objects, in order, as one array under the key (replacing it).
    static void insertJsonListToJson(const QList<QJsonObject>& list, const QString& key, QJsonObject& target);
    // One key per Qt property (inherited included, dynamic not); null and
    // undefined values left out; "objectName" only when asked for.
    static QJsonObject object2Json(const QObject* object, bool includeObjectName = false);
    static void object2Json(const QObject* object, QJsonObject& target, ContainObjectName flag);
    // Sets every writable property named by a key with a non-null value.
    static void setProByJson(const QJsonObject& json, QObject* object);

private:
    QJsonDocument m_doc;
    QJsonObject m_root;
};
