// The video clip: opening videos and pictures, fitting into the movie,
// crops, freeze-frame pictures, and a frame drawn through the movie compared
// with ffmpeg's own RGB conversion.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "gl/TextureConvert.h"
#include "movie/CItemVideo.h"
#include "movie/CItemMatting.h"
#include "movie/CItemVideoCutout.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "QmaGLContext.h"

namespace {

std::string pngPicture() { return mediatest::Make("pic.png", "-f lavfi -i testsrc2=size=64x48 -frames:v 1"); }

struct ClipFixture : testing::Test {
    void SetUp() override
    {
        inst.m_nMovieWidth = 1080;
        inst.m_nMovieHeight = 1920;
        movie = new CMovieMng(&inst);
        track = new CMovieTrack(&inst, 0);
        movie->AddTrack(track);
    }
    void TearDown() override { delete movie; }
    CBaseInst inst;
    CMovieMng* movie = nullptr;
    CMovieTrack* track = nullptr;
};

}  // namespace

TEST_F(ClipFixture, OpensVideosAndPictures)
{
    CItemVideo video(track, &inst);
    ASSERT_EQ(video.OpenFile(mediatest::H264Clip().c_str(), 0), 0);
    EXPECT_TRUE(video.IsVideo());
    EXPECT_EQ(video.videoWidth, 1920);
    EXPECT_EQ(video.videoHeight, 1080);
    EXPECT_EQ(video.frameTime.load(), 40000);
    EXPECT_EQ(video.GetMediaEnd(), 2000);
    EXPECT_EQ(video.upend.load(), 0) << "no reversed rendition in the draft folder";

    CItemVideo turned(track, &inst);
    ASSERT_EQ(turned.OpenFile(mediatest::RotatedClip().c_str(), 0), 0);
    EXPECT_EQ(turned.rotateAngle, 90);
    EXPECT_EQ(turned.videoWidth, 1080);
    EXPECT_EQ(turned.videoHeight, 1920);

    CItemVideo picture(track, &inst);
    ASSERT_EQ(picture.OpenFile(pngPicture().c_str(), 0), 0);
    EXPECT_FALSE(picture.IsVideo());
    EXPECT_GE(picture.GetMediaEnd(), 33);
    EXPECT_EQ(picture.fileDur.load(), 0x7fffffff);
    EXPECT_EQ(picture.frameTime.load(), 40000);
    auto* pic = static_cast<AVFrame*>(picture.GetPictureFrame());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->format, AV_PIX_FMT_RGBA);
    EXPECT_EQ(pic->width, 64);

    CItemVideo missing(track, &inst);
    EXPECT_EQ(missing.OpenFile("/nonexistent/clip.mp4", 0), QMA_ERR_FAILED);
    EXPECT_EQ(missing.OpenFile(nullptr, 0), QMA_ERR_POINTER);
}

TEST_F(ClipFixture, SoundComesFromTheAudioCompanion)
{
    CItemVideo silent(track, &inst);
    ASSERT_EQ(silent.OpenFile(mediatest::H264Clip().c_str(), 0), 0);
    EXPECT_EQ(silent.audioItem, nullptr);
    EXPECT_EQ(silent.GetSampleRate(), 0);

    CItemVideo clip(track, &inst);
    ASSERT_EQ(clip.OpenFile(mediatest::SmallAvClip().c_str(), 0), 0);
    ASSERT_NE(clip.audioItem, nullptr);
    EXPECT_EQ(clip.GetSampleRate(), 48000);
    EXPECT_EQ(clip.GetChannelNum(), 2);
    clip.SetMoviePosBarely(1000);
    EXPECT_EQ(static_cast<CItemBase*>(clip.audioItem)->GetMoviePos(), 1000) << "timing follows the video";

    inst.m_nEngnState = QMA_STATE_MAKING;
    std::vector<float> block(2048, 0.0f);
    qmaAudioData a{};
    a.pBuff = block.data();
    a.nSize = -1;
    a.llTime = 1500;
    clip.GetFrmAudio(&a);
    a.nSize = (int)block.size() * 4;
    clip.GetFrmAudio(&a);
    float peak = 0;
    for (float v : block)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
    std::fill(block.begin(), block.end(), 0.0f);
    a.llTime = 200;  // before the clip: nothing added while exporting
    clip.GetFrmAudio(&a);
    EXPECT_EQ(*std::max_element(block.begin(), block.end()), 0.0f);
    inst.m_nEngnState = QMA_STATE_EDIT;
}

