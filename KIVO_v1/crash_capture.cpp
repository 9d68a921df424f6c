#include "crash_capture.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIVO_CAPTURE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KIVO_CAPTURE_SANITIZED 1
#endif
#endif

namespace kivo {
namespace crashcapture {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kAltStackSize = 64 * 1024;
constexpr size_t kGuardSize = 4096;

struct Capture {
    std::atomic<bool> active{false};
    int sock = -1;
    pid_t pid = 0;
    pid_t handlerPid = 0;
    int ackTimeoutMs = 20000;
    crash::StatePage* page = nullptr;
    std::atomic<pid_t> owner{0};
};
Capture g;
std::mutex g_startMutex;
pthread_key_t g_altStackKey;

pid_t currentTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }
pid_t currentPid() { return static_cast<pid_t>(::syscall(SYS_getpid)); }

void restoreDefaults()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

// Ends the thread's handler by the signal itself: with the default action
// back in place, the pending signal (or the fault, re-executed) ends the
// process when the handler returns.
void reraise(int sig)
{
    restoreDefaults();
    ::syscall(SYS_tgkill, currentPid(), currentTid(), sig);
}

int64_t nowMs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void waitForAck(int sock, int timeoutMs)
{
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return;
        struct pollfd p = {sock, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;
        if (p.revents & POLLIN) {
            crash::HandlerAck ack;
            ::recv(sock, &ack, sizeof ack, MSG_DONTWAIT);
        }
        return;  // answered, or the handler has gone
    }
}

void onCrashSignal(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const pid_t self = currentTid();
    if (!g.active.load(std::memory_order_acquire) || currentPid() != g.pid) {
        reraise(sig);
        errno = savedErrno;
        return;
    }
    pid_t expected = 0;
    if (!g.owner.compare_exchange_strong(expected, self)) {
        if (expected != self) {
            // Another thread is reporting and will end the process; should
            // it not, end it after the longest report could take.
            for (int i = 0; i * 1000 < g.ackTimeoutMs + 10000; ++i) {
                struct timespec ts = {1, 0};
                ::nanosleep(&ts, nullptr);
            }
        }
        reraise(sig);
        errno = savedErrno;
        return;
    }
    // One reporter at a time, so one static record serves.
    static crash::CrashRecord record;
    std::memset(&record, 0, sizeof record);
    record.magic = crash::kProtocolMagic;
    record.version = crash::kProtocolVersion;
    record.pid = g.pid;
    record.tid = self;
    record.signal = sig;
    if (info)
        std::memcpy(&record.info, info, sizeof record.info);
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        std::memcpy(&record.context, uc, sizeof record.context);
        if (uc->uc_mcontext.fpregs) {
            std::memcpy(record.fpregs, uc->uc_mcontext.fpregs, sizeof record.fpregs);
            record.hasFpregs = 1;
        }
    }
    if (::send(g.sock, &record, sizeof record, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof record))
        waitForAck(g.sock, g.ackTimeoutMs);
    reraise(sig);
    errno = savedErrno;
}

void freeAltStack(void* base)
{
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_flags = SS_DISABLE;
    ::sigaltstack(&ss, nullptr);
    ::munmap(base, kAltStackSize + kGuardSize);
}

// Gives the calling thread its own alternate signal stack unless it has one.
void installAltStack(bool freeAtExit)
{
    stack_t old;
    if (::sigaltstack(nullptr, &old) == 0 && !(old.ss_flags & SS_DISABLE))
        return;
    void* base = ::mmap(nullptr, kAltStackSize + kGuardSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return;
    ::mprotect(base, kGuardSize, PROT_NONE);
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = static_cast<char*>(base) + kGuardSize;
    ss.ss_size = kAltStackSize;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(base, kAltStackSize + kGuardSize);
        return;
    }
    if (freeAtExit)
        ::pthread_setspecific(g_altStackKey, base);
}

void afterForkInChild()
{
    if (!g.active.load())
        return;
    g.active.store(false);
    restoreDefaults();
}

bool sanitized()
{
#ifdef KIVO_CAPTURE_SANITIZED
    return true;
#else
    return false;
#endif
}

}  // namespace

bool Available() { return !sanitized(); }

bool IsActive() { return g.active.load() && currentPid() == g.pid; }

pid_t HandlerPid() { return IsActive() ? g.handlerPid : 0; }

crash::StatePage* SharedState() { return g.page; }

