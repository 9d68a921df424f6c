#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "GlTestContext.h"
#include "base/CBaseInst.h"
#include "gl/COpenGLObject.h"
#include "movie/CMovieCanvas.h"
#include "movie/CMovieRnd.h"
#include "movie/CMovieTex.h"
#include "movie/CItemOpgl.h"

namespace {

// A GL item that draws one given texture the way the picture items do.
class TextureItem : public CItemOpgl {
public:
    TextureItem(CBaseInst* inst, int w, int h) : CItemOpgl(nullptr, inst)
    {
        itemType = QMA_ITEM_VIDEO;
        videoWidth = w, videoHeight = h;
        mediaEnd = 100000;
    }
    int fillItemCanvas(qmaVideoData* vd) override
    {
        CItemOpgl::fillItemCanvas(vd);
        itemVideoData = *vd;
        itemVideoData.nTexture = source;
        return drawItem(&itemVideoData);
    }
    GLuint source = 0;
};

class MovieRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        inst.m_nMovieWidth = 1920;
        inst.m_nMovieHeight = 1080;
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const std::vector<uint8_t> px(16 * 4, 255);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(1, &white);
        qmaGLClearError();
    }
    static qmaVideoData request(int w, int h, int64_t t = 0)
    {
        qmaVideoData vd{};
        vd.llTime = t;
        vd.fSrcRight = vd.fSrcBottom = vd.fDrwRight = vd.fDrwBottom = 1;
        vd.nPosW = w, vd.nPosH = h;
        vd.nWidth = w, vd.nHeight = h;
        return vd;
    }
    static std::vector<uint8_t> read(int w, int h)
    {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    CBaseInst inst;
    GLuint white = 0;
};

