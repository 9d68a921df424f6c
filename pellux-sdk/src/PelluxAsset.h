// One loaded effect template: the parsed "template.json" and the folder it
// came from. Load takes a template folder (with or without the final "/")
// or a ".json" file; a missing, unparsable, null, empty-array or
// empty-object document gives no asset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "components/Component.h"

namespace pellux {

class PelluxAsset {
public:
    PelluxAsset() = default;
    static std::shared_ptr<PelluxAsset> Load(const std::string& path, int32_t tag, int32_t* status = nullptr);
    // Takes the document over (the caller's is left null).
    static std::shared_ptr<PelluxAsset> LoadFromJsonObject(const std::string& filePath, Json& document, int32_t tag);

    int32_t width();
    int32_t height();
    std::string name();
    std::string materialId() const { return m_materialId; }
    void parse(const Json& node);

    int32_t tag = 0;
    Json document;
    std::string rootPath;  // the template folder, with the final "/"

private:
    int32_t layoutValue(const char* key);

    int32_t m_cachedWidth = -1;
    int32_t m_cachedHeight = -1;
    std::string m_cachedName;
    std::string m_materialId;
};

}  // namespace pellux
