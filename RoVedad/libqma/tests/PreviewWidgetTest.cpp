// The OpenGL preview on the real engine: frames drawn letter-boxed against
// ffmpeg's decode, the geometry of the draw area and the normalised mapping,
// the frame lock released on every paint, timeline switching, and the GL
// objects going with the widget.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

#include "CQmPreviewWidget.h"
#include "CWidgetRender.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

// Counts the paints that reach the widget.
class CountingPreview : public CQmPreviewWidget {
public:
    using CQmPreviewWidget::CQmPreviewWidget;
    int paints = 0;

protected:
    void paintGL() override
    {
        ++paints;
        CQmPreviewWidget::paintGL();
    }
};

// A context of Qt's share group on an off-screen surface, for looking at
// shared objects and for drawing without a window.
struct ShareContext {
    QOffscreenSurface surface;
    QOpenGLContext context;
    ShareContext()
    {
        surface.create();
        context.setShareContext(QOpenGLContext::globalShareContext());
        context.create();
        context.makeCurrent(&surface);
    }
    bool IsTexture(GLuint name)
    {
        context.makeCurrent(&surface);
        return context.functions()->glIsTexture(name) == GL_TRUE;
    }
};

class PreviewWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        timeline = BEngineManager::Inst()->MainTimeline();
        ASSERT_TRUE(timeline);
    }

    // A 1920x1080 clip on the main timeline, made once.
    void PlaceHdClip()
    {
        static QPointer<BClip> clip;
        if (clip)
            return;
        const QString path = kivotest::TestVideo(QStringLiteral("hd3.mp4"), QStringLiteral("1920x1080"), 3);
        ASSERT_FALSE(path.isEmpty());
        hdPath = path;
        clip = kivotest::PlaceClip(timeline, path, qma::ClipVideo);
        ASSERT_TRUE(clip);
    }

    // Frames the widget draws from its creation on.
    struct Frames {
        QSignalSpy spy;
        explicit Frames(CQmPreviewWidget* w) : spy(w, &CQmPreviewWidget::signalEngineUpdate) {}
        // True once a frame beyond the first `seen` has been drawn.
        bool WaitBeyond(int seen, int timeoutMs = 10000)
        {
            return QTest::qWaitFor([&] { return spy.count() > seen; }, timeoutMs);
        }
    };

    // Shows `preview` filling `host` at `size`, previewing a 16:9 movie
    // `previewHeight` pixels high, and waits for its first frame.
    static ::testing::AssertionResult ShowUntilFirstFrame(QWidget& host, CQmPreviewWidget* preview, Frames& frames,
                                                          QSize size, int previewHeight)
    {
        host.resize(size);
        preview->setGeometry(QRect(QPoint(0, 0), size));
        preview->SetPreviewSize(16.f / 9.f, previewHeight);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            return ::testing::AssertionFailure() << "the window was never exposed";
        if (!frames.WaitBeyond(0))
            return ::testing::AssertionFailure() << "no frame was drawn";
        return ::testing::AssertionSuccess();
    }

    QPointer<BTimeline> timeline;
    static QString hdPath;
};
QString PreviewWidgetTest::hdPath;

TEST_F(PreviewWidgetTest, DrawsTheSeekedFrameLetterBoxedAndReleasesTheFrameLock)
{
    PlaceHdClip();
    kivotest::App();
    QWidget host;
    auto* preview = new CQmPreviewWidget(&host);
    Frames frames(preview);
    ASSERT_TRUE(ShowUntilFirstFrame(host, preview, frames, QSize(800, 600), 450));

    // The engine may first answer a seek with the frame it still holds; the
    // picture is taken once a pass shows the frame of the new position (the
    // test asks for a pass now and then), or when time is up.
    const QImage reference = kivotest::FfmpegFrame(hdPath, 1.0, QSize(800, 450), true);
    timeline->SetCurPos(0, true);
    timeline->SetCurPos(1000, true);
    QImage shot;
    double psnr = 0;
    (void)QTest::qWaitFor(
        [&] {
            shot = preview->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
            psnr = kivotest::Psnr(shot.copy(0, 75, 800, 450), reference);
            timeline->RequestNewTexture();
            return psnr > 30.0;
        },
        15000);
    shot.save(kivotest::ArtifactDir("preview") + "/preview_800x600.png");
    ASSERT_EQ(QSize(800, 600), shot.size());

    int offBar = 0;
    for (int y : {0, 37, 74, 525, 560, 599}) {
        for (int x = 0; x < 800; x += 7) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - 0x11) > 1 || std::abs(c.green() - 0x12) > 1 || std::abs(c.blue() - 0x1A) > 1)
                ++offBar;
        }
    }
    EXPECT_EQ(0, offBar);
    EXPECT_GT(psnr, 30.0);

    // The paints released the worker's frame lock: it can read back again.
    QSignalSpy readBack(timeline.data(), &BTimeline::sigTexureUpdate);
    timeline->RequestNewTexture();
    timeline->SetCurPos(1500, true);
    EXPECT_TRUE(readBack.wait(10000));
}

