// KIVOHandler: the editor's crash handler. Started by the editor at start-up
// (InitCrashpadBugReporter), it serves only that editor and ends when the
// editor's end of the handshake socket closes. See CrashHandling.h for what
// a crash makes it do.
#include "CrashHandling.h"
#include "crash_protocol.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sendAll(int fd, const void* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(size))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A write past a file-size limit fails with EFBIG instead of ending the
    // handler; a peer that hangs up mid-transfer is an error, not a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    kivo::HandlerOptions options;
    std::string error;
    if (!kivo::ParseHandlerOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "KIVOHandler: %s\n", error.c_str());
        return 1;
    }
    // Only the descriptors we were given stay open.
    const int keep = std::max(options.handshakeFd, options.stateFd);
    ::closefrom(std::max(3, keep + 1));

    // The peer must be the process that started us, under our user.
    const int sock = options.handshakeFd;
    struct ucred peer {};
    socklen_t len = sizeof peer;
    if (::getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.pid != ::getppid() ||
        peer.uid != ::getuid()) {
        std::fprintf(stderr, "KIVOHandler: the handshake peer is not the process that started this handler\n");
        return 1;
    }

    const kivo::crash::StatePage* state = nullptr;
    if (options.stateFd >= 0) {
        struct stat st {};
        if (::fstat(options.stateFd, &st) == 0 && static_cast<size_t>(st.st_size) >= sizeof(kivo::crash::StatePage)) {
            void* p = ::mmap(nullptr, kivo::crash::kStatePageSize, PROT_READ, MAP_SHARED, options.stateFd, 0);
            if (p != MAP_FAILED)
                state = static_cast<const kivo::crash::StatePage*>(p);
        }
        ::close(options.stateFd);
    }

    // Qt Core for files, JSON and packing; no event loop.
    QCoreApplication app(argc, argv);

    kivo::crash::HandlerHello hello{kivo::crash::kProtocolMagic, kivo::crash::kProtocolVersion,
                                    static_cast<int32_t>(::getpid()), 0};
    if (!sendAll(sock, &hello, sizeof hello))
        return 1;

    for (;;) {
        kivo::crash::CrashRecord record;
        const ssize_t n = ::recv(sock, &record, sizeof record, 0);
        if (n == 0)
            return 0;  // the editor has gone
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        if (n != static_cast<ssize_t>(sizeof record) || record.magic != kivo::crash::kProtocolMagic ||
            record.version != kivo::crash::kProtocolVersion)
            continue;
        const kivo::CrashOutcome outcome =
            kivo::HandleCrashRecord(peer.pid, record, state, options, [sock](uint32_t status) {
                kivo::crash::HandlerAck ack{kivo::crash::kProtocolMagic, status};
                sendAll(sock, &ack, sizeof ack);
            });
        kivo::PackAndUploadAfterCrash(options, outcome.reportId);
    }
}
