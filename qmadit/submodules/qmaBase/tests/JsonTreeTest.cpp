#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "json/CZidaJson.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

class JsonFolder {
public:
    JsonFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivo-json-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~JsonFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The document as the writer puts it in a file.
std::string Saved(CZidaJson& doc)
{
    JsonFolder dir;
    std::string path = dir.File("doc.json");
    EXPECT_EQ(doc.SaveToFile(path.c_str()), 0);
    return ReadBytes(path);
}

int Parse(CZidaJson& doc, const std::string& text)
{
    return doc.ParseData(text.c_str(), static_cast<int>(text.size()));
}

std::string Value(const CJsonNode* node, const char* name)
{
    const char* v = node ? node->GetValue(name, false) : nullptr;
    return v ? v : "<absent>";
}

std::vector<std::string> ItemNames(const CJsonNode* node)
{
    std::vector<std::string> names;
    QMA_POSITION pos = node->m_lstItem.GetHeadPosition();
    while (pos)
        names.push_back(node->m_lstItem.GetNext(pos)->m_pName);
    return names;
}

std::vector<std::string> NodeNames(const CJsonNode* node)
{
    std::vector<std::string> names;
    QMA_POSITION pos = node->m_lstNode.GetHeadPosition();
    while (pos)
        names.push_back(node->m_lstNode.GetNext(pos)->m_pName);
    return names;
}

}  // namespace

TEST(JsonTree, AcceptsAndRefusesTexts)
{
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"{}", 0},
        {"{\"a\":\"1\"}", 0},
        {"{\"a\":\"1\"}xy", 0},  // two trailing characters are tolerated
        {"{\"a\":\"1\"}xyz", -1},
        {"{\"a\":\"1\"} \r\n\t ", 0},
        {"[\"a\",\"b\"]", -1},              // the top level must be an object
        {"\xEF\xBB\xBF{\"a\":\"1\"}", -1},  // only ParseFile skips the mark
        {"{\"a\":\"1\",}", -1},             // trailing comma
        {"{\"a\":[{}]}", -1},               // empty object in a list
        {"{\"a\":[{\"k\":\"1\"},{}]}", -1},
        {"", -1},
        {"x", -1},
        {"ab", -1},
        {"}", -1},
        {"{", -1},
        {"{\"a\":1", -1},
        {"{\"a\":\"1\"", -1},
        {"{\"a\":\"1", -1},
        {"{\"a\":\"x\\\"}", -1},  // the quote is escaped: the text never ends
        {"{\"a\":{\"b\":\"1\"}", -1},
        {"{\"a\":[1,2", -1},
        {"{\"a\":[\"x\"", -1},
        {"{\"a\":\"{\"k\":1", -1},
        {"{a:1}", -1},
    };
    for (const Case& c : cases) {
        CZidaJson doc;
        EXPECT_EQ(Parse(doc, c.text), c.result) << c.text;
        EXPECT_NE(doc.m_pRoot, nullptr);
    }
}

TEST(JsonTree, EveryTruncationOfADocumentIsAnError)
{
    const std::string text = "{\"w\":\"1920\",\"name\":\"say \\\"hi\\\" \\\\ bye\",\"n\":12,"
                             "\"tracks\":[{\"id\":\"0\",\"fx\":[1,\"x\",{\"k\":\"v\"}]},{\"id\":\"1\"}],"
                             "\"cfg\":\"{\"k\":{\"j\":1}}\",\"e\":{},\"l\":[]}";
    {
        CZidaJson doc;
        ASSERT_EQ(Parse(doc, text), 0);
    }
    for (size_t n = 1; n < text.size(); ++n) {
        // An exact-size heap copy without a terminating NUL: reading past it
        // is caught by the address sanitizer.
        std::unique_ptr<char[]> cut(new char[n]);
        std::memcpy(cut.get(), text.data(), n);
        CZidaJson doc;
        EXPECT_EQ(doc.ParseData(cut.get(), static_cast<int>(n)), -1) << text.substr(0, n);
    }

    JsonFolder dir;
    WriteBytes(dir.File("cut.json"), kBom + text.substr(0, text.size() / 2));
    CZidaJson doc;
    EXPECT_EQ(doc.ParseFile(dir.File("cut.json").c_str()), -1);
}