// A resize inside a layout change does not redraw there: the last frame
// stays until the next one, which is drawn at the new size.
TEST_F(PreviewWidgetTest, ResizeKeepsTheLastFrameUntilTheNextOne)
{
    PlaceHdClip();
    kivotest::App();
    QWidget host;
    auto* preview = new CountingPreview(&host);
    Frames frames(preview);
    ASSERT_TRUE(ShowUntilFirstFrame(host, preview, frames, QSize(800, 600), 450));

    const int paintsBefore = preview->paints;
    preview->resize(800, 480);
    EXPECT_TRUE(preview->ResizePending());
    EXPECT_EQ(paintsBefore, preview->paints);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->ResizePending(); }, 5000));
    EXPECT_GT(preview->paints, paintsBefore);
    EXPECT_EQ(QSize(800, 480), preview->grabFramebuffer().size());
}

// Draw areas and normalised mappings of the letter-box rule.
TEST_F(PreviewWidgetTest, DrawAreaAndNormalisedMapping)
{
    kivotest::App();
    struct Case {
        int w, h;
        float ratio;
        int height;
        int drawW, drawH;
    };
    const Case cases[] = {
        {400, 300, 16.f / 9.f, 1080, 400, 225},  // width limits
        {400, 300, 0.5625f, 1920, 169, 300},     // height limits: 169.25 truncated
        {320, 180, 16.f / 9.f, 1080, 320, 180},  // equal ratios: the height branch
    };
    for (const Case& c : cases) {
        CQmPreviewWidget preview;
        preview.SetTimeline(nullptr);
        preview.resize(c.w, c.h);
        preview.SetPreviewSize(c.ratio, c.height);
        int dw = 0;
        int dh = 0;
        preview.GetEngineDrawArea(dw, dh);
        EXPECT_EQ(c.drawW, dw) << c.w << "x" << c.h;
        EXPECT_EQ(c.drawH, dh) << c.w << "x" << c.h;
    }

    CQmPreviewWidget preview;
    preview.SetTimeline(nullptr);
    preview.resize(400, 300);
    preview.SetPreviewSize(1.7777778f, 329);
    EXPECT_EQ(584, preview.CanonicalWidth());
    preview.SetPreviewSize(16.f / 9.f, 1080);
    EXPECT_EQ(1920, preview.CanonicalWidth());
    EXPECT_EQ(QPointF(0, 37.5), preview.MapNormalizedToWidget(QPointF(-1, -1)));
    EXPECT_EQ(QPointF(400, 262.5), preview.MapNormalizedToWidget(QPointF(1, 1)));
    EXPECT_EQ(QPointF(200, 150), preview.MapNormalizedToWidget(QPointF(0, 0)));
    EXPECT_EQ(QPointF(0.5, 0), preview.MapWidgetToNormalized(QPointF(300, 150)));
    float ratio = 0;
    int height = 0;
    preview.GetPreviewSize(ratio, height);
    EXPECT_EQ(1080, height);
}

// A timeline swapped out no longer repaints the widget; a destroyed one
// leaves it drawing nothing and the preview size only stored.
TEST_F(PreviewWidgetTest, SwitchedOrDestroyedTimelineNoLongerDrives)
{
    PlaceHdClip();
    QWidget host;
    auto* preview = new CountingPreview(&host);
    Frames frames(preview);
    ASSERT_TRUE(ShowUntilFirstFrame(host, preview, frames, QSize(320, 180), 180));

    QPointer<BTimeline> other = BEngineManager::Inst()->NewTimeline();
    ASSERT_TRUE(other);
    preview->SetTimeline(other);
    QTest::qWait(200);
    const int before = preview->paints;
    for (int i = 0; i < 3; ++i)
        emit timeline->sigTexureUpdate();
    QTest::qWait(200);
    EXPECT_EQ(before, preview->paints);
    emit other->sigTexureUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->paints > before; }, 2000));

    delete other.data();
    QSignalSpy drawn(preview, &CQmPreviewWidget::signalEngineUpdate);
    preview->grabFramebuffer();
    preview->SetPreviewSize(1.f, 200);
    EXPECT_EQ(0, drawn.count());
    EXPECT_EQ(200, preview->CanonicalWidth());
    preview->SetTimeline(timeline);
}

