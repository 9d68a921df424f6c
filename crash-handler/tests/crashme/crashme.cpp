// crashme: a program with the editor's crash capture linked in that crashes
// on purpose, for the crash handler's tests and benchmark.
//
//   crashme <handler> <kind> [options]
//
// kind: segv, abrt, bus (a read past a truncated file mapping), fpe, ill,
// stack (unbounded recursion), none (no fault: waits to be killed).
// Each fault happens inside a function named crash_<kind>.
//
//   --before-app         fault before the application object exists
//   --threads N          start N workers that wait
//   --fault-thread K     worker K (1-based) faults instead of the main thread
//   --double             two workers fault at the same moment
//   --fault-in-handler   enter the installed handler with the signals blocked
//                        and a context it cannot read
//   --kill-handler       SIGKILL the crash handler first
//   --stop-handler       SIGSTOP the crash handler first
//   --report             timeline state 34, hardware (encode 1, decode 0), and
//                        a cookie, a CSRF token and a bearer token logged from
//                        a thread that has ended
//   --rss-mb M           touch M MiB of heap first
//   --in-fork-child      fault in a forked child; print "child signal <n>"
//                        and exit 0
//
// Prints "pid <pid> handler <pid>" once the capture runs,
// "fault <monotonic ns>" just before faulting, and "ready" when kind none has
// started everything.
#include "KvStartup.h"
#include "crash_capture.h"
#include "crash_report_manager.h"
#include "crashpad_bug_reporter.h"

#include <KivoLog.h>

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string g_kind;
std::atomic<int> g_go{0};

void announceFault()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("fault %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
}

}  // namespace

// The faults below are the point of this program.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Winfinite-recursion"

extern "C" {
__attribute__((noinline)) void crash_segv()
{
    volatile int* p = reinterpret_cast<volatile int*>(16);
    *p = 42;
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crash_abrt()
{
    std::abort();
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crash_bus()
{
    char path[] = "/tmp/crashme-bus-XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    const long page = sysconf(_SC_PAGESIZE);
    if (fd < 0 || ftruncate(fd, page * 2) != 0)
        std::abort();
    auto* p = static_cast<volatile char*>(mmap(nullptr, page * 2, PROT_READ, MAP_SHARED, fd, 0));
    if (ftruncate(fd, 0) != 0)
        std::abort();
    volatile char c = p[page];
    (void)c;
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crash_fpe()
{
    volatile int zero = 0;
    volatile int x = 7 / zero;
    (void)x;
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crash_ill() { __builtin_trap(); }

__attribute__((noinline)) int crash_stack(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    const int r = crash_stack(depth + 1) + pad[0];
    asm volatile("" ::: "memory");
    return r;
}
}

namespace {

void fault()
{
    announceFault();
    if (g_kind == "segv")
        crash_segv();
    else if (g_kind == "abrt")
        crash_abrt();
    else if (g_kind == "bus")
        crash_bus();
    else if (g_kind == "fpe")
        crash_fpe();
    else if (g_kind == "ill")
        crash_ill();
    else if (g_kind == "stack")
        crash_stack(0);
}

void faultInsideHandler()
{
    struct sigaction sa;
    sigaction(SIGSEGV, nullptr, &sa);
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        sigaddset(&mask, s);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    announceFault();
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = SIGSEGV;
    sa.sa_sigaction(SIGSEGV, &info, reinterpret_cast<void*>(8));
}

void reportState()
{
    kivo::BCrashReportInfoManager* m = kivo::BCrashReportInfoManager::Inst();
    m->UpdateReportTimelineState(34, kivo::BReportFileInfo{360, 16.f / 9.f});
    m->UpdateReportHardwareState(1, 0);
    std::thread([] {
        KLOG_INFO("request headers Cookie: SESSDATA=cookie-secret-1; velt_jct=csrf-secret-2");
        KLOG_INFO("posting with csrf=csrf-secret-2&mid=0");
        KLOG_INFO("Authorization: Bearer bearer-secret-3");
        KLOG_INFO("crashme state reported");
    }).join();
    // The logger flushes once a second.
    usleep(1500 * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crashme <handler> <kind> [options]\n");
        return 2;
    }
    const QString handler = QString::fromLocal8Bit(argv[1]);
    g_kind = argv[2];
    bool beforeApp = false, doubleFault = false, inHandler = false, killHandler = false, stopHandler = false,
         report = false, inForkChild = false;
    int threads = 0, faultThread = 0, rssMb = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--before-app")
            beforeApp = true;
        else if (a == "--double")
            doubleFault = true;
        else if (a == "--fault-in-handler")
            inHandler = true;
        else if (a == "--kill-handler")
            killHandler = true;
        else if (a == "--stop-handler")
            stopHandler = true;
        else if (a == "--report")
            report = true;
        else if (a == "--in-fork-child")
            inForkChild = true;
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--fault-thread" && i + 1 < argc)
            faultThread = std::atoi(argv[++i]);
        else if (a == "--rss-mb" && i + 1 < argc)
            rssMb = std::atoi(argv[++i]);
    }

    QCoreApplication::setApplicationName(QStringLiteral("Kivo"));
    if (!kivo::InitCrashpadBugReporterWithHandler(handler)) {
        std::fprintf(stderr, "crashme: the crash handler did not start\n");
        return 3;
    }
    std::printf("pid %d handler %d\n", static_cast<int>(getpid()), static_cast<int>(kivo::crashcapture::HandlerPid()));
    std::fflush(stdout);
    if (killHandler)
        kill(kivo::crashcapture::HandlerPid(), SIGKILL);
    if (stopHandler)
        kill(kivo::crashcapture::HandlerPid(), SIGSTOP);

    std::vector<char*> heap;
    for (int i = 0; i < rssMb; ++i) {
        auto* block = static_cast<char*>(std::malloc(1 << 20));
        std::memset(block, i & 0xff, 1 << 20);
        heap.push_back(block);
    }

    if (inForkChild) {
        const pid_t child = fork();
        if (child == 0) {
            fault();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("child signal %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        std::fflush(stdout);
        return 0;
    }
    if (beforeApp) {
        inHandler ? faultInsideHandler() : fault();
        return 0;
    }
    QCoreApplication app(argc, argv);
    kivo::InitLogging();
    if (report)
        reportState();

    std::vector<std::thread> workers;
    std::atomic<int> ready{0};
    for (int k = 1; k <= threads; ++k) {
        workers.emplace_back([k, faultThread, doubleFault, &ready] {
            ready.fetch_add(1);
            while (!g_go.load())
                usleep(1000);
            if (k == faultThread || (doubleFault && k <= 2))
                fault();
            for (;;)
                pause();
        });
    }
    while (ready.load() < threads)
        usleep(1000);
    if (g_kind == "none") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (faultThread > 0 || doubleFault) {
        g_go.store(1);
        for (;;)
            pause();
    }
    g_go.store(1);
    inHandler ? faultInsideHandler() : fault();
    return 0;
}
