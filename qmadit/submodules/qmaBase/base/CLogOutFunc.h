// Scope logger: one engine line when a scope is entered and one when it is
// left, indented by the calling thread's nesting depth.
#pragma once

class CBaseInst;

class CLogOutFunc {
public:
    CLogOutFunc(const char* pFile, const char* pFunc, int* pResult, CBaseInst* pBaseInst, int nValue);
    virtual ~CLogOutFunc();

    CLogOutFunc(const CLogOutFunc&) = delete;
    CLogOutFunc& operator=(const CLogOutFunc&) = delete;

private:
    char m_szName[128];
    int* m_pResult;
    CBaseInst* m_pBaseInst;
    int m_nValue;
    int m_nStartTime;
};