TEST_F(MovieRender, ClearsToTheCanvasColour)
{
    inst.m_llCanvasColor = 0xFF8000;
    CMovieRnd rnd(&inst);
    ASSERT_EQ(0, rnd.SwitchFbo(64, 36, true));
    const auto px = read(64, 36);
    EXPECT_NEAR(255, px[0], 1);
    EXPECT_NEAR(128, px[1], 1);
    EXPECT_NEAR(0, px[2], 1);
    EXPECT_EQ(255, px[3]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(MovieRender, PingPongsBetweenTwoBuffers)
{
    CMovieRnd rnd(&inst);
    ASSERT_EQ(0, rnd.SwitchFbo(128, 72, true));
    const GLuint first = rnd.GetTexRend();
    EXPECT_EQ(0, rnd.SwitchFbo(0, 0, false));
    EXPECT_EQ(first, rnd.GetTexData());  // what was composed so far
    EXPECT_EQ(0, rnd.SwitchFbo(0, 0, false));
    EXPECT_EQ(first, rnd.GetTexRend());  // buffer 0 is the target again
    EXPECT_EQ(rnd.frameTex[1], rnd.GetTexData());

    ASSERT_EQ(0, rnd.SwitchFbo(192, 108, true));
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, rnd.GetTexRend());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(192, w);
    EXPECT_EQ(0, rnd.SwitchFbo(0, 0, false));
    glBindTexture(GL_TEXTURE_2D, rnd.GetTexRend());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(192, w);  // (0, 0) never resizes
}

TEST_F(MovieRender, LazyFramesClearOnlyWhatNoOpaqueItemCovers)
{
    // Frames begun lazily alternate between the buffers; a buffer takes the
    // canvas colour before an item that does not cover it draws, on a switch,
    // when nothing drew at all, or when a covering item drew nothing after all,
    // and keeps what it holds for one that covers it.
    inst.m_llCanvasColor = 0x0000FF;
    CMovieRnd rnd(&inst);
    auto paint = [] {  // stands in for an item that covers the canvas
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    auto colourOf = [&](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const auto px = read(16, 8);
        return (px[0] > 128 ? 0xFF0000 : 0) | (px[2] > 128 ? 0x0000FF : 0);
    };
    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    const GLuint first = rnd.GetFboRend();
    EXPECT_TRUE(rnd.PrepareTarget(true));
    paint();
    rnd.FinishFrame();
    EXPECT_EQ(0xFF0000, colourOf(first));

    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    const GLuint second = rnd.GetFboRend();
    EXPECT_NE(first, second);
    rnd.FinishFrame();  // nothing drew
    EXPECT_EQ(0x0000FF, colourOf(second));

    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    EXPECT_EQ(first, rnd.GetFboRend());
    EXPECT_FALSE(rnd.PrepareTarget(false));  // an item that leaves pixels uncovered
    EXPECT_EQ(0x0000FF, colourOf(first));

    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    EXPECT_TRUE(rnd.PrepareTarget(true));
    rnd.ClearTarget();  // the covering item failed
    EXPECT_EQ(0x0000FF, colourOf(second));

    // A switch leaves both buffers with at least the canvas colour.
    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    paint();  // stale red from earlier frames would show otherwise
    ASSERT_EQ(0, rnd.BeginFrame(16, 8));
    EXPECT_EQ(0, rnd.SwitchFbo(0, 0, false));
    EXPECT_EQ(0x0000FF, colourOf(rnd.frameFbo[0]));
    EXPECT_EQ(0x0000FF, colourOf(rnd.frameFbo[1]));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

class BrokenRnd : public CMovieRnd {
public:
    using CMovieRnd::CMovieRnd;
    bool broken = true;
    std::string fragmentSource() const override
    {
        return broken ? "#version 330 core\nvoid main() { nonsense }\n" : CMovieRnd::fragmentSource();
    }
};

TEST_F(MovieRender, FailedSetupFailsTheFrameAndIsRetried)
{
    gltest::Target sentinel(8, 8);
    BrokenRnd rnd(&inst);
    EXPECT_EQ(QMA_ERR_FAILED, rnd.Init(0, 0, nullptr));
    EXPECT_EQ(QMA_ERR_FAILED, rnd.SwitchFbo(64, 36, true));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(sentinel.fbo), bound);  // nothing drawn anywhere
    rnd.broken = false;
    EXPECT_EQ(0, rnd.SwitchFbo(64, 36, true));
    EXPECT_TRUE(rnd.IsReady());
}

TEST_F(MovieRender, WorkingTexturesComeBackInOrder)
{
    CMovieTex pool(&inst);
    const GLuint a = pool.GetTex(256, 256, GL_RGBA, 256);
    const GLuint b = pool.GetTex(256, 256, GL_RGBA, 256);
    EXPECT_NE(a, b);
    pool.Reset();
    EXPECT_EQ(a, pool.GetTex(256, 256, GL_RGBA, 256));
    EXPECT_EQ(b, pool.GetTex(256, 256, GL_RGBA, 256));
    pool.Reset();
    const GLuint c = pool.GetTex(256, 256, GL_RGBA, 128);  // another row length: a new texture
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(MovieRender, OutlineMatchesTheDrawnItem)
{
    CMovieRnd rnd(&inst);
    const int W = 480, H = 270;  // a quarter of the 1920x1080 movie
    ASSERT_EQ(0, rnd.SwitchFbo(W, H, true));
    TextureItem item(&inst, 1280, 720);
    item.source = white;
    float half[2] = {0.5f, 0.5f};
    item.SetParam(0x10038, 0, 0, half);
    item.SetParam(0x10040, 90, 0, nullptr);
    qmaVideoData vd = request(W, H);
    ASSERT_EQ(0, item.FillItemCanvas(&vd));

    const auto px = read(W, H);
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (px[(size_t(y) * W + x) * 4] > 127) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    float outline[8];
    int64_t count = 8;
    item.GetParam(0x10035, nullptr, &count, outline);
    float ox0 = 1e9f, ox1 = -1e9f, oy0 = 1e9f, oy1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const float x = (outline[i * 2] + 1) / 2 * W, y = (outline[i * 2 + 1] + 1) / 2 * H;
        ox0 = std::min(ox0, x), ox1 = std::max(ox1, x), oy0 = std::min(oy0, y), oy1 = std::max(oy1, y);
    }
    EXPECT_NEAR(ox0, x0, 2);
    EXPECT_NEAR(ox1, x1, 2);
    EXPECT_NEAR(oy0, y0, 2);
    EXPECT_NEAR(oy1, y1, 2);
    // Turned a quarter, the 16:9 item stands upright: taller than wide.
    EXPECT_GT(y1 - y0, x1 - x0);
}

TEST_F(MovieRender, HalfOpacityCountsOnce)
{
    CMovieRnd rnd(&inst);  // canvas black
    ASSERT_EQ(0, rnd.SwitchFbo(64, 36, true));
    TextureItem item(&inst, 1920, 1080);
    item.source = white;
    item.SetParam(0x10043, 50, 0, nullptr);
    qmaVideoData vd = request(64, 36);
    ASSERT_EQ(0, item.FillItemCanvas(&vd));
    const auto px = read(64, 36);
    const size_t centre = (18 * 64 + 32) * 4;
    EXPECT_NEAR(128, px[centre], 2);
    EXPECT_NEAR(128, px[centre + 1], 2);
    EXPECT_EQ(255, px[centre + 3]);
}

TEST_F(MovieRender, ItemBeforeTheMovieSizeStillDraws)
{
    inst.m_nMovieWidth = 0;
    inst.m_nMovieHeight = 0;
    CMovieRnd rnd(&inst);
    ASSERT_EQ(0, rnd.SwitchFbo(64, 36, true));
    TextureItem item(&inst, 1280, 720);
    item.source = white;
    qmaVideoData vd = request(64, 36);
    ASSERT_EQ(0, item.FillItemCanvas(&vd));
    for (float f : item.transformMatrix)
        EXPECT_TRUE(std::isfinite(f));
    const auto px = read(64, 36);
    EXPECT_GT(px[(18 * 64 + 32) * 4], 200);
}

TEST_F(MovieRender, SteadyFramesCreateNothingAndRaiseNoErrors)
{
    CMovieRnd rnd(&inst);
    CMovieTex movieTex(&inst);
    COpenGLObject scratch(&inst);
    TextureItem item(&inst, 1280, 720);
    item.source = white;
    int poolSize = -1, movieTexSize = -1;
    for (int frame = 0; frame < 1000; ++frame) {
        ASSERT_EQ(0, rnd.SwitchFbo(64, 36, true));
        movieTex.Reset();
        movieTex.GetTex(32, 32, GL_RGBA, 32);
        auto borrowed = COpenGLObject::GetTempTextureItem(&inst, 64, 36, 4, GL_LINEAR);
        qmaVideoData vd = request(64, 36, frame);
        ASSERT_EQ(0, item.FillItemCanvas(&vd));
        if (frame == 1) {
            poolSize = COpenGLObject::GetPool(&inst)->AllocCount();
            movieTexSize = movieTex.UsedCount() + movieTex.FreeCount();
        }
    }
    EXPECT_EQ(poolSize, COpenGLObject::GetPool(&inst)->AllocCount());
    EXPECT_EQ(movieTexSize, movieTex.UsedCount() + movieTex.FreeCount());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(MovieRender, CanvasTakesThePreviewSizeOnce)
{
    CMovieCanvas canvas(&inst);
    qmaVideoData vd = request(1280, 720);
    EXPECT_EQ(QMA_ERR_STATUS, canvas.UpdateBuffer(&vd));  // no movie attached
    EXPECT_EQ(1280, inst.m_nPrevwWidth);
    vd = request(640, 360);
    canvas.UpdateBuffer(&vd);
    EXPECT_EQ(1280, inst.m_nPrevwWidth);
}

}  // namespace

namespace {

TEST_F(MovieRender, ParametersFromAnotherThreadWhileDrawing)
{
    CMovieRnd rnd(&inst);
    TextureItem item(&inst, 1280, 720);
    item.source = white;
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int i = 0; !stop.load(); ++i) {
            float p[2] = {0.001f * (i % 100), 0.0f};
            item.SetParam(0x10037, 0, 0, p);
            float s[2] = {0.5f + 0.001f * (i % 100), 0.5f};
            item.SetParam(0x10038, 0, 0, s);
            item.SetParam(0x10043, 50 + i % 50, 0, nullptr);
            item.SetParam(0x21503, i % 90, (i % 10) * 100, nullptr);
            float outline[12];
            item.GetParam(0x10035, nullptr, nullptr, outline);
        }
    });
    for (int frame = 0; frame < 200; ++frame) {
        ASSERT_EQ(0, rnd.SwitchFbo(64, 36, true));
        qmaVideoData vd = request(64, 36, frame * 5);
        ASSERT_EQ(0, item.FillItemCanvas(&vd));
    }
    stop = true;
    editor.join();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

}  // namespace
