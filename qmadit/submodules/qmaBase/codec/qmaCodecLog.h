// Log and error-text helpers of the codec classes.
#pragma once

class CBaseInst;

// Information, warning and error lines through the engine log, in the
// engine's line format, under the given object name.
void qmaCodecInfo(const char* object, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void qmaCodecWarn(const char* object, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void qmaCodecError(const char* object, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Writes an opening failure into the instance's error text (from its fifth
// byte on, at most 1023 characters). Nothing happens without an instance.
// The text is not logged.
void qmaSetErrorText(CBaseInst* inst, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));
// The instance's error text (after the first four bytes), or "" without one.
const char* qmaGetErrorText(CBaseInst* inst);
