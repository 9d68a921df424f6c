// The SDK rendering on a GLX 3.3 core context, driven through its table.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GlxFixture.h"
#include "TestSupport.h"
#include "color/ColorPasses.h"

using namespace pellux;
using pellux_test::TempDir;

namespace {

class SdkRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pellux_glx_open() != 0)
            GTEST_SKIP() << "no GLX 3.3 core context";
    }
    TempDir dir;
};

// A camera whose target is filled by `input`, with one drawing entity below it.
std::string cameraTemplate(const std::string& input)
{
    return R"({"inputSources":{"ext":{"type":"ExternalTextureData","index":0},
      "T":{"type":"RenderTarget","inputs":[)" +
           input + R"(]}},
      "root":{"id":0,"components":[{"type":"EntityIdentifier","id":0},{"type":"ScreenTransform"}],
        "children":[{"id":1,"components":[{"type":"EntityIdentifier","id":1},{"type":"ScreenTransform"},
          {"type":"Camera","renderTargetKey":"T"}],
          "children":[{"id":2,"components":[{"type":"EntityIdentifier","id":2},{"type":"ScreenTransform"},
            {"type":"Image","src":"T"}]}]}]}})";
}

GLuint texture(int w, int h, const uint8_t* pixels) { return pellux_gl_texture(w, h, pixels); }

std::vector<uint8_t> readTexture(GLuint t, int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return px;
}

TEST_F(SdkRender, ColorDataTargetFillsEveryPixel)
{
    const std::string file = (dir.path / "blue/template.json").string();
    pellux_test::writeFile(file, cameraTemplate(R"({"inputType":"ColorData","value":"0,0,255,255"})"));
    std::vector<uint8_t> out(320 * 180 * 4, 7);
    ASSERT_EQ(0, pellux_c_render(PELLUX_SDK_LIBRARY, PELLUX_SHARE_DIR, file.c_str(), 320, 180, nullptr, out.data(), 0));
    size_t wrong = 0;
    for (size_t i = 0; i < out.size(); i += 4)
        wrong += !(out[i] == 0 && out[i + 1] == 0 && out[i + 2] == 255 && out[i + 3] == 255);
    EXPECT_EQ(0u, wrong) << "first pixel " << int(out[0]) << "," << int(out[1]) << "," << int(out[2]) << ","
                         << int(out[3]);
}

TEST_F(SdkRender, ExternalTextureCopiesByteForByteAlsoPastSixteenBitNames)
{
    const std::vector<uint8_t> source = pellux_test::testsrc2(dir.path, 320, 180);
    ASSERT_FALSE(source.empty()) << "ffmpeg could not make the picture";
    const std::string file = (dir.path / "copy/template.json").string();
    pellux_test::writeFile(file, cameraTemplate(R"({"inputType":"ExternalTextureData","value":"ext"})"));
    for (int burn : {0, 70000}) {
        std::vector<uint8_t> out(source.size(), 0);
        ASSERT_EQ(0, pellux_c_render(PELLUX_SDK_LIBRARY, PELLUX_SHARE_DIR, file.c_str(), 320, 180, source.data(),
                                     out.data(), burn))
            << "texture names taken first: " << burn;
        EXPECT_TRUE(out == source) << "texture names taken first: " << burn;
    }
}

// The engine's colour pass over the same picture: the reference.
std::vector<uint8_t> engineColourPass(const std::vector<uint8_t>& source, int w, int h, int saturation)
{
    qma_effect::ColorPasses passes;
    EXPECT_EQ(qma_effect::kColorOk, passes.Init());
    const GLuint in = texture(w, h, source.data()), out = texture(w, h, nullptr), temp = texture(w, h, nullptr);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    qma_effect::ColorPassFrame f;
    f.inTexture = in, f.outTexture = out, f.tempTexture = temp, f.framebuffer = fbo;
    f.width = f.viewWidth = w;
    f.height = f.viewHeight = h;
    f.srcLeft = 0, f.srcTop = 0, f.srcRight = 1, f.srcBottom = 1;
    int32_t values[qma_effect::kColorValueCount] = {};
    values[qma_effect::kColorSaturation] = saturation;
    EXPECT_EQ(qma_effect::kColorOk, passes.Render(f, values));
    std::vector<uint8_t> px = readTexture(out, w, h);
    glDeleteFramebuffers(1, &fbo);
    const GLuint names[3] = {in, out, temp};
    glDeleteTextures(3, names);
    return px;
}

