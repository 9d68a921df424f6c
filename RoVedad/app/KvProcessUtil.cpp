#include "KvProcessUtil.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>

bool kivo::IsProcessAlive(int64_t pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    return errno == EPERM;
}

void StartGuardProcess() {}

void TellGuardExitNormally() {}
