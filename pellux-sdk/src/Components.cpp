#include "Components.h"

namespace pellux {

void PersistentInfo::update(const Json& j)
{
    Component::update(j);
    if (!j.is_object())
        return;
    if (j.contains("render_size_width_"))
        readValue(j["render_size_width_"], render_size_width_);
    if (j.contains("render_size_height_"))
        readValue(j["render_size_height_"], render_size_height_);
}

void AssetInfo::update(const Json& j)
{
    Component::update(j);
    if (!j.is_object())
        return;
    if (j.contains("randomSeed"))
        readValue(j["randomSeed"], randomSeed);
    if (j.contains("duration"))
        readValue(j["duration"], duration);
    if (j.contains("rootPath"))
        readValue(j["rootPath"], rootPath);
    if (j.contains("inited"))
        readValue(j["inited"], inited);
    if (j.contains("updateComponents")) {
        const Json& list = j["updateComponents"];
        if (!list.is_array())
            throwTypeError("array", list);
        std::map<int32_t, std::vector<std::string>> fresh;
        for (const Json& pair : list)
            fresh[pair.at(0).get<int32_t>()] = pair.at(1).get<std::vector<std::string>>();
        updateComponents = std::move(fresh);
    }
    if (j.contains("controllerType"))
        readValue(j["controllerType"], controllerType);
}

}  // namespace pellux
