// Object base of the engine classes and the engine's recursive lock.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>

class CBaseInst;

// Gives every engine object a name, the instance it works for and a place in
// the process-wide count of live objects.
class CBaseObject {
public:
    explicit CBaseObject(CBaseInst* pBaseInst = nullptr);
    virtual ~CBaseObject();

    // The name part (after the last "\\", else the last "/") of pName becomes
    // the object name; names of 64 characters or more keep their first 62.
    virtual void SetObjectName(const char* pName);

    const char* GetObjectName() const { return m_szObjName; }
    CBaseInst* GetBaseInst() const { return m_pBaseInst; }

    // Live objects in the process.
    static std::atomic<int> g_ObjectNum;

protected:
    const char* m_pObjName = nullptr;  // name part of the last text given to SetObjectName
    CBaseInst* m_pBaseInst;
    bool m_bValid = true;
    int64_t m_llReserved = 0;
    char m_szObjName[64];
};

// Recursive mutex that remembers its owner and depth.
class CMutexLock : public CBaseObject {
public:
    explicit CMutexLock(CBaseInst* pBaseInst = nullptr);
    ~CMutexLock() override;

    // Returns the depth before this call.
    int Lock();
    // Returns the mutex's result.
    int Unlock();
    bool IsLock() const { return m_nDepth.load() != 0; }

private:
    pthread_mutex_t m_mutex;
    std::atomic<int> m_nOwner{0};
    std::atomic<int> m_nDepth{0};
};

// Holds a CMutexLock for a scope.
class CAutoLock {
public:
    explicit CAutoLock(CMutexLock* pLock) : m_pLock(pLock)
    {
        if (m_pLock)
            m_pLock->Lock();
    }
    ~CAutoLock()
    {
        if (m_pLock)
            m_pLock->Unlock();
    }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CMutexLock* m_pLock;
};

// Holds two CMutexLocks for a scope, taken in one global order (by address)
// so that two threads locking the same pair from opposite sides cannot wait
// for each other. The same lock given twice is taken once; null is skipped.
class CAutoLockPair {
public:
    CAutoLockPair(CMutexLock* pA, CMutexLock* pB)
        : m_first(lower(pA, pB) ? pA : pB), m_second(pA == pB ? nullptr : (lower(pA, pB) ? pB : pA))
    {}

private:
    static bool lower(CMutexLock* pA, CMutexLock* pB) { return !std::less<CMutexLock*>()(pB, pA); }
    CAutoLock m_first;
    CAutoLock m_second;
};
