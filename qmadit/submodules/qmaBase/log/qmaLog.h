// Engine log lines: "<Level> T<thread> <class> L<line> <message>\r", written
// through qmaDisplayLog when the engine log level reaches the line's level.
#pragma once

#include "os/qmaOS.h"

enum {
    QMA_LOG_ERR = 1,
    QMA_LOG_WARN = 2,
    QMA_LOG_INFO = 3,
    QMA_LOG_DEBUG = 4,
};

// Formats and writes one engine line when the level allows it. The whole
// line is cut at 1023 characters.
void qmaLogPrint(int nLevel, const char* pClass, int nLine, const char* pFormat, ...)
    __attribute__((format(printf, 4, 5)));

#define QMA_LOGE(cls, ...) qmaLogPrint(QMA_LOG_ERR, cls, __LINE__, __VA_ARGS__)
#define QMA_LOGW(cls, ...) qmaLogPrint(QMA_LOG_WARN, cls, __LINE__, __VA_ARGS__)
#define QMA_LOGI(cls, ...) qmaLogPrint(QMA_LOG_INFO, cls, __LINE__, __VA_ARGS__)
#define QMA_LOGD(cls, ...) qmaLogPrint(QMA_LOG_DEBUG, cls, __LINE__, __VA_ARGS__)
