#include "codec/qmaCodecLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"

namespace {
void vlog(int level, const char* object, int line, const char* fmt, va_list ap) {
    char text[1024];
    vsnprintf(text, sizeof(text), fmt, ap);
    qmaLogPrint(level, object, line, "%s", text);
}
}  // namespace

void qmaCodecInfo(const char* object, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(QMA_LOG_INFO, object, line, fmt, ap);
    va_end(ap);
}

void qmaCodecWarn(const char* object, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(QMA_LOG_WARN, object, line, fmt, ap);
    va_end(ap);
}

void qmaCodecError(const char* object, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(QMA_LOG_ERR, object, line, fmt, ap);
    va_end(ap);
}

void qmaSetErrorText(CBaseInst* inst, const char* fmt, ...) {
    if (!inst || !inst->m_pErrorText) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(inst->m_pErrorText + 4, 1024, fmt, ap);
    va_end(ap);
}

const char* qmaGetErrorText(CBaseInst* inst) {
    if (!inst || !inst->m_pErrorText) return "";
    return inst->m_pErrorText + 4;
}
