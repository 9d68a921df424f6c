#include "json/CJsonNode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json/CZidaJson.h"

namespace {

// Owned copy of the first length bytes of text (all of it when length <= 0),
// never reading past a NUL; null for a null text.
char* CopyName(const char* text, int length)
{
    if (!text)
        return nullptr;
    size_t n = length > 0 ? strnlen(text, static_cast<size_t>(length)) : std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

std::string FormatInt(int value) { return std::to_string(value); }

std::string FormatDouble(double value)
{
    // Sized by a first pass: huge magnitudes print hundreds of digits.
    int n = std::snprintf(nullptr, 0, "%.6f", value);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.6f", value);
    text.resize(static_cast<size_t>(n));
    return text;
}

template <class T>
T* FindOwn(const CObjectList<T>& list, const char* name, QMA_POSITION* at)
{
    if (!name)
        return nullptr;
    QMA_POSITION pos = list.GetHeadPosition();
    while (pos) {
        QMA_POSITION here = pos;
        T* obj = list.GetNext(pos);
        if (SameName(obj->m_pName, name)) {
            if (at)
                *at = here;
            return obj;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- CJsonItem

CJsonItem::CJsonItem(const char* name, int length)
    : m_pName(CopyName(name, length)), m_pParent(nullptr), m_pValue(nullptr), m_bString(true), m_nValue(0)
{}

CJsonItem::~CJsonItem()
{
    delete[] m_pName;
    delete[] m_pValue;
}

void CJsonItem::SetValue(const char* value) { SetValue(value, value ? std::strlen(value) : 0); }

void CJsonItem::SetValue(const char* value, size_t length)
{
    char* copy = nullptr;
    if (value) {
        copy = new char[length + 1];
        std::memcpy(copy, value, length);
        copy[length] = '\0';
    }
    delete[] m_pValue;
    m_pValue = copy;
}

// ---------------------------------------------------------------- CJsonNode

CJsonNode::CJsonNode(const char* name, int length) : CJsonNode(name, length, false) {}

CJsonNode::CJsonNode(const char* name, int length, bool bList)
    : m_pName(CopyName(name, length)), m_pParent(nullptr), m_bList(bList), m_lstNode(10), m_lstItem(10)
{}

CJsonNode::~CJsonNode()
{
    while (CJsonItem* item = m_lstItem.RemoveHead())
        delete item;
    while (CJsonNode* node = m_lstNode.RemoveHead())
        delete node;
    delete[] m_pName;
}

void CJsonNode::initParam(const char* name, int length)
{
    char* copy = CopyName(name, length);
    delete[] m_pName;
    m_pName = copy;
}

CJsonNode* CJsonNode::AddNode(CJsonNode* node)
{
    if (node)
        m_lstNode.AddTail(node);
    return node;
}

CJsonItem* CJsonNode::AddItem(CJsonItem* item)
{
    if (item)
        m_lstItem.AddTail(item);
    return item;
}

CJsonItem* CJsonNode::AddIntItem(const char* name, int value)
{
    if (!name)
        return nullptr;
    CJsonItem* item = new CJsonItem(name, 0);
    item->SetValue(FormatInt(value).c_str());
    return AddItem(item);
}

CJsonItem* CJsonNode::AddDblItem(const char* name, double value)
{
    if (!name)
        return nullptr;
    CJsonItem* item = new CJsonItem(name, 0);
    item->SetValue(FormatDouble(value).c_str());
    return AddItem(item);
}

CJsonItem* CJsonNode::AddStrItem(const char* name, const char* text)
{
    if (!name || !text)
        return nullptr;
    CJsonItem* item = new CJsonItem(name, 0);
    item->SetValue(text);
    return AddItem(item);
}

void CJsonNode::DelNode(const char* name)
{
    QMA_POSITION at = nullptr;
    if (CJsonNode* node = FindOwn(m_lstNode, name, &at)) {
        m_lstNode.Remove(at);
        delete node;
    }
}

void CJsonNode::DelItem(const char* name)
{
    QMA_POSITION at = nullptr;
    if (CJsonItem* item = FindOwn(m_lstItem, name, &at)) {
        m_lstItem.Remove(at);
        delete item;
    }
}

void CJsonNode::ModIntItem(const char* name, int value)
{
    if (CJsonItem* item = FindOwn(m_lstItem, name, nullptr)) {
        item->SetValue(FormatInt(value).c_str());
        item->m_nValue = value;
    }
}

void CJsonNode::ModDblItem(const char* name, double value)
{
    if (CJsonItem* item = FindOwn(m_lstItem, name, nullptr))
        item->SetValue(FormatDouble(value).c_str());
}

void CJsonNode::ModStrItem(const char* name, const char* text)
{
    if (CJsonItem* item = FindOwn(m_lstItem, name, nullptr))
        item->SetValue(text);
}

CJsonNode* CJsonNode::FindNode(const char* name, bool recursive) const
{
    if (!name)
        return nullptr;
    QMA_POSITION pos = m_lstNode.GetHeadPosition();
    while (pos) {
        CJsonNode* child = m_lstNode.GetNext(pos);
        if (SameName(child->m_pName, name))
            return child;
        if (recursive) {
            if (CJsonNode* found = child->FindNode(name, true))
                return found;
        }
    }
    return nullptr;
}

CJsonItem* CJsonNode::FindItem(const char* name, bool recursive) const
{
    if (!name)
        return nullptr;
    if (CJsonItem* item = FindOwn(m_lstItem, name, nullptr))
        return item;
    if (!recursive)
        return nullptr;
    QMA_POSITION pos = m_lstNode.GetHeadPosition();
    while (pos) {
        if (CJsonItem* found = m_lstNode.GetNext(pos)->FindItem(name, true))
            return found;
    }
    return nullptr;
}

const char* CJsonNode::GetValue(const char* name, bool recursive) const
{
    CJsonItem* item = FindItem(name, recursive);
    return item ? item->m_pValue : nullptr;
}

const char* CJsonNode::GetValue(const char* name, bool recursive, const char* def) const
{
    const char* value = GetValue(name, recursive);
    return value ? value : def;
}

int CJsonNode::GetIntValue(const char* name, bool recursive, int def) const
{
    const char* value = GetValue(name, recursive);
    return value ? CZidaJson::atoi(value) : def;
}

double CJsonNode::GetDoubleValue(const char* name, bool recursive, double def) const
{
    const char* value = GetValue(name, recursive);
    return value ? std::atof(value) : def;
}

bool CJsonNode::GetBoolValue(const char* name, bool recursive, bool def) const
{
    const char* value = GetValue(name, recursive);
    return value ? std::strcmp(value, "true") == 0 : def;
}
