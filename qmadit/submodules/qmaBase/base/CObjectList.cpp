#include "base/CObjectList.h"

CBaseList::CBaseList(int nCacheCapacity) : m_nCacheCapacity(nCacheCapacity < 0 ? 0 : nCacheCapacity) {}

CBaseList::~CBaseList()
{
    RemoveAll();
    while (m_pCache) {
        QMA_LIST_NODE* p = m_pCache;
        m_pCache = p->pNext;
        delete p;
    }
    m_nCached = 0;
}

void CBaseList::RemoveAll()
{
    QMA_LIST_NODE* p = m_pHead;
    while (p) {
        QMA_LIST_NODE* next = p->pNext;
        delete p;
        p = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

QMA_LIST_NODE* CBaseList::allocNode(void* pObject)
{
    QMA_LIST_NODE* p;
    if (m_pCache) {
        p = m_pCache;
        m_pCache = p->pNext;
        m_nCached--;
    } else {
        p = new QMA_LIST_NODE;
    }
    p->pPrev = p->pNext = nullptr;
    p->pObject = pObject;
    return p;
}

void CBaseList::releaseNode(QMA_LIST_NODE* pNode)
{
    if (m_nCached < m_nCacheCapacity) {
        pNode->pPrev = nullptr;
        pNode->pObject = nullptr;
        pNode->pNext = m_pCache;
        m_pCache = pNode;
        m_nCached++;
    } else {
        delete pNode;
    }
}

void CBaseList::unlink(QMA_LIST_NODE* p)
{
    if (p->pPrev)
        p->pPrev->pNext = p->pNext;
    else
        m_pHead = p->pNext;
    if (p->pNext)
        p->pNext->pPrev = p->pPrev;
    else
        m_pTail = p->pPrev;
    p->pPrev = p->pNext = nullptr;
    m_nCount--;
}

void CBaseList::insertAfter(QMA_LIST_NODE* pAt, QMA_LIST_NODE* p)
{
    if (!pAt) {
        p->pPrev = nullptr;
        p->pNext = m_pHead;
        if (m_pHead)
            m_pHead->pPrev = p;
        else
            m_pTail = p;
        m_pHead = p;
    } else {
        p->pPrev = pAt;
        p->pNext = pAt->pNext;
        if (pAt->pNext)
            pAt->pNext->pPrev = p;
        else
            m_pTail = p;
        pAt->pNext = p;
    }
    m_nCount++;
}

void CBaseList::insertBefore(QMA_LIST_NODE* pAt, QMA_LIST_NODE* p)
{
    if (!pAt) {
        p->pNext = nullptr;
        p->pPrev = m_pTail;
        if (m_pTail)
            m_pTail->pNext = p;
        else
            m_pHead = p;
        m_pTail = p;
    } else {
        p->pNext = pAt;
        p->pPrev = pAt->pPrev;
        if (pAt->pPrev)
            pAt->pPrev->pNext = p;
        else
            m_pHead = p;
        pAt->pPrev = p;
    }
    m_nCount++;
}

QMA_POSITION CBaseList::GetPosition(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    QMA_LIST_NODE* p = m_pHead;
    while (nIndex-- > 0)
        p = p->pNext;
    return p;
}

void* CBaseList::GetNextI(QMA_POSITION& pos) const
{
    if (!pos)
        return nullptr;
    void* obj = pos->pObject;
    pos = pos->pNext;
    return obj;
}

void* CBaseList::GetPrevI(QMA_POSITION& pos) const
{
    if (!pos)
        return nullptr;
    void* obj = pos->pObject;
    pos = pos->pPrev;
    return obj;
}

QMA_POSITION CBaseList::FindI(const void* pObject) const
{
    for (QMA_LIST_NODE* p = m_pHead; p; p = p->pNext)
        if (p->pObject == pObject)
            return p;
    return nullptr;
}

void* CBaseList::RemoveHeadI() { return RemoveI(m_pHead); }

void* CBaseList::RemoveTailI() { return RemoveI(m_pTail); }

void* CBaseList::RemoveI(QMA_POSITION pos)
{
    if (!pos)
        return nullptr;
    void* obj = pos->pObject;
    unlink(pos);
    releaseNode(pos);
    return obj;
}

bool CBaseList::RemoveObject(const void* pObject)
{
    if (!pObject)
        return false;
    QMA_POSITION pos = FindI(pObject);
    if (!pos)
        return false;
    RemoveI(pos);
    return true;
}

QMA_POSITION CBaseList::AddTailI(void* pObject)
{
    QMA_LIST_NODE* p = allocNode(pObject);
    insertBefore(nullptr, p);
    return p;
}

QMA_POSITION CBaseList::AddHeadI(void* pObject)
{
    QMA_LIST_NODE* p = allocNode(pObject);
    insertAfter(nullptr, p);
    return p;
}

QMA_POSITION CBaseList::AddAfterI(QMA_POSITION pos, void* pObject)
{
    QMA_LIST_NODE* p = allocNode(pObject);
    insertAfter(pos, p);
    return p;
}

QMA_POSITION CBaseList::AddBeforeI(QMA_POSITION pos, void* pObject)
{
    QMA_LIST_NODE* p = allocNode(pObject);
    insertBefore(pos, p);
    return p;
}

bool CBaseList::AddTail(const CBaseList* pList)
{
    if (!pList)
        return true;
    // Walk by count so that adding a list to itself stays finite.
    QMA_LIST_NODE* p = pList->m_pHead;
    for (int n = pList->m_nCount; n > 0 && p; --n, p = p->pNext)
        AddTailI(p->pObject);
    return true;
}

bool CBaseList::AddHead(const CBaseList* pList)
{
    if (!pList)
        return true;
    QMA_LIST_NODE* p = pList->m_pTail;
    for (int n = pList->m_nCount; n > 0 && p; --n, p = p->pPrev)
        AddHeadI(p->pObject);
    return true;
}

bool CBaseList::AddAfter(QMA_POSITION pos, const CBaseList* pList)
{
    if (!pList)
        return true;
    QMA_LIST_NODE* p = pList->m_pHead;
    for (int n = pList->m_nCount; n > 0 && p; --n, p = p->pNext)
        pos = AddAfterI(pos, p->pObject);
    return true;
}

bool CBaseList::AddBefore(QMA_POSITION pos, const CBaseList* pList)
{
    if (!pList)
        return true;
    QMA_LIST_NODE* p = pList->m_pHead;
    for (int n = pList->m_nCount; n > 0 && p; --n, p = p->pNext)
        AddBeforeI(pos, p->pObject);
    return true;
}

bool CBaseList::MoveToTail(QMA_POSITION pos, CBaseList* pList)
{
    if (!pos || !pList || pList == this)
        return true;
    QMA_LIST_NODE* stop = pos->pNext;
    while (m_pHead && m_pHead != stop) {
        QMA_LIST_NODE* p = m_pHead;
        unlink(p);
        pList->insertBefore(nullptr, p);
    }
    return true;
}

bool CBaseList::MoveToHead(QMA_POSITION pos, CBaseList* pList)
{
    if (!pos || !pList || pList == this)
        return true;
    QMA_LIST_NODE* stop = pos->pPrev;
    while (m_pTail && m_pTail != stop) {
        QMA_LIST_NODE* p = m_pTail;
        unlink(p);
        pList->insertAfter(nullptr, p);
    }
    return true;
}

void CBaseList::Reverse()
{
    QMA_LIST_NODE* p = m_pHead;
    while (p) {
        QMA_LIST_NODE* next = p->pNext;
        p->pNext = p->pPrev;
        p->pPrev = next;
        p = next;
    }
    QMA_LIST_NODE* t = m_pHead;
    m_pHead = m_pTail;
    m_pTail = t;
}
