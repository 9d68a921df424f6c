// The SDK library as the engine sees it: loaded by absolute path, bound by
// the two exported names, driven only through the 14-word table.
#include "LayoutProbe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellux;

namespace {

struct SdkLibrary {
    void* handle = nullptr;
    PelluxCreateEngineFn create = nullptr;
    PelluxDestroyEngineFn destroy = nullptr;

    static SdkLibrary& get()
    {
        static SdkLibrary lib;
        if (!lib.handle) {
            lib.handle = dlopen(PELLUX_SDK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            if (lib.handle) {
                lib.create = reinterpret_cast<PelluxCreateEngineFn>(dlsym(lib.handle, "PelluxCreateEngine"));
                lib.destroy = reinterpret_cast<PelluxDestroyEngineFn>(dlsym(lib.handle, "PelluxDestroyEngine"));
            }
        }
        return lib;
    }
};

class PelluxBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        SdkLibrary& lib = SdkLibrary::get();
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_NE(lib.create, nullptr);
        ASSERT_NE(lib.destroy, nullptr);
        create = lib.create;
        destroy = lib.destroy;
        table = create();
        ASSERT_NE(table, nullptr);

        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellux-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        resourceDir = dir.string() + "/";
    }

    void TearDown() override
    {
        if (table) {
            EXPECT_EQ(destroy(&table), 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    PelluxCreateEngineFn create = nullptr;
    PelluxDestroyEngineFn destroy = nullptr;
    PelluxEngineInterface* table = nullptr;
    fs::path dir;
    std::string resourceDir;
};

void expectNothingRegistered(const PelluxEffectInfo& info, int32_t id)
{
    EXPECT_EQ(info.id, id);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.entities, nullptr);
    EXPECT_EQ(info.entityCount, 0u);
}

PelluxRenderNode node(int32_t type, uint64_t texture, uint32_t width, uint32_t height,
                      std::vector<const PelluxRenderNode*>* inputs = nullptr)
{
    PelluxRenderNode n{};
    n.type = type;
    n.textureId = texture;
    n.width = width;
    n.height = height;
    n.flag = 1;
    if (inputs) {
        n.inputs = inputs->data();
        n.inputCount = static_cast<uint32_t>(inputs->size());
    }
    return n;
}

}  // namespace

TEST(PelluxRecords, CAndCppSeeTheSameLayout)
{
    size_t fromC[PELLUX_LAYOUT_COUNT] = {};
    pelluxLayoutFromC(fromC);

    size_t i = 0;
#define SIZE_CPP(S)                                                                                                    \
    EXPECT_EQ(fromC[i], sizeof(S)) << "sizeof " #S;                                                                    \
    ++i;
#define FIELD_CPP(S, F)                                                                                                \
    EXPECT_EQ(fromC[i], offsetof(S, F)) << #S "." #F;                                                                  \
    ++i;
    PELLUX_LAYOUT_ENTRIES(SIZE_CPP, FIELD_CPP)
#undef SIZE_CPP
#undef FIELD_CPP

    // The table's fields are its words in order.
    EXPECT_EQ(offsetof(PelluxEngineInterface, engine), 1 * sizeof(void*));
    EXPECT_EQ(offsetof(PelluxEngineInterface, Initialise), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(PelluxEngineInterface, RegisterEffect), 5 * sizeof(void*));
    EXPECT_EQ(offsetof(PelluxEngineInterface, SetRenderSize), 12 * sizeof(void*));
}

TEST_F(PelluxBoundary, TableIsFourteenWordsAndOnlyTheFactoriesAreVisible)
{
    const auto* words = reinterpret_cast<const uintptr_t*>(table);
    EXPECT_EQ(words[0], 0u);
    EXPECT_NE(words[1], 0u);
    for (int w = 2; w < 14; ++w)
        EXPECT_NE(words[w], 0u) << "word " << w;

    // Called by word index, as a caller that only knows the word order does.
    void* engine = reinterpret_cast<void*>(words[1]);
    EXPECT_TRUE(reinterpret_cast<PelluxInitialiseFn>(words[2])(engine, resourceDir.c_str()));
    EXPECT_EQ(reinterpret_cast<PelluxRegisterInputFn>(words[3])(engine).id, PELLUX_EFFECT_ID_FAILED);
    EXPECT_EQ(reinterpret_cast<PelluxRegisterEffectFn>(words[5])(engine, "/pkg", PELLUX_EFFECT_EFFECT).id,
              PELLUX_EFFECT_ID_FAILED);
    std::vector<const PelluxRenderNode*> in;
    PelluxRenderNode source = node(PELLUX_NODE_INPUT, 7, 64, 32);
    in.push_back(&source);
    PelluxRenderNode out = node(PELLUX_NODE_OUTPUT, 9, 64, 32, &in);
    EXPECT_FALSE(reinterpret_cast<PelluxRenderFn>(words[13])(engine, &out));  // no render size yet
    EXPECT_TRUE(reinterpret_cast<PelluxSetRenderSizeFn>(words[12])(engine, 64, 32));
    EXPECT_TRUE(reinterpret_cast<PelluxRenderFn>(words[13])(engine, &out));

    // The entries are reachable through the table only.
    void* lib = SdkLibrary::get().handle;
    for (const char* hidden : {"_PelluxInitialise", "_PelluxRender", "_PelluxRegisterEffect"})
        EXPECT_EQ(dlsym(lib, hidden), nullptr) << hidden;
}

TEST_F(PelluxBoundary, CreateSetsTheUtf8CharacterLocaleOnly)
{
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(PelluxBoundary, DestroyRejectsNullAndClearsTheCallersPointer)
{
    EXPECT_EQ(destroy(nullptr), -1);
    PelluxEngineInterface* none = nullptr;
    EXPECT_EQ(destroy(&none), -1);

    PelluxEngineInterface* second = create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->engine, table->engine);  // engines are separate objects
    EXPECT_EQ(destroy(&second), 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(destroy(&second), -1);
}

TEST_F(PelluxBoundary, NullEngineAnswersNeutralValues)
{
    PelluxComponentManipulateCmd cmd{1, 1, "{\"componentType\":\"QMAColorAsset\",\"component\":null}"};
    const char* json = cmd.json;
    PelluxRenderNode source = node(PELLUX_NODE_INPUT, 7, 64, 32);
    std::vector<const PelluxRenderNode*> in{&source};
    PelluxRenderNode out = node(PELLUX_NODE_OUTPUT, 9, 64, 32, &in);

    EXPECT_FALSE(table->Initialise(nullptr, resourceDir.c_str()));
    expectNothingRegistered(table->RegisterInput(nullptr), 0);
    expectNothingRegistered(table->RegisterEffect(nullptr, "/pkg", PELLUX_EFFECT_IMAGE), 0);
    EXPECT_FALSE(table->UnRegisterInput(nullptr, 1));
    EXPECT_FALSE(table->UnRegisterEffect(nullptr, 1));
    table->SetEffectDuration(nullptr, 1, 5000000);
    EXPECT_FALSE(table->UpdateParams(nullptr, &cmd));
    EXPECT_FALSE(table->GetParams(nullptr, &cmd));
    EXPECT_EQ(cmd.json, json);
    EXPECT_FALSE(table->CleanResources(nullptr, 1));
    EXPECT_FALSE(table->PrepareResources(nullptr, 1));
    EXPECT_FALSE(table->SetRenderSize(nullptr, 64, 32));
    EXPECT_FALSE(table->Render(nullptr, &out));
}

TEST_F(PelluxBoundary, InitialiseAcceptsAnyFolderAndReplacesIt)
{
    const std::string file = dir.string() + "/plain.txt";
    std::ofstream(file) << "x";

    struct Case {
        const char* what;
        std::string folder;
        bool isNull;
        bool expected;
    } cases[] = {
        {"folder with separator", resourceDir, false, true},
        {"folder without separator", dir.string(), false, true},
        {"again: replaces the folder", resourceDir, false, true},
        {"missing folder", dir.string() + "/missing/", false, true},
        {"regular file", file, false, true},
        {"empty text", "", false, true},
        {"null text", "", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->Initialise(table->engine, c.isNull ? nullptr : c.folder.c_str()), c.expected) << c.what;
}

TEST_F(PelluxBoundary, WithoutEffectsRegistrationsFailAndIdsAreUnknown)
{
    // Before and after Initialise alike.
    expectNothingRegistered(table->RegisterInput(table->engine), PELLUX_EFFECT_ID_FAILED);
    ASSERT_TRUE(table->Initialise(table->engine, resourceDir.c_str()));
    expectNothingRegistered(table->RegisterInput(table->engine), PELLUX_EFFECT_ID_FAILED);

    const std::string package = resourceDir + "package/";
    for (PelluxEffectType type : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        SCOPED_TRACE(type);
        expectNothingRegistered(table->RegisterEffect(table->engine, package.c_str(), type), PELLUX_EFFECT_ID_FAILED);
    }
    expectNothingRegistered(table->RegisterEffect(table->engine, nullptr, PELLUX_EFFECT_EFFECT),
                            PELLUX_EFFECT_ID_FAILED);

    const char* request = "{\"componentType\":\"QMAEffectAsset\",\"component\":null}";
    for (uint32_t id : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(table->UnRegisterEffect(table->engine, id));
        EXPECT_FALSE(table->UnRegisterInput(table->engine, id));
        EXPECT_FALSE(table->CleanResources(table->engine, id));
        EXPECT_FALSE(table->PrepareResources(table->engine, id));
        table->SetEffectDuration(table->engine, id, PELLUX_DURATION_UNBOUNDED);

        PelluxComponentManipulateCmd cmd{static_cast<int32_t>(id), 1, request};
        EXPECT_FALSE(table->UpdateParams(table->engine, &cmd));
        EXPECT_FALSE(table->GetParams(table->engine, &cmd));
        EXPECT_EQ(cmd.json, request);  // left as it was
    }
    EXPECT_FALSE(table->UpdateParams(table->engine, nullptr));
    EXPECT_FALSE(table->GetParams(table->engine, nullptr));
}

TEST_F(PelluxBoundary, RenderRefusesInvalidGraphsAndZeroSizes)
{
    PelluxRenderNode source = node(PELLUX_NODE_INPUT, 7, 64, 32);
    PelluxRenderNode flat = node(PELLUX_NODE_INPUT, 8, 64, 0);
    std::vector<const PelluxRenderNode*> sourceOnly{&source};
    std::vector<const PelluxRenderNode*> flatOnly{&flat};
    std::vector<const PelluxRenderNode*> shared{&source, &source};
    std::vector<const PelluxRenderNode*> withNull{&source, nullptr};

    // Diamond: the output reads `chain` and `source`, `chain` reads `source`.
    std::vector<const PelluxRenderNode*> chainInputs{&source};
    PelluxRenderNode chain = node(PELLUX_NODE_INPUT, 12, 64, 32, &chainInputs);
    std::vector<const PelluxRenderNode*> diamond{&chain, &source};

    // A node that is its own input, two steps away.
    std::vector<const PelluxRenderNode*> loopA, loopB;
    PelluxRenderNode a = node(PELLUX_NODE_INPUT, 13, 64, 32);
    PelluxRenderNode b = node(PELLUX_NODE_INPUT, 14, 64, 32);
    loopA.push_back(&b);
    loopB.push_back(&a);
    a.inputs = loopA.data();
    a.inputCount = 1;
    b.inputs = loopB.data();
    b.inputCount = 1;
    std::vector<const PelluxRenderNode*> cycle{&a};

    PelluxRenderNode effect = node(PELLUX_NODE_EFFECT, 0, 0, 0, &sourceOnly);
    effect.effectId = 1;
    effect.timestamp = 40000;
    std::vector<const PelluxRenderNode*> effectOnly{&effect};
    PelluxRenderNode otherKind = node(5, 0, 0, 0, &sourceOnly);
    std::vector<const PelluxRenderNode*> otherKindOnly{&otherKind};

    PelluxRenderNode missingInputs = node(PELLUX_NODE_OUTPUT, 9, 64, 32);
    missingInputs.inputCount = 1;  // count without an array

    struct Case {
        const char* what;
        PelluxRenderNode output;
        bool expected;
    } cases[] = {
        {"output fed by an input", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &sourceOnly), true},
        {"one input used twice", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &shared), true},
        {"diamond", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &diamond), true},
        {"output without inputs", node(PELLUX_NODE_OUTPUT, 9, 64, 32), false},
        {"output texture 0", node(PELLUX_NODE_OUTPUT, 0, 64, 32, &sourceOnly), false},
        {"output width 0", node(PELLUX_NODE_OUTPUT, 9, 0, 32, &sourceOnly), false},
        {"input height 0", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &flatOnly), false},
        {"unregistered effect", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &effectOnly), false},
        {"unknown kind counts as effect", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &otherKindOnly), false},
        {"null input pointer", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &withNull), false},
        {"input count without array", missingInputs, false},
        {"cycle", node(PELLUX_NODE_OUTPUT, 9, 64, 32, &cycle), false},
    };

    ASSERT_TRUE(table->Initialise(table->engine, resourceDir.c_str()));
    for (const Case& c : cases)
        EXPECT_FALSE(table->Render(table->engine, &c.output)) << "before SetRenderSize: " << c.what;

    ASSERT_TRUE(table->SetRenderSize(table->engine, 64, 32));
    for (const Case& c : cases)
        EXPECT_EQ(table->Render(table->engine, &c.output), c.expected) << c.what;
    EXPECT_FALSE(table->Render(table->engine, nullptr));

    // A zero side is stored and refuses every graph, valid ones included.
    const PelluxRenderNode& valid = cases[0].output;
    EXPECT_TRUE(table->SetRenderSize(table->engine, 0, 32));
    EXPECT_FALSE(table->Render(table->engine, &valid));
    EXPECT_TRUE(table->SetRenderSize(table->engine, 64, 0));
    EXPECT_FALSE(table->Render(table->engine, &valid));
    EXPECT_TRUE(table->SetRenderSize(table->engine, 64, 32));
    EXPECT_TRUE(table->Render(table->engine, &valid));
}
