// Media and timing components: the resource base, Image and TimeControl.
#pragma once

#include "components/Component.h"

namespace pellux {

// Base of the components that use one template resource, named by key.
class ResourceComponent : public Component {
public:
    std::string type() const override { return "ResourceComponent"; }
    void update(const Json& j) override;

    std::string src;
};

class Image : public ResourceComponent {
public:
    std::string type() const override { return "Image"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("scaleMode", scaleMode);
        f("loop", loop);
    }

    uint8_t scaleMode = 2;
    bool loop = true;
};

// Timing of an entity's content, microseconds; kUnsetTime means not set.
class TimeControl : public Component {
public:
    std::string type() const override { return "TimeControl"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("startOffset", startOffset);
        f("endOffset", endOffset);
        f("duration", duration);
        f("loopCount", loopCount);
    }

    int64_t startOffset = kUnsetTime;
    int64_t endOffset = kUnsetTime;
    int64_t duration = kUnsetTime;
    int64_t loopCount = 0;
    // Written by the time system each frame, never read from JSON.
    int64_t currentTime = 0;
    int64_t loopDuration = kUnsetTime;
};

void from_json(const Json& j, Image& c);
void from_json(const Json& j, TimeControl& c);
void to_json(Json& j, const Image& c);
void to_json(Json& j, const TimeControl& c);

}  // namespace pellux