TEST(JsonTree, DeepNestingIsRefusedWithoutCrashing)
{
    for (const char* open : {"[", "{\"a\":"}) {
        std::string text = "{\"a\":";
        for (int i = 0; i < 100000; ++i)
            text += open;
        CZidaJson doc;
        EXPECT_EQ(Parse(doc, text), -1);
    }
    std::string ok = "{\"a\":";
    for (int i = 0; i < 100; ++i)
        ok += "[";
    ok += "1" + std::string(100, ']') + "}";
    CZidaJson doc;
    EXPECT_EQ(Parse(doc, ok), 0);
}

TEST(JsonTree, WhitespaceIsDroppedOutsideQuotedTextOnly)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, " {\n \"w\" \t: 19 20 ,\"t\" : \" a  b \" ,\r\n \"o\" : { \"k\" : 1 } } "), 0);
    EXPECT_EQ(Value(doc.m_pRoot, "w"), "1920");
    EXPECT_EQ(Value(doc.m_pRoot, "t"), " a  b ");
    EXPECT_EQ(Value(doc.FindNode("o"), "k"), "1");
}

TEST(JsonTree, MemberValuesAreKeptAsText)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"n\":-12.5,\"t\":true,\"z\":null,\"q\":\"x,]}[{y:\",\"g\":\"1\"junk,"
                         "\"e\":{},\"l\":[],\"blank\":,\"last\":\"2\"}"),
              0);
    const CJsonNode* root = doc.m_pRoot;
    EXPECT_EQ(Value(root, "n"), "-12.5");
    EXPECT_EQ(Value(root, "t"), "true");
    EXPECT_EQ(Value(root, "z"), "null");
    EXPECT_EQ(Value(root, "q"), "x,]}[{y:");
    EXPECT_EQ(Value(root, "g"), "1");  // characters before the next separator are passed over
    EXPECT_EQ(Value(root, "blank"), "");
    EXPECT_EQ(Value(root, "last"), "2");
    QMA_POSITION pos = root->m_lstItem.GetHeadPosition();
    while (pos)
        EXPECT_TRUE(root->m_lstItem.GetNext(pos)->m_bString);

    EXPECT_EQ(doc.FindNode("e"), nullptr);   // {} makes nothing
    const CJsonNode* l = doc.FindNode("l");  // [] makes an empty node
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_lstNode.GetCount() + l->m_lstItem.GetCount(), 0);
    EXPECT_FALSE(l->m_bList);
    EXPECT_EQ(l->m_pParent, root);
}

TEST(JsonTree, ListsBecomeNodesNamedByPosition)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"s\":[\"a\",\"b\"],\"m\":[1,\"x\",2],\"o\":[{\"k\":1},{\"k\":2},3],"
                         "\"nc\":[{\"k\":1}{\"k\":2}],\"q\":[\"a,b\",\"c]d\",\"e\\\",f\"],"
                         "\"g\":[1,,2,],\"n\":[[1,2],[\"z\"]]}"),
              0);
    const CJsonNode* s = doc.FindNode("s");
    EXPECT_EQ(ItemNames(s), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Value(s, "0"), "a");
    EXPECT_EQ(Value(s, "1"), "b");
    EXPECT_TRUE(s->FindItem("0", false)->m_bString);

    const CJsonNode* m = doc.FindNode("m");
    const CJsonItem* m0 = m->FindItem("0", false);
    EXPECT_STREQ(m0->m_pValue, "1");
    EXPECT_FALSE(m0->m_bString);
    EXPECT_EQ(m0->m_nValue, 1);
    EXPECT_EQ(Value(m, "1"), "x");
    EXPECT_TRUE(m->FindItem("1", false)->m_bString);
    EXPECT_EQ(m->FindItem("2", false)->m_nValue, 2);

    const CJsonNode* o = doc.FindNode("o");
    EXPECT_EQ(NodeNames(o), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Value(o->FindNode("1", false), "k"), "2");
    EXPECT_EQ(o->FindNode("1", false)->m_pParent, o);
    EXPECT_EQ(Value(o, "0"), "3");

    EXPECT_EQ(NodeNames(doc.FindNode("nc")), (std::vector<std::string>{"0", "1"}));

    // Quoted elements end at their closing quote: commas, brackets and
    // escaped quotes inside them are text.
    const CJsonNode* q = doc.FindNode("q");
    EXPECT_EQ(Value(q, "0"), "a,b");
    EXPECT_EQ(Value(q, "1"), "c]d");
    EXPECT_EQ(Value(q, "2"), "e\",f");

    const CJsonNode* g = doc.FindNode("g");
    EXPECT_EQ(ItemNames(g), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Value(g, "1"), "");

    const CJsonNode* n = doc.FindNode("n");
    EXPECT_EQ(NodeNames(n), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(n->FindNode("0", false)->FindItem("1", false)->m_nValue, 2);
    EXPECT_EQ(Value(n->FindNode("1", false), "0"), "z");
}

