#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

#include "FakePellux.h"
#include "PelluxSDK.h"
#include "QmaGLContext.h"
#include "TestUtil.h"
#include "base/CBaseInst.h"
#include "os/qmaOS.h"

namespace {

// An application folder of its own: <tmp>/lib/kivo/ holds the SDK library.
class SdkFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_lib = m_dir / "lib/kivo/libPelluxSDKStudio.so";
        runCommand("mkdir -p '" + m_dir / "lib/kivo" + "' && cp '" QMA_FAKE_SDK_PATH "' '" + m_lib + "'");
        qmaSetAppPathOverride(m_dir.path().c_str());
    }
    void TearDown() override { qmaSetAppPathOverride(nullptr); }

    static int liveEngines(const std::string& lib)
    {
        void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return -1;
        auto count = reinterpret_cast<FakePelluxLiveCount_t>(dlsym(h, "FakePelluxLiveCount"));
        int n = count ? count() : -1;
        dlclose(h);
        return n;
    }

    static FakePelluxEngine* engineOf(pellux::PelluxEngineInterface* p)
    {
        return static_cast<FakePelluxEngine*>(reinterpret_cast<void**>(p)[1]);
    }

    TempDir m_dir;
    std::string m_lib;
};

}  // namespace

TEST_F(SdkFolder, BindsOnceFromTheApplicationLibraryFolder)
{
    auto* inst = new CBaseInst();
    inst->m_nMovieWidth = 1280;
    inst->m_nMovieHeight = 720;
    inst->m_strSdkResFolder = m_dir / "res/";
    pellux::PelluxEngineInterface* first = inst->GetPellux();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(inst->GetPellux(), first) << "the second call returns the same record";
    EXPECT_EQ(liveEngines(m_lib), 1) << "and creates no second SDK engine";
    FakePelluxEngine* engine = engineOf(first);
    EXPECT_EQ(engine->initialised, 1);
    EXPECT_EQ(std::string(engine->resourceDir), m_dir / "res/");
    EXPECT_EQ(engine->width, 1280u);
    EXPECT_EQ(engine->height, 720u);
    delete inst;  // destroys the SDK engine and releases the library
    EXPECT_EQ(liveEngines(m_lib), -1) << "library unloaded";
}

TEST_F(SdkFolder, MissingLibraryIsTriedAgainOnTheNextCall)
{
    const std::string aside = m_dir / "aside.so";
    ASSERT_EQ(std::rename(m_lib.c_str(), aside.c_str()), 0);
    CBaseInst inst;
    EXPECT_EQ(inst.GetPellux(), nullptr);
    EXPECT_EQ(inst.GetPellux(), nullptr);
    ASSERT_EQ(std::rename(aside.c_str(), m_lib.c_str()), 0);
    EXPECT_NE(inst.GetPellux(), nullptr) << "the library is loaded once it is back";
}

TEST_F(SdkFolder, FailedInitialiseDestroysTheSdkEngine)
{
    CBaseInst inst;
    inst.m_nMovieWidth = 640;
    inst.m_strSdkResFolder = FAKE_PELLUX_FAIL_DIR;
    EXPECT_EQ(inst.GetPellux(), nullptr);
    EXPECT_EQ(inst.m_pPellux, nullptr);
    EXPECT_EQ(liveEngines(m_lib), 0) << "the SDK engine was destroyed again";
    EXPECT_EQ(inst.GetPellux(), nullptr);
    EXPECT_EQ(liveEngines(m_lib), 0);
}

TEST(SdkLibrary, RealSdkLibraryBindsFromTheBuildTree)
{
    // The build tree has the bundle's shape: <build>/lib/kivo/libPelluxSDKStudio.so.
    QmaGLContext gl;
    std::string error;
    ASSERT_TRUE(gl.Create(3, 3, &error)) << error;
    CBaseInst inst;
    inst.m_nMovieWidth = 1920;
    inst.m_nMovieHeight = 1080;
    inst.m_strSdkResFolder = std::string(KIVO_BUILD_DIR) + "/share/kivo/";
    pellux::PelluxEngineInterface* sdk = inst.GetPellux();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(inst.GetPellux(), sdk);
    EXPECT_NE(sdk->engine, nullptr);
    EXPECT_EQ(sdk->reserved, 0u);
}
