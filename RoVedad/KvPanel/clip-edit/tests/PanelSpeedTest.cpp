// The speed panels: the bent slider scale, typed durations, an exported
// speed change, curve presets kept by key, the curve editor, and reversal.
#include "PanelTestSupport.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "BBaseSpeedPanel.h"
#include "BCurveEditor.h"
#include "BSpeedPanel.h"
#include "CKvSlider.h"
#include "CKvSpinBox.h"

using namespace panel_test;

namespace {

// Smooth moving colours: compress well, yet neighbouring frames differ
// (about 26 dB apart), so a PSNR above 30 dB places a frame in time.
std::string Gradients(const std::string& name, int seconds)
{
    return Media(name, "-f lavfi -i gradients=s=320x180:speed=1:rate=30:duration=" + std::to_string(seconds) +
                           " -c:v libx264 -preset ultrafast -crf 12 -pix_fmt yuv420p");
}

// The best PSNR of a picture against frames n - 1 .. n + 1 of a file (the
// engine and ffmpeg may place a time one frame apart).
double BestPsnr(const std::vector<uint8_t>& ours, const std::string& file, const std::string& before, int n, int w,
                int h)
{
    double best = -1;
    for (int k = n - 1; k <= n + 1; ++k) {
        best = std::max(best, Psnr(ours, FfmpegFrame(file, before + "select=eq(n\\," + std::to_string(k) + ")", w, h)));
    }
    return best;
}

class SpeedPanelTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        panel.reset(new BSpeedPanel);
        panel->resize(380, 800);
        panel->show();
        QObject::connect(panel.get(), &BPanelInterface::signalSaveOperator, [this](QString op) { ops << op; });
    }
    void TearDown() override
    {
        panel.reset();
        PanelFixture::TearDown();
    }
    std::unique_ptr<BSpeedPanel> panel;
    QStringList ops;
};

TEST_F(SpeedPanelTest, SliderMarksTypedDurationsAndOneStepPerRelease)
{
    const std::string minute = Media("minute.mp4", "-f lavfi -i testsrc2=size=160x90:rate=10:duration=60 -c:v "
                                                   "libx264 -preset ultrafast -pix_fmt yuv420p");
    ASSERT_FALSE(minute.empty());
    BClip* clip = AddClip(0, qma::ClipVideo, minute);
    panel->update(QPointer<BClip>(clip), 0);
    BBaseSpeedPanel* base = panel->basePanel();
    ASSERT_EQ(base, panel->currentPage());
    const std::pair<int, double> marks[] = {{200, 1}, {400, 2}, {600, 5}, {800, 10}, {1000, 100}};
    for (const auto& m : marks) {
        base->slider()->setValue(m.first);
        EXPECT_DOUBLE_EQ(m.second, base->speedBox()->value()) << m.first;
    }
    EXPECT_DOUBLE_EQ(1.0, clip->SpeedInfo().speedRate);  // nothing written before the release
    const std::pair<double, int> back[] = {{1, 200}, {2, 400}, {2.05, 409}, {5, 599}, {10, 800}, {100, 1000}};
    for (const auto& b : back) {
        base->updateSpeedSlider(b.first);
        EXPECT_EQ(b.second, base->slider()->value()) << b.first;
    }
    base->slider()->setValue(400);
    emit base->slider()->sliderMouseReleased();
    EXPECT_DOUBLE_EQ(2.0, clip->SpeedInfo().speedRate);
    EXPECT_EQ(QStringList{"Set Speed Slider"}, ops);

    // 0.1 s typed on a 60 s clip: 100x at most, and the box shows what 100x gives
    ops.clear();
    base->timeBox()->setValue(0.1);
    emit base->timeBox()->endTracking();
    EXPECT_DOUBLE_EQ(100.0, clip->SpeedInfo().speedRate);
    EXPECT_NEAR(0.6, base->timeBox()->value(), 1e-9);
    EXPECT_DOUBLE_EQ(100.0, base->speedBox()->value());
    EXPECT_EQ(QStringList{"Set Time SpinBox"}, ops);
    Screenshot(panel.get(), "speed_base");
}

TEST_F(SpeedPanelTest, DoubleSpeedExportsHalfTheLength)
{
    const std::string ten = Gradients("grad10.mp4", 10);
    BClip* clip = AddClip(0, qma::ClipVideo, ten);
    panel->update(QPointer<BClip>(clip), 0);
    BBaseSpeedPanel* base = panel->basePanel();
    base->speedBox()->setValue(2.0);
    emit base->speedBox()->endTracking();
    EXPECT_NEAR(5000, clip->GetVisibleDuration(), 40);
    const std::string out = model_test::MediaDir().file("double.mp4");
    ASSERT_TRUE(Export(out));
    const std::string duration = bridge_test::Probe(out, "v:0", "stream=duration");
    ASSERT_FALSE(duration.empty());
    EXPECT_NEAR(5.0, std::stod(duration), 0.04);
    const std::vector<uint8_t> ours = FfmpegFrame(out, "select=eq(n\\,60)", 320, 180);
    EXPECT_GT(BestPsnr(ours, ten, "", 120, 320, 180), 30.0);
}

