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
}

UnixSignalHandler::~UnixSignalHandler()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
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
