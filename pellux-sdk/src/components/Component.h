// The base of every component of an effect world, the reading and writing
// convention all component classes follow, the entity identifier and the
// small value classes that components embed.
//
// Reading (`update`, and the free `from_json` used on fresh records): a value
// that is not a JSON object changes nothing; the class's keys are read in
// its order, a missing key leaves its field, a present key is converted with
// the field's rule below, and a value of the wrong kind raises the JSON
// library's type error 302 (fields read before it keep their new values):
//   bool: a JSON boolean; int32, uint32, uint8, float: a number or a boolean
//   (floats truncate toward zero, integers keep their low bits); int64 and
//   uint64: a number, not a boolean; string: a JSON string; nested records:
//   their own reader (a non-object changes nothing); lists: an array, read
//   element by element into fresh records and replaced as a whole.
// Writing (`to_json`): the target becomes an object with exactly the class's
// keys, common keys first; no "type" key is ever written.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellux {

using Json = nlohmann::json;

// Time values of the SDK (microseconds): not set, and running for ever.
constexpr int64_t kUnsetTime = -2147483648000LL;
constexpr int64_t kInfiniteTime = 2147483647000LL;

class Component {
public:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;
    virtual std::string type() const { return "Component"; }
    virtual int32_t level() const { return 1; }
    virtual ~Component() = default;
    virtual void update(const Json& j);

    bool enabled = true;
    bool needReload = true;
    bool paused = false;
    int32_t componentID = 0;
    uint64_t entityId = 0;
};
void from_json(const Json& j, Component& c);
void to_json(Json& j, const Component& c);

// ---- Field conversions -----------------------------------------------------

[[noreturn]] void throwTypeError(const char* expected, const Json& j);

void readValue(const Json& j, bool& v);
void readValue(const Json& j, int32_t& v);
void readValue(const Json& j, uint32_t& v);
void readValue(const Json& j, uint8_t& v);
void readValue(const Json& j, float& v);
void readValue(const Json& j, int64_t& v);
void readValue(const Json& j, uint64_t& v);
void readValue(const Json& j, std::string& v);

// Records with an `update` (value classes, nested components).
template <typename T>
auto readValue(const Json& j, T& v) -> decltype(v.update(j), void())
{
    v.update(j);
}

template <typename T>
void readValue(const Json& j, std::vector<T>& list)
{
    if (!j.is_array())
        throwTypeError("array", j);
    std::vector<T> fresh;
    fresh.reserve(j.size());
    for (const Json& element : j) {
        fresh.emplace_back();
        readValue(element, fresh.back());
    }
    list = std::move(fresh);
}

inline void writeValue(Json& j, bool v) { j = v; }
inline void writeValue(Json& j, int32_t v) { j = v; }
inline void writeValue(Json& j, int64_t v) { j = v; }
inline void writeValue(Json& j, uint32_t v) { j = v; }
inline void writeValue(Json& j, uint8_t v) { j = uint64_t(v); }
inline void writeValue(Json& j, uint64_t v) { j = v; }
inline void writeValue(Json& j, float v) { j = double(v); }
inline void writeValue(Json& j, const std::string& v) { j = v; }
template <typename T>
auto writeValue(Json& j, const T& v) -> decltype(to_json(j, v), void())
{
    to_json(j, v);
}
template <typename T>
void writeValue(Json& j, const std::vector<T>& list)
{
    j = Json::array();
    for (const T& v : list) {
        Json e;
        writeValue(e, v);
        j.push_back(std::move(e));
    }
}

// Reads the keys a record lists in its `fields` (key, member) visitor.
template <typename T>
void readFields(const Json& j, T& record)
{
    record.fields([&](const char* key, auto& member) {
        if (j.is_object() && j.contains(key))
            readValue(j[key], member);
    });
}
template <typename T>
void writeFields(Json& j, const T& record)
{
    const_cast<T&>(record).fields([&](const char* key, auto& member) { writeValue(j[key], member); });
}

// ---- Value classes -------------------------------------------------------------

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    virtual ~Vec2() = default;
    virtual void update(const Json& j) { readFields(j, *this); }
    template <typename F>
    void fields(F&& f)
    {
        f("x", x);
        f("y", y);
    }
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    virtual ~Vec3() = default;
    virtual void update(const Json& j) { readFields(j, *this); }
    template <typename F>
    void fields(F&& f)
    {
        f("x", x);
        f("y", y);
        f("z", z);
    }
};
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    virtual ~Vec4() = default;
    virtual void update(const Json& j) { readFields(j, *this); }
    template <typename F>
    void fields(F&& f)
    {
        f("x", x);
        f("y", y);
        f("z", z);
        f("w", w);
    }
};
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    Quat() = default;
    Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    virtual ~Quat() = default;
    virtual void update(const Json& j) { readFields(j, *this); }
    template <typename F>
    void fields(F&& f)
    {
        f("w", w);
        f("x", x);
        f("y", y);
        f("z", z);
    }
};
struct Rect {
    float bottom = 0, left = 0, right = 0, top = 0;
    virtual ~Rect() = default;
    virtual void update(const Json& j) { readFields(j, *this); }
    template <typename F>
    void fields(F&& f)
    {
        f("bottom", bottom);
        f("left", left);
        f("right", right);
        f("top", top);
    }
};
void from_json(const Json& j, Vec2& v);
void from_json(const Json& j, Vec3& v);
void from_json(const Json& j, Quat& v);
void from_json(const Json& j, Rect& v);
void to_json(Json& j, const Vec2& v);
void to_json(Json& j, const Vec3& v);
void to_json(Json& j, const Quat& v);
void to_json(Json& j, const Rect& v);

// ---- Entity identifier ---------------------------------------------------------

class EntityIdentifier : public Component {
public:
    EntityIdentifier() = default;
    EntityIdentifier(std::string name_, int32_t id_) : id(id_), name(std::move(name_)) {}
    std::string type() const override { return "EntityIdentifier"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("id", id);
        f("name", name);
    }

    int32_t id = 0;
    std::string name;
};
void from_json(const Json& j, EntityIdentifier& c);
void to_json(Json& j, const EntityIdentifier& c);

// ---- Conversion values ------------------------------------------------------------

struct Color {
    uint8_t red = 0, green = 0, blue = 0;
};
enum ImageOrigin { kImageOriginTopLeft = 0, kImageOriginBottomLeft = 1 };
using ScaleMode = int32_t;  // 0 none, 1 stretch, 2 letter-box, 3 zoom

struct GLTexture {
    uint32_t target = 0x0DE1;  // GL_TEXTURE_2D
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    ImageOrigin origin = kImageOriginTopLeft;
};

// "#RRGGBBAA" (the "#" optional) as four 0..255 values; a pair that is not
// hexadecimal reads as 0. Texts shorter than six digits raise out_of_range.
Vec4 StringToColor(const std::string& text);
// 0..3 unchanged, anything else letter-box (2).
uint8_t PelluxScaleModeToPAGScaleMode(ScaleMode mode);
ScaleMode PAGScaleModeToPelluxScaleMode(uint8_t mode);

}  // namespace pellux
