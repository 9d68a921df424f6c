#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>

#include "TestUtil.h"
#include "os/qmaOS.h"

namespace {
using Clock = std::chrono::steady_clock;

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    std::string m_old;
};
}  // namespace

TEST(OsLayer, SystemClockCountsMilliseconds)
{
    int t0 = qmaGetSysTime();
    EXPECT_GE(t0, 0);
    qmaSleep(30000);
    int t1 = qmaGetSysTime();
    EXPECT_GE(t1 - t0, 30);
    EXPECT_LT(t1 - t0, 1000);
    EXPECT_GT(qmaGetUTC(), 1600000000000LL);
}

TEST(OsLayer, SleepExEndsSoonAfterCancel)
{
    bool cancel = false;
    // The clock starts before the setter, so its 20 ms sleep always lies inside
    // the measured time, however late the thread gets to run.
    auto t0 = Clock::now();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        __atomic_store_n(&cancel, true, __ATOMIC_RELEASE);
    });
    qmaSleepEx(2000000, &cancel);
    auto used = Clock::now() - t0;
    setter.join();
    EXPECT_GE(used, std::chrono::milliseconds(15));
    EXPECT_LT(used, std::chrono::milliseconds(200));

    t0 = Clock::now();
    qmaSleepEx(30000, nullptr);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(28)) << "the deadline counts whole milliseconds";
}

TEST(OsLayer, SystemFacts)
{
    EXPECT_GE(qmaGetCPUNum(), 1);
    long long mem = qmaGetMemUsage();
    EXPECT_GT(mem, 0);
    EXPECT_LT(mem, 1LL << 32);
    EXPECT_EQ(qmaGetProcessID(), (int)getpid());
    EXPECT_EQ(qmaGetThreadTime(), -1);
    char brand[16];
    EXPECT_EQ(qmaGetDeviceBrand(brand), 0);
    EXPECT_STREQ(brand, "unknown");
}

TEST(OsLayer, AppPathIsTwoLevelsAboveTheProgram)
{
    char buf[1024];
    std::memset(buf, 'x', sizeof(buf));
    ASSERT_EQ(qmaGetAppPath(nullptr, buf, sizeof(buf)), 0);
    // The test program lives in <build>/tests/.
    EXPECT_EQ(std::string(buf), std::string(KIVO_BUILD_DIR) + "/");
    EXPECT_EQ(buf[sizeof(buf) - 1], 0) << "the rest of the buffer is cleared";
    char tiny[4];
    EXPECT_EQ(qmaGetAppPath(nullptr, tiny, sizeof(tiny)), QMA_ERR_FAILED);
}

TEST(OsLayer, CachePathIsPerUser)
{
    char buf[QMA_MAX_PATH];
    {
        ScopedEnv xdg("XDG_CACHE_HOME", "/home/someone/.cache-x");
        ASSERT_EQ(qmaGetCachePath(nullptr, buf), 0);
        EXPECT_STREQ(buf, "/home/someone/.cache-x/Kivo/");
    }
    {
        ScopedEnv xdg("XDG_CACHE_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone");
        ASSERT_EQ(qmaGetCachePath(nullptr, buf), 0);
        EXPECT_STREQ(buf, "/home/someone/.cache/Kivo/");
    }
    EXPECT_EQ(std::string(buf).find("/tmp/cacheData"), std::string::npos);
}

TEST(OsLayer, CreateFolderMakesEveryLevelWithMode0755)
{
    TempDir dir;
    mode_t oldMask = umask(0);
    std::string deep = dir / "a/b/c";
    EXPECT_FALSE(qmaCreateFolder(deep.c_str())) << "false: it did not exist before";
    EXPECT_TRUE(qmaCreateFolder(deep.c_str()));
    std::string backslashed = dir.path() + "\\d\\e";
    qmaCreateFolder(backslashed.c_str());
    umask(oldMask);
    for (const std::string& p : {dir / "a", dir / "a/b", deep, dir / "d/e"}) {
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u) << p;
    }
    EXPECT_TRUE(qmaPathExist(deep.c_str()));
    EXPECT_FALSE(qmaPathExist((dir / "none").c_str()));
    EXPECT_FALSE(qmaPathExist(nullptr));
}

TEST(OsLayer, FileSize)
{
    TempDir dir;
    std::ofstream(dir / "f.bin") << std::string(1234, 'z');
    EXPECT_EQ(qmaGetFileSize((dir / "f.bin").c_str()), 1234);
    EXPECT_EQ(qmaGetFileSize((dir / "missing").c_str()), 0);
    EXPECT_EQ(qmaGetFileSize(nullptr), 0);
}

