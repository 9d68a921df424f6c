#include "utils/JsonUtil.h"

#include <cstdio>
#include <fstream>

namespace pellux {

bool GetBoolJsonValue(const Json& v, bool def) { return v.is_boolean() ? v.get<bool>() : def; }

int GetIntJsonValue(const Json& v, int def) { return v.is_number() ? v.get<int>() : def; }

int GetLongJsonValue(const Json& v, int def) { return GetIntJsonValue(v, def); }

float GetFloatJsonValue(const Json& v, float def) { return v.is_number() ? v.get<float>() : def; }

double GetDoubleJsonValue(const Json& v, double def) { return v.is_number() ? v.get<double>() : def; }

std::string GetStringJsonValue(const Json& v, const std::string& def)
{
    return v.is_string() ? v.get<std::string>() : def;
}

std::unordered_map<std::string, std::string> GetMapJsonValue(const Json& v,
                                                             std::unordered_map<std::string, std::string> def)
{
    if (!v.is_object())
        return def;
    std::unordered_map<std::string, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it)
        out[it.key()] = it.value().get<std::string>();
    return out;
}

std::vector<int> GetVectorIntJsonValue(const Json& v, std::vector<int> def)
{
    return v.is_array() ? v.get<std::vector<int>>() : std::move(def);
}

std::vector<float> GetVectorFloatJsonValue(const Json& v, std::vector<float> def)
{
    return v.is_array() ? v.get<std::vector<float>>() : std::move(def);
}

std::vector<std::vector<float>> GetVectorVectorFloatJsonValue(const Json& v, std::vector<std::vector<float>> def)
{
    return v.is_array() ? v.get<std::vector<std::vector<float>>>() : std::move(def);
}

std::vector<std::string> GetVectorStringJsonValue(const Json& v, std::vector<std::string> def)
{
    return v.is_array() ? v.get<std::vector<std::string>>() : std::move(def);
}

void ParseFile(const char* path, Json& out)
{
    out = nullptr;
    if (!path)
        return;
    std::ifstream in(path);
    if (!in) {
        std::printf("[pellux-sdk] error: open %s fail", path);
        std::fflush(stdout);
        return;
    }
    if (!Json::accept(in))
        return;
    in.clear();
    in.seekg(0);
    try {
        out = Json::parse(in);
    } catch (const std::exception&) {
        out = nullptr;
    }
}

void ParseString(const std::string& text, Json& out)
{
    out = nullptr;
    try {
        out = Json::parse(text);
    } catch (const std::exception& e) {
        std::printf("\nJson parse failed!\n %s \n", e.what());
        std::fflush(stdout);
        out = nullptr;
    }
}

namespace {
bool componentMatches(const Json& component, const std::string& type)
{
    if (!component.is_object() || !component.contains("type"))
        return false;
    const Json& t = component["type"];
    const std::string text = t.is_string() ? t.get<std::string>() : std::string();
    return text.find(type) != std::string::npos;
}
}  // namespace

TypeOccurrence FindLastOccurrenceOfType(const Json& node, const std::string& type)
{
    TypeOccurrence result;
    if (!node.is_object() || !node.contains("children"))
        return result;
    int i = 0;
    for (const Json& child : node["children"]) {
        if (child.is_object() && child.contains("components")) {
            for (const Json& component : child["components"]) {
                if (componentMatches(component, type)) {
                    result.found = true;
                    result.path = "/children/" + std::to_string(i);
                    result.index = i;
                }
            }
        }
        const TypeOccurrence inner = FindLastOccurrenceOfType(child, type);
        if (inner.found) {
            result.found = true;
            result.path = "/children/" + std::to_string(i) + inner.path;
            result.index = inner.index;
        }
        ++i;
    }
    return result;
}

}  // namespace pellux