bool Start(const StartOptions& options, std::string* error)
{
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (IsActive())
        return true;
    if (sanitized()) {
        *error = "crash capture is off in sanitizer builds";
        return false;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        *error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    const int memfd = ::memfd_create("kivo-crash-state", MFD_CLOEXEC);
    void* pageMem = MAP_FAILED;
    if (memfd >= 0 && ::ftruncate(memfd, crash::kStatePageSize) == 0)
        pageMem = ::mmap(nullptr, crash::kStatePageSize, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    // Copies above the standard descriptors, so the child's 3 and 4 can be
    // filled from them whatever numbers they have here.
    const int childSock = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
    const int childMem = memfd >= 0 ? ::fcntl(memfd, F_DUPFD_CLOEXEC, 10) : -1;
    auto cleanup = [&]() {
        ::close(sv[0]);
        ::close(sv[1]);
        if (childSock >= 0)
            ::close(childSock);
        if (childMem >= 0)
            ::close(childMem);
        if (memfd >= 0)
            ::close(memfd);
        if (pageMem != MAP_FAILED)
            ::munmap(pageMem, crash::kStatePageSize);
    };
    if (pageMem == MAP_FAILED || childSock < 0 || childMem < 0) {
        *error = std::string("cannot make the state page: ") + std::strerror(errno);
        cleanup();
        return false;
    }
    auto* page = static_cast<crash::StatePage*>(pageMem);
    crash::InitStatePage(page);

    std::vector<std::string> args = {options.handlerPath};
    if (options.noRateLimit)
        args.push_back("--no-rate-limit");
    args.push_back("--database=" + options.database);
    args.push_back("--metrics-dir=" + options.database);
    for (const auto& a : options.annotations)
        args.push_back("--annotation=" + a.first + "=" + a.second);
    args.push_back("--handshake-fd=3");
    args.push_back("--state-fd=4");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childSock, 3);
    posix_spawn_file_actions_adddup2(&actions, childMem, 4);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, options.handlerPath.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        *error = "cannot start " + options.handlerPath + ": " + std::strerror(spawned);
        cleanup();
        return false;
    }
    ::close(childSock);
    ::close(childMem);
    ::close(sv[1]);
    ::close(memfd);

    // The hello, within the hand-shake time.
    bool greeted = false;
    const int64_t deadline = nowMs() + options.handshakeTimeoutMs;
    for (;;) {
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            break;
        struct pollfd p = {sv[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || !(p.revents & POLLIN))
            break;
        crash::HandlerHello hello;
        const ssize_t n = ::recv(sv[0], &hello, sizeof hello, 0);
        greeted = n == static_cast<ssize_t>(sizeof hello) && hello.magic == crash::kProtocolMagic &&
                  hello.version == crash::kProtocolVersion && hello.handlerPid == child;
        break;
    }
    if (!greeted) {
        *error = "the crash handler did not answer";
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(sv[0]);
        ::munmap(pageMem, crash::kStatePageSize);
        return false;
    }
    // Where a security module restricts tracing to ancestors, allow the
    // handler; elsewhere the call is refused and not needed.
    ::prctl(PR_SET_PTRACER, child, 0, 0, 0);

    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_key_create(&g_altStackKey, freeAltStack);
        ::pthread_atfork(nullptr, nullptr, afterForkInChild);
    });
    g.sock = sv[0];
    g.pid = currentPid();
    g.handlerPid = child;
    g.ackTimeoutMs = options.ackTimeoutMs;
    g.page = page;
    g.owner.store(0);
    g.active.store(true, std::memory_order_release);
    installAltStack(false);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onCrashSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        sigaddset(&sa.sa_mask, s);
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    return true;
}

}  // namespace crashcapture
}  // namespace kivo

#ifndef KIVO_CAPTURE_SANITIZED
// Every thread started after the capture gets its own alternate signal
// stack. The program exports this definition, so the threads that Qt and
// the engine start come through here too.
namespace {
using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFn realCreate()
{
    static CreateFn fn = reinterpret_cast<CreateFn>(::dlsym(RTLD_NEXT, "pthread_create"));
    return fn;
}

struct ThreadStart {
    void* (*fn)(void*);
    void* arg;
};

void* startWithAltStack(void* p)
{
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    kivo::crashcapture::installAltStack(true);
    return start.fn(start.arg);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*fn)(void*), void* arg)
{
    const CreateFn real = realCreate();
    if (!real)
        return EAGAIN;
    if (!kivo::crashcapture::IsActive())
        return real(thread, attr, fn, arg);
    auto* start = new (std::nothrow) ThreadStart{fn, arg};
    if (!start)
        return real(thread, attr, fn, arg);
    const int rc = real(thread, attr, startWithAltStack, start);
    if (rc != 0)
        delete start;
    return rc;
}
#endif
