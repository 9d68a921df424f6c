// Process helpers of the shell.
#pragma once

#include <cstdint>

namespace kivo {
// True while a process with that id exists.
bool IsProcessAlive(int64_t pid);
}  // namespace kivo

// The exit sentry is not started by the editor: both are no-ops.
void StartGuardProcess();
void TellGuardExitNormally();