TEST_F(SdkRender, ColourTemplateMatchesTheEngineColourPass)
{
    constexpr int w = 320, h = 180;
    const std::vector<uint8_t> source = pellux_test::testsrc2(dir.path, w, h);
    ASSERT_FALSE(source.empty());
    auto& lib = pellux_test::SdkLibrary::get();
    ASSERT_NE(lib.handle, nullptr);
    PelluxEngineInterface* table = lib.create();
    ASSERT_TRUE(table->Initialise(table->engine, PELLUX_SHARE_DIR));
    const PelluxEffectInfo info = table->RegisterEffect(table->engine, "", PELLUX_EFFECT_COLOR);
    ASSERT_GE(info.id, 1);
    int32_t colourEntity = -1;
    for (uint32_t i = 0; i < info.entityCount; ++i)
        for (uint32_t k = 0; k < info.entities[i].componentTypeCount; ++k)
            if (std::string(info.entities[i].componentTypes[k]) == "QMAColorAsset")
                colourEntity = info.entities[i].effectEntityId;
    ASSERT_GE(colourEntity, 0);

    PelluxComponentManipulateCmd update{info.id, colourEntity,
                                        R"({"componentType":"QMAColorAsset","component":{"nSaturation":-100}})"};
    ASSERT_TRUE(table->UpdateParams(table->engine, &update));

    const GLuint in = texture(w, h, source.data()), out = texture(w, h, nullptr);
    PelluxRenderNode input{};
    input.type = PELLUX_NODE_INPUT, input.textureId = in, input.width = w, input.height = h, input.flag = 1;
    const PelluxRenderNode* inputs[] = {&input};
    PelluxRenderNode effect{};
    effect.type = PELLUX_NODE_EFFECT, effect.effectId = info.id, effect.inputs = inputs, effect.inputCount = 1;
    const PelluxRenderNode* effects[] = {&effect};
    PelluxRenderNode output{};
    output.type = PELLUX_NODE_OUTPUT, output.textureId = out, output.width = w, output.height = h;
    output.inputs = effects, output.inputCount = 1, output.flag = 1;
    table->SetEffectDuration(table->engine, uint32_t(info.id), 4000000);
    ASSERT_TRUE(table->SetRenderSize(table->engine, w, h));
    ASSERT_TRUE(table->Render(table->engine, &output));
    const std::vector<uint8_t> sdk = readTexture(out, w, h);
    const std::vector<uint8_t> reference = engineColourPass(source, w, h, -100);
    ASSERT_EQ(sdk.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i < sdk.size(); ++i)
        worst = std::max(worst, std::abs(int(sdk[i]) - int(reference[i])));
    EXPECT_LE(worst, 1);
    EXPECT_NE(sdk, source) << "the picture was not changed";

    PelluxComponentManipulateCmd get{info.id, colourEntity, R"({"componentType":"QMAColorAsset","component":null})"};
    ASSERT_TRUE(table->GetParams(table->engine, &get));
    const std::string answer = get.json;
    EXPECT_NE(answer.find("\"nSaturation\":-100"), std::string::npos) << answer;
    EXPECT_EQ(answer.find(' '), std::string::npos) << answer;
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;

    glDeleteTextures(1, &in);
    glDeleteTextures(1, &out);
    EXPECT_EQ(0, lib.destroy(&table));
}

}  // namespace

// In-process engine: the pools and systems of this test's own copy of the SDK.
#include "PelluxEngine.h"
#include "systems/QMASystem.h"

