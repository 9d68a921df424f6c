// The editor's crash capture: starts the crash handler program and turns a
// fatal signal into a dump written by it.
//
// Start() spawns the handler (in its own process group) with one end of a
// socket pair (--handshake-fd) and a shared state page (--state-fd), waits
// at most the hand-shake time for its hello, lets it trace this process, and
// only then installs handlers for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL.
// They run on a 64 KiB alternate stack, on the calling thread and on every
// thread started afterwards (pthread_create is wrapped), so a stack overflow
// is caught too.
//
// In the signal handler (async-signal-safe only): the first faulting thread
// takes the report; others wait for the process to end. It sends the crash
// record, waits at most 20 s for the handler's answer, restores the default
// actions and raises the signal again, so the process ends by its own
// signal. The five signals are blocked inside, so a fault there ends the
// process at once. A fork child, and a build with a sanitizer, never report.
#pragma once

#include "crash_protocol.h"

#include <map>
#include <string>
#include <sys/types.h>

namespace kivo {
namespace crashcapture {

struct StartOptions {
    std::string handlerPath;
    std::string database;  // the dump folder, given as --database and --metrics-dir
    std::map<std::string, std::string> annotations;
    bool noRateLimit = true;
    int handshakeTimeoutMs = 5000;
    int ackTimeoutMs = 20000;
};

// False (and why) when the handler could not be started or did not answer:
// nothing is installed then. A second call after a successful one returns
// true and changes nothing.
bool Start(const StartOptions& options, std::string* error);

// Whether this build can capture at all (false under a sanitizer).
bool Available();

// True once Start succeeded (in this process, not in a fork child).
bool IsActive();

// The handler's process id, or 0.
pid_t HandlerPid();

// The state page shared with the handler, or null before Start succeeded.
// Writers serialise among themselves.
crash::StatePage* SharedState();

}  // namespace crashcapture
}  // namespace kivo
