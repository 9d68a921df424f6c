#include "gl/GlLog.h"

#include <pthread.h>
#include <cstdarg>
#include <cstdio>
#include <cstdint>

namespace qma {

namespace {
const char* levelWord(int level) {
  switch (level) {
    case kGlLogErr: return "Err";
    case kGlLogWarn: return "Warn";
    case kGlLogInfo: return "Info";
    default: return "Debug";
  }
}
}  // namespace

void GlLog(int level, const char* object, int line, const char* fmt, ...) {
  char message[2304];
  va_list args;
  va_start(args, fmt);
  vsnprintf(message, sizeof(message), fmt, args);
  va_end(args);
  char text[2560];
  snprintf(text, sizeof(text), "%s T%08X %s L%d %s\r", levelWord(level),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(pthread_self()))),
           object ? object : "", line, message);
  fputs(text, stdout);
  fputc('\n', stdout);
}

}  // namespace qma
