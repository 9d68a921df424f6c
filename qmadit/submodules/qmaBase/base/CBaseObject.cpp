#include "base/CBaseObject.h"

#include <cstring>

#include "os/qmaOS.h"

std::atomic<int> CBaseObject::g_ObjectNum{0};

CBaseObject::CBaseObject(CBaseInst* pBaseInst) : m_pBaseInst(pBaseInst)
{
    std::strcpy(m_szObjName, "CBaseObject");
    g_ObjectNum++;
}

CBaseObject::~CBaseObject() { g_ObjectNum--; }

void CBaseObject::SetObjectName(const char* pName)
{
    if (!pName)
        return;
    const char* part = std::strrchr(pName, '\\');
    if (!part)
        part = std::strrchr(pName, '/');
    part = part ? part + 1 : pName;
    m_pObjName = part;
    size_t len = std::strlen(part);
    if (len >= sizeof(m_szObjName))
        len = sizeof(m_szObjName) - 2;
    std::memcpy(m_szObjName, part, len);
    m_szObjName[len] = 0;
}

CMutexLock::CMutexLock(CBaseInst* pBaseInst) : CBaseObject(pBaseInst)
{
    SetObjectName("CMutexLock");
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

CMutexLock::~CMutexLock() { pthread_mutex_destroy(&m_mutex); }

int CMutexLock::Lock()
{
    pthread_mutex_lock(&m_mutex);
    int before = m_nDepth.fetch_add(1);
    if (before == 0)
        m_nOwner = qmaThreadGetCurrentID();
    return before;
}

int CMutexLock::Unlock()
{
    if (m_nDepth.load() > 0 && m_nDepth.fetch_sub(1) == 1)
        m_nOwner = 0;
    return pthread_mutex_unlock(&m_mutex);
}
