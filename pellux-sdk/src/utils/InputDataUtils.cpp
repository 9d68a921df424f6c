#include "utils/InputDataUtils.h"

#include <filesystem>
#include <sys/stat.h>

#include "utils/EntityUtils.h"
#include "utils/StringUtils.h"

namespace pellux {

namespace fs = std::filesystem;

InputMap& GetInputMap(entityx::EntityManager& entities) { return GetInputSource(entities)->inputs; }

std::unordered_map<std::string, std::string> GetTextFormattedMap(entityx::EntityManager& entities)
{
    auto source = GetInputSource(entities);
    std::unordered_map<std::string, std::string> out = source->presetTexts;
    for (const auto& kv : source->texts)
        out[kv.first] = kv.second;
    return out;
}

void ProcessInputDataFormats(std::unordered_map<std::string, std::string>& formats, const Json& node)
{
    if (node.is_null())
        return;
    if (node.is_object() && node.contains("components") && !node["components"].is_null()) {
        const Json components = node["components"];
        for (const Json& c : components) {
            if (c.is_object() && c.contains("key") && c.contains("type") && c.contains("interactive") &&
                !c["key"].is_null() && !c["type"].is_null() && !c["interactive"].is_null()) {
                if (c["interactive"].get<bool>())
                    formats[c["key"].get<std::string>()] = c["type"].get<std::string>();
            }
            if (c.is_object() && c.contains("replacement") && c["replacement"].is_array()) {
                for (const Json& r : c["replacement"]) {
                    if (!r.is_object() || !r.contains("key") || !r.contains("replaceType") || r["key"].is_null() ||
                        r["replaceType"].is_null())
                        continue;
                    const std::string key = r["key"].get<std::string>();
                    if (key.empty())
                        continue;
                    const int kind = r["replaceType"].get<int>();
                    if (kind == 1)
                        for (const FormattedKey& k : KeysFromFormattedString(key))
                            formats[std::get<0>(k)] = "TextData";
                    else if (kind == 2)
                        formats[key] = "ImageData";
                }
            }
        }
    }
    if (node.is_object() && node.contains("children") && !node["children"].is_null())
        for (const Json& child : node["children"])
            ProcessInputDataFormats(formats, child);
}

namespace {

bool insideFolder(const fs::path& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    const fs::path root = fs::path(folder).lexically_normal();
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;  // the trailing separator of a folder
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// The full path of a file name from the template, or empty when it escapes
// the folders the template may read.
std::string resolveInside(entityx::EntityManager& entities, const std::string& name)
{
    if (name.empty())
        return {};
    auto info = GetAssetInfo(entities);
    if (!info)
        return {};
    const fs::path given(name);
    for (const fs::path& part : given)
        if (part == "..")
            return {};
    fs::path full = given.is_absolute() ? given : fs::path(info->rootPath) / given;
    full = full.lexically_normal();
    if (!full.is_absolute())
        return {};
    if (insideFolder(full, info->rootPath))
        return full.string();
    for (const std::string& folder : info->resourceFolders)
        if (insideFolder(full, folder))
            return full.string();
    return {};
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<InputData> lookup(const InputMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

std::shared_ptr<InputData> LoadResourceFromKey(entityx::EntityManager& entities, const std::string& key)
{
    if (key.empty())
        return nullptr;
    auto source = GetInputSource(entities);
    if (!source)
        return nullptr;
    if (auto live = lookup(source->inputs, key))
        return live;
    const size_t underscore = key.find('_');
    const std::string rest = underscore == std::string::npos ? key : key.substr(underscore + 1);
    if (auto live = lookup(source->inputs, rest))
        return live;
    if (auto resource = lookup(source->resources, rest))
        return resource;
    const std::string path = resolveInside(entities, key);
    if (!isRegularFile(path))
        return nullptr;
    const size_t dot = key.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : key.substr(dot);
    if (extension == ".pag") {
        auto pag = std::make_shared<PAGFileData>();
        pag->path = key;
        pag->loopCount = -1;
        return pag;
    }
    auto image = std::make_shared<ImageData>();
    image->path = key;
    return image;
}

std::string GetResourcePath(entityx::EntityManager& entities, const std::string& name)
{
    return resolveInside(entities, name);
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '.'); }

std::string GetResourcePathFromKey(entityx::EntityManager& entities, const std::string& key)
{
    auto input = LoadResourceFromKey(entities, key);
    return input ? GetResourcePath(entities, input->path) : std::string();
}

std::shared_ptr<InputData> FindInputData(const std::string& key, entityx::EntityManager& entities)
{
    auto source = GetInputSource(entities);
    if (!source)
        return nullptr;
    for (const InputMap* map : {&source->pendingInputs, &source->inputs, &source->boundInputs}) {
        auto it = map->find(key);
        if (it != map->end())
            return it->second;
    }
    return nullptr;
}

void TextureOptionsUtils::parseTextureOptions(const Json& entry, std::shared_ptr<TextureOptions>& options)
{
    if (!options)
        options = std::make_shared<TextureOptions>();
    if (!entry.is_object() || !entry.contains("textureOptions"))
        return;
    const Json& t = entry["textureOptions"];
    options->magFilter = GetValueFromJson(t, "magFilter", std::string("LINEAR"));
    options->minFilter = GetValueFromJson(t, "minFilter", std::string("NEAREST"));
    options->samplerType = GetValueFromJson(t, "samplerType", std::string("SAMPLER_2D"));
    options->wrapS = GetValueFromJson(t, "wrapS", std::string("REPEAT"));
    options->wrapT = GetValueFromJson(t, "wrapT", std::string("REPEAT"));
    options->sRGB = GetValueFromJson(t, "sRGB", true);
}

std::string TextureOptionsUtils::GetValueFromJson(const Json& object, const std::string& key, const std::string& def)
{
    if (key.empty() || !object.is_object() || !object.contains(key))
        return def;
    return object[key].get<std::string>();
}

bool TextureOptionsUtils::GetValueFromJson(const Json& object, const std::string& key, bool def)
{
    if (key.empty() || !object.is_object() || !object.contains(key))
        return def;
    return object[key].get<bool>();
}

}  // namespace pellux