TEST_F(ClipFixture, FitsWidePicturesIntoATallMovie)
{
    CItemVideo video(track, &inst);
    ASSERT_EQ(video.SetVideoSize(1920, 1080), 0);
    // 1080 * 1080 / 1920 = 607 (integer), 607 / 1920 = 0.31615
    EXPECT_NEAR(video.fitScale.x, 1.0f, 1e-6);
    EXPECT_NEAR(video.fitScale.y, 0.31615f, 1e-5);
    EXPECT_NEAR(video.rectMovie.top, 0.34193f, 1e-5);
    EXPECT_NEAR(video.rectMovie.bottom, 0.65807f, 1e-5);

    video.rotateAngle = 90;
    video.SetVideoSize(1920, 1080);
    EXPECT_EQ(video.videoWidth, 1080);
    EXPECT_EQ(video.videoHeight, 1920);
    EXPECT_NEAR(video.fitScale.x, 1.0f, 1e-6);
    EXPECT_NEAR(video.fitScale.y, 1.0f, 1e-6);
}

TEST_F(ClipFixture, CropIsOrderedAndBounded)
{
    CItemVideo video(track, &inst);
    struct Case {
        RECTF in;
        int result;
        RECTF stored;
    } cases[] = {
        {{0.8f, 0, 0.2f, 1}, 0, {0.2f, 0, 0.8f, 1}},
        {{0, 0.9f, 1, 0.1f}, 0, {0, 0.1f, 1, 0.9f}},
        {{-0.1f, 0, 1, 1}, -1, {0, 0.1f, 1, 0.9f}},
        {{0, 0, 1, 1.01f}, -1, {0, 0.1f, 1, 0.9f}},
    };
    for (const Case& c : cases) {
        RECTF in = c.in;
        EXPECT_EQ(video.SetParam(0x1003F, 0, 0, &in), c.result);
        RECTF got{};
        ASSERT_EQ(video.GetParam(0x1003F, nullptr, nullptr, &got), 0);
        EXPECT_FLOAT_EQ(got.left, c.stored.left);
        EXPECT_FLOAT_EQ(got.top, c.stored.top);
        EXPECT_FLOAT_EQ(got.right, c.stored.right);
        EXPECT_FLOAT_EQ(got.bottom, c.stored.bottom);
    }
    EXPECT_EQ(video.SetParam(0x1003F, 0, 0, nullptr), 0) << "null resets the crop";
    EXPECT_EQ(video.GetParam(0x1003F, nullptr, nullptr, nullptr), QMA_ERR_POINTER);
}

TEST_F(ClipFixture, FreezeFramePictureSizeIsBounded)
{
    AVFrame* big = av_frame_alloc();
    big->format = AV_PIX_FMT_YUV420P;
    big->width = 5000;
    big->height = 3000;
    ASSERT_EQ(av_frame_get_buffer(big, 32), 0);
    CItemVideo video(track, &inst);
    ASSERT_EQ(video.AddPicFrame(big, 3000, 2000), 0);
    av_frame_free(&big);
    EXPECT_FALSE(video.IsVideo());
    EXPECT_EQ(video.videoWidth, 4016);
    EXPECT_EQ(video.videoHeight, 2160);
    EXPECT_EQ(video.GetMoviePos(), 3000);
    EXPECT_EQ(video.GetMediaEnd(), 2000);
    ASSERT_NE(video.GetPictureFrame(), nullptr);
}

