// Reading numbers and properties out of a draft snapshot. A snapshot comes
// from a file, so its numbers are checked before they become times or ids,
// and no file may set an arbitrary Qt property of a model object.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cmath>

namespace snapvalue {

// The largest magnitude a JSON number keeps exactly (2^53).
constexpr double kMaxExact = 9007199254740992.0;

// Reads key of object as a whole number. An absent key (or one of another
// type than number) gives fallback and true, as Qt's conversions would; a
// number that is not finite or lies beyond +-2^53 gives fallback and false,
// and the caller records it as an error.
inline bool ReadInteger(const QJsonObject& object, const QString& key, long long fallback, long long& out)
{
    out = fallback;
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return true;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > kMaxExact)
        return false;
    out = static_cast<long long>(d);
    return true;
}

// Sets, from json, only the properties of object whose names are listed.
// No property is listed today: the model's writable properties (times,
// ids) are set by the readers that check them.
inline void ApplyListedProperties(const QJsonObject& json, QObject* object, const QStringList& listed)
{
    if (!object)
        return;
    for (const QString& name : listed) {
        if (json.contains(name))
            object->setProperty(name.toUtf8().constData(), json.value(name).toVariant());
    }
}

}  // namespace snapvalue