TEST_F(PreviewWidgetTest, CreateAndDestroyLeaveNoTextureAlive)
{
    PlaceHdClip();
    QWidget host;
    host.resize(320, 180);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ShareContext share;
    std::vector<GLuint> leaked;
    for (int cycle = 0; cycle < 50; ++cycle) {
        auto* preview = new CQmPreviewWidget(&host);
        Frames frames(preview);
        preview->resize(320, 180);
        preview->SetPreviewSize(16.f / 9.f, 180);
        preview->show();
        ASSERT_TRUE(frames.WaitBeyond(0)) << cycle;
        ASSERT_NE(nullptr, preview->Renderer());
        const GLuint frame = preview->Renderer()->frameTexture();
        const GLuint backup = preview->Renderer()->backupTexture();
        ASSERT_NE(0u, frame);
        ASSERT_NE(0u, backup);
        delete preview;
        for (GLuint name : {frame, backup}) {
            if (share.IsTexture(name))
                leaked.push_back(name);
        }
    }
    EXPECT_TRUE(leaked.empty()) << leaked.size() << " textures outlived their widget";
}

// Moving the widget to another window keeps it drawing (contexts are shared,
// so Qt keeps its context and the renderer stays valid).
TEST_F(PreviewWidgetTest, ReparentedWidgetKeepsDrawing)
{
    PlaceHdClip();
    QWidget first;
    QWidget second;
    for (QWidget* w : {&first, &second}) {
        w->resize(320, 180);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    auto* preview = new CQmPreviewWidget(&first);
    Frames frames(preview);
    preview->resize(320, 180);
    preview->SetPreviewSize(16.f / 9.f, 180);
    preview->show();
    ASSERT_TRUE(frames.WaitBeyond(0));

    preview->setParent(&second);
    preview->show();
    const int seen = frames.spy.count();
    timeline->RequestNewTexture();
    timeline->SetCurPos(200, true);
    EXPECT_TRUE(frames.WaitBeyond(seen));
    EXPECT_NE(nullptr, preview->Renderer());
    delete preview;
}

// The renderer alone, on an off-screen framebuffer: the letter-box fit, the
// first buffer row at the top, and the backup texture.
TEST(WidgetRenderTest, FitsFirstRowOnTopAndKeepsBackup)
{
    kivotest::App();
    struct Fit {
        int tw, th, vw, vh, fw, fh;
    };
    for (const Fit& f : {Fit{1920, 1080, 800, 600, 800, 450}, Fit{1080, 1920, 800, 600, 338, 600},
                         Fit{1920, 1080, 640, 360, 640, 360}}) {
        int w = f.tw;
        int h = f.th;
        CWidgetRender::calculateTextSize(w, h, f.vw, f.vh);
        EXPECT_EQ(f.fw, w);
        EXPECT_EQ(f.fh, h);
    }

    ShareContext share;
    QOpenGLVertexArrayObject vao;
    ASSERT_TRUE(vao.create());
    vao.bind();
    QOpenGLFramebufferObject target(8, 6);
    CWidgetRender render;
    ASSERT_EQ(0, render.init());
    EXPECT_EQ(-1, render.rendData(target.handle(), 0, 0, 4, 2, 8, 6, true));  // no frame, no backup yet

    // Four pixels wide, the top row red and the bottom row blue.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {255, 0, 0, 255});
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {0, 0, 255, 255});
    ASSERT_EQ(0, render.rendView(target.handle(), pixels.data(), 4, 2, 0, 8, 6, true));
    QImage image = target.toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(QColor(0x11, 0x12, 0x1A), image.pixelColor(4, 0));  // bar
    EXPECT_EQ(QColor(0x11, 0x12, 0x1A), image.pixelColor(4, 5));  // bar
    EXPECT_GT(image.pixelColor(4, 1).red(), 200);
    EXPECT_GT(image.pixelColor(4, 4).blue(), 200);

    // Texture 0 draws the backup of the last frame.
    target.bind();
    share.context.functions()->glClearColor(0, 0, 0, 1);
    share.context.functions()->glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(0, render.rendData(target.handle(), 0, 0, 4, 2, 8, 6, true));
    image = target.toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_GT(image.pixelColor(4, 1).red(), 200);
    EXPECT_GT(image.pixelColor(4, 4).blue(), 200);

    // A frame drawn smaller than itself (through its mipmaps): 32 x 24, left
    // half green, right half blue, into the 8 x 6 view.
    std::vector<unsigned char> big;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            big.insert(big.end(), {0, static_cast<unsigned char>(x < 16 ? 255 : 0),
                                   static_cast<unsigned char>(x < 16 ? 0 : 255), 255});
    ASSERT_EQ(0, render.rendView(target.handle(), big.data(), 32, 24, 0, 8, 6, true));
    image = target.toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_GT(image.pixelColor(1, 3).green(), 200);
    EXPECT_GT(image.pixelColor(6, 3).blue(), 200);
    vao.release();
}

}  // namespace
