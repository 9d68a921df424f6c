#include "log/qmaLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "KivoLog.h"

namespace {
std::atomic<int> g_nLogOutLevel{3};
std::atomic<int> g_nQcCodecLogLevel{2};
const char* levelWord(int nLevel)
{
    switch (nLevel) {
    case QMA_LOG_ERR: return "Err";
    case QMA_LOG_WARN: return "Warn";
    case QMA_LOG_INFO: return "Info";
    default: return "Debug";
    }
}
}  // namespace

extern "C" {

void qmaSetLogLevel(int nLevel) { g_nLogOutLevel = nLevel; }

int qmaGetLogLevel(void) { return g_nLogOutLevel; }

void qmaSetCodecLogLevel(int nLevel) { g_nQcCodecLogLevel = nLevel; }

void qmaDisplayLog(const char* pLine)
{
    if (!pLine)
        return;
    std::string text(pLine);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    // The engine writes into the process's main log only when the host has
    // registered it; it never creates log files or folders of its own.
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    if (entry.HasLogger(KIVO_LOG::gMainLogger))
        entry.DoWriteLog(KIVO_LOG::gMainLogger, KIVO_LOG::kInfo, __FILE__, "qmaDisplayLog", __LINE__, "------ {}",
                         text);
    std::printf("@@@QMALOG %s\n", text.c_str());
    std::fflush(stdout);
}

void qmaCheckLogCache(void) {}

void qmaDumpLog(void) {}

void qmaDisplayMsg(const char* pText) {}

void qmafflog_print(void* pCtx, int nLevel, const char* pFormat, va_list args)
{
    const int threshold = g_nQcCodecLogLevel;
    bool print =
        (nLevel == 16 && threshold >= 1) || (nLevel == 24 && threshold >= 2) || (nLevel == 32 && threshold >= 3);
    if (print && pFormat)
        std::vprintf(pFormat, args);
}

}  // extern "C"

void qmaLogPrint(int nLevel, const char* pClass, int nLine, const char* pFormat, ...)
{
    if (g_nLogOutLevel < nLevel)
        return;
    char line[1024];
    int n = std::snprintf(line, sizeof(line), "%s T%08X %s L%d ", levelWord(nLevel), (unsigned)qmaThreadGetCurrentID(),
                          pClass ? pClass : "", nLine);
    if (n < 0)
        return;
    if (n < (int)sizeof(line) - 1) {
        va_list args;
        va_start(args, pFormat);
        int m = std::vsnprintf(line + n, sizeof(line) - n, pFormat, args);
        va_end(args);
        if (m > 0)
            n += m;
    }
    if (n > (int)sizeof(line) - 2)
        n = sizeof(line) - 2;
    line[n] = '\r';
    line[n + 1] = 0;
    qmaDisplayLog(line);
}
