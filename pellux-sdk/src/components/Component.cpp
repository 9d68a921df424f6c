#include "components/Component.h"

#include <sstream>

namespace pellux {

void throwTypeError(const char* expected, const Json& j)
{
    throw Json::type_error::create(302, std::string("type must be ") + expected + ", but is " + j.type_name(), &j);
}

void readValue(const Json& j, bool& v)
{
    if (!j.is_boolean())
        throwTypeError("boolean", j);
    v = j.get<bool>();
}

namespace {
template <typename T>
void readNumberOrBool(const Json& j, T& v)
{
    if (j.is_boolean())
        v = T(j.get<bool>() ? 1 : 0);
    else if (j.is_number_float())
        v = T(int64_t(j.get<double>()));
    else if (j.is_number())
        v = T(j.get<int64_t>());
    else
        throwTypeError("number", j);
}
}  // namespace

void readValue(const Json& j, int32_t& v) { readNumberOrBool(j, v); }
void readValue(const Json& j, uint32_t& v) { readNumberOrBool(j, v); }
void readValue(const Json& j, uint8_t& v) { readNumberOrBool(j, v); }

void readValue(const Json& j, float& v)
{
    if (j.is_boolean())
        v = j.get<bool>() ? 1.0f : 0.0f;
    else if (j.is_number())
        v = j.get<float>();
    else
        throwTypeError("number", j);
}

void readValue(const Json& j, int64_t& v)
{
    if (!j.is_number())
        throwTypeError("number", j);
    v = j.get<int64_t>();
}

void readValue(const Json& j, uint64_t& v)
{
    if (!j.is_number())
        throwTypeError("number", j);
    v = j.get<uint64_t>();
}

void readValue(const Json& j, std::string& v)
{
    if (!j.is_string())
        throwTypeError("string", j);
    v = j.get<std::string>();
}

namespace {
template <typename F>
void commonFields(Component& c, F&& f)
{
    f("enabled", c.enabled);
    f("needReload", c.needReload);
    f("paused", c.paused);
    f("componentID", c.componentID);
    f("entityId", c.entityId);
}
}  // namespace

void Component::update(const Json& j)
{
    if (!j.is_object())
        return;
    commonFields(*this, [&](const char* key, auto& member) {
        if (j.contains(key))
            readValue(j[key], member);
    });
}

void from_json(const Json& j, Component& c) { c.Component::update(j); }

void to_json(Json& j, const Component& c)
{
    j = nullptr;
    commonFields(const_cast<Component&>(c), [&](const char* key, auto& member) { writeValue(j[key], member); });
}

void from_json(const Json& j, Vec2& v) { v.update(j); }
void from_json(const Json& j, Vec3& v) { v.update(j); }
void from_json(const Json& j, Quat& v) { v.update(j); }
void from_json(const Json& j, Rect& v) { v.update(j); }
void to_json(Json& j, const Vec2& v)
{
    j = nullptr;
    writeFields(j, v);
}
void to_json(Json& j, const Vec3& v)
{
    j = nullptr;
    writeFields(j, v);
}
void to_json(Json& j, const Quat& v)
{
    j = nullptr;
    writeFields(j, v);
}
void to_json(Json& j, const Rect& v)
{
    j = nullptr;
    writeFields(j, v);
}

void EntityIdentifier::update(const Json& j)
{
    Component::update(j);
    readFields(j, *this);
}
void from_json(const Json& j, EntityIdentifier& c) { c.update(j); }
void to_json(Json& j, const EntityIdentifier& c)
{
    to_json(j, static_cast<const Component&>(c));
    writeFields(j, c);
}

Vec4 StringToColor(const std::string& text)
{
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#')
        hex.erase(0, 1);
    Vec4 out;
    float* slots[4] = {&out.x, &out.y, &out.z, &out.w};
    for (int i = 0; i < 4; ++i) {
        const std::string pair = hex.substr(size_t(i) * 2, 2);  // out_of_range past the end
        std::istringstream in(pair);
        int value = 0;
        in >> std::hex >> value;  // a failed extraction leaves 0
        *slots[i] = float(value);
    }
    return out;
}

uint8_t PelluxScaleModeToPAGScaleMode(ScaleMode mode) { return mode >= 0 && mode <= 3 ? uint8_t(mode) : 2; }

ScaleMode PAGScaleModeToPelluxScaleMode(uint8_t mode) { return mode <= 3 ? ScaleMode(mode) : 2; }

}  // namespace pellux
