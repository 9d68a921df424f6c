// The colour item drawn by the effects SDK: through the engine's host
// program end to end, without the SDK library, and item by item on a GL
// context with the real SDK.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "effect/CItemColorRnd.h"
#include "gl/COpenGLObject.h"
#include "movie/CItemColorPellux.h"
#include "movie/CMovieMng.h"
#include "os/qmaOS.h"

using namespace mediatest;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kSaturation = 0x10057;  // the seventh colour value

std::string source()
{
    return Make("sdkcolor-1080p.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=10,trim=end_frame=80 -c:v libx264 "
                                      "-preset ultrafast -qp 0 -pix_fmt yuv420p");
}

// Runs the host at `host` on a script; all its output.
std::string runHost(const std::string& host, const std::string& script)
{
    const std::string file = TempDir() + "/sdkcolor-script.txt";
    std::ofstream(file) << script;
    return CommandOutput("'" + host + "' --script '" + file + "' 2>&1");
}

// The movie without the colour item, exported the same way: the reference
// picture (the export path itself costs some 1.5 dB against the source).
std::string plainExport(const std::string& src)
{
    static std::string out;
    if (out.empty()) {
        out = TempDir() + "/sdkcolor-plain.mp4";
        const std::string log =
            runHost(QMA_HOST_PATH, "set 12 1920 1080\nset 3 10 1000000\nset 4 400\ntrack 1\nadd 1 1 0 " + src +
                                       "\nmake " + out + "\n");
        if (log.find("finished=1 failed=0") == std::string::npos)
            out.clear();
    }
    return out;
}

std::string exportScript(const std::string& src, const std::string& out)
{
    // Track 0 lies above track 1: the colour item corrects the clip from 2 s to 6 s.
    return "set 12 1920 1080\nset 3 10 1000000\nset 4 400\ntrack 1\ntrack 0\nadd 1 1 0 " + src + "\nadd 0 8 2000 " +
           TempDir() + "\niset 1 0x30012 0 4000\niset 1 " + std::to_string(kSaturation) + " -100\nmake " + out + "\n";
}

std::vector<uint8_t> frameAt(const std::string& file, double seconds)
{
    return FfmpegRaw("-ss " + std::to_string(seconds) + " -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p");
}

// PSNR over all three planes (as ffmpeg's psnr filter averages them) of
// the frames of a and b at that time.
double framePsnr(const std::string& a, const std::string& b, double seconds)
{
    const std::vector<uint8_t> x = frameAt(a, seconds), y = frameAt(b, seconds);
    if (x.size() != size_t(kW) * kH * 3 / 2 || x.size() != y.size())
        return 0;
    return Psnr(x.data(), kW, y.data(), kW, kW, kH * 3 / 2);
}

// Share of chroma samples within 128 +- 3 (grey).
double greyChroma(const std::vector<uint8_t>& yuv)
{
    const size_t luma = size_t(kW) * kH;
    if (yuv.size() != luma * 3 / 2)
        return 0;
    size_t grey = 0;
    for (size_t i = luma; i < yuv.size(); ++i)
        grey += yuv[i] >= 125 && yuv[i] <= 131;
    return double(grey) / double(yuv.size() - luma);
}

TEST(SdkColorItem, ExportDesaturatesOnlyWhileTheItemLasts)
{
    const std::string src = source();
    ASSERT_FALSE(src.empty());
    const std::string out = TempDir() + "/sdkcolor.mp4";
    const std::string log = runHost(QMA_HOST_PATH, exportScript(src, out));
    ASSERT_NE(std::string::npos, log.find("finished=1 failed=0")) << log;
    const std::string plain = plainExport(src);
    ASSERT_FALSE(plain.empty());
    EXPECT_GT(framePsnr(out, plain, 1.0), 35.0);
    EXPECT_GT(framePsnr(out, plain, 7.0), 35.0);
    EXPECT_GT(framePsnr(out, src, 1.0), 30.0);
    EXPECT_GE(greyChroma(frameAt(out, 4.0)), 0.99);
    EXPECT_LT(greyChroma(frameAt(src, 4.0)), 0.5) << "the source itself is colourful";
}

