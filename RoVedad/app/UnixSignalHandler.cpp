#include "UnixSignalHandler.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo {

namespace {
int g_fds[2] = {-1, -1};
std::atomic<int> g_lastSignal{0};

void onSignal(int sig)
{
    g_lastSignal = sig;
    const char b = 1;
    if (g_fds[0] >= 0) {
        ssize_t n = ::write(g_fds[0], &b, 1);
        (void)n;
    }
}

struct sigaction g_previousBus;

// SIGBUS sent by kill (si_code <= 0) quits like SIGTERM. A real bus error
// goes to whoever handled SIGBUS before (the crash capture); without one,
// the default action is restored and the fault ends the process.
void onBus(int sig, siginfo_t* info, void* context)
{
    if (info && info->si_code <= 0) {
        onSignal(sig);
        return;
    }
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(sig);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}
}  // namespace

UnixSignalHandler::UnixSignalHandler(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        qFatal("Couldn't create HUP socketpair");
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalHandler::HandleSig);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    struct sigaction bus {};
    sigaction(SIGBUS, nullptr, &g_previousBus);
    bus.sa_sigaction = onBus;
    bus.sa_mask = g_previousBus.sa_mask;
    sigaddset(&bus.sa_mask, SIGBUS);
    bus.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigaction(SIGBUS, &bus, nullptr);
}

UnixSignalHandler::~UnixSignalHandler()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGBUS, &g_previousBus, nullptr);
    const int a = g_fds[0], b = g_fds[1];
    g_fds[0] = g_fds[1] = -1;
    ::close(a);
    ::close(b);
}

int UnixSignalHandler::LastSignal() { return g_lastSignal; }

void UnixSignalHandler::HandleSig()
{
    m_notifier->setEnabled(false);
    char b = 0;
    ssize_t n = ::read(g_fds[1], &b, 1);
    (void)n;
    m_notifier->setEnabled(true);
    emit SigUnixSig();
}

}  // namespace kivo
