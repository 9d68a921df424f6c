#include "codec/qmaCodecLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/CBaseInst.h"

void qmaSetErrorText(CBaseInst* inst, const char* fmt, ...)
{
    if (!inst || !inst->m_pErrorText)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(inst->m_pErrorText + 4, 1024, fmt, ap);
    va_end(ap);
}

const char* qmaGetErrorText(CBaseInst* inst)
{
    if (!inst || !inst->m_pErrorText)
        return "";
    return inst->m_pErrorText + 4;
}
