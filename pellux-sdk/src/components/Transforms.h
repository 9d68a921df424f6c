// Transform and camera components. The tree links (parentId, childIds) are
// filled from the decode system's node record when a transform is assigned,
// never from JSON. Copying a transform (as the entity layer does when it
// stores one) keeps the common component fields at their defaults.
#pragma once

#include "components/Component.h"

namespace pellux {

class BasicTransform : public Component {
public:
    BasicTransform() = default;
    BasicTransform(const BasicTransform& o)
        : Component(),
          position(o.position),
          rotation(o.rotation),
          scale(o.scale),
          visible(o.visible),
          parentId(o.parentId),
          childIds(o.childIds),
          skipUpdate(o.skipUpdate)
    {}
    BasicTransform& operator=(const BasicTransform&) = default;
    std::string type() const override { return "BasicTransform"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("position", position);
        f("rotation", rotation);
        f("scale", scale);
        f("visible", visible);
        f("skipUpdate", skipUpdate);
    }

    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    bool visible = true;
    uint64_t parentId = 0;           // 0: no parent
    std::vector<uint64_t> childIds;  // in template order
    bool skipUpdate = false;
};

class ScreenTransform : public BasicTransform {
public:
    ScreenTransform() = default;
    ScreenTransform(const ScreenTransform& o) : BasicTransform(o), anchor(o.anchor), offset(o.offset), pivot(o.pivot)
    {
        skipUpdate = false;
    }
    ScreenTransform& operator=(const ScreenTransform&) = default;
    std::string type() const override { return "ScreenTransform"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("anchor", anchor);
        f("offset", offset);
        f("pivot", pivot);
    }

    Rect anchor;
    Rect offset;
    Vec2 pivot;
};

class Camera : public Component {
public:
    std::string type() const override { return "Camera"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("sizeConfig", sizeConfig);
        f("renderTargetKey", renderTargetKey);
    }

    int32_t sizeConfig = 1280;
    std::string renderTargetKey;
};

void from_json(const Json& j, BasicTransform& c);
void from_json(const Json& j, ScreenTransform& c);
void from_json(const Json& j, Camera& c);
void to_json(Json& j, const BasicTransform& c);
void to_json(Json& j, const ScreenTransform& c);
void to_json(Json& j, const Camera& c);

}  // namespace pellux
