#pragma once
// Checked reads of JSON members for the per-clip draft reader. Drafts come
// from disk and from the cloud, so every member is looked at before use: a
// member of the wrong type answers Bad instead of letting jsoncpp throw, and
// numbers are range-checked before they are narrowed.

#include <json/json.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace BDraftJson {

enum class Read {
    Absent,  // no such member (or the object is not an object at all)
    Ok,      // read into the output
    Bad,     // present, but of a type or range the output cannot hold
};

// The member key of an object, or null when obj is not an object or has no
// such member. Never throws.
const Json::Value* Member(const Json::Value& obj, const char* key);

// A number as a 64-bit integer: integers as they are, finite reals truncated
// towards zero when they fit.
Read Int64(const Json::Value& obj, const char* key, int64_t& out);
// A time in milliseconds: a 64-bit integer within the engine's time range
// (+/-QMA_TIME_LIMIT); anything beyond is Bad.
Read Time(const Json::Value& obj, const char* key, int64_t& out);
// A number that fits a signed 32-bit integer (reals truncated).
Read Int32(const Json::Value& obj, const char* key, int32_t& out);
// A finite number.
Read Double(const Json::Value& obj, const char* key, double& out);
// A finite number within the range of a float, narrowed.
Read Float(const Json::Value& obj, const char* key, float& out);
// A boolean, or a number (non-zero is true).
Read Bool(const Json::Value& obj, const char* key, bool& out);
// A string, as UTF-8 bytes.
Read String(const Json::Value& obj, const char* key, std::string& out);

// The same conversions for a value that is not a member (array elements).
Read ValueInt64(const Json::Value& v, int64_t& out);
Read ValueInt32(const Json::Value& v, int32_t& out);
Read ValueFloat(const Json::Value& v, float& out);

// Every element of an array member as a float. Absent when the member is
// missing; Bad when it is not an array or holds anything but finite numbers
// within the float range (out is then left empty).
Read FloatArray(const Json::Value& obj, const char* key, std::vector<float>& out);

// The leading hexadecimal digits of text as a number ("10037" -> 65591,
// "1000dz" -> 65549, "" or "xyz" -> 0). Digits beyond 32 bits are refused:
// the result is then false and value is left alone.
bool LeadingHex(const std::string& text, int32_t& value);

// A path named by a draft, when it names an existing regular file (links to
// one included). Empty otherwise.
QString ExistingFile(const std::string& utf8Path);

}  // namespace BDraftJson
