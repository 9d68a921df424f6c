// The SDK's line logger. A call site builds one MessageLogger per message,
// streams the text into it, and the line goes out when the logger ends: to
// standard error as "<file base name>:<line> <text>\n", to every registered
// LogSink, and to the process's spdlog registry (the "kivo_sdk" logger, else
// "kivo_main", when the host registered one).
//
// Severities: 0 info, -1 warning, -2 error, -3 fatal (aborts after the line
// is out). A message is produced only when pellux::max_log_level is at least
// its severity; the level starts at -1, so info lines (the per-frame ones
// among them) are off unless a host raises it. The PELLUX_LOG macros test the
// level before building anything, so a suppressed message costs one compare.
//
// Any thread may log; the sink set must not change while others log.
#pragma once

#include <cstddef>
#include <ctime>
#include <set>
#include <sstream>
#include <string>

namespace pellux {

enum LogSeverity { kLogInfo = 0, kLogWarning = -1, kLogError = -2, kLogFatal = -3 };

extern int max_log_level;

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void send(int severity, std::string tag, const char* fullName, const char* baseName, int line,
                      const struct tm* time, const char* message, size_t length) = 0;
    virtual void WaitTillSent() {}
};

extern std::set<LogSink*> log_sinks_global;

class MessageLogger {
public:
    MessageLogger(const char* file, int line, const char* tag, int severity);
    ~MessageLogger();
    MessageLogger(const MessageLogger&) = delete;
    MessageLogger& operator=(const MessageLogger&) = delete;

    std::ostream& stream() { return m_stream; }
    static void LogToSinks(int severity, const std::string& tag, const std::string& fullName,
                           const std::string& baseName, int line, const std::string& text);

private:
    std::string m_fullName;
    std::string m_baseName;
    int m_line;
    std::string m_tag;
    std::ostringstream m_stream;
    int m_severity;
};

// A sink meant for a log file; its operations are empty and nothing creates it.
class LogFileWriter : public LogSink {
public:
    void send(int, std::string, const char*, const char*, int, const struct tm*, const char*, size_t) override {}
    void WaitTillSent() override {}
};

}  // namespace pellux

#define PELLUX_LOG(severity)                                                                                           \
    if (::pellux::max_log_level < (severity)) {                                                                        \
    } else                                                                                                             \
        ::pellux::MessageLogger(__FILE__, __LINE__, "native", (severity)).stream()

#define PELLUX_LOGI PELLUX_LOG(::pellux::kLogInfo)
#define PELLUX_LOGW PELLUX_LOG(::pellux::kLogWarning)
#define PELLUX_LOGE PELLUX_LOG(::pellux::kLogError)
