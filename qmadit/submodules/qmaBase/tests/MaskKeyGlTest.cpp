// Masks, cutout and chroma key on a live OpenGL context: the chroma-key kit's
// filters and pool, the GL state the passes leave behind, a clip's mask and
// key parameters, a long run of frames while masks and keys change, and two
// engines keying on two threads.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GlTestContext.h"
#include "MediaTestUtil.h"
#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "movie/CItemMask.h"
#include "movie/CItemMatting.h"
#include "movie/CItemVideo.h"
#include "movie/CItemVideoCutout.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/chromakey/ChromaFilters.h"

namespace {

using Pixel = std::function<uint32_t(int x, int y)>;  // 0xRRGGBBAA

GLuint makeTexture(int w, int h, const Pixel& pixel)
{
    std::vector<uint8_t> data(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            uint8_t* d = &data[(size_t(y) * w + x) * 4];
            d[0] = p >> 24, d[1] = (p >> 16) & 255, d[2] = (p >> 8) & 255, d[3] = p & 255;
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// RGBA pixels of a texture, rows in texture order.
std::vector<uint8_t> readTexture(GLuint texture, int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return px;
}

uint32_t rgba(const std::vector<uint8_t>& px, int w, int x, int y)
{
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

constexpr uint32_t kGreen = 0x00FF00FF, kRed = 0xFF0000FF;

struct ChromaKit : testing::Test {
    void SetUp() override
    {
        if (!gltest::Acquire())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        if (gltest::Acquire()) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    // A keying filter for pure green.
    static void keyGreen(BaseFilter& f, float tolerance, float radius)
    {
        f.SetProperty(FilterParam::Red, 0);
        f.SetProperty(FilterParam::Green, 1);
        f.SetProperty(FilterParam::Blue, 0);
        f.SetProperty(FilterParam::Tolerance, tolerance);
        f.SetProperty(FilterParam::Softness, 0.5f);
        f.SetProperty(FilterParam::Radius, radius);
    }
};

// Frame-buffer binding, viewport and blending of the current context.
struct GlState {
    GLint fbo = 0, viewport[4] = {0, 0, 0, 0}, src = 0, dst = 0, attached = 0;
    GLboolean blend = GL_FALSE;
    static GlState Now()
    {
        GlState s;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.fbo);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.src);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.dst);
        s.blend = glIsEnabled(GL_BLEND);
        if (s.fbo != 0)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &s.attached);
        return s;
    }
    bool operator==(const GlState& o) const
    {
        return fbo == o.fbo && src == o.src && dst == o.dst && blend == o.blend && attached == o.attached &&
               std::equal(viewport, viewport + 4, o.viewport);
    }
};

// The engine's frame at a time, after the readiness worker says it is ready.
GLuint engineFrame(CEngnEditor& engn, long long time, int w, int h)
{
    CMovieMng* movie = engn.GetMovieMng();
    movie->RendVideoData(time, 0, 0, 3);
    for (int i = 0; i < 5000 && !movie->IsAllReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qmaVideoData vd{};
    vd.nMode = QMA_VIDEO_MODE_TEXTURE;
    vd.llTime = time;
    vd.nWidth = vd.nPosW = w;
    vd.nHeight = vd.nPosH = h;
    if (engn.FillVideoData(&vd) != 0)
        return 0;
    return vd.nTexture;
}

std::string greenWithRedBox()
{
    return mediatest::Make("key-gl-green.mp4",
                           "-f lavfi -i color=0x00FF00:size=64x36:rate=25:duration=2,"
                           "drawbox=x=16:y=8:w=32:h=20:color=red:t=fill -c:v libx264 -preset ultrafast -qp 0 "
                           "-pix_fmt yuv444p");
}

}  // namespace

TEST_F(ChromaKit, KeysTheColourKeepsOthersAndCopiesAtToleranceZero)
{
    const int w = 16, h = 8;
    const GLuint input = makeTexture(w, h, [](int x, int) { return x < w / 2 ? kGreen : kRed; });
    const GLuint output = makeTexture(w, h, [](int, int) { return 0u; });
    glViewport(0, 0, w, h);
    SharedDataManager pool;
    ChromaMattingFilter filter(pool);
    ASSERT_TRUE(filter.IsValid());

    keyGreen(filter, 0, 0);
    filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    EXPECT_EQ(readTexture(output, w, h), readTexture(input, w, h)) << "tolerance 0 copies";
    EXPECT_EQ(pool.TextureCount(), 0u) << "and borrows no texture";

    keyGreen(filter, 0.5f, 0);
    filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    std::vector<uint8_t> px = readTexture(output, w, h);
    EXPECT_EQ(rgba(px, w, 2, 4), 0u) << "green is keyed out";
    EXPECT_EQ(rgba(px, w, 13, 4), kRed) << "red stays (distance about 0.98)";
    const size_t textures = pool.TextureCount(), frameBuffers = pool.FrameBufferCount();
    keyGreen(filter, 0.5f, 1);
    for (int i = 0; i < 3; ++i)
        filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    keyGreen(filter, 0.5f, 0);
    filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    EXPECT_LE(pool.TextureCount(), textures + 2) << "the blur borrows at most two more";
    const size_t afterBlur = pool.TextureCount();
    keyGreen(filter, 0.5f, 1);
    for (int i = 0; i < 3; ++i)
        filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    EXPECT_EQ(pool.TextureCount(), afterBlur) << "passes reuse the pool";
    EXPECT_EQ(pool.FrameBufferCount(), frameBuffers);

    GaussianFilter copy(pool, true);
    copy.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    EXPECT_EQ(readTexture(output, w, h), readTexture(input, w, h)) << "a blur of radius 0 copies";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLuint both[2] = {input, output};
    glDeleteTextures(2, both);
}

TEST_F(ChromaKit, BlurNearAnEdgeTakesNothingFromTheOppositeEdge)
{
    // Green above, red in the lower half: the top rows blur only green (the
    // pooled textures clamp at the edges) and are keyed out completely.
    const int w = 16, h = 256;
    const GLuint input = makeTexture(w, h, [](int, int y) { return y < h / 2 ? kGreen : kRed; });
    const GLuint output = makeTexture(w, h, [](int, int) { return 0u; });
    glViewport(0, 0, w, h);
    SharedDataManager pool;
    ChromaMattingFilter filter(pool);
    keyGreen(filter, 0.5f, 1);
    filter.Render(TextureData::Wrap(input, w, h), TextureData::Wrap(output, w, h));
    const std::vector<uint8_t> px = readTexture(output, w, h);
    for (int y : {0, 4, 12})
        EXPECT_EQ(rgba(px, w, w / 2, y), 0u) << "row " << y;
    EXPECT_EQ(rgba(px, w, w / 2, h - 1), kRed);
    GLuint both[2] = {input, output};
    glDeleteTextures(2, both);
}

TEST_F(ChromaKit, ProgramThatDoesNotBuildIsInvalidNotThrown)
{
    GLShader bad("in vec4 position; void main() { gl_Position = position; }", "this is not GLSL");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(bad.programId, -1);
    GLShader good("in vec4 position; void main() { gl_Position = position; }",
                  "out vec4 c; void main() { c = vec4(1.0); }");
    EXPECT_TRUE(good.IsValid());
}

TEST_F(ChromaKit, PassesLeaveFrameBufferViewportAndBlendingAsFound)
{
    const int w = 64, h = 36;
    const GLuint picture = makeTexture(w, h, [](int x, int) { return x < 32 ? kGreen : kRed; });
    struct Owner : CItemBase {
        Owner() : CItemBase(nullptr, nullptr) { videoWidth = 64, videoHeight = 36; }
    } owner;
    CItemMask mask(nullptr, &owner, nullptr, 3);
    ASSERT_EQ(mask.SetMaskType(3, true, nullptr, 0), 0);
    mask.SetParam(0x10076, 20, 0, nullptr);
    CItemMask videoMask(nullptr, &owner, nullptr, 0);
    videoMask.SetParam(0x10079, 0x0000FF00, 0, nullptr);
    videoMask.SetParam(0x1007B, 10, 0, nullptr);
    CItemVideoCutout cutout(nullptr);
    cutout.SetParam(0x10079, 0x0000FF00, 0, nullptr);
    cutout.SetParam(0x1007A, 10, 0, nullptr);  // hue 1/3 +- 0.125: green, not red
    cutout.SetParam(0x1007B, 12, 0, nullptr);
    CItemMatting matting(nullptr, &owner, nullptr);
    float tolerance = 0.5f;
    matting.SetParam(0x10702, 0, 0, &tolerance);
    matting.SetParam(0x10701, 0, 0x00FF00, nullptr);

    gltest::Target target(80, 50);
    struct Pass {
        const char* name;
        std::function<int(qmaVideoData*)> run;
    } passes[] = {{"mask", [&](qmaVideoData* vd) { return mask.FillItemCanvas(vd); }},
                  {"video mask", [&](qmaVideoData* vd) { return videoMask.FillItemCanvas(vd); }},
                  {"cutout", [&](qmaVideoData* vd) { return cutout.FillItemCanvas(vd); }},
                  {"matting", [&](qmaVideoData* vd) { return matting.FillItemCanvas(vd); }}};
    for (const Pass& p : passes) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(3, 4, 70, 40);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const GlState before = GlState::Now();
        qmaVideoData vd{};
        vd.nTexture = picture;
        vd.nWidth = w;
        vd.nHeight = h;
        vd.llTime = 0;
        EXPECT_EQ(p.run(&vd), 0) << p.name;
        EXPECT_TRUE(GlState::Now() == before) << p.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << p.name;
    }
    EXPECT_NE(mask.GetMaskTexture(), 0u);
    EXPECT_NE(mask.GetMaskTexture(), mask.maskTextures[1]) << "feathered: the blurred texture";
    EXPECT_EQ(videoMask.GetMaskTexture(), videoMask.maskTextures[1]);
    EXPECT_NE(cutout.GetTexture(), 0u);
    // The cutout's coverage is upright, whatever the number of smoothing passes.
    const std::vector<uint8_t> cover = readTexture(cutout.GetTexture(), w, h);
    EXPECT_EQ(cover[(size_t(18) * w + 8) * 4], 0) << "green cut away";
    EXPECT_EQ(cover[(size_t(18) * w + 56) * 4], 255) << "red kept";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteTextures(1, &picture);
}

