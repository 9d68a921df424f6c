#include "PelluxAsset.h"

#include "GLHelpers.h"
#include "utils/JsonUtil.h"

namespace pellux {

std::shared_ptr<PelluxAsset> PelluxAsset::Load(const std::string& path, int32_t tag, int32_t*)
{
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    std::string file = path;
    if (extension != "json")
        file = path + (!path.empty() && path.back() == '/' ? "template.json" : "/template.json");
    Json document;
    ParseFile(file.c_str(), document);
    return LoadFromJsonObject(file, document, tag);
}

std::shared_ptr<PelluxAsset> PelluxAsset::LoadFromJsonObject(const std::string& filePath, Json& document, int32_t tag)
{
    const size_t slash = filePath.rfind('/');
    auto asset = std::make_shared<PelluxAsset>();
    asset->rootPath = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    if (slash == std::string::npos) {
        asset->m_materialId = filePath;
    } else {
        const std::string folder = filePath.substr(0, slash);
        const size_t before = folder.rfind('/');
        asset->m_materialId = before == std::string::npos ? folder : folder.substr(before + 1);
    }
    asset->tag = tag;
    asset->document = std::move(document);
    document = nullptr;
    device::macDeviceInfoManagerImpl device;
    if (!device.isTemplateSupported(asset->document.dump()))
        return nullptr;
    if (asset->document.is_null() || asset->document.empty())
        return nullptr;
    return asset;
}

int32_t PelluxAsset::layoutValue(const char* key)
{
    if (!document.is_object() || !document.contains("properties"))
        return 0;
    const Json& properties = document["properties"];
    if (properties.empty() || !properties.is_object() || !properties.contains("layout"))
        return 0;
    const Json& layout = properties["layout"];
    if (layout.empty() || !layout.is_object() || !layout.contains(key))
        return 0;
    return GetIntJsonValue(layout[key], 0);
}

int32_t PelluxAsset::width()
{
    if (m_cachedWidth < 0)
        m_cachedWidth = layoutValue("width");
    return m_cachedWidth;
}

int32_t PelluxAsset::height()
{
    if (m_cachedHeight < 0)
        m_cachedHeight = layoutValue("height");
    return m_cachedHeight;
}

std::string PelluxAsset::name()
{
    if (m_cachedName.empty() && document.is_object() && document.contains("root") && document["root"].is_object() &&
        document["root"].contains("name"))
        m_cachedName = GetStringJsonValue(document["root"]["name"], "");
    return m_cachedName;
}

void PelluxAsset::parse(const Json& node)
{
    if (node.is_null() || !node.is_object() || !node.contains("children"))
        return;
    for (const Json& child : node["children"])
        parse(child);
}

}  // namespace pellux
