#include "JsonHelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMetaProperty>
#include <QSaveFile>

JsonHelper::JsonHelper(const QString& path, QObject* parent) : QObject(parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "open file error: " << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "json error!" << error.errorString();
        return;
    }
    m_doc = doc;
    m_root = doc.object();
}

QByteArray JsonHelper::jsonValue2String(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    return value.toVariant().toString().toLocal8Bit();
}

bool JsonHelper::saveJsonStrFile(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void JsonHelper::insertJsonListToJson(const QList<QJsonObject>& list, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    for (const QJsonObject& o : list)
        array.append(o);
    target.insert(key, array);
}

QJsonObject JsonHelper::object2Json(const QObject* object, bool includeObjectName)
{
    QJsonObject out;
    object2Json(object, out, includeObjectName ? IncludeObjectName : ExcludeObjectName);
    return out;
}

void JsonHelper::object2Json(const QObject* object, QJsonObject& target, ContainObjectName flag)
{
    if (!object)
        return;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (flag == ExcludeObjectName && name == QLatin1String("objectName"))
            continue;
        const QJsonValue v = QJsonValue::fromVariant(p.read(object));
        if (v.isNull() || v.isUndefined())
            continue;
        target.insert(name, v);
    }
}

void JsonHelper::setProByJson(const QJsonObject& json, QObject* object)
{
    if (!object || json.isEmpty())
        return;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QJsonValue v = json.value(QString::fromLatin1(p.name()));
        if (v.isNull() || v.isUndefined() || !p.isWritable())
            continue;
        p.write(object, v.toVariant());
    }
}