TEST(JsonTree, EscapedTextRoundTrips)
{
    const std::vector<std::string> texts = {
        "say \"hi\"",
        "C:\\dir\\",
        "a\\\"b",
        "\\",
        "\"",
        "tab\there\nline\r\x01\x1f\b\f end",
        "{\"k\":1}",
        "{",
        "{not \"json",
        "}",
        "[\"x\",1]",
        "http://a.com/x?a=1&b=2\\u0026",
        "\xE4\xB8\xAD\xE6\x96\x87 caption",
        "",
        std::string(10000, 'v') + "\"",
    };
    CZidaJson doc;
    CJsonNode* list = doc.m_pRoot->AddNode(new CJsonNode("list", 0));
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string name = "k" + std::to_string(i) + (i % 2 ? "\"q" : "");
        doc.m_pRoot->AddStrItem(name.c_str(), texts[i].c_str());
        list->AddNode(new CJsonNode(nullptr, 0))->AddStrItem("v", texts[i].c_str());
    }
    list->m_bList = true;
    doc.m_pRoot->AddStrItem("", "empty name");

    std::string file = Saved(doc);
    EXPECT_NE(file.find("\"k0\":\"say \\\"hi\\\"\""), std::string::npos);
    EXPECT_NE(file.find("\"k1\\\"q\":\"C:\\\\dir\\\\\""), std::string::npos);
    EXPECT_EQ(file.find('\n'), std::string::npos);

    CZidaJson back;
    ASSERT_EQ(Parse(back, file.substr(kBom.size())), 0);
    const CJsonNode* backList = back.FindNode("list");
    ASSERT_NE(backList, nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string name = "k" + std::to_string(i) + (i % 2 ? "\"q" : "");
        EXPECT_TRUE(Value(back.m_pRoot, name.c_str()) == texts[i]) << name;
        EXPECT_TRUE(Value(backList->FindNode(std::to_string(i).c_str(), false), "v") == texts[i]) << name;
    }
    EXPECT_EQ(Value(back.m_pRoot, ""), "empty name");

    // Once read, the document saves to a text that reads back to itself.
    std::string second = Saved(back);
    CZidaJson third;
    ASSERT_EQ(Parse(third, second.substr(kBom.size())), 0);
    EXPECT_TRUE(Saved(third) == second);
}

TEST(JsonTree, ReadsStandardEscapes)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"u\":\"http:\\/\\/a.com\\/x?a=1\\u0026b=2\",\"p\":\"a\\/b\","
                         "\"z\":\"\\u4e2d\\ud83d\\ude00\\u00e9\",\"bad\":\"\\q\\u12\\ud800x\","
                         "\"nul\":\"a\\u0000b\",\"l\":[\"\\\"x\\\"\"]}"),
              0);
    EXPECT_EQ(Value(doc.m_pRoot, "u"), "http://a.com/x?a=1&b=2");
    EXPECT_EQ(Value(doc.m_pRoot, "p"), "a/b");
    EXPECT_EQ(Value(doc.m_pRoot, "z"), "\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(Value(doc.m_pRoot, "bad"), "\\q\\u12\xEF\xBF\xBDx");
    EXPECT_EQ(Value(doc.m_pRoot, "nul"), "a\\u0000b");
    EXPECT_EQ(Value(doc.FindNode("l"), "0"), "\"x\"");
}

