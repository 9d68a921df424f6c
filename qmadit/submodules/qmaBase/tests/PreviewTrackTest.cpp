// The movie's preview track: one preview at a time, added with a null track,
// kept out of the movie's length, drawn over the movie and heard alone.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaTestUtil.h"
#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackPreview.h"

namespace {

const int W = 64, H = 36;

// A 2 s clip of one colour.
std::string colourClip(const std::string& colour)
{
    return mediatest::Make("preview-" + colour + ".mp4", "-f lavfi -i color=c=" + colour +
                                                             ":size=64x36:rate=25:duration=2 -c:v libx264 "
                                                             "-preset ultrafast -g 25 -pix_fmt yuv420p");
}

std::string picture()
{
    return mediatest::Make("preview-still.png", "-f lavfi -i color=c=blue:size=64x36 -frames:v 1");
}

// The engine's events of one kind, as they arrive.
struct Events {
    std::mutex lock;
    std::vector<qmaEventItem> seen;
    static int notify(void* user, qmaEventItem* item, bool)
    {
        auto* self = static_cast<Events*>(user);
        std::lock_guard<std::mutex> g(self->lock);
        if (item->nEventID == QMA_EVENT_PREVIEW_FILL)
            self->seen.push_back(*item);
        return 0;
    }
};

// Composes the frame at the time, after the engine says it is ready, and
// returns the RGB of its centre (or ~0u when the fill fails).
unsigned centreAt(CEngnEditor& engn, long long time, int* result = nullptr)
{
    CMovieMng* movie = engn.GetMovieMng();
    movie->RendVideoData(time, 0, 0, 3);
    for (int i = 0; i < 5000 && !movie->IsAllReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qmaVideoData vd{};
    vd.nMode = QMA_VIDEO_MODE_TEXTURE;
    vd.llTime = time;
    vd.nWidth = vd.nPosW = W;
    vd.nHeight = vd.nPosH = H;
    const int rc = engn.FillVideoData(&vd);
    if (result)
        *result = rc;
    if (vd.nTexture == 0)
        return ~0u;
    std::vector<uint8_t> px((size_t)W * H * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, vd.nTexture, 0);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    const size_t at = ((size_t)(H / 2) * W + W / 2) * 4;
    return (unsigned)px[at] << 16 | (unsigned)px[at + 1] << 8 | px[at + 2];
}

// Which of red, green and blue clearly leads the colour ('-' for none).
char dominant(unsigned rgb)
{
    const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    if (r > 150 && g < 100 && b < 100)
        return 'r';
    if (g > 100 && r < 80 && b < 80)
        return 'g';
    if (b > 150 && r < 80 && g < 80)
        return 'b';
    return '-';
}

// The engine makes tracks only after it has found a usable OpenGL context.
#define NEED_GL(gl)                                                                                                    \
    QmaGLContext gl;                                                                                                   \
    {                                                                                                                  \
        std::string glError;                                                                                           \
        if (!gl.Create(3, 3, &glError))                                                                                \
            GTEST_SKIP() << glError;                                                                                   \
    }

}  // namespace

TEST(PreviewTrack, OnePreviewAtATimeOutsideTheMovie)
{
    NEED_GL(gl);
    const std::string red = colourClip("red"), green = colourClip("green"), sine = mediatest::AacSine();
    ASSERT_FALSE(red.empty() || green.empty() || sine.empty() || picture().empty());
    CEngnEditor engn;
    CMovieMng* movie = engn.GetMovieMng();
    CBaseInst* inst = engn.GetInst();
    CItemBase* clip = engn.AddMovieItem(engn.CreateMovieTrack(0), red.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_NE(clip, nullptr);
    const long long movieDur = inst->m_llMovieDur.load();
    ASSERT_GT(movieDur, 1900);

    CItemBase* video = engn.AddMovieItem(nullptr, green.c_str(), QMA_ITEM_VIDEO, 3000);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(movie->GetPreviewItem(), video);
    EXPECT_EQ(engn.CheckMovieMedia(video), 0) << "the client may set and read the preview item";
    EXPECT_EQ(video->GetMoviePos(), 3000);
    movie->UpdateDur();
    EXPECT_EQ(inst->m_llMovieDur.load(), movieDur) << "the preview is not part of the movie";
    EXPECT_EQ(movie->GetTrackCount(), 1);

    // A new preview replaces the old one: the track lists only the new item.
    struct Case {
        const char* what;
        std::string path;
        QMA_ITEM kind;
        long long length;  // -1: the file's own
    };
    const Case cases[] = {
        {"sound", sine, QMA_ITEM_AUDIO, -1},
        {"picture", picture(), QMA_ITEM_VIDEO, 5000},
        {"video", green, QMA_ITEM_VIDEO, -1},
    };
    for (const Case& c : cases) {
        CItemBase* item = engn.AddMovieItem(nullptr, c.path.c_str(), c.kind, 500);
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(movie->GetPreviewItem(), item) << c.what;
        EXPECT_EQ(movie->GetPreviewTrack()->GetItemCount(), 1) << c.what;
        EXPECT_EQ(movie->GetPreviewTrack()->GetItemAt(0), item) << c.what;
        if (c.length > 0)
            EXPECT_EQ(item->GetMediaDur(), c.length) << c.what;
        else
            EXPECT_NEAR(item->GetMediaDur(), 2000, 50) << c.what;
    }

    // A file that does not open leaves no preview behind.
    EXPECT_EQ(engn.AddMovieItem(nullptr, "/nonexistent/clip.mp4", QMA_ITEM_VIDEO, 0), nullptr);
    EXPECT_EQ(movie->GetPreviewItem(), nullptr);
    EXPECT_EQ(movie->GetPreviewTrack()->GetItemCount(), 0);

    CItemBase* sound = engn.AddMovieItem(nullptr, sine.c_str(), QMA_ITEM_AUDIO, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(movie->GetPreviewTrack()->DelItem(clip), QMA_ERR_STATUS) << "not the preview item";
    EXPECT_EQ(engn.DelMovieItem(sound), 0);
    EXPECT_EQ(movie->GetPreviewItem(), nullptr);
    EXPECT_NE(engn.CheckMovieMedia(sound), 0);
    EXPECT_EQ(inst->m_nMovieWidth > 0, true) << "a movie with tracks keeps its size";
}

TEST(PreviewTrack, DeletingThePreviewOfAnEmptyMovieClearsItsDefaultSize)
{
    CEngnEditor engn;
    CBaseInst* inst = engn.GetInst();
    ASSERT_EQ(inst->m_nMovieWidth, 0);
    CItemBase* item = engn.AddMovieItem(nullptr, mediatest::AacSine().c_str(), QMA_ITEM_AUDIO, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(inst->m_nMovieWidth, 1920);
    EXPECT_EQ(inst->m_nMovieHeight, 1080);
    EXPECT_EQ(engn.DelMovieItem(item), 0);
    EXPECT_EQ(inst->m_nMovieWidth, 0);
    EXPECT_EQ(inst->m_nMovieHeight, 0);
}

TEST(PreviewTrack, PreviewIsDrawnOverTheMovieAndReportsItsEnd)
{
    NEED_GL(gl);
    const std::string red = colourClip("red"), green = colourClip("green");
    ASSERT_FALSE(red.empty() || green.empty() || picture().empty());
    Events events;
    CEngnEditor engn;
    ASSERT_EQ(engn.CheckOpenglVer(), 0);
    engn.GetInst()->m_pUserData = &events;
    engn.GetInst()->m_fNotify = &Events::notify;
    engn.SetMovieSize(W, H);
    ASSERT_NE(engn.AddMovieItem(engn.CreateMovieTrack(0), red.c_str(), QMA_ITEM_VIDEO, 0), nullptr);
    EXPECT_EQ(dominant(centreAt(engn, 1000)), 'r');

    // A video preview over the movie's own clip.
    CItemBase* preview = engn.AddMovieItem(nullptr, green.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(dominant(centreAt(engn, 1000)), 'g');

    // A picture at 10000 lasts 5000 ms: past its end the fill says so and the
    // client hears how far past its start the frame lies.
    CItemBase* still = engn.AddMovieItem(nullptr, picture().c_str(), QMA_ITEM_VIDEO, 10000);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(dominant(centreAt(engn, 12000)), 'b');
    int rc = 0;
    {
        std::lock_guard<std::mutex> g(events.lock);
        events.seen.clear();
    }
    EXPECT_EQ(dominant(centreAt(engn, 1000, &rc)), 'r') << "before the preview: the movie alone";
    EXPECT_EQ(rc, 0);
    centreAt(engn, 16000, &rc);
    EXPECT_EQ(rc, QMA_ERR_END);
    {
        std::lock_guard<std::mutex> g(events.lock);
        ASSERT_EQ(events.seen.size(), 2u);
        EXPECT_EQ(events.seen[0].llValue, -9000);
        EXPECT_EQ(events.seen[1].llValue, 6000);
    }

    EXPECT_EQ(engn.DelMovieItem(still), 0);
    EXPECT_EQ(dominant(centreAt(engn, 1000, &rc)), 'r');
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(PreviewTrack, SoundOrVideoPreviewIsHeardAlone)
{
    NEED_GL(gl);
    const std::string sine = mediatest::AacSine(), mute = colourClip("green");
    ASSERT_FALSE(sine.empty() || mute.empty());
    CEngnEditor engn;
    CMovieMng* movie = engn.GetMovieMng();
    ASSERT_NE(engn.AddMovieItem(engn.CreateMovieTrack(0), sine.c_str(), QMA_ITEM_AUDIO, 0), nullptr);

    auto loudness = [&](long long time) {
        std::vector<float> pcm(2048, 0.0f);  // 1024 frames, two planar channels
        qmaAudioData a{};
        a.pBuff = pcm.data();
        a.nSize = (int)(pcm.size() * sizeof(float));
        a.llTime = time;
        movie->Play(time);
        movie->FillAudioData(&a);
        float peak = 0;
        for (float s : pcm)
            peak = std::max(peak, std::fabs(s));
        return peak;
    };
    EXPECT_GT(loudness(500), 0.05f) << "the movie's sound";
    // A silent video preview silences the movie.
    CItemBase* preview = engn.AddMovieItem(nullptr, mute.c_str(), QMA_ITEM_VIDEO, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(loudness(500), 0.0f);
    ASSERT_EQ(engn.DelMovieItem(preview), 0);
    EXPECT_GT(loudness(500), 0.05f) << "the movie's sound is back";
}
