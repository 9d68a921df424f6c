// Frame composition through the editor's canvas: tracks drawn from the
// highest number to the lowest, and an item that fails passes the picture
// below through without stopping the tracks above it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

const int W = 64, H = 36;

// Paints a colour over a band of columns [x0, x1) of the current target.
class BandClip : public CItemBase {
public:
    BandClip(CMovieTrack* t, CBaseInst* i) : CItemBase(t, i)
    {
        itemType = QMA_ITEM_VIDEO;
        mediaDur = fileDur = mediaEnd = 5000;
    }
    int OpenFile(const char* path, int flags) override
    {
        CItemBase::OpenFile(path, flags);
        std::sscanf(path, "band:%d:%d:%x", &x0, &x1, &rgb);
        return 0;
    }
    int fillItemCanvas(qmaVideoData*) override
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, 0, x1 - x0, H);
        glClearColor(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return 0;
    }
    int x0 = 0, x1 = 0;
    unsigned rgb = 0;
};

// An item that processes the picture below it and fails (a missing package).
class BrokenFilter : public CItemBase {
public:
    BrokenFilter(CMovieTrack* t, CBaseInst* i) : CItemBase(t, i)
    {
        itemType = QMA_ITEM_FILTER;
        drawDirect = false;
        mediaDur = fileDur = mediaEnd = 5000;
    }
    int fillItemCanvas(qmaVideoData*) override
    {
        glClearColor(1, 1, 1, 1);  // whatever it left half done
        glClear(GL_COLOR_BUFFER_BIT);
        ++calls;
        return QMA_ERR_FAILED;
    }
    int calls = 0;
};

CItemBase* makeBand(CMovieTrack* t, CBaseInst* i) { return new BandClip(t, i); }
CItemBase* makeBroken(CMovieTrack* t, CBaseInst* i) { return new BrokenFilter(t, i); }

unsigned pixel(const std::vector<uint8_t>& px, int x)
{
    const size_t at = ((size_t)(H / 2) * W + x) * 4;
    return (unsigned)px[at] << 16 | (unsigned)px[at + 1] << 8 | px[at + 2];
}

}  // namespace

TEST(MovieCompose, FailingItemPassesThePictureBelowThrough)
{
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error))
        GTEST_SKIP() << error;
    qmaRegisterItemClass(QMA_ITEM_VIDEO, makeBand);
    qmaRegisterItemClass(QMA_ITEM_FILTER, makeBroken);
    {
        CEngnEditor engn;
        ASSERT_EQ(engn.CheckOpenglVer(), 0);
        // Track 2 lies lowest, track 0 on top.
        ASSERT_NE(engn.AddMovieItem(engn.CreateMovieTrack(2), "band:0:32:ff0000", QMA_ITEM_VIDEO, 0), nullptr);
        auto* broken =
            static_cast<BrokenFilter*>(engn.AddMovieItem(engn.CreateMovieTrack(1), "/fx/missing", QMA_ITEM_FILTER, 0));
        ASSERT_NE(broken, nullptr);
        ASSERT_NE(engn.AddMovieItem(engn.CreateMovieTrack(0), "band:48:64:00ff00", QMA_ITEM_VIDEO, 0), nullptr);

        for (int frame = 0; frame < 2; ++frame) {
            qmaVideoData vd{};
            vd.nMode = QMA_VIDEO_MODE_TEXTURE;
            vd.llTime = 1000 + frame * 40;
            vd.nWidth = vd.nPosW = W;
            vd.nHeight = vd.nPosH = H;
            ASSERT_EQ(engn.FillVideoData(&vd), 0);
            ASSERT_NE(vd.nTexture, 0u);
            std::vector<uint8_t> px((size_t)W * H * 4);
            GLuint fbo = 0;
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, vd.nTexture, 0);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &fbo);
            EXPECT_EQ(pixel(px, 10), 0xff0000u) << "the bottom track survives the failing filter";
            EXPECT_EQ(pixel(px, 40), 0x000000u) << "canvas colour where nothing is drawn";
            EXPECT_EQ(pixel(px, 60), 0x00ff00u) << "the track above is still drawn";
        }
        EXPECT_EQ(broken->calls, 2);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    qmaRegisterItemClass(QMA_ITEM_VIDEO, nullptr);
    qmaRegisterItemClass(QMA_ITEM_FILTER, nullptr);
}