namespace {

// The movie frame at 1000 ms of a clip filling a W x H movie, against
// ffmpeg's bt709 RGB frame 25 (ffmpeg turns the picture after its display
// matrix); the PSNR in dB.
struct RenderCounts {
    int64_t itemConversions = -1;  // after drawing the same moment twice
    int64_t engineConversions = -1;
};

double renderPsnr(const std::string& clip, int W, int H, int brightness = 0, std::vector<uint8_t>* out = nullptr,
                  RenderCounts* counts = nullptr)
{
    std::string raw = mediatest::TempDir() + "/ref1000-" + std::to_string(W) + ".rgba";
    if (system(("ffmpeg -nostdin -v error -y -i '" + clip +
                "' -vf select='eq(n\\,25)',scale=in_color_matrix=bt709 -frames:v 1 -pix_fmt rgba -f rawvideo '" + raw +
                "'")
                   .c_str()) != 0)
        return -1;
    std::vector<uint8_t> ref = mediatest::ReadAll(raw);
    if (ref.size() != (size_t)W * H * 4)
        return -2;

    CEngnEditor engn;
    if (engn.CheckOpenglVer() != 0)
        return -3;
    engn.SetMovieSize(W, H);
    CItemBase* item = engn.AddMovieItem(engn.CreateMovieTrack(0), clip.c_str(), QMA_ITEM_VIDEO, 0);
    if (!dynamic_cast<CItemVideo*>(item))
        return -4;
    if (brightness != 0 && item->SetParam(0x10053, brightness, 0, nullptr) != 0)
        return -6;
    CMovieMng* movie = engn.GetMovieMng();
    movie->RendVideoData(1000, 0, 0, 3);
    for (int i = 0; i < 5000 && !movie->IsAllReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    qmaVideoData vd{};
    vd.nMode = QMA_VIDEO_MODE_TEXTURE;
    vd.llTime = 1000;
    vd.nWidth = vd.nPosW = W;
    vd.nHeight = vd.nPosH = H;
    if (engn.FillVideoData(&vd) != 0 || vd.nTexture == 0)
        return -5;
    if (counts) {
        qmaVideoData again = vd;
        again.nTexture = 0;
        if (engn.FillVideoData(&again) != 0)
            return -7;
        counts->itemConversions = static_cast<CItemVideo*>(item)->ConversionCount();
        TextureConvert* conv = engn.GetInst()->m_pTextureConvert;
        counts->engineConversions = conv ? conv->CallCount() : 0;
        vd.nTexture = again.nTexture;
    }
    std::vector<uint8_t> px((size_t)W * H * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, vd.nTexture, 0);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    if (out)
        *out = px;
    return mediatest::Psnr(px.data(), W * 4, ref.data(), W * 4, W, H, 4, true);
}

std::string renderClip(const std::string& pixFmt = "yuv420p")
{
    return mediatest::Make(
        "render-" + pixFmt + ".mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt " + pixFmt +
            " -colorspace bt709 -color_primaries bt709 -color_trc bt709");
}

}  // namespace

TEST(ClipRender, FrameAt1000MatchesFfmpegRgb)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    // 4:2:0 is bound directly; 10-bit and 4:2:2 frames go through a P010 or
    // NV12 copy first.
    for (const char* fmt : {"yuv420p", "yuv420p10le", "yuv422p"}) {
        RenderCounts counts;
        EXPECT_GT(renderPsnr(renderClip(fmt), 320, 240, 0, nullptr, &counts), 35.0) << fmt;
        EXPECT_EQ(counts.itemConversions, 1) << fmt << ": the same frame drawn again reuses its texture";
        EXPECT_EQ(counts.engineConversions, 1) << fmt;
    }
}

TEST(ClipRender, QuarterTurnedFileShowsUprightInTheSwappedSize)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    // A display matrix asking for a quarter turn clockwise (see RotatedClip).
    std::string turned =
        mediatest::Make("render-rot.mp4", "-i '" + renderClip() + "' -c copy -metadata:s:v:0 rotate=270");
    ASSERT_FALSE(turned.empty());
    EXPECT_GT(renderPsnr(turned, 240, 320), 35.0);
}

