// Text helpers: placeholders in braces filled from a key/value map, UTF-8
// aware clipping, search and replace, and bounded printf-style formatting.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pellux {

// (key, byte offset of the opening brace, byte length with both braces)
using FormattedKey = std::tuple<std::string, uint32_t, uint32_t>;

// The placeholders "{key}" of a text in order; "{{" and "}}" are consumed
// without producing one. A key is one or more of [A-Za-z0-9_.].
std::vector<FormattedKey> KeysFromFormattedString(const std::string& text);
// Fills the placeholders whose key is in the map, collapses doubled braces,
// then keeps at most maxLength code points (all when maxLength <= 0).
std::string FormattedText(const std::string& text, const std::unordered_map<std::string, std::string>& values,
                          int maxLength);
bool keyInFormattedStr(const std::string& key, const std::string& text);

std::string ClipTextWithMaxLength(const std::string& text, int maxLength);
std::string Utf8SubStr(const std::string& text, size_t count);
// Replaces every occurrence, searching on after each inserted replacement.
// An empty search text leaves the text unchanged.
void FindAndReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
bool DoesStringStartWith(const std::string& text, const std::string& prefix);
bool DoesStringEndWith(const std::string& text, const std::string& suffix);

class StringUtils {
public:
    static std::string toUpper(std::string& text);
    static std::string toLower(std::string& text);
    // Two consecutive bytes with the top bit set (any multi-byte UTF-8 character).
    static bool IncludeChinese(const char* text);
    static bool StartWith(const std::string& text, const std::string& prefix)
    {
        return DoesStringStartWith(text, prefix);
    }
    static bool EndWith(const std::string& text, const std::string& suffix) { return DoesStringEndWith(text, suffix); }
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string formatString(const char* format, va_list args);
    static std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace pellux
