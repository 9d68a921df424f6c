// Ordered container of object pointers: a doubly linked list addressed
// through positions (its nodes), with a per-list cache of free nodes so that
// queue-like use allocates nothing once the cache is warm. The list never
// owns the objects it holds. Not thread-safe: users guard shared lists.
#pragma once

#include <cstdint>

struct QMA_LIST_NODE {
    QMA_LIST_NODE* pPrev;
    QMA_LIST_NODE* pNext;
    void* pObject;
};

// A position is a node of the list, or null for "none".
typedef QMA_LIST_NODE* QMA_POSITION;

class CBaseList {
public:
    explicit CBaseList(int nCacheCapacity = 10);
    virtual ~CBaseList();

    CBaseList(const CBaseList&) = delete;
    CBaseList& operator=(const CBaseList&) = delete;

    // Frees every node of the list (not into the cache); the cache is kept.
    void RemoveAll();

    QMA_POSITION GetHeadPositionI() const { return m_pHead; }
    QMA_POSITION GetTailPositionI() const { return m_pTail; }
    int GetCountI() const { return m_nCount; }

    // Position of the 0-based index from the head; null when out of range.
    QMA_POSITION GetPosition(int nIndex) const;

    // Object at pos; pos moves to the next (previous) node, null past the end.
    void* GetNextI(QMA_POSITION& pos) const;
    void* GetPrevI(QMA_POSITION& pos) const;
    void* GetI(QMA_POSITION pos) const { return pos ? pos->pObject : nullptr; }
    QMA_POSITION FindI(const void* pObject) const;

    void* RemoveHeadI();
    void* RemoveTailI();
    void* RemoveI(QMA_POSITION pos);
    // Removes the first node holding the object; false when none (or null).
    bool RemoveObject(const void* pObject);

    QMA_POSITION AddTailI(void* pObject);
    QMA_POSITION AddHeadI(void* pObject);
    // Null position: insert at the head (AddAfterI) or at the tail (AddBeforeI).
    QMA_POSITION AddAfterI(QMA_POSITION pos, void* pObject);
    QMA_POSITION AddBeforeI(QMA_POSITION pos, void* pObject);

    // Copy every object of pList in its order; pList is unchanged.
    bool AddTail(const CBaseList* pList);
    bool AddHead(const CBaseList* pList);
    bool AddAfter(QMA_POSITION pos, const CBaseList* pList);
    bool AddBefore(QMA_POSITION pos, const CBaseList* pList);

    // Move nodes head..pos to the tail of pList / pos..tail to the head of pList.
    bool MoveToTail(QMA_POSITION pos, CBaseList* pList);
    bool MoveToHead(QMA_POSITION pos, CBaseList* pList);

    void Reverse();

    // Number of free nodes held in the cache.
    int GetCachedCount() const { return m_nCached; }

protected:
    QMA_LIST_NODE* allocNode(void* pObject);
    void releaseNode(QMA_LIST_NODE* pNode);
    void unlink(QMA_LIST_NODE* pNode);
    void insertAfter(QMA_LIST_NODE* pAt, QMA_LIST_NODE* pNode);   // pAt null: at the head
    void insertBefore(QMA_LIST_NODE* pAt, QMA_LIST_NODE* pNode);  // pAt null: at the tail

    QMA_LIST_NODE* m_pHead = nullptr;
    QMA_LIST_NODE* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nCacheCapacity;
    int m_nCached = 0;
    QMA_LIST_NODE* m_pCache = nullptr;
};

// Typed form used throughout the engine.
template <class T>
class CObjectList : public CBaseList {
public:
    explicit CObjectList(int nCacheCapacity = 10) : CBaseList(nCacheCapacity) {}

    T* GetNext(QMA_POSITION& pos) const { return static_cast<T*>(GetNextI(pos)); }
    T* GetPrev(QMA_POSITION& pos) const { return static_cast<T*>(GetPrevI(pos)); }
    T* Get(QMA_POSITION pos) const { return static_cast<T*>(GetI(pos)); }
    T* GetHead() const { return Get(m_pHead); }
    T* GetTail() const { return Get(m_pTail); }
    QMA_POSITION Find(const T* p) const { return FindI(p); }
    T* RemoveHead() { return static_cast<T*>(RemoveHeadI()); }
    T* RemoveTail() { return static_cast<T*>(RemoveTailI()); }
    T* Remove(QMA_POSITION pos) { return static_cast<T*>(RemoveI(pos)); }
    QMA_POSITION AddTail(T* p) { return AddTailI(p); }
    QMA_POSITION AddHead(T* p) { return AddHeadI(p); }
    QMA_POSITION AddAfter(QMA_POSITION pos, T* p) { return AddAfterI(pos, p); }
    QMA_POSITION AddBefore(QMA_POSITION pos, T* p) { return AddBeforeI(pos, p); }
    bool AddTail(const CObjectList<T>* pList) { return CBaseList::AddTail(pList); }
    bool AddHead(const CObjectList<T>* pList) { return CBaseList::AddHead(pList); }
    bool AddAfter(QMA_POSITION pos, const CObjectList<T>* pList) { return CBaseList::AddAfter(pos, pList); }
    bool AddBefore(QMA_POSITION pos, const CObjectList<T>* pList) { return CBaseList::AddBefore(pos, pList); }
    int GetCount() const { return m_nCount; }
    QMA_POSITION GetHeadPosition() const { return m_pHead; }
    QMA_POSITION GetTailPosition() const { return m_pTail; }
};