TEST(ClipRender, ColourCorrectionBrightensTheDrawnFrame)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    auto mean = [](const std::vector<uint8_t>& px) {
        double s = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            s += px[i] + px[i + 1] + px[i + 2];
        return s / (px.size() / 4 * 3);
    };
    std::vector<uint8_t> plain, bright;
    ASSERT_GT(renderPsnr(renderClip(), 320, 240, 0, &plain), 35.0);
    const double psnr = renderPsnr(renderClip(), 320, 240, 40, &bright);
    ASSERT_GT(psnr, 0.0);
    EXPECT_LT(psnr, 35.0) << "the adjustment shows in the movie frame";
    EXPECT_GT(mean(bright), mean(plain) + 10);
}

TEST(ClipRender, ColourCorrectionOnEachNewEngineAndContext)
{
    auto mean = [](const std::vector<uint8_t>& px) {
        double s = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            s += px[i] + px[i + 1] + px[i + 2];
        return s / (px.size() / 4 * 3);
    };
    // One engine after another, each on a context of its own: the colour
    // step of the second must not reach for the first one's GL objects.
    for (int round = 0; round < 2; ++round) {
        QmaGLContext gl;
        std::string error;
        if (!gl.Create(3, 3, &error))
            GTEST_SKIP() << error;
        std::vector<uint8_t> plain, bright;
        ASSERT_GT(renderPsnr(renderClip(), 320, 240, 0, &plain), 35.0) << round;
        ASSERT_GT(renderPsnr(renderClip(), 320, 240, 40, &bright), 0.0) << round;
        EXPECT_GT(mean(bright), mean(plain) + 10) << "context " << round;
        EXPECT_EQ(glGetError(), GL_NO_ERROR) << round;
    }
}

namespace {
struct CountedConvert : TextureConvert {
    explicit CountedConvert(int* gone) : m_gone(gone) {}
    ~CountedConvert() override { ++*m_gone; }
    int* m_gone;
};
}  // namespace

TEST(ClipRender, EngineReleaseFreesItsTextureConverter)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    int gone = 0;
    {
        CBaseInst inst;
        inst.m_pTextureConvert = new CountedConvert(&gone);
    }
    EXPECT_EQ(gone, 1);
}

