#include "CrashHandling.h"

#include <gtest/gtest.h>

namespace {

TEST(HandlerOptions, TakesTheEditorsCommandLine)
{
    const char* argv[] = {"KIVOHandler",
                          "--no-rate-limit",
                          "--database=/d/log/dump/",
                          "--metrics-dir=/d/log/dump/",
                          "--annotation=format=elf-core",
                          "--handshake-fd=3",
                          "--state-fd",
                          "4"};
    kivo::HandlerOptions o;
    std::string error;
    ASSERT_TRUE(kivo::ParseHandlerOptions(8, const_cast<char**>(argv), &o, &error)) << error;
    EXPECT_TRUE(o.noRateLimit);
    EXPECT_EQ(o.database, "/d/log/dump/");
    EXPECT_EQ(o.annotations.at("format"), "elf-core");
    EXPECT_EQ(o.handshakeFd, 3);
    EXPECT_EQ(o.stateFd, 4);
    // The folders are the same with and without a trailing separator.
    EXPECT_EQ(kivo::LogFolderOf(QStringLiteral("/d/log/dump/")), "/d/log");
    EXPECT_EQ(kivo::LogFolderOf(QStringLiteral("/d/log/dump")), "/d/log");
    EXPECT_EQ(kivo::ArchiveFolderOf(QStringLiteral("/d/log/dump")), "/d/zip/");
}

TEST(HandlerOptions, RefusesWhatItDoesNotKnow)
{
    const std::vector<std::vector<const char*>> cases = {
        {"KIVOHandler", "--database=/x", "--handshake-fd=3", "--bogus"},
        {"KIVOHandler", "--database=/x"},
        {"KIVOHandler", "--database=/x", "--handshake-fd=three"},
        {"KIVOHandler", "--database=/x", "--handshake-fd=3", "--annotation=novalue"},
        {"KIVOHandler", "--database"},
    };
    for (const auto& c : cases) {
        kivo::HandlerOptions o;
        std::string error;
        EXPECT_FALSE(kivo::ParseHandlerOptions(static_cast<int>(c.size()), const_cast<char**>(c.data()), &o, &error))
            << c.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
