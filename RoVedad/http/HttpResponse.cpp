#include "HttpResponse.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

void CHttpResponse::Reject()
{
    beforeParse();
    code = -1.0;
    message.clear();
}

void CHttpResponse::SetTransportError(int error)
{
    code = static_cast<double>(error);
    message.clear();
}

bool CHttpResponse::Succeeded() const { return code > -0.00001 && code < 0.00001; }

void CHttpResponse::Parse(const std::string& body, const CHttpRequest* request)
{
    Reject();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    if (!doc.isObject())
        return;
    const QJsonObject envelope = doc.object();
    GetDouble(&envelope, "code", code);
    if (readMessage)
        GetStr(&envelope, "message", message);
    GetInt(&envelope, "ttl", ttl);
    const QJsonValue data = envelope.value(QStringLiteral("data"));
    if (data.isObject()) {
        const QJsonObject object = data.toObject();
        ParseDatainJson(&object, request);
    } else if (data.isArray()) {
        const QJsonArray array = data.toArray();
        ParseDatainJsonArray(&array, request);
    }
}

namespace {
QJsonValue valueOf(const QJsonObject* object, const std::string& key, bool& found)
{
    found = false;
    if (!object)
        return QJsonValue();
    const auto it = object->constFind(QString::fromStdString(key));
    if (it == object->constEnd())
        return QJsonValue();
    found = true;
    return it.value();
}

// An integral JSON number exactly: Qt keeps integer literals as 64-bit
// integers, which toVariant gives back as qlonglong.
bool exactInteger(const QJsonValue& v, qint64& out)
{
    if (!v.isDouble())
        return false;
    const QVariant var = v.toVariant();
    if (var.userType() == QMetaType::LongLong) {
        out = var.toLongLong();
        return true;
    }
    return false;
}
}  // namespace

bool CHttpResponse::GetStr(const QJsonObject* object, const std::string& key, std::string& out)
{
    bool found = false;
    const QJsonValue v = valueOf(object, key, found);
    if (!found || !v.isString())
        return false;
    out = v.toString().toStdString();
    return true;
}

bool CHttpResponse::GetDouble(const QJsonObject* object, const std::string& key, double& out)
{
    bool found = false;
    const QJsonValue v = valueOf(object, key, found);
    if (!found || !v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

bool CHttpResponse::GetInt(const QJsonObject* object, const std::string& key, int& out)
{
    bool found = false;
    const QJsonValue v = valueOf(object, key, found);
    if (!found)
        return false;
    out = 0;
    qint64 whole = 0;
    if (exactInteger(v, whole)) {
        if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
            out = static_cast<int>(whole);
    } else if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            out = static_cast<int>(d);
    }
    return true;
}

bool CHttpResponse::GetBool(const QJsonObject* object, const std::string& key, bool& out)
{
    bool found = false;
    const QJsonValue v = valueOf(object, key, found);
    if (!found)
        return false;
    out = v.isBool() && v.toBool();
    return true;
}

bool CHttpResponse::GetLongLong(const QJsonObject* object, const std::string& key, uint64_t& out)
{
    bool found = false;
    const QJsonValue v = valueOf(object, key, found);
    if (!found)
        return false;
    out = 0;
    qint64 whole = 0;
    if (exactInteger(v, whole)) {
        out = static_cast<uint64_t>(whole);
    } else if (v.isDouble()) {
        // Written without decimals and read back; outside the range gives 0.
        bool ok = false;
        const qint64 n = QString::number(v.toDouble(), 'f', 0).toLongLong(&ok);
        if (ok)
            out = static_cast<uint64_t>(n);
    }
    return true;
}

int64_t CHttpResponse::ToInt64(const QJsonValue& value)
{
    qint64 whole = 0;
    if (exactInteger(value, whole))
        return whole;
    if (value.isDouble()) {
        const double d = std::round(value.toDouble());
        if (std::isfinite(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return static_cast<int64_t>(d);
        return 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        return ok ? n : 0;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

namespace {
void writeValue(const QJsonValue& v, QByteArray& out);

void writeString(const QString& s, QByteArray& out)
{
    // Qt escapes the string; the surrounding array brackets are dropped.
    const QByteArray text = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    out += text.mid(1, text.size() - 2);
}

void writeObject(const QJsonObject& o, QByteArray& out)
{
    out += '{';
    bool first = true;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!first)
            out += ',';
        first = false;
        writeString(it.key(), out);
        out += ':';
        writeValue(it.value(), out);
    }
    out += '}';
}

void writeValue(const QJsonValue& v, QByteArray& out)
{
    qint64 whole = 0;
    switch (v.type()) {
    case QJsonValue::Object: writeObject(v.toObject(), out); break;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& e : v.toArray()) {
            if (!first)
                out += ',';
            first = false;
            writeValue(e, out);
        }
        out += ']';
        break;
    }
    case QJsonValue::String: writeString(v.toString(), out); break;
    case QJsonValue::Bool: out += v.toBool() ? "true" : "false"; break;
    case QJsonValue::Double:
        if (exactInteger(v, whole))
            out += QByteArray::number(whole);
        else if (std::isfinite(v.toDouble()))
            out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        break;
    default: out += "null"; break;
    }
}
}  // namespace

std::string CHttpResponse::CompactJson(const QJsonObject& object)
{
    QByteArray out;
    writeObject(object, out);
    return out.toStdString();
}
