#include "os/qmaOS.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "log/qmaLog.h"

namespace {

// Clock base, set once by the first caller of qmaGetSysTime / qmaSleepEx.
std::once_flag g_clockOnce;
struct timespec g_clockBase;

struct timespec monotonicNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

std::mutex g_appPathMutex;
std::string g_appPathOverride;

std::string realAppFolder()
{
    char exe[QMA_MAX_PATH];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return std::string();
    exe[n] = 0;
    std::string path(exe);
    // Folder of the program, then its parent.
    for (int level = 0; level < 2; ++level) {
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        path.resize(slash);
    }
    return path + "/";
}

std::string appFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_appPathMutex);
        if (!g_appPathOverride.empty())
            return g_appPathOverride;
    }
    static const std::string real = realAppFolder();
    return real;
}

std::string upper(const char* p)
{
    std::string s(p);
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

}  // namespace

void qmaSetAppPathOverride(const char* pFolder)
{
    std::lock_guard<std::mutex> lock(g_appPathMutex);
    g_appPathOverride = pFolder ? pFolder : "";
    if (!g_appPathOverride.empty() && g_appPathOverride.back() != '/')
        g_appPathOverride += '/';
}

extern "C" {

int qmaGetSysTime(void)
{
    std::call_once(g_clockOnce, [] { g_clockBase = monotonicNow(); });
    struct timespec now = monotonicNow();
    long long ms = (long long)(now.tv_sec - g_clockBase.tv_sec) * 1000 + (now.tv_nsec - g_clockBase.tv_nsec) / 1000000;
    return (int)ms;
}

void qmaSleep(int nMicroSec)
{
    if (nMicroSec > 0)
        usleep((useconds_t)nMicroSec);
}

void qmaSleepEx(int nMicroSec, const bool* pCancel)
{
    if (nMicroSec <= 5000) {
        qmaSleep(nMicroSec);
        return;
    }
    int deadline = qmaGetSysTime() + nMicroSec / 1000;
    while (qmaGetSysTime() < deadline) {
        if (pCancel && __atomic_load_n(pCancel, __ATOMIC_ACQUIRE))
            return;
        usleep(5000);
    }
}

long long qmaGetUTC(void)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (long long)tv.tv_sec * 1000 + tv.tv_usec / 1000;
}

int qmaGetThreadTime(void) { return -1; }

int qmaGetCPUNum(void)
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 5;
}

long long qmaGetMemUsage(void)
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long long size = 0, resident = 0;
    int got = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    if (got != 2)
        return 0;
    long long rss = resident * (long long)sysconf(_SC_PAGESIZE);
    return (1LL << 32) - rss;
}

int qmaGetCpuUsage(void)
{
    // Process time (user + system) over wall time since the previous call.
    static std::mutex m;
    static long long lastCpuUs = 0, lastWallUs = 0;
    struct timespec cpu;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0)
        return -1;
    struct timespec wall = monotonicNow();
    long long cpuUs = (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000;
    long long wallUs = (long long)wall.tv_sec * 1000000 + wall.tv_nsec / 1000;
    std::lock_guard<std::mutex> lock(m);
    long long dCpu = cpuUs - lastCpuUs, dWall = wallUs - lastWallUs;
    lastCpuUs = cpuUs;
    lastWallUs = wallUs;
    if (dWall <= 0)
        return 0;
    return (int)(dCpu * 100 / dWall);
}

int qmaGetProcessID(void) { return (int)getpid(); }

int qmaGetAppID(void) { return 0; }

long long qmaGetFreeSpace(const char* pPath) { return 0; }

int qmaGetDeviceBrand(char* pBuff)
{
    if (pBuff)
        std::strcpy(pBuff, "unknown");
    return 0;
}

int qmaGetDeviceModel(char* pBuff)
{
    if (pBuff)
        std::strcpy(pBuff, "unknown");
    return 0;
}

bool qmaIsIPv6(void)
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (struct ifaddrs* p = list; p && !found; p = p->ifa_next) {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET6)
            continue;
        if (!(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET6_ADDRSTRLEN] = {0};
        auto* in6 = reinterpret_cast<struct sockaddr_in6*>(p->ifa_addr);
        if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text)) && !std::strstr(text, "fe80"))
            found = true;
    }
    freeifaddrs(list);
    return found;
}

int qmaGetAppPath(void* pIgnored, char* pBuff, int nSize)
{
    if (!pBuff || nSize <= 0)
        return QMA_ERR_POINTER;
    std::memset(pBuff, 0, (size_t)nSize);
    std::string folder = appFolder();
    if (folder.empty() || (int)folder.size() >= nSize)
        return QMA_ERR_FAILED;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    std::memcpy(pBuff, folder.data(), folder.size());
    return 0;
}