TEST(SdkColorItem, WithoutTheSdkTheExportFinishesWithThePictureUnchanged)
{
    const std::string src = source();
    ASSERT_FALSE(src.empty());
    // A bundle of the build's shape without libPelluxSDKStudio.so.
    const std::string bundle = TempDir() + "/no-sdk";
    const std::string build = KIVO_BUILD_DIR;
    ASSERT_TRUE(gltest::Run("mkdir -p '" + bundle + "/bin' '" + bundle + "/lib/kivo' && cp '" QMA_HOST_PATH "' '" +
                            bundle + "/bin/' && cp '" QMA_CORE_LIB_PATH "' '" + bundle + "/lib/kivo/' && ln -sfn '" +
                            build + "/share' '" + bundle + "/share'"));
    const std::string out = TempDir() + "/sdkcolor-nosdk.mp4";
    const std::string log = runHost(bundle + "/bin/qmaHost", exportScript(src, out));
    ASSERT_NE(std::string::npos, log.find("finished=1 failed=0")) << log;
    const std::string plain = plainExport(src);
    ASSERT_FALSE(plain.empty());
    // At 4 s the item is there and draws nothing, so the frame is composed:
    // the picture goes to RGBA and back, which the plain export's frame (the
    // decoded picture itself) skips. Unchanged: the plain frame taken
    // through the same conversion, and not desaturated.
    const std::vector<uint8_t> composed = frameAt(out, 4.0);
    const std::vector<uint8_t> plainRgba =
        FfmpegRaw("-ss 4 -i '" + plain +
                  "' -frames:v 1 -vf 'scale=in_color_matrix=bt709:flags=bilinear,format=rgba,"
                  "scale=out_color_matrix=bt709:flags=bilinear' -f rawvideo -pix_fmt yuv420p");
    ASSERT_EQ(composed.size(), plainRgba.size());
    EXPECT_GT(Psnr(composed.data(), kW, plainRgba.data(), kW, kW, kH * 3 / 2), 35.0);
    EXPECT_LT(greyChroma(composed), 0.5);
    size_t lines = 0;
    for (size_t at = log.find("drew nothing"); at != std::string::npos; at = log.find("drew nothing", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << log;
}

// Items on the test's own engine instance and GL context, with the SDK of the build.
class SdkColorItemGl : public testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        inst.m_strSdkResFolder = std::string(KIVO_BUILD_DIR) + "/share/kivo/";
        COpenGLObject::Register(&inst);
    }
    void TearDown() override { COpenGLObject::UnRegister(&inst); }
    // A 64 x 36 frame of one colour below the item; the item draws into `out`.
    std::vector<uint8_t> draw(CItemColorPellux& item, int saturation, long long t = 100)
    {
        std::vector<uint8_t> px(64 * 36 * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i] = 200, px[i + 1] = 40, px[i + 2] = 20, px[i + 3] = 255;
        gltest::Target below(64, 36), out(64, 36);
        glBindTexture(GL_TEXTURE_2D, below.tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        qmaVideoData vd{};
        vd.nTexture = below.tex;
        vd.nCanvasTex = out.tex;
        vd.nCanvasFbo = out.fbo;
        vd.nWidth = vd.nPosW = 64;
        vd.nHeight = vd.nPosH = 36;
        vd.llTime = t;
        item.colorProp->values[QMA_COLOR_SATURATION] = saturation;
        EXPECT_EQ(0, item.FillItemCanvas(&vd));
        return out.Read();
    }
    CBaseInst inst;
};

TEST_F(SdkColorItemGl, RegistersOnTheFirstFrameAndCorrectsThePicture)
{
    CItemColorPellux item(nullptr, &inst);
    item.SetMediaEnd(10000);
    ASSERT_NE(nullptr, item.sdk);
    const std::vector<uint8_t> grey = draw(item, -100);
    EXPECT_GE(item.getRegisterID(), 1);
    EXPECT_GE(item.getEntityID(), 0);
    EXPECT_NEAR(grey[0], grey[1], 2) << "saturation -100 leaves grey";
    EXPECT_NEAR(grey[1], grey[2], 2);
    const std::vector<uint8_t> kept = draw(item, 0);
    EXPECT_EQ(200, kept[0]);
    EXPECT_EQ(40, kept[1]);
    EXPECT_EQ(0, item.colorProp->values[QMA_COLOR_SATURATION]) << "the record holds the SDK answer";
    std::string json;
    ASSERT_EQ(0, item.getParams(json));
    EXPECT_NE(std::string::npos, json.find("\"nSaturation\":0")) << json;
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(SdkColorItemGl, RefusedTypesAndMissingSdkDrawThePictureBelow)
{
    CItemColorPellux item(nullptr, &inst);
    std::string path = "/no/package";
    for (int type : {1, 2, 5, 9})
        EXPECT_EQ(-1, item.registerPelluxEffect(path, item.colorProp, type)) << type;
    EXPECT_EQ(-1, item.getRegisterID());

    item.sdk = nullptr;  // as when the library cannot be loaded
    item.SetMediaEnd(10000);
    const std::vector<uint8_t> below = draw(item, -100);
    EXPECT_EQ(200, below[0]) << "the picture passes unchanged";
    EXPECT_EQ(40, below[1]);
    EXPECT_EQ(-1, item.getRegisterID());
}

TEST_F(SdkColorItemGl, RenderLeavesTheGlStateAsItWas)
{
    CItemColorPellux item(nullptr, &inst);
    ASSERT_EQ(0, item.LoadResource());
    gltest::Target below(64, 36), out(64, 36), other(8, 8);
    qmaVideoData vd{};
    vd.nTexture = below.tex;
    vd.nCanvasTex = out.tex;
    vd.nCanvasFbo = out.fbo;
    vd.nWidth = vd.nPosW = 64;
    vd.nHeight = vd.nPosH = 36;

    glViewport(1, 2, 3, 4);
    glEnable(GL_SCISSOR_TEST);
    glScissor(5, 6, 7, 8);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, other.tex);
    ASSERT_EQ(0, item.rend(&vd, item.colorProp, 0, 1000));

    GLint viewport[4], box[4], unit = 0, texture = 0, src = 0, dst = 0, fbo = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ((std::vector<GLint>{1, 2, 3, 4}), std::vector<GLint>(viewport, viewport + 4));
    EXPECT_EQ((std::vector<GLint>{5, 6, 7, 8}), std::vector<GLint>(box, box + 4));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_ONE, src);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dst);
    EXPECT_EQ(GL_TEXTURE3, unit);
    EXPECT_EQ(GLint(other.tex), texture);
    EXPECT_EQ(GLint(out.fbo), fbo) << "the frame's frame buffer is bound for the item's own drawing";
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, 64, 36);
}

TEST_F(SdkColorItemGl, ManyItemsComeAndGoCleanly)
{
    for (int i = 0; i < 100; ++i) {
        CItemColorPellux item(nullptr, &inst);
        item.SetMediaEnd(10000);
        const std::vector<uint8_t> px = draw(item, i % 2 ? -100 : 30);
        ASSERT_GE(item.getRegisterID(), 1) << i;
        ASSERT_EQ(size_t(64 * 36 * 4), px.size());
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST(SdkColorItemMaker, TheMovieMakesColourItemsFromItsTable)
{
    CBaseInst inst;
    CItemBase* item = CMovieMng::CreateNewItem(nullptr, QMA_ITEM_COLOR);
    ASSERT_NE(nullptr, item);
    EXPECT_NE(nullptr, dynamic_cast<CItemColorPellux*>(item));
    EXPECT_EQ(QMA_ITEM_COLOR, item->itemType);
    EXPECT_FALSE(item->drawDirect);
    delete item;
}

}  // namespace
