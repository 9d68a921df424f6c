#include "utils/StringUtils.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>

namespace pellux {

std::vector<FormattedKey> KeysFromFormattedString(const std::string& text)
{
    static const std::regex pattern(R"((?:\{\{)|(?:\}\})|(\{([\w\.]+)\}))");
    std::vector<FormattedKey> keys;
    size_t offset = 0;
    std::string rest = text;
    std::smatch m;
    while (!rest.empty() && std::regex_search(rest, m, pattern)) {
        const size_t pos = size_t(m.position(0));
        const size_t len = size_t(m.length(0));
        if (m[2].matched && m.length(2) > 0)
            keys.emplace_back(m.str(2), uint32_t(offset + pos), uint32_t(len));
        offset += pos + len;
        rest = rest.substr(pos + len);
    }
    return keys;
}

namespace {
void collapse(std::string& s, char brace)
{
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == brace && s[i + 1] == brace)
            s.erase(i, 1);
}
}  // namespace

std::string FormattedText(const std::string& text, const std::unordered_map<std::string, std::string>& values,
                          int maxLength)
{
    const std::vector<FormattedKey> keys = KeysFromFormattedString(text);
    std::string out = text;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        auto found = values.find(std::get<0>(*it));
        if (found != values.end())
            out.replace(std::get<1>(*it), std::get<2>(*it), found->second);
    }
    collapse(out, '{');
    collapse(out, '}');
    return ClipTextWithMaxLength(out, maxLength);
}

bool keyInFormattedStr(const std::string& key, const std::string& text)
{
    for (const FormattedKey& k : KeysFromFormattedString(text))
        if (std::get<0>(k) == key)
            return true;
    return false;
}

std::string Utf8SubStr(const std::string& text, size_t count)
{
    size_t points = 0, i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool continuation = c >= 0x80 && c <= 0xBF;
        if (!continuation) {
            if (points == count)
                break;
            ++points;
        }
    }
    return text.substr(0, i);
}

std::string ClipTextWithMaxLength(const std::string& text, int maxLength)
{
    return maxLength <= 0 ? text : Utf8SubStr(text, size_t(maxLength));
}

void FindAndReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return;
    size_t pos = text.find(search);
    while (pos != std::string::npos) {
        text.replace(pos, search.size(), replacement);
        pos = text.find(search, pos + replacement.size());
    }
}

bool DoesStringStartWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool DoesStringEndWith(const std::string& text, const std::string& suffix)
{
    if (suffix.empty())
        return true;
    const size_t pos = text.rfind(suffix);
    return pos != std::string::npos && pos == text.size() - suffix.size();
}

std::string StringUtils::toUpper(std::string& text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string StringUtils::toLower(std::string& text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StringUtils::IncludeChinese(const char* text)
{
    if (!text)
        return false;
    for (size_t i = 0; text[i] && text[i + 1]; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0x80) && (static_cast<unsigned char>(text[i + 1]) & 0x80))
            return true;
    return false;
}

std::string StringUtils::Format(const char* format, ...)
{
    std::string buffer(204801, '\0');
    va_list args;
    va_start(args, format);
    vsnprintf(&buffer[0], 204800, format, args);
    va_end(args);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string StringUtils::formatString(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    std::string out(size_t(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

std::string StringUtils::formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = formatString(format, args);
    va_end(args);
    return out;
}

}  // namespace pellux