TEST(JsonTree, ReadsObjectTextWrittenWithoutEscapes)
{
    // Files whose writer did not escape keep an object text with its quotes
    // as they stand; it is read by brace matching.
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"cfg\":\"{\"k\":{\"j\":\"1\"},\"m\":2}\",\"n\":\"2\","
                         "\"l\":[\"{\"a\":1}\",\"b\"]}"),
              0);
    EXPECT_EQ(Value(doc.m_pRoot, "cfg"), "{\"k\":{\"j\":\"1\"},\"m\":2}");
    EXPECT_EQ(Value(doc.m_pRoot, "n"), "2");
    EXPECT_EQ(Value(doc.FindNode("l"), "0"), "{\"a\":1}");
    EXPECT_EQ(Value(doc.FindNode("l"), "1"), "b");

    // Written back escaped, the text still reads back unchanged.
    std::string file = Saved(doc);
    CZidaJson back;
    ASSERT_EQ(Parse(back, file.substr(kBom.size())), 0);
    EXPECT_EQ(Value(back.m_pRoot, "cfg"), "{\"k\":{\"j\":\"1\"},\"m\":2}");
}

TEST(JsonTree, WritesItemsFirstAndListsInBrackets)
{
    CZidaJson doc;
    CJsonNode* tracks = new CJsonNode("tracks", 0, true);
    doc.m_pRoot->AddNode(tracks);
    doc.m_pRoot->AddIntItem("w", 1920);
    tracks->AddNode(new CJsonNode(nullptr, 0))->AddIntItem("id", 0);
    EXPECT_EQ(Saved(doc), kBom + "{\"w\":\"1920\",\"tracks\":[{\"id\":\"0\"}]}");

    CZidaJson back;
    ASSERT_EQ(Parse(back, "{\"w\":\"1920\",\"tracks\":[{\"id\":\"0\"}]}"), 0);
    EXPECT_EQ(Value(back.m_pRoot, "w"), "1920");
    EXPECT_TRUE(back.m_pRoot->FindItem("w", false)->m_bString);
    const CJsonNode* backTracks = back.FindNode("tracks");
    ASSERT_NE(backTracks, nullptr);
    EXPECT_FALSE(backTracks->m_bList);
    EXPECT_EQ(Value(backTracks->FindNode("0", false), "id"), "0");

    // Items and named nodes put directly in a list node read back by name.
    CZidaJson named;
    CJsonNode* list = named.m_pRoot->AddNode(new CJsonNode("l", 0, true));
    list->AddStrItem("a", "1");
    list->AddNode(new CJsonNode("n", 0))->AddStrItem("k", "v");
    std::string file = Saved(named);
    EXPECT_EQ(file, kBom + "{\"l\":[\"a\":\"1\",\"n\":{\"k\":\"v\"}]}");
    CZidaJson namedBack;
    ASSERT_EQ(Parse(namedBack, file.substr(kBom.size())), 0);
    EXPECT_EQ(Value(namedBack.FindNode("l"), "a"), "1");
    EXPECT_EQ(Value(namedBack.FindNode("n"), "k"), "v");
}

TEST(JsonTree, ReadDocumentSavesListsAsObjects)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"w\":1920,\"l\":[7,\"x\",{\"k\":true}],\"o\":{\"k\":\"v\"}}"), 0);
    std::string file = Saved(doc);
    EXPECT_EQ(file, kBom + "{\"w\":\"1920\",\"l\":{\"0\":7,\"1\":\"x\",\"0\":{\"k\":\"true\"}},"
                           "\"o\":{\"k\":\"v\"}}");
    // Read again, the unquoted element has become an ordinary member.
    JsonFolder dir;
    WriteBytes(dir.File("doc.json"), file);
    CZidaJson again;
    EXPECT_EQ(again.ParseFile(nullptr), QMA_ERR_FAILED);
    ASSERT_EQ(again.ParseFile(dir.File("doc.json").c_str()), 0);
    EXPECT_EQ(Saved(again), kBom + "{\"w\":\"1920\",\"l\":{\"0\":\"7\",\"1\":\"x\",\"0\":{\"k\":\"true\"}},"
                                   "\"o\":{\"k\":\"v\"}}");
}

