#include "components/Transforms.h"

#include "components/Media.h"

namespace pellux {

void BasicTransform::update(const Json& j)
{
    Component::update(j);
    readFields(j, *this);
}

void ScreenTransform::update(const Json& j)
{
    BasicTransform::update(j);
    readFields(j, *this);
}

void Camera::update(const Json& j)
{
    Component::update(j);
    readFields(j, *this);
}

void from_json(const Json& j, BasicTransform& c) { c.update(j); }
void from_json(const Json& j, ScreenTransform& c) { c.update(j); }
void from_json(const Json& j, Camera& c) { c.update(j); }

void to_json(Json& j, const BasicTransform& c)
{
    to_json(j, static_cast<const Component&>(c));
    writeFields(j, c);
}

void to_json(Json& j, const ScreenTransform& c)
{
    to_json(j, static_cast<const BasicTransform&>(c));
    writeFields(j, c);
}

void to_json(Json& j, const Camera& c)
{
    to_json(j, static_cast<const Component&>(c));
    writeFields(j, c);
}

void ResourceComponent::update(const Json& j)
{
    Component::update(j);
    if (j.is_object() && j.contains("src"))
        readValue(j["src"], src);
}

void Image::update(const Json& j)
{
    ResourceComponent::update(j);
    readFields(j, *this);
}

void TimeControl::update(const Json& j)
{
    Component::update(j);
    readFields(j, *this);
}

void from_json(const Json& j, Image& c) { c.update(j); }
void from_json(const Json& j, TimeControl& c) { c.update(j); }

void to_json(Json& j, const Image& c)
{
    to_json(j, static_cast<const Component&>(c));
    j["src"] = c.src;
    writeFields(j, c);
}

void to_json(Json& j, const TimeControl& c)
{
    to_json(j, static_cast<const Component&>(c));
    writeFields(j, c);
}

}  // namespace pellux