namespace {

struct InProcessFrame {
    GLuint in = 0, out = 0;
    PelluxRenderNode input{}, effect{}, output{};
    const PelluxRenderNode* inputs[1];
    const PelluxRenderNode* effects[1];
    InProcessFrame(int32_t effectId, int w, int h)
    {
        std::vector<uint8_t> grey(size_t(w) * h * 4, 128);
        in = texture(w, h, grey.data());
        out = texture(w, h, nullptr);
        input.type = PELLUX_NODE_INPUT, input.textureId = in, input.width = w, input.height = h;
        inputs[0] = &input;
        effect.type = PELLUX_NODE_EFFECT, effect.effectId = effectId, effect.inputs = inputs, effect.inputCount = 1;
        effects[0] = &effect;
        output.type = PELLUX_NODE_OUTPUT, output.textureId = out, output.width = w, output.height = h;
        output.inputs = effects, output.inputCount = 1;
    }
    ~InProcessFrame()
    {
        glDeleteTextures(1, &in);
        glDeleteTextures(1, &out);
    }
};

TEST_F(SdkRender, SteadyFramesTakeNoNewFrameBuffers)
{
    {
        PelluxEngine engine;
        engine.initialise(PELLUX_SHARE_DIR);
        const PelluxEffectInfo info = engine.registerEffect("", PELLUX_EFFECT_COLOR);
        ASSERT_GE(info.id, 1);
        engine.setEffectDuration(uint32_t(info.id), 10000000);
        InProcessFrame frame(info.id, 64, 36);
        ASSERT_TRUE(engine.setRenderSize(64, 36));
        ASSERT_TRUE(engine.render(frame.output));
        const uint64_t afterFirst = rendix::FrameBufferPool::FromCurrentContext()->createdCount();
        for (int i = 1; i < 30; ++i) {
            frame.effect.timestamp = i * 33333;
            ASSERT_TRUE(engine.setRenderSize(64, 36));
            ASSERT_TRUE(engine.render(frame.output));
        }
        EXPECT_EQ(afterFirst, rendix::FrameBufferPool::FromCurrentContext()->createdCount());
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(SdkRender, EntitiesWithoutIdentifiersGetEngineItemsOfTheirOwn)
{
    const std::string file = (dir.path / "two/template.json").string();
    pellux_test::writeFile(file, R"({"inputSources":{"ext":{"type":"ExternalTextureData","index":0},
      "T":{"type":"RenderTarget","inputs":[{"inputType":"ExternalTextureData","value":"ext"}]}},
      "root":{"id":0,"components":[{"type":"ScreenTransform"}],"children":[
        {"id":1,"components":[{"type":"ScreenTransform"},{"type":"Camera","renderTargetKey":"T"}],"children":[
          {"id":2,"components":[{"type":"ScreenTransform"},{"type":"TimeControl","loopCount":1},{"type":"QMAColorAsset","nSaturation":-100}]},
          {"id":3,"components":[{"type":"ScreenTransform"},{"type":"TimeControl","loopCount":1},{"type":"QMAColorAsset"}]}]}]}})");
    PelluxEngine engine;
    engine.initialise(PELLUX_SHARE_DIR);
    const PelluxEffectInfo info = engine.registerEffect(file, PELLUX_EFFECT_INPUT);
    ASSERT_GE(info.id, 1);
    InProcessFrame frame(info.id, 32, 18);
    ASSERT_TRUE(engine.setRenderSize(32, 18));
    ASSERT_TRUE(engine.render(frame.output));
    auto system = engine.findProcessorById(uint32_t(info.id))->system<QMASystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(2u, system->itemCount());
}

}  // namespace

namespace {

TEST_F(SdkRender, RenderSizeChangesKeepTheFrameBuffersInUse)
{
    PelluxEngine engine;
    engine.initialise(PELLUX_SHARE_DIR);
    const PelluxEffectInfo info = engine.registerInput();
    ASSERT_GE(info.id, 1);
    for (int w : {64, 32, 64, 48}) {
        const int h = w / 2;
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(i * 13 + w);
        InProcessFrame frame(info.id, w, h);
        glBindTexture(GL_TEXTURE_2D, frame.in);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        ASSERT_TRUE(engine.setRenderSize(uint32_t(w), uint32_t(h)));
        ASSERT_TRUE(engine.render(frame.output));
        EXPECT_EQ(px, readTexture(frame.out, w, h)) << w << "x" << h;
    }
}

}  // namespace