int qmaGetCachePath(void* pIgnored, char* pBuff)
{
    if (!pBuff)
        return QMA_ERR_POINTER;
    pBuff[0] = 0;
    std::string folder;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            return QMA_ERR_FAILED;
        folder = std::string(home) + "/.cache";
    }
    if (folder.back() != '/')
        folder += '/';
    folder += "Kivo/";
    if (folder.size() >= QMA_MAX_PATH)
        return QMA_ERR_FAILED;
    std::memcpy(pBuff, folder.c_str(), folder.size() + 1);
    return 0;
}

long long qmaGetFileSize(const char* pPath)
{
    if (!pPath)
        return 0;
    FILE* f = std::fopen(pPath, "rb");
    if (!f)
        return 0;
    struct stat st;
    long long size = (fstat(fileno(f), &st) == 0) ? (long long)st.st_size : 0;
    std::fclose(f);
    return size;
}

bool qmaPathExist(const char* pPath) { return pPath && access(pPath, F_OK) == 0; }

bool qmaCreateFolder(const char* pPath)
{
    if (!pPath || !pPath[0])
        return false;
    if (qmaPathExist(pPath))
        return true;
    std::string path(pPath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Every missing folder from the second "/" on, then the whole path.
    size_t pos = path.find('/', 1);
    while (pos != std::string::npos) {
        std::string part = path.substr(0, pos);
        if (!part.empty() && access(part.c_str(), F_OK) != 0)
            mkdir(part.c_str(), 0755);
        pos = path.find('/', pos + 1);
    }
    mkdir(path.c_str(), 0755);
    return false;
}

int qmaDeleteFolder(const char* pPath) { return 0; }

int qmaDumpFile(const void* pData, int nLen, const char* pExt)
{
    static std::once_flag once;
    static FILE* file = nullptr;
    std::call_once(once, [pExt] {
        std::string name = appFolder() + "dump." + ((pExt && pExt[0]) ? pExt : "flv");
        file = std::fopen(name.c_str(), "wb");
    });
    if (!file || nLen <= 0 || !pData)
        return 0;
    return (int)std::fwrite(pData, 1, (size_t)nLen, file);
}

int qmaReadTextLine(const char* pText, int nCount, char* pBuff, int nSize)
{
    if (!pText || nCount <= 0)
        return 0;
    int len = nCount;
    for (int i = 0; i < nCount; ++i) {
        if (pText[i] == '\n' || pText[i] == '\r') {
            len = i + 1;
            if (len < nCount && (pText[len] == '\n' || pText[len] == '\r'))
                len++;
            break;
        }
    }
    if (pBuff && len < nSize) {
        std::memset(pBuff, 0, (size_t)nSize);
        int copy = len;
        while (copy > 0 && (pText[copy - 1] == '\n' || pText[copy - 1] == '\r'))
            copy--;
        std::memcpy(pBuff, pText, (size_t)copy);
    }
    return len;
}

int qmaStrComp(const char* a, const char* b, int nLen, bool bCase)
{
    if (!a || !b)
        return 1;
    if (bCase)
        return nLen == -1 ? std::strcmp(a, b) : std::strncmp(a, b, (size_t)nLen);
    std::string ua = upper(a), ub = upper(b);
    return nLen == -1 ? std::strcmp(ua.c_str(), ub.c_str()) : std::strncmp(ua.c_str(), ub.c_str(), (size_t)nLen);
}

int qmaStrUpr(char* pText)
{
    if (!pText)
        return 0;
    int n = 0;
    for (; pText[n]; ++n)
        pText[n] = (char)std::toupper((unsigned char)pText[n]);
    return n;
}

int qmaStrLow(char* pText)
{
    if (!pText)
        return 0;
    int n = 0;
    for (; pText[n]; ++n)
        pText[n] = (char)std::tolower((unsigned char)pText[n]);
    return n;
}

int qmaTextComp(const char* a, const char* b)
{
    if (!a || !b)
        return 1;
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return 1;
    return 0;
}

int qmaThreadCreate(void** phThread, int* pThreadID, qmaThreadProc fProc, void* pArg, int nIgnored)
{
    if (!phThread)
        return QMA_ERR_POINTER;
    *phThread = nullptr;
    if (pThreadID)
        *pThreadID = 0;
    if (!fProc)
        return QMA_ERR_POINTER;
    auto* word = new pthread_t;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 131072);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(word, &attr, fProc, pArg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete word;
        return QMA_ERR_THREAD;
    }
    *phThread = word;
    return 0;
}

