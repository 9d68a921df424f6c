#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "QmaGLContext.h"
#include "TestUtil.h"
#include "qmaCoreApi.h"

namespace {

// The engine library as a host loads it: by absolute path, entry points by name.
class EngineLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        m_lib = dlopen(QMA_CORE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
        create = reinterpret_cast<qmaCreateEngine_t>(dlsym(m_lib, "qmaCreateEngine"));
        destroy = reinterpret_cast<qmaDestroyEngine_t>(dlsym(m_lib, "qmaDestroyEngine"));
        check = reinterpret_cast<int (*)(void*, bool)>(dlsym(m_lib, "qma_CheckEngn"));
        ASSERT_TRUE(create && destroy && check);
    }
    void TearDown() override
    {
        if (m_lib)
            dlclose(m_lib);
    }

    static bool allZero(const qmaEngineTable& t, int from)
    {
        const uintptr_t* w = reinterpret_cast<const uintptr_t*>(&t);
        for (int i = from; i < QMA_ENGINE_TABLE_WORDS; ++i)
            if (w[i] != 0)
                return false;
        return true;
    }

    void* m_lib = nullptr;
    qmaCreateEngine_t create = nullptr;
    qmaDestroyEngine_t destroy = nullptr;
    int (*check)(void*, bool) = nullptr;
};

}  // namespace

static_assert(sizeof(qmaEngineTable) == 33 * sizeof(void*), "33 words");

TEST_F(EngineLibrary, CreateAndDestroyTwoIndependentEngines)
{
    EXPECT_EQ(create(nullptr), QMA_ERR_POINTER);

    QmaGLContext gl;
    std::string error;
    ASSERT_TRUE(gl.Create(3, 3, &error)) << error;

    qmaEngineTable a, b;
    std::memset(&a, 0xAB, sizeof(a));
    ASSERT_EQ(create(&a), 0);
    ASSERT_EQ(create(&b), 0);
    EXPECT_EQ(a.nVersion, 0x10000000u);
    EXPECT_NE(a.hEngine, nullptr);
    EXPECT_NE(a.hEngine, b.hEngine);
    const uintptr_t* words = reinterpret_cast<const uintptr_t*>(&a);
    for (int i = 2; i < QMA_ENGINE_TABLE_WORDS; ++i)
        EXPECT_NE(words[i], 0u) << "entry point word " << i;
    EXPECT_EQ(check(a.hEngine, true), 0);
    EXPECT_EQ(check(b.hEngine, false), 0);

    void* old = a.hEngine;
    EXPECT_EQ(destroy(&a), 0);
    EXPECT_EQ(a.hEngine, nullptr);
    EXPECT_EQ(a.nVersion, 0x10000000u) << "other words stay";
    EXPECT_EQ(check(old, true), QMA_ERR_STATUS);
    EXPECT_EQ(check(b.hEngine, true), 0);

    // A handle that is no longer live is refused, not freed twice.
    a.hEngine = old;
    EXPECT_EQ(destroy(&a), QMA_ERR_POINTER);
    EXPECT_EQ(destroy(nullptr), QMA_ERR_POINTER);
    EXPECT_EQ(destroy(&b), 0);
    EXPECT_EQ(check(nullptr, true), QMA_ERR_STATUS);
}

TEST_F(EngineLibrary, NoCurrentContextFailsWithZeroTable)
{
    qmaEngineTable t;
    std::memset(&t, 0x5A, sizeof(t));
    EXPECT_EQ(create(&t), QMA_ERR_OPENGL);
    EXPECT_TRUE(allZero(t, 0));
}

TEST(EngineDemo, PrintsVersionWordAndOpenGLVersion)
{
    int status = -1;
    // Under AddressSanitizer builds the Mesa driver's own start-up
    // allocations would count as leaks of the program; they are not ours.
    std::string out = runCommand("ASAN_OPTIONS=detect_leaks=0 '" QMA_DEMO_PATH "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("engine version 0x10000000"), std::string::npos) << out;
    EXPECT_NE(out.find("OpenGL 4."), std::string::npos) << out;
    EXPECT_NE(out.find("engine destroyed"), std::string::npos) << out;
}
