#include "KivoLog.h"

#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class KivoLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kivolog-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override
    {
        KIVO_LOG::KivoLogEntry::Inst().Uninit();
        fs::remove_all(dir);
    }
    fs::path dir;
};

}  // namespace

TEST_F(KivoLogTest, MainLoggerWritesPatternAndBodyToRotatingFile)
{
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    ASSERT_EQ(entry.CreateLogger(dir.string(), KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
    KLOG_INFO("opened {} with {} tracks", "draft \"a\"", 3);
    KLOG_ERROR("export failed: {:#x}", 0x80100001u);
    KLOG_DEBUG("not written at info level");

    const fs::path file = dir / "kivo-pc-mac-ui.log";
    ASSERT_TRUE(fs::exists(file));
    spdlog::get("kivo_main")->flush();
    const std::string text = readAll(file);
    // [I]2026-12-16 20:30:01.123 4711 KivoLogTest.cpp:52 TestBody -> opened ...
    std::regex line(
        R"(\[I\]\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ KivoLogTest\.cpp:\d+ TestBody -> opened draft "a" with 3 tracks)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_NE(text.find("[E]"), std::string::npos);
    EXPECT_NE(text.find("0x80100001"), std::string::npos);
    EXPECT_EQ(text.find("not written"), std::string::npos);
}

TEST_F(KivoLogTest, BadFormatWritesFormatExceptionAndDoesNotThrow)
{
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    ASSERT_EQ(entry.CreateLogger(dir.string(), KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
    EXPECT_NO_THROW(KLOG_WARN("{} {} {}", 1));
    spdlog::get("kivo_main")->flush();
    EXPECT_NE(readAll(dir / "kivo-pc-mac-ui.log").find("FormatException ...."), std::string::npos);
}

TEST_F(KivoLogTest, EmptyLoggerNameIsRefusedAndUnknownLoggerIsSilent)
{
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    EXPECT_EQ(entry.CreateLogger(dir.string(), "x", ""), -1);
    EXPECT_NO_THROW(entry.DoWriteLog("nobody", KIVO_LOG::kError, __FILE__, "f", 1, "text"));
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(KivoLogTest, SecondLoggerHasItsOwnFile)
{
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    ASSERT_EQ(entry.CreateLogger(dir.string(), KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
    ASSERT_EQ(entry.CreateLogger(dir.string(), KIVO_LOG::gSdkLogName, KIVO_LOG::gSdkLogger), 0);
    KLOG_SDK_INFO("==== [Exit] ====");
    spdlog::get("kivo_sdk")->flush();
    EXPECT_NE(readAll(dir / "kivo-pc-mac-sdk.log").find("==== [Exit] ===="), std::string::npos);
    EXPECT_EQ(readAll(dir / "kivo-pc-mac-ui.log").find("[Exit]"), std::string::npos);
}

TEST_F(KivoLogTest, NamedScopeLoggerWritesEntryAndExitWithCost)
{
    auto& entry = KIVO_LOG::KivoLogEntry::Inst();
    ASSERT_EQ(entry.CreateLogger(dir.string(), KIVO_LOG::gLogName, KIVO_LOG::gMainLogger), 0);
    {
        KIVO_LOG::ScopedFuncLogger scope("kivo_main", "/src/CKvPageAsset.cpp", "void CKvPageAsset::reloadItem()", 42);
    }
    spdlog::get("kivo_main")->flush();
    const std::string text = readAll(dir / "kivo-pc-mac-ui.log");
    EXPECT_NE(text.find("CKvPageAsset.cpp:42 void CKvPageAsset::reloadItem() -> entry void CKvPageAsset::reloadItem()"),
              std::string::npos)
        << text;
    std::regex exitLine(
        R"(CKvPageAsset\.cpp:0 void CKvPageAsset::reloadItem\(\) -> exit void CKvPageAsset::reloadItem\(\), cost : \d+)");
    EXPECT_TRUE(std::regex_search(text, exitLine)) << text;
}
