// How the SDK reads the inputs of an effect world: the live input map, text
// values with presets applied, the input a template key stands for, and the
// full path of a file the template names.
//
// File names from a template are resolved only inside the template's own
// folder, the SDK's resource folder or the item's package folder (AssetInfo
// rootPath and resourceFolders): a relative name is taken under the template
// folder, an absolute one must lie in one of those folders, and a name with a
// ".." component is refused. A refused name gives no input and an empty path.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "Components.h"
#include "InputData.h"

namespace pellux {

InputMap& GetInputMap(entityx::EntityManager& entities);
std::unordered_map<std::string, std::string> GetTextFormattedMap(entityx::EntityManager& entities);
void ProcessInputDataFormats(std::unordered_map<std::string, std::string>& formats, const Json& node);
// The input a key names: the live input of that key, else of the key's text
// after its first "_" (live inputs, then resources), else a file of that name
// (an ImageData, or a PAGFileData for ".pag"); empty when there is none.
std::shared_ptr<InputData> LoadResourceFromKey(entityx::EntityManager& entities, const std::string& key);
// The full path of a file the template names; empty when it is refused.
std::string GetResourcePath(entityx::EntityManager& entities, const std::string& name);
// Starts with "/" or ".".
bool IsAbsolutePath(const std::string& path);
std::string GetResourcePathFromKey(entityx::EntityManager& entities, const std::string& key);
std::shared_ptr<InputData> FindInputData(const std::string& key, entityx::EntityManager& entities);

class TextureOptionsUtils {
public:
    // Every option is set: from the entry's "textureOptions" object, else its default.
    static void parseTextureOptions(const Json& entry, std::shared_ptr<TextureOptions>& options);
    static std::string GetValueFromJson(const Json& object, const std::string& key, const std::string& def);
    static bool GetValueFromJson(const Json& object, const std::string& key, bool def);
};

}  // namespace pellux