TEST(ClipDirectFrame, OnlyAPictureShownAsItIsGoesStraightToTheEncoder)
{
    // A 320x240 25 fps clip alone in a 320x240 25 fps export hands its
    // decoded picture over; anything that changes the picture, or another
    // item drawn at the same time, sends the frame to the GL path instead.
    const std::string path = mediatest::SmallAvClip();
    ASSERT_FALSE(path.empty());
    qmaFrameTarget target;
    target.width = 320;
    target.height = 240;
    target.fpsNum = 25;
    struct Case {
        const char* what;
        std::function<void(CItemVideo*, CMovieMng*, CMovieTrack*, qmaFrameTarget*)> change;
        bool direct;
    };
    auto sub = [](int kind) {
        auto* s = new CItemBase(nullptr, nullptr);
        s->itemType = kind;
        return s;
    };
    float half[2] = {0.5f, 0.5f}, aside[2] = {0.2f, 0.0f};
    double twice = 2.0;
    const Case cases[] = {
        {"as it is", [](CItemVideo*, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {}, true},
        {"sound sub-item",
         [&](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->subItems.AddTail(sub(QMA_ITEM_AUDIO)); },
         true},
        {"half opaque",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(0x10043, 50, 0, nullptr); }, false},
        {"scaled", [&](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(0x10038, 0, 0, half); },
         false},
        {"moved", [&](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(0x10037, 0, 0, aside); },
         false},
        {"turned",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(0x10040, 10, 0, nullptr); }, false},
        {"mirrored", [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->flipX = 1; }, false},
        {"cropped",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             RECTF crop{0.1f, 0.1f, 0.9f, 0.9f};
             v->updateVideoCrop(&crop);
         },
         false},
        {"colour corrected",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(0x10051, 20, 0, nullptr); }, false},
        {"twice as fast",
         [&](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->SetParam(QMA_IPARAM_SPEED, 0, 0, &twice); },
         false},
        // A video mask (selector 100), then the mask switched off again.
        {"masked",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             v->SetParam(0x10079, 0x0000FF00, 100, nullptr);
         },
         false},
        {"mask part left showing nothing",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             v->SetParam(0x10079, 0x0000FF00, 100, nullptr);
             v->SetParam(0x10075, 0, 0, nullptr);
         },
         true},
        {"keyed",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             auto* key = new CItemMatting(nullptr, v, nullptr);
             key->tolerance = 0.5f;
             v->mattingItem = key;
         },
         false},
        {"keying at tolerance 0",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             v->mattingItem = new CItemMatting(nullptr, v, nullptr);
         },
         true},
        {"cut out",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             auto* cutout = new CItemVideoCutout(nullptr);
             cutout->key.cutoutDiff = 40;
             v->cutoutItem = cutout;
         },
         false},
        {"cutout part at tolerance 0",
         [](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) {
             v->cutoutItem = new CItemVideoCutout(nullptr);
         },
         true},
        {"captioned",
         [&](CItemVideo* v, CMovieMng*, CMovieTrack*, qmaFrameTarget*) { v->subItems.AddTail(sub(QMA_ITEM_CAPTION)); },
         false},
        {"another size", [](CItemVideo*, CMovieMng*, CMovieTrack*, qmaFrameTarget* t) { t->height = 180; }, false},
        {"another rate", [](CItemVideo*, CMovieMng*, CMovieTrack*, qmaFrameTarget* t) { t->fpsNum = 30; }, false},
        {"a second item above",
         [&](CItemVideo*, CMovieMng* m, CMovieTrack*, qmaFrameTarget*) {
             auto* above = new CMovieTrack(m->GetBaseInst(), -1);
             m->AddTrack(above);
             m->AddItem(above, path.c_str(), QMA_ITEM_VIDEO, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        CBaseInst inst;
        inst.m_nMovieWidth = 320;
        inst.m_nMovieHeight = 240;
        inst.m_nFrameDuration = 40000;
        CMovieMng movie(&inst);
        auto* track = new CMovieTrack(&inst, 0);
        movie.AddTrack(track);
        auto* clip = static_cast<CItemVideo*>(movie.AddItem(track, path.c_str(), QMA_ITEM_VIDEO, 0));
        ASSERT_NE(clip, nullptr);
        qmaFrameTarget t = target;
        c.change(clip, &movie, track, &t);
        inst.m_nEngnState = QMA_STATE_MAKING;
        inst.m_nFrameOption = 1000;
        movie.Play(0);
        inst.m_llCurPos = 400;
        AVFrame* f = movie.DirectFrame(400, t);
        EXPECT_EQ(f != nullptr, c.direct) << c.what;
        if (f) {
            // The decoded picture of 400 ms itself: ffmpeg's frame 10.
            ASSERT_EQ(f->width, 320) << c.what;
            ASSERT_EQ(f->format, AV_PIX_FMT_YUV420P) << c.what;
            const std::vector<uint8_t> ref = mediatest::FfmpegRaw(
                "-i '" + path + "' -vf \"select='eq(n,10)'\" -frames:v 1 -pix_fmt yuv420p -f rawvideo");
            ASSERT_EQ(ref.size(), 320u * 240u * 3 / 2);
            int differ = 0;
            for (int y = 0; y < 240; ++y)
                differ += memcmp(f->data[0] + (size_t)y * f->linesize[0], ref.data() + (size_t)y * 320, 320) != 0;
            EXPECT_EQ(differ, 0) << c.what;
        }
        av_frame_free(&f);
        movie.Stop();
        inst.m_nEngnState = QMA_STATE_EDIT;
    }
}
