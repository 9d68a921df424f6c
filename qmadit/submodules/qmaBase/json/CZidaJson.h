// The engine's JSON document: reader and writer of engine project files and
// renderer configuration files.
//
// Format, as written and read:
// - Every value is text. The writer quotes every item value except unquoted
//   list elements read from text (written as their integer value), puts all
//   items of a node before its child nodes, and writes no whitespace. The
//   file starts with a UTF-8 byte-order mark.
// - In names and texts the writer escapes '"' and '\' and control characters
//   (\" \\ \b \f \n \r \t \u00XX); the reader decodes these and \/ and \uXXXX
//   (to UTF-8) in quoted text. An unknown escape is kept as it stands.
// - The reader drops whitespace outside quoted text, keeps unquoted values
//   verbatim as text (numbers, true, false, null), makes nothing for a member
//   whose value is {}, and reads a list as an ordinary node (list flag clear)
//   whose elements are named by position: object and list elements "0", "1"...
//   in the order of the node's child nodes, scalar elements "0", "1"... in the
//   order of its items. Unquoted list elements keep their text, get the
//   integer reader's value and a clear string flag.
// - A quoted value that begins with "{" and is not a complete escaped string
//   (files whose writer did not escape) is read by brace matching.
// - At most two characters may follow the top-level object. Nesting deeper
//   than 512 levels is refused.
//
// Typical use: ParseFile / ParseData and check for a negative result, then
// walk with FindNode and the getters (or the nodes' lists). To write, build
// nodes under m_pRoot and call SaveToFile. One thread at a time.
#pragma once

#include <string>

#include "json/CJsonNode.h"
#include "qmaCoreApi.h"

class CZidaJson {
public:
    // A document whose root is an empty node "JSONROOT".
    CZidaJson();
    virtual ~CZidaJson();

    // Reads the file through CIORead (resource-folder rule for short names,
    // byte-order mark skipped) and parses it. QMA_ERR_FAILED when no data
    // came back (missing or empty file: the tree is kept); otherwise ParseData's
    // result.
    virtual int ParseFile(const char* path);
    // Parses text (length <= 0: up to its NUL). 0 on success, -1 on failure.
    // A null text changes nothing; otherwise the tree is replaced, also on
    // failure, when it holds what was read before the fault.
    virtual int ParseData(const char* text, int length);
    // Writes the tree to path, replacing the file only once it is completely
    // written. 0, or QMA_ERR_FAILED (no tree, cannot create or write).
    virtual int SaveToFile(const char* path);
    // Reads the object at text ("{" ...) into node: the count of characters
    // through its closing "}", or 0 on failure.
    virtual int ParseNode(CJsonNode* node, const char* text);
    // Reads the list at text ("[" ...) into node: the count of characters
    // through its closing "]", or 0 on failure.
    virtual int ParseList(CJsonNode* node, const char* text);
    // Reads one scalar list element at text into node (a quoted or unquoted
    // value, or a "name":value member): the count of characters up to the
    // following "," or "]", or -1 on failure.
    virtual int ParseListItem(CJsonNode* node, const char* text);
    // Decodes the escape sequences of a quoted value read into item.
    virtual void FormatUrlLink(CJsonItem* item);
    // Destroys the tree; there is no root until the next parse. Returns 0.
    virtual int Release();
    // Reads a member name at text ("name" then ":"): the count of characters
    // up to the value, or 0 on failure.
    virtual int GetName(const char* text, std::string& name);
    // Appends node as JSON text to out.
    virtual void saveNode(CJsonNode* node, std::string& out);

    // Recursive search from the root / from node (null node: null).
    CJsonNode* FindNode(const char* name);
    CJsonNode* FindNode(CJsonNode* node, const char* name);
    // Recursive item search from node, or from the root when node is null.
    const char* GetValue(CJsonNode* node, const char* name);
    // GetValue through the integer reader; 0 when absent.
    int GetIntValue(CJsonNode* node, const char* name);

    // The integer reader: optional "-", then "0x"/"0X" hexadecimal (other
    // characters passed over), a leading "0" octal, otherwise decimal; octal
    // and decimal digits end at the first non-digit. 32-bit, wrapping.
    // Null or empty text: 0.
    static int atoi(const char* text);

    CZidaJson(const CZidaJson&) = delete;
    CZidaJson& operator=(const CZidaJson&) = delete;

    CJsonNode* m_pRoot;  // owned; null between Release and the next parse

private:
    // ParseData after the tree was released.
    int parseText(const char* text, int length);
    // Reads the value of a member called name at text into node; closer is the
    // character that ends the enclosing object or list. The count of
    // characters read, or -1 on failure.
    int ParseValue(CJsonNode* node, const std::string& name, const char* text, char closer);

    int m_nDepth;
};
