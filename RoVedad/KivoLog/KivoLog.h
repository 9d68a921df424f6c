// KIVO_LOG: the logging front end shared by the editor and the engine.
//
// Loggers are spdlog loggers registered by name in spdlog's registry. Every
// module links Debian's shared libspdlog, so the registry is one per process:
// the engine library finds the editor's "kivo_main" logger by name.
//
// File names: <folder>/kivo-pc-<log name>.log, rotating at 5 MB, 5 files.
// Line pattern: "[%L]%Y-%m-%d %T.%e %t %v"; the body written by DoWriteLog is
// "<source file>:<line> <function> -> <text>". Level starts at info; errors
// flush the file, and every file is flushed at least once a second.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <fmt/format.h>

namespace spdlog {
class logger;
}

namespace KIVO_LOG {

// Levels follow spdlog's numbering: 0 trace, 1 debug, 2 info, 3 warn, 4 error, 5 critical.
enum Level { kTrace = 0, kDebug = 1, kInfo = 2, kWarn = 3, kError = 4, kCritical = 5, kOff = 6 };

extern const char* const gLogPrefix;   // "kivo-pc-"
extern const char* const gLogName;     // "mac-ui"
extern const char* const gLogPattern;  // "[%L]%Y-%m-%d %T.%e %t %v"
extern const int gLogLevel;            // 2 (info)
extern const char* const gMainLogger;  // "kivo_main"
extern const char* const gSdkLogger;   // "kivo_sdk"
extern const char* const gSdkLogName;  // "mac-sdk"

// Largest size of one log file before it rotates, and how many files rotate.
size_t MaxFileSize(bool developmentBuild);
constexpr size_t kMaxFiles = 5;

// The back end behind the front end; one implementation writes through spdlog.
class IKivoLogImpl {
public:
    virtual ~IKivoLogImpl() = default;
    // Creates (or finds) the logger <loggerName> writing to
    // <folder>/<prefix><logName>.log. 0 on success, -1 on failure.
    virtual int CreateLogger(const std::string& folder, const std::string& logName, const std::string& loggerName) = 0;
    virtual void WriteLog(const std::string& loggerName, int level, const std::string& text) = 0;
    virtual void Uninit() = 0;
};

class KivoLogger : public IKivoLogImpl {
public:
    int CreateLogger(const std::string& folder, const std::string& logName, const std::string& loggerName) override;
    void WriteLog(const std::string& loggerName, int level, const std::string& text) override;
    void Uninit() override;

    // Development builds let a file grow to 5 GB before rotating.
    static void SetDevelopmentBuild(bool dev);

private:
    int createLogger(const std::string& folder, const std::string& logName, const std::string& loggerName,
                     const std::string& pattern, int level);
    // The registered back-end logger of that name, else the one registered
    // under gLogName, else none.
    static std::shared_ptr<spdlog::logger> getLogger(const std::string& loggerName);
};

class KivoLogEntry {
public:
    static KivoLogEntry& Inst();

    // -1 when loggerName is empty; else initNativeLogger's result.
    int CreateLogger(const std::string& folder, const std::string& logName, const std::string& loggerName);

    // True once a logger of that name was created through this entry or is
    // registered with spdlog by another module of the process.
    bool HasLogger(const std::string& loggerName);

    // Writes "<file>:<line> <function> -> <format>" formatted with args to the
    // named logger. A format error writes "FormatException ...." instead.
    // Never throws.
    template <typename... Args>
    void DoWriteLog(const char* loggerName, int level, const char* file, const char* function, int line,
                    const char* format, const Args&... args) noexcept
    {
        try {
            std::string text = fmt::format("{}:{} {} -> ", baseName(file), line, function);
            if constexpr (sizeof...(Args) == 0) {
                text += format;
            } else {
                text += fmt::vformat(format, fmt::make_format_args(args...));
            }
            writeLog(loggerName, level, text);
        } catch (...) {
            try {
                writeLog(loggerName, level, "FormatException ....");
            } catch (...) {
            }
        }
    }

    // Writes an already formatted text to the named logger (no-op when the
    // name has no logger).
    void writeLog(const std::string& loggerName, int level, const std::string& text);

    // Drops every logger and stops the periodic flusher.
    void Uninit();

    static const char* baseName(const char* path);

private:
    KivoLogEntry() = default;
    int initNativeLogger(const std::string& folder, const std::string& logName, const std::string& loggerName);

    std::map<std::string, std::shared_ptr<IKivoLogImpl>> m_impls;
    std::shared_ptr<IKivoLogImpl> m_current;
    std::mutex m_mutex;
    std::once_flag m_once;
    std::atomic<bool> m_initialised{false};
};

// Logs entry and exit of a scope at info level on the main logger.
class ScopedFuncLogger {
public:
    ScopedFuncLogger(const char* file, const char* function, int line);
    // On the named logger: "entry <signature>" now and, when the scope ends,
    // "exit <signature>, cost : <milliseconds>" (source line 0).
    ScopedFuncLogger(const std::string& loggerName, const std::string& file, const std::string& signature, int line);
    ~ScopedFuncLogger();

private:
    const char* m_file;
    const char* m_function;
    int m_line;
    bool m_timed = false;
    std::string m_logger;
    std::string m_fileText;
    std::string m_signature;
    long long m_startMs = 0;
};

}  // namespace KIVO_LOG

#define KIVO_LOG_AT(logger, level, ...)                                                                                \
    ::KIVO_LOG::KivoLogEntry::Inst().DoWriteLog(logger, level, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__)

#define KLOG_DEBUG(...) KIVO_LOG_AT(::KIVO_LOG::gMainLogger, ::KIVO_LOG::kDebug, __VA_ARGS__)
#define KLOG_INFO(...) KIVO_LOG_AT(::KIVO_LOG::gMainLogger, ::KIVO_LOG::kInfo, __VA_ARGS__)
#define KLOG_WARN(...) KIVO_LOG_AT(::KIVO_LOG::gMainLogger, ::KIVO_LOG::kWarn, __VA_ARGS__)
#define KLOG_ERROR(...) KIVO_LOG_AT(::KIVO_LOG::gMainLogger, ::KIVO_LOG::kError, __VA_ARGS__)
#define KLOG_SDK_INFO(...) KIVO_LOG_AT(::KIVO_LOG::gSdkLogger, ::KIVO_LOG::kInfo, __VA_ARGS__)
#define KLOG_SCOPE() ::KIVO_LOG::ScopedFuncLogger kivoScopeLogger_(__FILE__, __FUNCTION__, __LINE__)