int qmaThreadClose(void* hThread, int nIgnored)
{
    if (!hThread)
        return QMA_ERR_POINTER;
    delete static_cast<pthread_t*>(hThread);
    return 0;
}

void qmaThreadSetName(void* pIgnored, const char* pName)
{
    if (!pName)
        return;
    char name[16];
    std::snprintf(name, sizeof(name), "%s", pName);
    pthread_setname_np(pthread_self(), name);
}

int qmaThreadGetCurrentID(void) { return (int)(uintptr_t)pthread_self(); }

unsigned long qmaThreadGetCurHandle(void) { return (unsigned long)pthread_self(); }

int qmaThreadConvertPriority(int nLevel) { return 0; }

int qmaThreadGetPriority(void* hThread)
{
    if (!hThread)
        return QMA_ERR_POINTER;
    pthread_t t = *static_cast<pthread_t*>(hThread);
    int policy = 0;
    struct sched_param param;
    int rc = pthread_getschedparam(t, &policy, &param);
    if (rc != 0) {
        QMA_LOGI("UThreadFunc", "pthread_getschedparam error :%d", rc);
        return QMA_ERR_FAILED;
    }
    QMA_LOGI("UThreadFunc", "get succ hHandle:%ld, policy:%d, param.sched_priority:%d", (long)t, policy,
             param.sched_priority);
    return 0;
}

int qmaThreadSetPriority(void* hThread, int nLevel)
{
    if (!hThread)
        return QMA_ERR_POINTER;
    pthread_t t = *static_cast<pthread_t*>(hThread);
    int policy = 0;
    struct sched_param param;
    int rc = pthread_getschedparam(t, &policy, &param);
    if (rc != 0) {
        QMA_LOGI("UThreadFunc", "pthread_getschedparam hHandle:%ld, error :%d", (long)t, rc);
        return QMA_ERR_FAILED;
    }
    QMA_LOGI("UThreadFunc", "get succ hHandle:%ld, policy:%d, param.sched_priority:%d", (long)t, policy,
             param.sched_priority);
    param.sched_priority = qmaThreadConvertPriority(nLevel);
    rc = pthread_setschedparam(t, policy, &param);
    if (rc != 0) {
        QMA_LOGI("UThreadFunc", "pthread_attr_setschedparam hHandle:%ld, error :%d, param.sched_priority:%d", (long)t,
                 rc, param.sched_priority);
        return QMA_ERR_FAILED;
    }
    QMA_LOGI("UThreadFunc", "set succ hHandle:%ld, policy:%d, param.sched_priority:%d", (long)t, policy,
             param.sched_priority);
    return 0;
}

int qmaThreadSuspend(void* hThread) { return hThread ? 0 : QMA_ERR_POINTER; }

int qmaThreadResume(void* hThread) { return hThread ? 0 : QMA_ERR_POINTER; }

int qmaThreadProtect(void) { return 0; }

void* qmaLibLoad(const char* pName, int nIgnored)
{
    if (!pName || !pName[0] || std::strchr(pName, '/'))
        return nullptr;
    const std::string fileName = std::string("lib") + pName + ".so";
    // The application library folder first, by absolute path.
    std::string app = appFolder();
    if (!app.empty()) {
        std::string path = app + "lib/kivo/" + fileName;
        if (void* h = dlopen(path.c_str(), RTLD_NOW))
            return h;
        const char* err = dlerror();
        QMA_LOGI("ULIBFunc", "Load %s %s failed! %s. Err: %s", path.c_str(), pName, fileName.c_str(), err ? err : "");
    }
    // Then the system's search (never the current folder).
    if (void* h = dlopen(fileName.c_str(), RTLD_NOW))
        return h;
    const char* err = dlerror();
    QMA_LOGI("ULIBFunc", "Load %s failed! %s. Err: %s", pName, fileName.c_str(), err ? err : "");
    return nullptr;
}

void* qmaLibGetAddr(void* hLib, const char* pSymbol, int nIgnored)
{
    if (!hLib || !pSymbol)
        return nullptr;
    dlerror();
    void* addr = dlsym(hLib, pSymbol);
    if (!addr) {
        const char* err = dlerror();
        QMA_LOGI("ULIBFunc", "dlsym %s failed! Err: %s", pSymbol, err ? err : "");
    }
    return addr;
}

int qmaLibFree(void* hLib, int nIgnored)
{
    if (hLib) {
        dlclose(hLib);
        QMA_LOGI("ULIBFunc", "Free lib =  %p", hLib);
    }
    return 0;
}

}  // extern "C"