TEST_F(SpeedPanelTest, PresetIsKeptByKeyAndShownAgain)
{
    BClip* clip = AddClip(0);
    panel->update(QPointer<BClip>(clip), 0);
    panel->tabButton(true)->click();
    panel->presetButton("montage")->click();
    EXPECT_EQ(QStringLiteral("montage"), clip->SpeedInfo().speedCurveTypeName);
    EXPECT_EQ(2, clip->SpeedInfo().speedType);
    EXPECT_EQ(6, clip->SpeedInfo().pointList.size());
    EXPECT_EQ(QStringList{"onCurveSpeedItemClicked"}, ops);

    // another panel (as after a restart in another language) checks it again
    BSpeedPanel fresh;
    fresh.update(QPointer<BClip>(clip), 0);
    EXPECT_TRUE(fresh.presetButton("montage")->isChecked());
    EXPECT_EQ(6, fresh.curveWidget()->initPosList().size());

    // the normal tab asks first; cancel keeps the curve, confirm drops it
    fresh.tabButton(false)->click();
    EXPECT_EQ(QStringLiteral("page_confirmBase"), fresh.currentPage()->objectName());
    fresh.confirmButton(false)->click();
    EXPECT_EQ(2, clip->SpeedInfo().speedType);
    fresh.tabButton(false)->click();
    fresh.confirmButton(true)->click();
    EXPECT_EQ(1, clip->SpeedInfo().speedType);
    EXPECT_DOUBLE_EQ(1.0, clip->SpeedInfo().speedRate);

    // "none" writes constant speed 1 and keeps the curve page
    panel->update(QPointer<BClip>(clip), 0);
    panel->tabButton(true)->click();
    panel->presetButton("none")->click();
    EXPECT_EQ(1, clip->SpeedInfo().speedType);
    EXPECT_FALSE(panel->curveWidget()->isVisible());
    Screenshot(panel.get(), "speed_curve");
}

TEST_F(SpeedPanelTest, CurveEditorPointsAndNeedle)
{
    BCurveEditor editor;
    editor.resize(300, 120);
    editor.show();
    QList<QList<QPointF>> curves;
    QObject::connect(&editor, &BCurveEditor::signalCurveSpeedChanged, [&](const QList<QPointF>& c) { curves << c; });
    std::vector<int> status;
    QObject::connect(&editor, &BCurveEditor::signalTimelineIntersect,
                     [&](BCurveEditor::IntersectStatus s) { status.push_back(s); });
    editor.init({{0, 1}, {0.5, 10}, {1, 0.1}});
    const QList<QPointF> px = editor.pixelPoints();
    EXPECT_EQ(QPointF(0, 60), px[0]);
    EXPECT_EQ(QPointF(150, 0), px[1]);
    EXPECT_NEAR(120, px[2].y(), 1e-4);
    EXPECT_TRUE(curves.isEmpty());

    // a needle 6 px from a point stands on it, 6.5 px does not
    editor.updateTimelinePos(156.0 / 300);
    EXPECT_EQ(1, editor.intersectIndex());
    editor.updateTimelinePos(156.5 / 300);
    EXPECT_EQ(-1, editor.intersectIndex());

    // dragging the middle point to the top stops at 9.1x
    QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(150, 0));
    QTest::mouseMove(&editor, QPoint(150, 0));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, -40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(150, -40));
    ASSERT_EQ(1, curves.size());
    EXPECT_NEAR(9.1, curves[0][1].y(), 1e-9);

    // add at the needle, then delete it; the ends are never deleted
    editor.updateTimelinePos(0.75);
    editor.addPoint();
    EXPECT_EQ(4, editor.pixelPoints().size());
    editor.checkTimelineIntersect();
    editor.deletePoint();
    EXPECT_EQ(3, editor.pixelPoints().size());
    editor.updateTimelinePos(1.0);
    editor.deletePoint();
    EXPECT_EQ(3, editor.pixelPoints().size());
}

TEST_F(SpeedPanelTest, ReversalReachesTheEndOrIsCancelled)
{
    const std::string two = Gradients("grad2.mp4", 2);
    BClip* clip = AddClip(0, qma::ClipVideo, two);
    panel->update(QPointer<BClip>(clip), 0);
    BBaseSpeedPanel* base = panel->basePanel();
    std::vector<bool> upended;
    QObject::connect(panel.get(), &BSpeedPanel::signalVideoUpended, [&](bool u) { upended.push_back(u); });

    // cancel: unchecked, reversal dropped, no step
    base->backPlayButton()->click();
    ASSERT_TRUE(base->reverseDialog());
    QPushButton* cancel = base->reverseDialog()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    Pump([] { return false; }, 200);
    EXPECT_FALSE(base->backPlayButton()->isChecked());
    EXPECT_TRUE(ops.isEmpty());
    EXPECT_EQ(std::vector<bool>{false}, upended);
    EXPECT_FALSE(clip->IsUpended());

    // to the end: one "Upend Video", the clip plays backwards
    upended.clear();
    base->backPlayButton()->click();
    ASSERT_TRUE(Pump([&] { return !upended.empty(); }, 120000));
    EXPECT_EQ(std::vector<bool>{true}, upended);
    EXPECT_EQ(QStringList{"Upend Video"}, ops);
    EXPECT_TRUE(clip->IsUpended());
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 180));
    QImage image;
    ASSERT_TRUE(timeline->GetImage(500, 320, 180, image));
    EXPECT_GT(BestPsnr(Packed(image), two, "reverse,", 15, 320, 180), 30.0);
}

}  // namespace
