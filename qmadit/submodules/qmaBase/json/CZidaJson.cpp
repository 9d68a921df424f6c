#include "json/CZidaJson.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "io/CIORead.h"

namespace {

const int kMaxDepth = 512;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// p points just after an opening quote: the closing quote, skipping escaped
// characters, or null when the text ends first.
const char* ScanString(const char* p)
{
    for (; *p; ++p) {
        if (*p == '\\') {
            if (!p[1])
                return nullptr;
            ++p;
        } else if (*p == '"') {
            return p;
        }
    }
    return nullptr;
}

// A quoted value: [begin, end) is its text, next the character after it.
struct Quoted {
    const char* begin;
    const char* end;
    const char* next;
    bool escaped;  // text between quotes (decode escapes), not a brace-matched object
};

// Reads the quoted value at p (p[0] is '"'). follow lists the characters that
// may come right after the closing quote of a complete string. A value that
// starts with "{" and is not such a string is an object whose writer did not
// escape its quotes: it runs to the matching "}", counting every brace.
bool ReadQuoted(const char* p, const char* follow, Quoted* q)
{
    const char* close = ScanString(p + 1);
    bool complete = close && close[1] && std::strchr(follow, close[1]);
    if (p[1] == '{' && !complete) {
        int depth = 0;
        const char* c = p + 1;
        for (;; ++c) {
            if (!*c)
                return false;
            if (*c == '{')
                ++depth;
            else if (*c == '}' && --depth == 0)
                break;
        }
        *q = Quoted{p + 1, c + 1, c + 1, false};
        return true;
    }
    if (!close)
        return false;
    *q = Quoted{p + 1, close, close + 1, true};
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at p, or -1.
long Hex4(const char* p)
{
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        int d = HexDigit(p[i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

char* PutUtf8(char* w, unsigned long cp)
{
    if (cp < 0x80) {
        *w++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *w++ = static_cast<char>(0xC0 | (cp >> 6));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *w++ = static_cast<char>(0xE0 | (cp >> 12));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | (cp >> 18));
        *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return w;
}

// Decodes escape sequences in place (the result is never longer). \u0000 and
// unknown or incomplete escapes are kept as they stand.
void DecodeInPlace(char* text)
{
    char* w = text;
    for (const char* r = text; *r;) {
        if (*r != '\\' || !r[1]) {
            *w++ = *r++;
            continue;
        }
        char e = r[1];
        const char* simple = std::strchr("\"\\/bfnrt", e);
        if (simple) {
            static const char kOut[] = "\"\\/\b\f\n\r\t";
            *w++ = kOut[simple - "\"\\/bfnrt"];
            r += 2;
            continue;
        }
        long cp = e == 'u' ? Hex4(r + 2) : -1;
        if (cp <= 0) {
            *w++ = *r++;
            continue;
        }
        r += 6;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            long low = (r[0] == '\\' && r[1] == 'u') ? Hex4(r + 2) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                r += 6;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        w = PutUtf8(w, static_cast<unsigned long>(cp));
    }
    *w = '\0';
}

void AppendEscaped(std::string& out, const char* text)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

void AppendQuoted(std::string& out, const char* text)
{
    out += '"';
    AppendEscaped(out, text);
    out += '"';
}

std::string Decoded(const char* begin, const char* end)
{
    std::string text(begin, end);
    DecodeInPlace(&text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Depth of the reader's recursion, undone on every return.
struct DepthGuard {
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    bool TooDeep() const { return m_depth > kMaxDepth; }
    int& m_depth;
};

}  // namespace

CZidaJson::CZidaJson() : m_pRoot(new CJsonNode("JSONROOT", 0)), m_nDepth(0) {}

CZidaJson::~CZidaJson() { Release(); }

int CZidaJson::Release()
{
    delete m_pRoot;
    m_pRoot = nullptr;
    return 0;
}

int CZidaJson::ParseFile(const char* path)
{
    CIORead reader;
    char* data = nullptr;
    int length = reader.ReadFile(path, &data);
    if (length < 0 || !data)
        return QMA_ERR_FAILED;
    if (length == 0)
        return ParseData("", 0);
    return ParseData(data, length);
}

int CZidaJson::ParseData(const char* text, int length)
{
    if (!text)
        return -1;
    Release();
    // Running out of memory on a huge text is a failed parse, not an exception.
    try {
        return parseText(text, length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CZidaJson::parseText(const char* text, int length)
{
    m_pRoot = new CJsonNode("JSONROOT", 0);
    m_nDepth = 0;
    size_t size = length > 0 ? strnlen(text, static_cast<size_t>(length)) : std::strlen(text);

    // Copy without the whitespace outside quoted text. Inside quoted text an
    // escaped character (\" among them) is copied with its backslash and does
    // not end the quote.
    std::string copy;
    copy.reserve(size);
    bool quoted = false;
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        if (quoted) {
            copy += c;
            if (c == '\\' && i + 1 < size)
                copy += text[++i];
            else if (c == '"')
                quoted = false;
        } else if (!IsBlank(c)) {
            copy += c;
            if (c == '"')
                quoted = true;
        }
    }

    if (copy.size() > static_cast<size_t>(INT_MAX))
        return -1;
    int total = static_cast<int>(copy.size());
    int used = copy.compare(0, 2, "{}") == 0 ? 2 : ParseNode(m_pRoot, copy.c_str());
    // A little trailing text after the top-level object is tolerated.
    return used > 0 && total - used <= 2 ? 0 : -1;
}

int CZidaJson::GetName(const char* text, std::string& name)
{
    const char* p = SkipBlanks(text);
    if (*p != '"')
        return 0;
    const char* close = ScanString(p + 1);
    if (!close)
        return 0;
    name = Decoded(p + 1, close);
    p = close + 1;
    while (*p && *p != ':')
        ++p;
    if (!*p)
        return 0;
    p = SkipBlanks(p + 1);
    return static_cast<int>(p - text);
}

int CZidaJson::ParseValue(CJsonNode* node, const std::string& name, const char* text, char closer)
{
    const char* p = text;
    if (p[0] == '{' && p[1] == '}')
        return 2;  // an empty object makes nothing
    if (p[0] == '{' || p[0] == '[') {
        CJsonNode* child = node->AddNode(new CJsonNode(name.c_str(), 0));
        child->m_pParent = node;
        int used = p[0] == '{' ? ParseNode(child, p) : ParseList(child, p);
        return used > 0 ? used : -1;
    }
    CJsonItem* item = node->AddItem(new CJsonItem(name.c_str(), 0));
    item->m_pParent = node;
    if (p[0] == '"') {
        const char follow[] = {',', closer, '\0'};
        Quoted q;
        if (!ReadQuoted(p, follow, &q))
            return -1;
        item->SetValue(q.begin, static_cast<size_t>(q.end - q.begin));
        if (q.escaped)
            FormatUrlLink(item);
        return static_cast<int>(q.next - text);
    }
    while (*p && *p != ',' && *p != closer)
        ++p;
    item->SetValue(text, static_cast<size_t>(p - text));
    return static_cast<int>(p - text);
}

int CZidaJson::ParseNode(CJsonNode* node, const char* text)
{
    if (!node || !text || text[0] != '{' || !text[1])
        return 0;
    DepthGuard depth(m_nDepth);
    if (depth.TooDeep())
        return 0;
    const char* p = text + 1;
    for (;;) {
        std::string name;
        int used = GetName(p, name);
        if (used == 0)
            return 0;
        p += used;
        used = ParseValue(node, name, p, '}');
        if (used < 0)
            return 0;
        p += used;
        while (*p && *p != ',' && *p != '}')
            ++p;
        if (!*p)
            return 0;
        if (*p == '}')
            return static_cast<int>(p + 1 - text);
        ++p;
        if (!*p)
            return 0;
    }
}

int CZidaJson::ParseList(CJsonNode* node, const char* text)
{
    if (!node || !text || text[0] != '[')
        return 0;
    DepthGuard depth(m_nDepth);
    if (depth.TooDeep())
        return 0;
    const char* p = SkipBlanks(text + 1);
    for (;;) {
        if (*p == ']')
            return static_cast<int>(p + 1 - text);
        if (!*p)
            return 0;
        if (*p == '{' || *p == '[') {
            // Object and list elements are named by their position among the
            // node's child nodes.
            std::string name = std::to_string(node->m_lstNode.GetCount());
            CJsonNode* child = node->AddNode(new CJsonNode(name.c_str(), 0));
            child->m_pParent = node;
            int used = *p == '{' ? ParseNode(child, p) : ParseList(child, p);
            if (used == 0)
                return 0;
            p += used;
        } else {
            int used = ParseListItem(node, p);
            if (used < 0)
                return 0;
            p += used;
        }
        p = SkipBlanks(p);
        if (*p == ',')
            p = SkipBlanks(p + 1);
    }
}

int CZidaJson::ParseListItem(CJsonNode* node, const char* text)
{
    if (!node || !text)
        return -1;
    const char* p = text;
    if (*p == '"') {
        Quoted q;
        if (!ReadQuoted(p, ",]:", &q))
            return -1;
        p = q.next;
        if (*p == ':' && q.escaped) {
            // A "name":value member, as the writer puts the items and named
            // child nodes of a list node.
            int used = ParseValue(node, Decoded(q.begin, q.end), p + 1, ']');
            if (used < 0)
                return -1;
            p += 1 + used;
        } else {
            std::string name = std::to_string(node->m_lstItem.GetCount());
            CJsonItem* item = node->AddItem(new CJsonItem(name.c_str(), 0));
            item->m_pParent = node;
            item->SetValue(q.begin, static_cast<size_t>(q.end - q.begin));
            if (q.escaped)
                FormatUrlLink(item);
        }
    } else {
        while (*p && *p != ',' && *p != ']')
            ++p;
        std::string name = std::to_string(node->m_lstItem.GetCount());
        CJsonItem* item = node->AddItem(new CJsonItem(name.c_str(), 0));
        item->m_pParent = node;
        item->SetValue(text, static_cast<size_t>(p - text));
        item->m_bString = false;
        item->m_nValue = atoi(item->m_pValue);
    }
    // Anything between an element and its separator is passed over.
    while (*p && *p != ',' && *p != ']')
        ++p;
    if (!*p)
        return -1;
    return static_cast<int>(p - text);
}

void CZidaJson::FormatUrlLink(CJsonItem* item)
{
    if (item && item->m_pValue)
        DecodeInPlace(item->m_pValue);
}

int CZidaJson::SaveToFile(const char* path)
{
    if (!m_pRoot || !path)
        return QMA_ERR_FAILED;
    std::string out = "\xEF\xBB\xBF";
    try {
        saveNode(m_pRoot, out);
    } catch (const std::bad_alloc&) {
        return QMA_ERR_FAILED;
    }
    if (out.size() > static_cast<size_t>(INT_MAX))
        return QMA_ERR_FAILED;
    CIORead writer;
    return writer.SaveFile(path, out.data(), static_cast<int>(out.size())) == 0 ? 0 : QMA_ERR_FAILED;
}

void CZidaJson::saveNode(CJsonNode* node, std::string& out)
{
    if (!node)
        return;
    bool root = node == m_pRoot;
    if (!root && node->m_pName) {
        AppendQuoted(out, node->m_pName);
        out += ':';
    }
    bool list = !root && node->m_bList;
    out += list ? '[' : '{';
    bool hasNodes = node->m_lstNode.GetCount() > 0;
    QMA_POSITION pos = node->m_lstItem.GetHeadPosition();
    while (pos) {
        CJsonItem* item = node->m_lstItem.GetNext(pos);
        AppendQuoted(out, item->m_pName);
        out += ':';
        if (item->m_bString)
            AppendQuoted(out, item->m_pValue);
        else
            out += std::to_string(item->m_nValue);
        if (pos || hasNodes)
            out += ',';
    }
    pos = node->m_lstNode.GetHeadPosition();
    while (pos) {
        saveNode(node->m_lstNode.GetNext(pos), out);
        if (pos)
            out += ',';
    }
    out += list ? ']' : '}';
}

CJsonNode* CZidaJson::FindNode(const char* name) { return m_pRoot ? m_pRoot->FindNode(name, true) : nullptr; }

CJsonNode* CZidaJson::FindNode(CJsonNode* node, const char* name)
{
    return node ? node->FindNode(name, true) : nullptr;
}

const char* CZidaJson::GetValue(CJsonNode* node, const char* name)
{
    CJsonNode* from = node ? node : m_pRoot;
    return from ? from->GetValue(name, true) : nullptr;
}

int CZidaJson::GetIntValue(CJsonNode* node, const char* name) { return atoi(GetValue(node, name)); }

int CZidaJson::atoi(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t value = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; *p; ++p) {
            int d = HexDigit(*p);
            if (d >= 0)
                value = value * 16u + static_cast<uint32_t>(d);
        }
    } else {
        uint32_t base = 10;
        if (*p == '0') {
            base = 8;
            ++p;
        }
        for (; *p >= '0' && *p <= '9'; ++p)
            value = value * base + static_cast<uint32_t>(*p - '0');
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}
