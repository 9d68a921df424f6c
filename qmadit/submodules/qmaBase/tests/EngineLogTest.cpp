#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "KivoLog.h"
#include "TestUtil.h"
#include "log/qmaLog.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Entries of a folder whose name starts with "E:".
int countDriveFolders(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (struct dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "E:", 2) == 0)
                n++;
        closedir(d);
    }
    return n;
}

// Runs the test inside a fresh working folder.
class InFolder {
public:
    explicit InFolder(const std::string& folder)
    {
        char* cwd = getcwd(nullptr, 0);
        m_old = cwd ? cwd : "/";
        free(cwd);
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(m_old.c_str()), 0); }

private:
    std::string m_old;
};

}  // namespace

TEST(EngineLog, WithoutMainLoggerLinesGoToStandardOutputOnly)
{
    ASSERT_EQ(spdlog::get(KIVO_LOG::gMainLogger), nullptr);
    TempDir dir;
    InFolder in(dir.path());
    testing::internal::CaptureStdout();
    qmaSetLogLevel(3);
    QMA_LOGI("CEngineTest", "loading %s", "a.mp4");
    QMA_LOGD("CEngineTest", "below the level: not written");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(out, std::regex("@@@QMALOG Info T[0-9A-F]{8} CEngineTest L[0-9]+ loading a\\.mp4\n")))
        << out;
    EXPECT_EQ(out.find("below the level"), std::string::npos);
    // No folder or file of any kind was made.
    EXPECT_EQ(runCommand("ls -A '" + dir.path() + "'"), "");
}

TEST(EngineLog, LinesReachTheRegisteredMainLogAndStandardOutput)
{
    TempDir dataDir;
    const std::string logDir = dataDir / "log";
    ASSERT_EQ(mkdir(logDir.c_str(), 0755), 0);
    {
        InFolder in(dataDir.path());
        // The host (the editor) registers its main logger; the engine only finds it.
        ASSERT_EQ(KIVO_LOG::KivoLogEntry::Inst().CreateLogger(logDir, KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
        qmaSetLogLevel(3);
        testing::internal::CaptureStdout();
        QMA_LOGW("CThreadWork", "The %s can't Stop in work thread! It used Time %8d", "Player", 5100);
        qmaDisplayLog("Err T0000ABCD CMovie L12 line with crlf\r\n\r");
        std::string out = testing::internal::GetCapturedStdout();
        spdlog::get(KIVO_LOG::gMainLogger)->flush();
        spdlog::drop(KIVO_LOG::gMainLogger);

        EXPECT_NE(out.find("@@@QMALOG Warn T"), std::string::npos) << out;
        EXPECT_NE(out.find("@@@QMALOG Err T0000ABCD CMovie L12 line with crlf\n"), std::string::npos) << out;
    }
    const std::string text = readFile(logDir + "/kivo-pc-mac-ui.log");
    // "[%L]%Y-%m-%d %T.%e %t %v", body "file:line qmaDisplayLog -> ------ <engine line>".
    const std::string head =
        "\\[I\\]\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\d+ qmaLog\\.cpp:\\d+ qmaDisplayLog -> ------ ";
    EXPECT_TRUE(std::regex_search(
        text, std::regex(
                  head +
                  "Warn T[0-9A-F]{8} CThreadWork L\\d+ The Player can't Stop in work thread! It used Time     5100\n")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(head + "Err T0000ABCD CMovie L12 line with crlf\n"))) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(countDriveFolders(dataDir.path()), 0);
    EXPECT_EQ(countDriveFolders(logDir), 0);
}

TEST(EngineLog, EngineLibraryFindsTheHostsMainLogger)
{
    // The host registers "kivo_main"; the engine library, loaded at run time
    // with its own copy of the log front end, writes into the same file.
    TempDir dataDir;
    const std::string logDir = dataDir / "log";
    ASSERT_EQ(mkdir(logDir.c_str(), 0755), 0);
    ASSERT_EQ(KIVO_LOG::KivoLogEntry::Inst().CreateLogger(logDir, KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
    void* lib = dlopen(QMA_CORE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto display = reinterpret_cast<void (*)(const char*)>(dlsym(lib, "qmaDisplayLog"));
    ASSERT_NE(display, nullptr);
    testing::internal::CaptureStdout();
    display("Info T00001234 CEngnEditor L63 from the engine library\r");
    testing::internal::GetCapturedStdout();
    dlclose(lib);
    spdlog::get(KIVO_LOG::gMainLogger)->flush();
    spdlog::drop(KIVO_LOG::gMainLogger);
    const std::string text = readFile(logDir + "/kivo-pc-mac-ui.log");
    EXPECT_NE(text.find("qmaDisplayLog -> ------ Info T00001234 CEngnEditor L63 from the engine library\n"),
              std::string::npos)
        << text;
}
