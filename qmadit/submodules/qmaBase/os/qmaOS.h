// Operating-system layer of the engine (Linux). Every function here may be
// called from any thread. They are exported from libqmaCore as plain C.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "qmaCoreApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Time -----------------------------------------------------------------
// Milliseconds of the monotonic clock since the first call of this function
// (or of qmaSleepEx); the first call returns 0.
QMA_API int qmaGetSysTime(void);
// Sleeps the given microseconds.
QMA_API void qmaSleep(int nMicroSec);
// Sleeps the given microseconds; waits over 5 ms end early (within about
// 5 ms) once *pCancel becomes true. pCancel may be null.
QMA_API void qmaSleepEx(int nMicroSec, const bool* pCancel);
// Milliseconds since 1970 from the wall clock.
QMA_API long long qmaGetUTC(void);
// Not available on this platform: -1.
QMA_API int qmaGetThreadTime(void);

// ---- System ---------------------------------------------------------------
// Number of online processors; 5 when the query fails.
QMA_API int qmaGetCPUNum(void);
// 2^32 minus the resident memory size of the process in bytes; 0 on failure.
QMA_API long long qmaGetMemUsage(void);
// Processor use of the process in percent since the previous call (or since
// the process started); -1 when it cannot be read.
QMA_API int qmaGetCpuUsage(void);
QMA_API int qmaGetProcessID(void);
QMA_API int qmaGetAppID(void);
QMA_API long long qmaGetFreeSpace(const char* pPath);
// Writes "unknown" into pBuff (which must hold 8 bytes); 0.
QMA_API int qmaGetDeviceBrand(char* pBuff);
QMA_API int qmaGetDeviceModel(char* pBuff);
// True when a network interface that is up (loopback excluded) has an IPv6
// address that is not link-local.
QMA_API bool qmaIsIPv6(void);

// ---- Folders and files ----------------------------------------------------
// Clears nSize bytes of pBuff and writes the application folder: the folder
// two levels above the running program's file, ending in "/". 0, or
// QMA_ERR_FAILED when the program cannot be located or the buffer is short.
QMA_API int qmaGetAppPath(void* pIgnored, char* pBuff, int nSize);
// Writes the per-user cache folder ($XDG_CACHE_HOME/Kivo/ or ~/.cache/Kivo/,
// ending in "/") into pBuff, which must hold QMA_MAX_PATH bytes. 0, or
// QMA_ERR_FAILED when no home folder is known.
QMA_API int qmaGetCachePath(void* pIgnored, char* pBuff);
// Size of the file in bytes; 0 for a null path or an unreadable file.
QMA_API long long qmaGetFileSize(const char* pPath);
// True when something exists at the path.
QMA_API bool qmaPathExist(const char* pPath);
// Creates every missing folder of the path (mode 0755). True when the path
// existed before the call, false otherwise.
QMA_API bool qmaCreateFolder(const char* pPath);
// Does nothing; 0.
QMA_API int qmaDeleteFolder(const char* pPath);
// Opens (once per process) <application folder>dump.<ext> ("flv" without an
// extension) and appends nLen bytes of pData. Returns the bytes written.
QMA_API int qmaDumpFile(const void* pData, int nLen, const char* pExt);

// ---- Text -----------------------------------------------------------------
// Length of the first line in the first nCount bytes of pText, counting its
// end-of-line character and one further CR or LF right after it (nCount when
// there is no line end). When that length is below nSize, pBuff is cleared
// and receives the line without trailing CR/LF. 0 for a null text.
QMA_API int qmaReadTextLine(const char* pText, int nCount, char* pBuff, int nSize);
// 1 when either text is null. With bCase: strcmp (nLen -1) or strncmp over
// nLen; otherwise the same on upper-cased copies.
QMA_API int qmaStrComp(const char* a, const char* b, int nLen, bool bCase);
// Upper/lower-case in place; returns the length (0 for null).
QMA_API int qmaStrUpr(char* pText);
QMA_API int qmaStrLow(char* pText);
// 1 when either is null; 0 when equal (case-insensitive) up to the end of the
// shorter text, else 1.
QMA_API int qmaTextComp(const char* a, const char* b);

// ---- Threads (a handle is the address of a heap word holding the thread) -
typedef void* (*qmaThreadProc)(void* pArg);
// Creates a detached thread with a 128 KiB stack. QMA_ERR_POINTER for a null
// handle pointer, QMA_ERR_THREAD when the thread cannot be created.
QMA_API int qmaThreadCreate(void** phThread, int* pThreadID, qmaThreadProc fProc, void* pArg, int nIgnored);
// Frees the handle word (the thread itself is not touched).
QMA_API int qmaThreadClose(void* hThread, int nIgnored);
// Names the calling thread (at most 15 characters are kept).
QMA_API void qmaThreadSetName(void* pIgnored, const char* pName);
// Identity of the calling thread, truncated to 32 bits.
QMA_API int qmaThreadGetCurrentID(void);
QMA_API unsigned long qmaThreadGetCurHandle(void);
// Re-applies the thread's policy with priority 0 (levels are not mapped).
QMA_API int qmaThreadSetPriority(void* hThread, int nLevel);
QMA_API int qmaThreadGetPriority(void* hThread);
QMA_API int qmaThreadConvertPriority(int nLevel);
QMA_API int qmaThreadSuspend(void* hThread);
QMA_API int qmaThreadResume(void* hThread);
QMA_API int qmaThreadProtect(void);

// ---- Shared libraries -----------------------------------------------------
// Loads "lib<name>.so" by absolute path from the application library folder
// (<application folder>lib/kivo/), then through the system's search. Null
// when neither opens (each failure is logged at level 3).
QMA_API void* qmaLibLoad(const char* pName, int nIgnored);
QMA_API void* qmaLibGetAddr(void* hLib, const char* pSymbol, int nIgnored);
QMA_API int qmaLibFree(void* hLib, int nIgnored);

// ---- Log output -----------------------------------------------------------
// Engine log level: "Err" lines at 1+, "Warn" 2+, "Info" 3+, "Debug" 4+.
QMA_API void qmaSetLogLevel(int nLevel);
QMA_API int qmaGetLogLevel(void);
// Writes one finished engine line to the shared log ("kivo_main", when the
// process registered it) and to standard output.
QMA_API void qmaDisplayLog(const char* pLine);
QMA_API void qmaCheckLogCache(void);
QMA_API void qmaDumpLog(void);
QMA_API void qmaDisplayMsg(const char* pText);
// FFmpeg-style log printer (not installed as FFmpeg's callback).
QMA_API void qmafflog_print(void* pCtx, int nLevel, const char* pFormat, va_list args);
QMA_API void qmaSetCodecLogLevel(int nLevel);

#ifdef __cplusplus
}
#endif

#define QMA_MAX_PATH 4096

#ifdef __cplusplus
// Tests point the application folder elsewhere (null restores the real one).
// The text should end in "/".
void qmaSetAppPathOverride(const char* pFolder);
#endif
