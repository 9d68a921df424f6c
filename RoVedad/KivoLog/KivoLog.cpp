#include "KivoLog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>

namespace KIVO_LOG {

const char* const gLogPrefix = "kivo-pc-";
const char* const gLogName = "mac-ui";
const char* const gLogPattern = "[%L]%Y-%m-%d %T.%e %t %v";
const int gLogLevel = kInfo;
const char* const gMainLogger = "kivo_main";
const char* const gSdkLogger = "kivo_sdk";
const char* const gSdkLogName = "mac-sdk";

namespace {
std::atomic<bool> g_developmentBuild{false};
}

size_t MaxFileSize(bool developmentBuild)
{
    return developmentBuild ? size_t(5) * 1024 * 1024 * 1024 : size_t(5) * 1024 * 1024;
}

void KivoLogger::SetDevelopmentBuild(bool dev) { g_developmentBuild = dev; }

int KivoLogger::CreateLogger(const std::string& folder, const std::string& logName, const std::string& loggerName)
{
    return createLogger(folder, logName, loggerName, gLogPattern, gLogLevel);
}

int KivoLogger::createLogger(const std::string& folder, const std::string& logName, const std::string& loggerName,
                             const std::string& pattern, int level)
{
    if (spdlog::get(loggerName))
        return 0;
    try {
        std::string path = folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += gLogPrefix + logName + ".log";
        auto sink =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, MaxFileSize(g_developmentBuild), kMaxFiles);
        auto logger = std::make_shared<spdlog::logger>(loggerName, sink);
        logger->set_pattern(pattern);
        logger->set_level(static_cast<spdlog::level::level_enum>(level));
        logger->flush_on(spdlog::level::err);
        spdlog::register_logger(logger);
        spdlog::flush_every(std::chrono::seconds(1));
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "kivo log: cannot create logger %s in %s: %s\n", loggerName.c_str(), folder.c_str(), e.what());
        return -1;
    }
}

std::shared_ptr<spdlog::logger> KivoLogger::getLogger(const std::string& loggerName)
{
    if (auto l = spdlog::get(loggerName))
        return l;
    return spdlog::get(gLogName);
}

void KivoLogger::WriteLog(const std::string& loggerName, int level, const std::string& text)
{
    auto logger = getLogger(loggerName);
    if (!logger)
        return;
    logger->log(static_cast<spdlog::level::level_enum>(level), text);
}

void KivoLogger::Uninit() { spdlog::shutdown(); }

KivoLogEntry& KivoLogEntry::Inst()
{
    static KivoLogEntry entry;
    return entry;
}

int KivoLogEntry::CreateLogger(const std::string& folder, const std::string& logName, const std::string& loggerName)
{
    if (loggerName.empty())
        return -1;
    return initNativeLogger(folder, logName, loggerName);
}

int KivoLogEntry::initNativeLogger(const std::string& folder, const std::string& logName, const std::string& loggerName)
{
    std::call_once(m_once, [this] { m_current = std::make_shared<KivoLogger>(); });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current->CreateLogger(folder, logName, loggerName) != 0)
        return -1;
    m_impls.emplace(loggerName, m_current);
    m_initialised = true;
    return 0;
}

bool KivoLogEntry::HasLogger(const std::string& loggerName) { return spdlog::get(loggerName) != nullptr; }

void KivoLogEntry::writeLog(const std::string& loggerName, int level, const std::string& text)
{
    std::shared_ptr<IKivoLogImpl> impl;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_impls.find(loggerName);
        if (it != m_impls.end()) {
            impl = it->second;
        } else if (spdlog::get(loggerName)) {
            // Registered by another module of this process (the engine library
            // writes to the editor's "kivo_main"): write through our own back end.
            std::call_once(m_once, [this] { m_current = std::make_shared<KivoLogger>(); });
            impl = m_current;
        }
    }
    if (impl)
        impl->WriteLog(loggerName, level, text);
}

void KivoLogEntry::Uninit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current)
        m_current->Uninit();
    m_impls.clear();
    m_initialised = false;
}

const char* KivoLogEntry::baseName(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

ScopedFuncLogger::ScopedFuncLogger(const char* file, const char* function, int line)
    : m_file(file), m_function(function), m_line(line)
{
    KivoLogEntry::Inst().DoWriteLog(gMainLogger, kInfo, m_file, m_function, m_line, "enter");
}

ScopedFuncLogger::ScopedFuncLogger(const std::string& loggerName, const std::string& file, const std::string& signature,
                                   int line)
    : m_file(nullptr),
      m_function(nullptr),
      m_line(line),
      m_timed(true),
      m_logger(loggerName),
      m_fileText(file),
      m_signature(signature)
{
    m_startMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    m_file = m_fileText.c_str();
    m_function = m_signature.c_str();
    KivoLogEntry::Inst().DoWriteLog(m_logger.c_str(), kInfo, m_file, m_function, m_line, "entry {}", m_signature);
}

ScopedFuncLogger::~ScopedFuncLogger()
{
    if (m_timed) {
        const long long now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        KivoLogEntry::Inst().DoWriteLog(m_logger.c_str(), kInfo, m_file, m_function, 0, "exit {}, cost : {}",
                                        m_signature, now - m_startMs);
        return;
    }
    KivoLogEntry::Inst().DoWriteLog(gMainLogger, kInfo, m_file, m_function, m_line, "leave");
}

}  // namespace KIVO_LOG