TEST(OsLayer, ReadTextLine)
{
    struct {
        const char* text;
        int size;
        int expectLen;
        const char* expectLine;  // null: buffer untouched
    } cases[] = {
        {"abc\r\ndef", 16, 5, "abc"}, {"abc\n\ndef", 16, 5, "abc"},  // one further LF is counted
        {"abc\n\n\n", 16, 5, "abc"},  {"abcdef", 16, 6, "abcdef"},   // no line end: the whole count
        {"abcdef\n", 4, 7, nullptr},                                 // too long for the buffer
    };
    for (const auto& c : cases) {
        char buf[16];
        std::strcpy(buf, "untouched");
        EXPECT_EQ(qmaReadTextLine(c.text, (int)std::strlen(c.text), buf, c.size), c.expectLen) << c.text;
        EXPECT_STREQ(buf, c.expectLine ? c.expectLine : "untouched") << c.text;
    }
    EXPECT_EQ(qmaReadTextLine(nullptr, 5, nullptr, 0), 0);
}

TEST(OsLayer, TextComparisons)
{
    EXPECT_EQ(qmaStrComp("Abc", "abc", -1, true) != 0, true);
    EXPECT_EQ(qmaStrComp("Abc", "abc", -1, false), 0);
    EXPECT_EQ(qmaStrComp("Abcx", "abcy", 3, false), 0);
    EXPECT_EQ(qmaStrComp(nullptr, "a", -1, true), 1);
    EXPECT_EQ(qmaTextComp("Hello", "hello world"), 0) << "compared up to the shorter text";
    EXPECT_EQ(qmaTextComp("Help", "hello"), 1);
    EXPECT_EQ(qmaTextComp(nullptr, "x"), 1);
    char text[] = "MiXeD";
    EXPECT_EQ(qmaStrUpr(text), 5);
    EXPECT_STREQ(text, "MIXED");
    EXPECT_EQ(qmaStrLow(text), 5);
    EXPECT_STREQ(text, "mixed");
}

TEST(OsLayer, ThreadsAndHandles)
{
    EXPECT_EQ(qmaThreadCreate(
                  nullptr, nullptr, [](void*) -> void* { return nullptr; }, nullptr, 0),
              QMA_ERR_POINTER);
    std::atomic<int> ran{0};
    void* h = nullptr;
    ASSERT_EQ(qmaThreadCreate(
                  &h, nullptr,
                  [](void* arg) -> void* {
                      qmaThreadSetName(nullptr, "qma-test-thread-long-name");
                      static_cast<std::atomic<int>*>(arg)->store(1);
                      return nullptr;
                  },
                  &ran, 0),
              0);
    EXPECT_NE(h, nullptr);
    for (int i = 0; i < 200 && !ran; ++i)
        qmaSleep(1000);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(qmaThreadClose(h, 0), 0);
    EXPECT_EQ(qmaThreadClose(nullptr, 0), QMA_ERR_POINTER);

    pthread_t self = pthread_self();
    EXPECT_EQ(qmaThreadSetPriority(&self, 3), 0);
    EXPECT_EQ(qmaThreadGetPriority(&self), 0);
    EXPECT_EQ(qmaThreadSetPriority(nullptr, 3), QMA_ERR_POINTER);
    EXPECT_EQ(qmaThreadSuspend(nullptr), QMA_ERR_POINTER);
    EXPECT_EQ(qmaThreadResume(&self), 0);
}

TEST(OsLayer, LibraryLoadingUsesTheApplicationLibraryFolder)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(qmaLibLoad("qmaNoSuchLibrary", 0), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string appLib = std::string(KIVO_BUILD_DIR) + "/lib/kivo/libqmaNoSuchLibrary.so";
    EXPECT_NE(out.find("Load " + appLib), std::string::npos) << out;
    EXPECT_NE(out.find("Load qmaNoSuchLibrary failed! libqmaNoSuchLibrary.so"), std::string::npos) << out;
    EXPECT_EQ(qmaLibLoad("../evil", 0), nullptr) << "a name with a folder is refused";

    // The engine library itself sits in the application library folder.
    void* h = qmaLibLoad("qmaCore", 0);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(qmaLibGetAddr(h, "qmaCreateEngine", 0), nullptr);
    EXPECT_EQ(qmaLibGetAddr(h, "qmaNoSuchSymbol", 0), nullptr);
    EXPECT_EQ(qmaLibFree(h, 0), 0);
}