TEST(JsonTree, LookupsReturnTheFirstMatchDepthFirst)
{
    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"x\":\"root\",\"p\":{\"n\":{\"id\":\"deep\",\"x\":\"p1\"}},"
                         "\"n\":{\"id\":\"shallow\"},\"n\":{\"id\":\"second\"},\"x\":\"dup\"}"),
              0);
    EXPECT_STREQ(doc.FindNode("n")->GetValue("id", false), "deep");
    EXPECT_STREQ(doc.m_pRoot->FindNode("n", false)->GetValue("id", false), "shallow");
    EXPECT_STREQ(doc.GetValue(nullptr, "x"), "root");
    EXPECT_STREQ(doc.GetValue(doc.FindNode("p"), "x"), "p1");
    EXPECT_STREQ(doc.GetValue(nullptr, "id"), "deep");
    EXPECT_EQ(doc.m_pRoot->FindItem("id", false), nullptr);
    EXPECT_EQ(doc.FindNode(nullptr, "n"), nullptr);
    EXPECT_EQ(doc.FindNode(nullptr), nullptr);
    EXPECT_EQ(doc.FindNode("JSONROOT"), nullptr);
}

TEST(JsonTree, IntegerReaderAndTypedGetters)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},      {"-7", -7}, {"017", 15}, {"-0x1A", -26}, {"0XfF", 255},     {"0x", 0},
        {"0x1g2", 18},   {"", 0},    {"-", 0},    {"0", 0},       {"4294967297", 1}, {"2147483648", INT32_MIN},
        {"1.500000", 1}, {"abc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZidaJson::atoi(c.text), c.value) << c.text;
    EXPECT_EQ(CZidaJson::atoi(nullptr), 0);

    CZidaJson doc;
    ASSERT_EQ(Parse(doc, "{\"i\":\"017\",\"h\":\"-0x1A\",\"d\":\"2.5\",\"t\":\"true\","
                         "\"T\":\"True\",\"one\":1,\"o\":{\"deep\":\"9\"}}"),
              0);
    const CJsonNode* root = doc.m_pRoot;
    EXPECT_EQ(root->GetIntValue("i", false, -1), 15);
    EXPECT_EQ(doc.GetIntValue(nullptr, "h"), -26);
    EXPECT_EQ(doc.GetIntValue(nullptr, "missing"), 0);
    EXPECT_DOUBLE_EQ(root->GetDoubleValue("d", false, 0), 2.5);
    EXPECT_TRUE(root->GetBoolValue("t", false, false));
    EXPECT_FALSE(root->GetBoolValue("T", false, true));
    EXPECT_FALSE(root->GetBoolValue("one", false, true));
    EXPECT_TRUE(root->GetBoolValue("missing", false, true));
    EXPECT_EQ(root->GetIntValue("deep", false, -1), -1);
    EXPECT_EQ(root->GetIntValue("deep", true, -1), 9);
    EXPECT_STREQ(root->GetValue("missing", true, "def"), "def");

    // An item without text yields the default too.
    CJsonNode node("n", 0);
    node.AddItem(new CJsonItem("bare", 0));
    EXPECT_STREQ(node.GetValue("bare", false, "def"), "def");
    EXPECT_EQ(node.GetIntValue("bare", false, 5), 5);
}

