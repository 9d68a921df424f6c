// Log lines of the OpenGL helpers: the engine's one log line (qmaLogPrint,
// "Info T%08X <object> L<line> <message>\r") at the given level.
#pragma once

#include "log/qmaLog.h"

namespace qma {
enum GlLogLevel {
    kGlLogErr = QMA_LOG_ERR,
    kGlLogWarn = QMA_LOG_WARN,
    kGlLogInfo = QMA_LOG_INFO,
    kGlLogDebug = QMA_LOG_DEBUG
};
}  // namespace qma

#define QMA_GL_LOG(level, object, ...) qmaLogPrint((level), (object), __LINE__, __VA_ARGS__)
