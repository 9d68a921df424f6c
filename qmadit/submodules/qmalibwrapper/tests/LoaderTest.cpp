#include <fstream>
#include <unistd.h>

#include "TestUtil.h"
#include "dylib.h"

using bridge_test::TempDir;

namespace {

// A copy of the application layout: <root>/bin/ and <root>/lib/kivo/.
struct AppLayout {
    TempDir dir;
    std::string bin() const { return dir.path() + "/bin/"; }
    std::string lib() const { return dir.path() + "/lib/kivo/libqmaCore.so"; }
    AppLayout() { bridge_test::Run("mkdir -p '" + dir.path() + "/bin' '" + dir.path() + "/lib/kivo'"); }
    void installEngine()
    {
        ASSERT_TRUE(bridge_test::Run(std::string("cp '") + KIVO_BUILD_DIR "/lib/kivo/libqmaCore.so' '" + lib() + "'"));
    }
};

struct ExeDirOverride {
    explicit ExeDirOverride(const std::string& d) { kivo_bridge_internal::SetAppExecutableDirOverride(d); }
    ~ExeDirOverride() { kivo_bridge_internal::SetAppExecutableDirOverride(""); }
};

}  // namespace

TEST(Loader, ExecutableDirIsAbsoluteWithTrailingSlash)
{
    std::string dir = GetAppExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
}

TEST(Loader, CandidatesAreAbsoluteAndAppFolderFirst)
{
    ExeDirOverride exe("/opt/kivo/bin/");
    struct Case {
        std::string dir, name;
        bool deco;
        std::vector<std::string> want;
    } cases[] = {
        {"", "qmaCore", true, {"/opt/kivo/bin/../lib/kivo/libqmaCore.so"}},
        {"", "plain.so", false, {"/opt/kivo/bin/../lib/kivo/plain.so"}},
        {"/x/y", "qmaCore", true, {"/opt/kivo/bin/../lib/kivo/libqmaCore.so", "/x/y/libqmaCore.so"}},
        {"/x/y/", "qmaCore", true, {"/opt/kivo/bin/../lib/kivo/libqmaCore.so", "/x/y/libqmaCore.so"}},
        // A relative folder would depend on the working directory.
        {"rel/dir", "qmaCore", true, {"/opt/kivo/bin/../lib/kivo/libqmaCore.so"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dylib::candidates(c.dir, c.name, c.deco), c.want) << c.dir << " " << c.name;
    }
}

TEST(Loader, ResolvesEngineFromApplicationLibraryFolder)
{
    AppLayout app;
    app.installEngine();
    ExeDirOverride exe(app.bin());
    dylib lib("", "qmaCore", true);
    EXPECT_NE(lib.get_symbol("qmaCreateEngine"), nullptr);
    EXPECT_NE(lib.get_symbol("qmaDestroyEngine"), nullptr);
    try {
        lib.get_symbol("noSuchEntryPoint");
        FAIL() << "missing symbol resolved";
    } catch (const dylib::symbol_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Could not get symbol \"noSuchEntryPoint\"\n", 0), 0u) << e.what();
    }
    EXPECT_THROW(lib.get_symbol(nullptr), std::invalid_argument);
}

TEST(Loader, MissingLibraryNamesTheFileAndTriesNothingElse)
{
    AppLayout app;  // no library installed
    // A copy in the working directory must not be picked up.
    TempDir cwd;
    ASSERT_TRUE(
        bridge_test::Run(std::string("cp '") + KIVO_BUILD_DIR "/lib/kivo/libqmaCore.so' '" + cwd.path() + "/'"));
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    ExeDirOverride exe(app.bin());
    std::string msg;
    try {
        dylib lib("", "qmaCore", true);
    } catch (const dylib::load_error& e) {
        msg = e.what();
    }
    ASSERT_EQ(chdir(old), 0);
    const std::string want = "Could not load library \"" + app.bin() + "../lib/kivo/libqmaCore.so\"\n";
    EXPECT_EQ(msg.rfind(want, 0), 0u) << msg;
    EXPECT_NE(msg.find("No such file"), std::string::npos) << msg;
}

TEST(Loader, NullArgumentsAreRefused)
{
    EXPECT_THROW(dylib(nullptr, "qmaCore", true), std::invalid_argument);
    EXPECT_THROW(dylib("", nullptr, true), std::invalid_argument);
}