TEST(JsonTree, EditingNodesAndItems)
{
    CJsonNode node("name-and-more", 4);
    EXPECT_STREQ(node.m_pName, "name");
    EXPECT_EQ(node.AddIntItem(nullptr, 1), nullptr);
    EXPECT_EQ(node.AddStrItem("s", nullptr), nullptr);

    node.AddIntItem("i", -5);
    node.AddDblItem("d", 1.5);
    node.AddStrItem("s", "one");
    node.AddStrItem("s", "two");
    node.AddDblItem("huge", 1e300);
    CJsonNode* child = node.AddNode(new CJsonNode("c", 0));
    child->AddStrItem("s", "inner");
    node.AddNode(new CJsonNode("c", 0))->AddStrItem("s", "second");

    EXPECT_EQ(Value(&node, "i"), "-5");
    EXPECT_EQ(node.FindItem("i", false)->m_nValue, 0);
    EXPECT_TRUE(node.FindItem("i", false)->m_bString);
    EXPECT_EQ(Value(&node, "d"), "1.500000");
    EXPECT_DOUBLE_EQ(node.GetDoubleValue("huge", false, 0), 1e300);

    node.ModIntItem("i", 77);
    EXPECT_EQ(Value(&node, "i"), "77");
    EXPECT_EQ(node.FindItem("i", false)->m_nValue, 77);
    node.ModDblItem("d", -0.25);
    EXPECT_EQ(Value(&node, "d"), "-0.250000");
    node.ModStrItem("s", "changed");
    EXPECT_EQ(ItemNames(&node), (std::vector<std::string>{"i", "d", "s", "s", "huge"}));
    EXPECT_STREQ(node.m_lstItem.Get(node.m_lstItem.GetPosition(2))->m_pValue, "changed");
    EXPECT_STREQ(node.m_lstItem.Get(node.m_lstItem.GetPosition(3))->m_pValue, "two");
    node.ModStrItem("nothing", "x");  // no such item: nothing happens

    node.DelItem("s");
    EXPECT_EQ(Value(&node, "s"), "two");
    node.DelNode("c");
    EXPECT_EQ(node.m_lstNode.GetCount(), 1);
    EXPECT_STREQ(node.FindNode("c", false)->GetValue("s", false), "second");
    child = node.FindNode("c", false);
    child->DelItem("missing");
    node.DelItem("inner");  // items of child nodes are not searched
    EXPECT_EQ(child->m_lstItem.GetCount(), 1);

    CJsonNode unnamed(nullptr, 0);
    EXPECT_EQ(unnamed.m_pName, nullptr);
    unnamed.initParam("abcdef", 3);
    EXPECT_STREQ(unnamed.m_pName, "abc");
}

TEST(JsonTree, DocumentLifecycle)
{
    CZidaJson doc;
    ASSERT_NE(doc.m_pRoot, nullptr);
    EXPECT_STREQ(doc.m_pRoot->m_pName, "JSONROOT");
    ASSERT_EQ(Parse(doc, "{\"a\":\"1\"}"), 0);

    EXPECT_EQ(doc.ParseData(nullptr, 0), -1);  // null text: the tree stays
    EXPECT_STREQ(doc.GetValue(nullptr, "a"), "1");

    JsonFolder dir;
    EXPECT_EQ(doc.ParseFile(dir.File("missing.json").c_str()), QMA_ERR_FAILED);
    WriteBytes(dir.File("empty.json"), "");
    EXPECT_EQ(doc.ParseFile(dir.File("empty.json").c_str()), QMA_ERR_FAILED);
    EXPECT_STREQ(doc.GetValue(nullptr, "a"), "1");  // no data: the tree stays
    WriteBytes(dir.File("bom.json"), kBom);
    EXPECT_EQ(doc.ParseFile(dir.File("bom.json").c_str()), -1);

    // A failed parse keeps what was read before the fault.
    EXPECT_EQ(Parse(doc, "{\"b\":\"2\",\"c\":{\"d\":\"3\"},\"e\":"), -1);
    EXPECT_STREQ(doc.GetValue(nullptr, "b"), "2");
    EXPECT_STREQ(doc.GetValue(nullptr, "d"), "3");
    EXPECT_EQ(doc.GetValue(nullptr, "a"), nullptr);

    // The given length bounds the text.
    EXPECT_EQ(doc.ParseData("{\"a\":\"1\"}garbage", 9), 0);

    EXPECT_EQ(doc.Release(), 0);
    EXPECT_EQ(doc.m_pRoot, nullptr);
    EXPECT_EQ(doc.FindNode("c"), nullptr);
    EXPECT_EQ(doc.GetValue(nullptr, "b"), nullptr);
    EXPECT_EQ(doc.GetIntValue(nullptr, "b"), 0);
    EXPECT_EQ(doc.SaveToFile(dir.File("out.json").c_str()), QMA_ERR_FAILED);

    ASSERT_EQ(Parse(doc, "{}"), 0);
    EXPECT_EQ(doc.m_pRoot->m_lstItem.GetCount() + doc.m_pRoot->m_lstNode.GetCount(), 0);
    EXPECT_EQ(doc.SaveToFile(dir.File("no/such/dir.json").c_str()), QMA_ERR_FAILED);
    EXPECT_EQ(Saved(doc), kBom + "{}");
}
