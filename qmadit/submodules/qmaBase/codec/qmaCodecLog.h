// Log and error-text helpers of the codec classes.
#pragma once

#include "log/qmaLog.h"

class CBaseInst;

// Information, warning and error lines of the codec classes: the engine's
// one log line (qmaLogPrint) under the given object name and source line.
#define qmaCodecInfo(object, line, ...) qmaLogPrint(QMA_LOG_INFO, (object), (line), __VA_ARGS__)
#define qmaCodecWarn(object, line, ...) qmaLogPrint(QMA_LOG_WARN, (object), (line), __VA_ARGS__)
#define qmaCodecError(object, line, ...) qmaLogPrint(QMA_LOG_ERR, (object), (line), __VA_ARGS__)

// Writes an opening failure into the instance's error text (from its fifth
// byte on, at most 1023 characters). Nothing happens without an instance.
// The text is not logged.
void qmaSetErrorText(CBaseInst* inst, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The instance's error text (after the first four bytes), or "" without one.
const char* qmaGetErrorText(CBaseInst* inst);
