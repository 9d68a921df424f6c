#include "base/CLogOutFunc.h"

#include <cstdio>
#include <string>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"

CLogOutFunc::CLogOutFunc(const char* pFile, const char* pFunc, int* pResult, CBaseInst* pBaseInst, int nValue)
    : m_pResult(pResult), m_pBaseInst(pBaseInst), m_nValue(nValue)
{
    m_nStartTime = qmaGetSysTime();
    std::snprintf(m_szName, sizeof(m_szName), "%s", pFunc ? pFunc : "");
    int depth = m_pBaseInst ? m_pBaseInst->StartLogFunc() : 1;
    if (depth < 1)
        depth = 1;
    std::string indent((size_t)depth * 4, '-');
    QMA_LOGI("QMAFunc", "%s%s Value is %08X start.", indent.c_str(), m_szName, (unsigned)m_nValue);
}

CLogOutFunc::~CLogOutFunc()
{
    int depth = 1;
    if (m_pBaseInst) {
        int left = m_pBaseInst->LeaveLogFunc();
        depth = left < 0 ? 1 : left + 1;
    }
    std::string indent((size_t)depth * 4, '-');
    int used = qmaGetSysTime() - m_nStartTime;
    if (m_pResult)
        QMA_LOGI("QMAFunc", "%s%s leave! rc = % 8d. Time: %d", indent.c_str(), m_szName, *m_pResult, used);
    else
        QMA_LOGI("QMAFunc", "%s%s leave! no return. Time: %d", indent.c_str(), m_szName, used);
}
