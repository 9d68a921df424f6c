#include "MessageLogger.h"

#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "KivoLog.h"

namespace pellux {

int max_log_level = kLogWarning;
std::set<LogSink*> log_sinks_global;

MessageLogger::MessageLogger(const char* file, int line, const char* tag, int severity)
    : m_fullName(file ? file : ""), m_line(line), m_tag(tag ? tag : ""), m_severity(severity)
{
    const size_t slash = m_fullName.rfind('/');
    m_baseName = slash == std::string::npos ? m_fullName : m_fullName.substr(slash + 1);
    m_stream << m_baseName << ":" << m_line << " ";
}

MessageLogger::~MessageLogger()
{
    m_stream << "\n";
    const std::string text = m_stream.str();
    std::fwrite(text.data(), 1, text.size(), stderr);
    LogToSinks(m_severity, m_tag, m_fullName, m_baseName, m_line, text);
    for (LogSink* sink : log_sinks_global)
        sink->WaitTillSent();
    // The process's log files, when the host keeps any.
    std::shared_ptr<spdlog::logger> logger = spdlog::get(KIVO_LOG::gSdkLogger);
    if (!logger)
        logger = spdlog::get(KIVO_LOG::gMainLogger);
    if (logger) {
        const spdlog::level::level_enum level = m_severity >= kLogInfo      ? spdlog::level::info
                                                : m_severity == kLogWarning ? spdlog::level::warn
                                                : m_severity == kLogError   ? spdlog::level::err
                                                                            : spdlog::level::critical;
        logger->log(level, "{}", text.substr(0, text.size() - 1));
    }
    if (m_severity == kLogFatal)
        std::abort();
}

void MessageLogger::LogToSinks(int severity, const std::string& tag, const std::string& fullName,
                               const std::string& baseName, int line, const std::string& text)
{
    if (log_sinks_global.empty())
        return;
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    for (LogSink* sink : log_sinks_global)
        sink->send(severity, tag, fullName.c_str(), baseName.c_str(), line, &local, text.c_str(), text.size());
}

}  // namespace pellux
