// Nodes and items of the engine's JSON tree (see CZidaJson.h for the format).
//
// A CJsonNode is an object or a list; its leaves are named text values,
// CJsonItem. Every value is kept as text; the typed getters convert on demand.
// A node owns its child nodes and items (destroying it destroys the subtree);
// both lists keep insertion order. Names compare byte for byte, duplicates are
// allowed and every lookup returns the first match. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/CObjectList.h"

class CJsonNode;

class CJsonItem {
public:
    // The name is the first length bytes of name, or all of it when length
    // is 0 or less; a null name leaves the item unnamed. No text yet.
    CJsonItem(const char* name, int length);
    virtual ~CJsonItem();

    // Replaces the text with a copy of value (null: no text).
    void SetValue(const char* value);
    void SetValue(const char* value, size_t length);

    CJsonItem(const CJsonItem&) = delete;
    CJsonItem& operator=(const CJsonItem&) = delete;

    char* m_pName;         // owned, or null
    CJsonNode* m_pParent;  // set by the reader; null for items built by callers
    char* m_pValue;        // owned text, or null
    // Set for every quoted value. The reader clears it only for unquoted list
    // elements, which the writer then writes as m_nValue, unquoted.
    bool m_bString;
    int32_t m_nValue;
};

class CJsonNode {
public:
    // Name as for CJsonItem; a null name makes an unnamed node (list elements).
    CJsonNode(const char* name, int length);
    // bList: written with "[" and "]". The reader never sets it.
    CJsonNode(const char* name, int length, bool bList);
    virtual ~CJsonNode();

    // Gives the node its name (same rules as the constructor).
    void initParam(const char* name, int length);

    // Append at the tail and take ownership; the parent field is left alone.
    // Return the object passed.
    virtual CJsonNode* AddNode(CJsonNode* node);
    virtual CJsonItem* AddItem(CJsonItem* item);
    // Append an item whose text is value formatted with "%d" / "%.6f", or a
    // copy of text. A null name (or null text) adds nothing and returns null.
    virtual CJsonItem* AddIntItem(const char* name, int value);
    virtual CJsonItem* AddDblItem(const char* name, double value);
    virtual CJsonItem* AddStrItem(const char* name, const char* text);
    // Remove and destroy the first direct child node / own item of that name.
    virtual void DelNode(const char* name);
    virtual void DelItem(const char* name);
    // Change the text of the first own item of that name; nothing when none.
    // ModIntItem also sets its integer value. The string flag is kept.
    virtual void ModIntItem(const char* name, int value);
    virtual void ModDblItem(const char* name, double value);
    virtual void ModStrItem(const char* name, const char* text);

    // First child node with that name; recursive: depth first, each child's
    // subtree before the next child. Unnamed nodes never match.
    CJsonNode* FindNode(const char* name, bool recursive) const;
    // First item with that name: own items first, then (recursive) each
    // child node in order, searched the same way.
    CJsonItem* FindItem(const char* name, bool recursive) const;

    // Getters: a missing item or a missing text yields null / the default.
    const char* GetValue(const char* name, bool recursive) const;
    const char* GetValue(const char* name, bool recursive, const char* def) const;
    int GetIntValue(const char* name, bool recursive, int def) const;
    double GetDoubleValue(const char* name, bool recursive, double def) const;
    // True exactly when the text is "true".
    bool GetBoolValue(const char* name, bool recursive, bool def) const;

    CJsonNode(const CJsonNode&) = delete;
    CJsonNode& operator=(const CJsonNode&) = delete;

    char* m_pName;         // owned, or null
    CJsonNode* m_pParent;  // set by the reader; null for nodes built by callers
    bool m_bList;
    CObjectList<CJsonNode> m_lstNode;  // child nodes, owned
    CObjectList<CJsonItem> m_lstItem;  // items, owned
};