// An engine on its own context with one 64 x 36 green clip holding a red box.
struct ClipMaskParams : testing::Test {
    void SetUp() override
    {
        std::string error;
        if (!gl.Create(3, 3, &error))
            GTEST_SKIP() << error;
        const std::string file = greenWithRedBox();
        ASSERT_FALSE(file.empty());
        engn.reset(new CEngnEditor());
        ASSERT_EQ(engn->CheckOpenglVer(), 0);
        engn->SetMovieSize(64, 36);
        clip =
            dynamic_cast<CItemVideo*>(engn->AddMovieItem(engn->CreateMovieTrack(0), file.c_str(), QMA_ITEM_VIDEO, 0));
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override { engn.reset(); }
    QmaGLContext gl;
    std::unique_ptr<CEngnEditor> engn;
    CItemVideo* clip = nullptr;
};

TEST_F(ClipMaskParams, PartsAreMadeOnDemandAndReportWhetherTheyDraw)
{
    EXPECT_FALSE(clip->HasMaskOrKey());

    // A video mask through the mask selector (100 in the 64-bit argument).
    EXPECT_EQ(clip->SetParam(0x10079, 0x0000FF00, 100, nullptr), 0);
    int v = 0;
    EXPECT_EQ(clip->GetParam(0x10075, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 1000);
    int64_t selector = 100;
    EXPECT_EQ(clip->GetParam(0x10079, &v, &selector, nullptr), 0);
    EXPECT_EQ(v, 0x0000FF00);
    EXPECT_EQ(clip->cutoutItem, nullptr) << "the cutout is another part";
    EXPECT_TRUE(clip->HasMaskOrKey());
    EXPECT_EQ(clip->SetParam(0x10075, 1000, 0, nullptr), 0) << "a video mask is no failure";
    EXPECT_EQ(clip->SetParam(0x10075, 0, 0, nullptr), 0);
    EXPECT_FALSE(clip->HasMaskOrKey());
    EXPECT_EQ(clip->SetParam(0x10075, 42, 0, nullptr), QMA_ERR_UPEND);

    EXPECT_EQ(clip->SetParam(0x1007A, 0, 0, nullptr), 0);
    ASSERT_NE(clip->cutoutItem, nullptr);
    EXPECT_FALSE(clip->HasMaskOrKey()) << "a cutout without tolerance draws nothing";
    clip->SetParam(0x1007A, 40, 0, nullptr);
    EXPECT_TRUE(clip->HasMaskOrKey());
    clip->SetParam(0x1007A, 0, 0, nullptr);

    // On the GL thread keying is built at once.
    ASSERT_EQ(clip->SetParam(0x10700, 1, 0, nullptr), 0);
    EXPECT_FALSE(clip->HasMaskOrKey()) << "keying at tolerance 0 changes nothing";
    float tolerance = 0.5f;
    clip->SetParam(0x10702, 0, 0, &tolerance);
    EXPECT_TRUE(clip->HasMaskOrKey());
    clip->SetParam(0x10700, 0, 0, nullptr);
    EXPECT_FALSE(clip->HasMaskOrKey());
    float radius = 2;
    clip->SetParam(0x10704, 0, 0, &radius);
    EXPECT_EQ(clip->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 1) << "a setting switches keying on again";
    clip->SetParam(0x10701, 0, 0x7F00FF00LL, nullptr);
    int64_t colour = 0;
    clip->GetParam(0x10701, nullptr, &colour, nullptr);
    EXPECT_EQ(colour, 0x00FF00) << "only the low 24 bits";

    // Split and copy carry the mask (with its points), the cutout and the key.
    auto tri = std::vector<qmaPoint>{{0.1f, 0.1f, 0}, {0.9f, 0.5f, 0}, {0.1f, 0.9f, 0}};
    ASSERT_EQ(clip->SetParam(0x10075, 110, 0, &tri), 0);
    clip->SetParam(0x1007A, 30, 0, nullptr);
    auto* right = dynamic_cast<CItemVideo*>(engn->CutMovieItem(clip, 1000, 0));
    ASSERT_NE(right, nullptr);
    std::vector<qmaPoint> back;
    ASSERT_EQ(right->GetParam(0x1007D, nullptr, nullptr, &back), 0);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_FLOAT_EQ(back[1].x, 0.9f);
    ASSERT_NE(right->cutoutItem, nullptr);
    EXPECT_EQ(right->cutoutItem->key.cutoutDiff, 30);
    EXPECT_EQ(right->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(right->HasMaskOrKey());

    // So do a copy and a freeze frame.
    gltest::TempDir drafts;
    std::snprintf(engn->GetInst()->m_szDraftFolder, sizeof(engn->GetInst()->m_szDraftFolder), "%s",
                  drafts.path.c_str());
    CItemBase* still = nullptr;
    ASSERT_EQ(clip->SetParam(0x40049, 500, 500, &still), 0);
    CItemBase* copy = engn->GetMovieMng()->CpyItem(right, 5000, 0);
    for (CItemBase* made : {still, copy}) {
        ASSERT_NE(made, nullptr);
        std::vector<qmaPoint> points;
        ASSERT_EQ(made->GetParam(0x1007D, nullptr, nullptr, &points), 0);
        EXPECT_EQ(points.size(), 3u);
        ASSERT_NE(made->cutoutItem, nullptr);
        EXPECT_EQ(made->cutoutItem->key.cutoutDiff, 30);
    }
    EXPECT_EQ(copy->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 1) << "the copy keys too";
}

TEST_F(ClipMaskParams, KeyingThatCannotBeBuiltLeavesTheClipUnkeyed)
{
    // A keying filter whose programs did not build.
    struct Broken : ChromaMattingFilter {
        using ChromaMattingFilter::ChromaMattingFilter;
        bool IsValid() const override { return false; }
    };
    struct BrokenMatting : CItemMatting {
        using CItemMatting::CItemMatting;
        std::unique_ptr<ChromaMattingFilter> makeFilter(SharedDataManager& pool) override
        {
            return std::unique_ptr<ChromaMattingFilter>(new Broken(pool));
        }
    };
    auto* broken = new BrokenMatting(clip->ownerTrack, clip, engn->GetInst());
    qmaVideoData vd{};
    vd.nTexture = 1;
    vd.nWidth = 64;
    vd.nHeight = 36;
    EXPECT_EQ(broken->FillItemCanvas(&vd), QMA_ERR_FAILED);
    EXPECT_TRUE(broken->BuildFailed());
    EXPECT_EQ(vd.nTexture, 1u) << "the frame is left as it was";
    clip->mattingItem = broken;
    const GLuint frame = engineFrame(*engn, 400, 64, 36);
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(clip->mattingItem, nullptr) << "the clip drops keying it cannot build";
    int on = 1;
    EXPECT_EQ(clip->GetParam(0x10700, &on, nullptr, nullptr), 0);
    EXPECT_EQ(on, 0);
    const std::vector<uint8_t> px = readTexture(frame, 64, 36);
    EXPECT_GT(px[(size_t(2) * 64 + 2) * 4 + 1], 200) << "and draws unkeyed green";
}

TEST(MaskKeyFrames, ThousandFramesOfChangingMasksAndKeysLeakNothing)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    const int w = 160, h = 90;
    const std::string file = mediatest::Make(
        "mask-gl-160.mp4",
        "-f lavfi -i testsrc2=size=160x90:rate=25:duration=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    std::string png =
        mediatest::Make("mask-gl-shape.png", "-f lavfi -i color=white@0.5:size=40x30,format=rgba -frames:v 1");
    ASSERT_FALSE(file.empty() || png.empty());
    std::vector<uint8_t> pngBytes = mediatest::ReadAll(png);
    auto poly = std::vector<qmaPoint>{{0.2f, 0.1f, 0}, {0.9f, 0.4f, 0}, {0.4f, 0.9f, 0}};
    float half = 0.5f, one = 1.0f, scale[2] = {0.6f, 0.4f};

    CEngnEditor engn;
    ASSERT_EQ(engn.CheckOpenglVer(), 0);
    engn.SetMovieSize(w, h);
    auto* clip =
        dynamic_cast<CItemVideo*>(engn.AddMovieItem(engn.CreateMovieTrack(0), file.c_str(), QMA_ITEM_VIDEO, 0));
    ASSERT_NE(clip, nullptr);
    std::function<void()> steps[] = {
        [&] {
            clip->SetParam(0x10700, 1, 0, nullptr);
            clip->SetParam(0x10701, 0, 0xFFFF00, nullptr);
            clip->SetParam(0x10702, 0, 0, &half);
            clip->SetParam(0x10704, 0, 0, &one);
        },
        [&] { clip->SetParam(0x10075, 1, 0, nullptr); },
        [&] { clip->SetParam(0x10075, 2, 0, nullptr); },
        [&] {
            clip->SetParam(0x10075, 3, 0, nullptr);
            clip->SetParam(0x10076, 30, 0, nullptr);
            clip->SetParam(0x10078, 40, 0, nullptr);
            clip->SetParam(0x10038, 100, 0, scale);
        },
        [&] {
            clip->SetParam(0x10075, 4, 0, nullptr);
            clip->SetParam(0x10077, 1, 0, nullptr);
        },
        [&] { clip->SetParam(0x10075, 5, 0, nullptr); },
        [&] { clip->SetParam(0x10075, 6, 0, nullptr); },
        [&] { clip->SetParam(0x10075, 100, 0, &png[0]); },
        [&] { clip->SetParam(0x10075, 102, int64_t(pngBytes.size()), pngBytes.data()); },
        [&] { clip->SetParam(0x10075, 110, 0, &poly); },
        [&] {
            clip->SetParam(0x10079, 0x00FFFFFF, 100, nullptr);
            clip->SetParam(0x1007A, 30, 100, nullptr);
            clip->SetParam(0x1007B, 20, 100, nullptr);
            clip->SetParam(0x10076, 20, 0, nullptr);
        },
        [&] {
            clip->SetParam(0x10700, 0, 0, nullptr);
            clip->SetParam(0x10075, 0, 0, nullptr);
            int tolerance = 0;
            clip->GetParam(0x1007A, &tolerance, nullptr, nullptr);
            clip->SetParam(0x10079, 0x0000FFFF, 0, nullptr);
            clip->SetParam(0x1007A, tolerance ? 0 : 40, 0, nullptr);
            clip->SetParam(0x1007B, 8, 0, nullptr);
        },
    };
    const int kinds = int(sizeof(steps) / sizeof(steps[0]));
    SharedDataManager* pool = nullptr;
    size_t textures = 0, frameBuffers = 0;
    int drawn = 0;
    for (int i = 0; i < 1000; ++i) {
        steps[i % kinds]();
        if (engineFrame(engn, (i * 40) % 1960, w, h) != 0)
            ++drawn;
        const GLenum err = glGetError();
        ASSERT_EQ(err, GLenum(GL_NO_ERROR)) << "frame " << i;
        if (i == 2 * kinds) {
            pool = engn.GetInst()->m_pChromaPool;
            ASSERT_NE(pool, nullptr);
            textures = pool->TextureCount();
            frameBuffers = pool->FrameBufferCount();
        }
    }
    EXPECT_EQ(drawn, 1000);
    EXPECT_EQ(pool->TextureCount(), textures);
    EXPECT_EQ(pool->FrameBufferCount(), frameBuffers);
}

TEST(MaskKeyFrames, TwoEnginesKeyOnTwoThreads)
{
    const std::string file = greenWithRedBox();
    ASSERT_FALSE(file.empty());
    struct Result {
        std::string skip;
        int good = 0;
        SharedDataManager* pool = nullptr;
    } results[2];
    // Both engines stay alive until both have drawn, so that their pools are
    // compared while they exist.
    std::mutex lock;
    std::condition_variable cond;
    int done = 0;
    auto finish = [&] {
        std::unique_lock<std::mutex> g(lock);
        ++done;
        cond.notify_all();
        cond.wait_for(g, std::chrono::seconds(60), [&] { return done == 2; });
    };
    auto run = [&](Result* r) {
        QmaGLContext gl;
        if (!gl.Create(3, 3, &r->skip)) {
            finish();
            return;
        }
        CEngnEditor engn;
        if (engn.CheckOpenglVer() != 0) {
            r->skip = "no GL for the engine";
            finish();
            return;
        }
        engn.SetMovieSize(64, 36);
        CItemBase* clip = engn.AddMovieItem(engn.CreateMovieTrack(0), file.c_str(), QMA_ITEM_VIDEO, 0);
        if (!clip) {
            finish();
            return;
        }
        float tolerance = 0.5f, softness = 0.5f;
        clip->SetParam(0x10700, 1, 0, nullptr);
        clip->SetParam(0x10701, 0, 0x00FF00, nullptr);
        clip->SetParam(0x10702, 0, 0, &tolerance);
        clip->SetParam(0x10703, 0, 0, &softness);
        for (int i = 0; i < 25; ++i) {
            const GLuint frame = engineFrame(engn, i * 40, 64, 36);
            if (frame == 0)
                continue;
            const std::vector<uint8_t> px = readTexture(frame, 64, 36);
            // The red box stays; the keyed green shows the black canvas.
            const uint32_t centre = rgba(px, 64, 32, 18) >> 8, corner = rgba(px, 64, 2, 2) >> 8;
            if ((centre >> 16) > 200 && (centre & 0xFFFF) < 0x4040 && corner < 0x101010)
                ++r->good;
        }
        r->pool = engn.GetInst()->m_pChromaPool;
        finish();
    };
    std::thread a(run, &results[0]), b(run, &results[1]);
    a.join();
    b.join();
    for (const Result& r : results)
        if (!r.skip.empty())
            GTEST_SKIP() << r.skip;
    EXPECT_EQ(results[0].good, 25);
    EXPECT_EQ(results[1].good, 25);
    EXPECT_NE(results[0].pool, results[1].pool) << "each engine keys with its own pool";
}
