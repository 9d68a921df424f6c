#include "gl/GlLog.h"

#include <cstdarg>
#include <cstdio>

#include "log/qmaLog.h"

namespace qma {

void GlLog(int level, const char* object, int line, const char* fmt, ...) {
  char message[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(message, sizeof(message), fmt, args);
  va_end(args);
  qmaLogPrint(level, object, line, "%s", message);
}

}  // namespace qma
