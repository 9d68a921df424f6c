// Log lines of the OpenGL helpers in the engine's line format
// ("Info T%08X <object> L<line> <message>\r").
#pragma once

namespace qma {
enum GlLogLevel { kGlLogErr = 1, kGlLogWarn = 2, kGlLogInfo = 3, kGlLogDebug = 4 };

// Formats one line and hands it to the engine log when its level is enabled.
void GlLog(int level, const char* object, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
}  // namespace qma

#define QMA_GL_LOG(level, object, ...) ::qma::GlLog((level), (object), __LINE__, __VA_ARGS__)
