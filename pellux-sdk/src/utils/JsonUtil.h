// JSON helpers over nlohmann::json: lenient typed readers (a null value or a
// value of another kind gives the default), the file and text parsers, and
// the search for the last node whose component type contains a text.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellux {

using Json = nlohmann::json;

bool GetBoolJsonValue(const Json& v, bool def);
int GetIntJsonValue(const Json& v, int def);
int GetLongJsonValue(const Json& v, int def);
float GetFloatJsonValue(const Json& v, float def);
double GetDoubleJsonValue(const Json& v, double def);
std::string GetStringJsonValue(const Json& v, const std::string& def);
// The container readers check only the outer kind; a member or element of
// the wrong kind raises the library's type error.
std::unordered_map<std::string, std::string> GetMapJsonValue(const Json& v,
                                                             std::unordered_map<std::string, std::string> def);
std::vector<int> GetVectorIntJsonValue(const Json& v, std::vector<int> def);
std::vector<float> GetVectorFloatJsonValue(const Json& v, std::vector<float> def);
std::vector<std::vector<float>> GetVectorVectorFloatJsonValue(const Json& v, std::vector<std::vector<float>> def);
std::vector<std::string> GetVectorStringJsonValue(const Json& v, std::vector<std::string> def);

// Reads and parses a file into out; out is null when the path is null, the
// file cannot be opened (a line on standard output) or is not valid JSON.
void ParseFile(const char* path, Json& out);
// Parses text into out; on failure prints the parser's message on standard
// output and leaves out null. Empty text is a failure.
void ParseString(const std::string& text, Json& out);

struct TypeOccurrence {
    bool found = false;
    std::string path;  // "/children/<i>" steps from the searched node
    int index = 0;     // position of the match among its parent's children
};
// The last node below `node` (document order, descendants after their node)
// one of whose components has a "type" containing `type`.
TypeOccurrence FindLastOccurrenceOfType(const Json& node, const std::string& type);

}  // namespace pellux
