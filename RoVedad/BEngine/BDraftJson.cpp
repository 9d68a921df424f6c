#include "BDraftJson.h"

#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "qmaCoreApi.h"

namespace BDraftJson {

namespace {

// 2^63 as a double: reals at or beyond it do not fit a signed 64-bit integer.
constexpr double kInt64Bound = 9223372036854775808.0;

}  // namespace

const Json::Value* Member(const Json::Value& obj, const char* key)
{
    if (!obj.isObject()) {
        return nullptr;
    }
    return obj.find(key, key + std::strlen(key));
}

Read ValueInt64(const Json::Value& v, int64_t& out)
{
    if (v.isInt64()) {
        out = v.asInt64();
        return Read::Ok;
    }
    if (v.isDouble()) {  // int, uint or real
        const double d = v.asDouble();
        if (std::isfinite(d) && d > -kInt64Bound && d < kInt64Bound) {
            out = static_cast<int64_t>(d);
            return Read::Ok;
        }
    }
    return Read::Bad;
}

Read ValueInt32(const Json::Value& v, int32_t& out)
{
    int64_t wide = 0;
    if (ValueInt64(v, wide) != Read::Ok || wide < INT32_MIN || wide > INT32_MAX) {
        return Read::Bad;
    }
    out = static_cast<int32_t>(wide);
    return Read::Ok;
}

Read ValueFloat(const Json::Value& v, float& out)
{
    if (!v.isDouble()) {
        return Read::Bad;
    }
    const double d = v.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        return Read::Bad;
    }
    out = static_cast<float>(d);
    return Read::Ok;
}

Read Int64(const Json::Value& obj, const char* key, int64_t& out)
{
    const Json::Value* v = Member(obj, key);
    return v ? ValueInt64(*v, out) : Read::Absent;
}

Read Time(const Json::Value& obj, const char* key, int64_t& out)
{
    int64_t t = 0;
    const Read read = Int64(obj, key, t);
    if (read != Read::Ok) {
        return read;
    }
    if (t < -QMA_TIME_LIMIT || t > QMA_TIME_LIMIT) {
        return Read::Bad;
    }
    out = t;
    return Read::Ok;
}

Read Int32(const Json::Value& obj, const char* key, int32_t& out)
{
    const Json::Value* v = Member(obj, key);
    return v ? ValueInt32(*v, out) : Read::Absent;
}

Read Double(const Json::Value& obj, const char* key, double& out)
{
    const Json::Value* v = Member(obj, key);
    if (!v) {
        return Read::Absent;
    }
    if (!v->isDouble() || !std::isfinite(v->asDouble())) {
        return Read::Bad;
    }
    out = v->asDouble();
    return Read::Ok;
}

Read Float(const Json::Value& obj, const char* key, float& out)
{
    const Json::Value* v = Member(obj, key);
    return v ? ValueFloat(*v, out) : Read::Absent;
}

Read Bool(const Json::Value& obj, const char* key, bool& out)
{
    const Json::Value* v = Member(obj, key);
    if (!v) {
        return Read::Absent;
    }
    if (v->isBool()) {
        out = v->asBool();
        return Read::Ok;
    }
    if (v->isDouble()) {
        out = v->asDouble() != 0.0;
        return Read::Ok;
    }
    return Read::Bad;
}

Read String(const Json::Value& obj, const char* key, std::string& out)
{
    const Json::Value* v = Member(obj, key);
    if (!v) {
        return Read::Absent;
    }
    if (!v->isString()) {
        return Read::Bad;
    }
    out = v->asString();
    return Read::Ok;
}

Read FloatArray(const Json::Value& obj, const char* key, std::vector<float>& out)
{
    out.clear();
    const Json::Value* v = Member(obj, key);
    if (!v) {
        return Read::Absent;
    }
    if (!v->isArray()) {
        return Read::Bad;
    }
    std::vector<float> values;
    values.reserve(v->size());
    for (Json::ArrayIndex i = 0; i < v->size(); ++i) {
        float f = 0;
        if (ValueFloat((*v)[i], f) != Read::Ok) {
            return Read::Bad;
        }
        values.push_back(f);
    }
    out.swap(values);
    return Read::Ok;
}

bool LeadingHex(const std::string& text, int32_t& value)
{
    uint64_t acc = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            break;
        }
        acc = acc * 16 + static_cast<uint64_t>(digit);
        if (acc > 0xFFFFFFFFull) {
            return false;
        }
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(acc));
    return true;
}

QString ExistingFile(const std::string& utf8Path)
{
    if (utf8Path.empty()) {
        return QString();
    }
    const QString path = QString::fromStdString(utf8Path);
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? path : QString();
}

}  // namespace BDraftJson
