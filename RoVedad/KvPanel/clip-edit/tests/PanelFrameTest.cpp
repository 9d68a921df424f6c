// The frame panel: zoom against ffmpeg, crop limits and the position shift
// at key frames, flips, monitor edits, apply to all and the chroma key.
#include "PanelTestSupport.h"

#include <QJsonObject>
#include <QPushButton>

#include "BFramePanel.h"
#include "BPanelManager.h"
#include "CKvIntSlider.h"
#include "CKvSpinBox.h"

using namespace panel_test;

namespace {

constexpr int kPosition = 0x10037, kScale = 0x10038, kCrop = 0x1003F, kRotation = 0x10040, kFlipX = 0x10041,
              kOpacity = 0x10043;

class FramePanelTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        panel.reset(new BFramePanel);
        panel->resize(380, 900);
        panel->show();
        QObject::connect(panel.get(), &BPanelInterface::signalSaveOperator, [this](QString op) { ops << op; });
    }
    void TearDown() override
    {
        panel.reset();
        PanelFixture::TearDown();
    }
    std::vector<float> Floats(BClip* clip, int id, long long at, int n, int value = 0)
    {
        std::vector<float> v(8, 0.f);
        clip->GetMediaParam(id, &value, &at, v.data());
        v.resize(n);
        return v;
    }
    int Int(BClip* clip, int id, long long at = 0)
    {
        int v = -1;
        clip->GetMediaParam(id, &v, &at, nullptr);
        return v;
    }
    std::unique_ptr<BFramePanel> panel;
    QStringList ops;
};

TEST_F(FramePanelTest, ZoomHalfMatchesFfmpegScaledAndPadded)
{
    const std::string hd = Media("hd.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=2 -c:v libx264 "
                                           "-preset ultrafast -crf 10 -pix_fmt yuv420p");
    ASSERT_FALSE(hd.empty());
    BClip* clip = AddClip(0, qma::ClipVideo, hd);
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 1080));
    panel->update(QPointer<BClip>(clip), 1000);
    std::vector<std::pair<float, float>> scales;
    QObject::connect(panel.get(), &BFramePanel::signalScaleChanged,
                     [&](float x, float y) { scales.emplace_back(x, y); });
    panel->slider("slider_zoom")->setValue(50);
    ASSERT_EQ(1u, scales.size());
    EXPECT_FLOAT_EQ(0.5f, scales[0].first);
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f}), Floats(clip, kScale, 1000, 2));

    const std::vector<uint8_t> ref =
        FfmpegFrame(hd, "select=eq(n\\,30),scale=960:540,pad=1920:1080:480:270", 1920, 1080);
    double best = 0;
    for (int attempt = 0; attempt < 5 && best <= 30; ++attempt) {
        QImage image;
        if (timeline->GetImage(1000, 0, 0, image)) {
            ASSERT_EQ(QSize(1920, 1080), image.size());
            best = std::max(best, Psnr(Packed(image), ref));
        }
    }
    EXPECT_GT(best, 30.0);
    Screenshot(panel.get(), "frame_base");
}

TEST_F(FramePanelTest, OppositeCropsKeepOnePercentOfThePicture)
{
    BClip* clip = AddClip(0);
    panel->update(QPointer<BClip>(clip), 500);
    std::vector<std::pair<int, int>> told;
    QObject::connect(panel.get(), &BFramePanel::signalVideoTailored,
                     [&](BTailorType t, int p) { told.emplace_back(t, p); });
    panel->cropSlider(BTailorTop)->setValue(60);
    panel->cropSlider(BTailorBottom)->setValue(70);
    EXPECT_DOUBLE_EQ(39, panel->cropSlider(BTailorBottom)->value());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 60}, {2, 39}}), told);
    const std::vector<float> rect = Floats(clip, kCrop, 500, 4);
    EXPECT_NEAR(0.6, rect[1], 1e-5);
    EXPECT_NEAR(0.61, rect[3], 1e-5);
    EXPECT_GT(rect[3] - rect[1], 0.f);

    // a monitor crop within the limit is taken as it is
    panel->setTailor(BTailorRight, 25);
    EXPECT_DOUBLE_EQ(25, panel->cropSlider(BTailorRight)->value());

    // read back: (0.1, 0.25, 0.8, 1) shows Left 10, Up 25, Right 20, Down 0
    float shown[4] = {0.1f, 0.25f, 0.8f, 1.f};
    clip->SetMediaParam(kCrop, 0, 500, shown, true);
    panel->update(QPointer<BClip>(clip), 500);
    EXPECT_NEAR(10, panel->cropSlider(BTailorLeft)->value(), 0.01);
    EXPECT_NEAR(25, panel->cropSlider(BTailorTop)->value(), 0.01);
    EXPECT_NEAR(20, panel->cropSlider(BTailorRight)->value(), 0.01);
    EXPECT_NEAR(0, panel->cropSlider(BTailorBottom)->value(), 0.01);

    // a reset crops every side back to 0 and tells each side that changed
    told.clear();
    panel->setTailor(BTailorNone, 0);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {4, 0}}), told);
    EXPECT_EQ((std::vector<float>{0.f, 0.f, 1.f, 1.f}), Floats(clip, kCrop, 500, 4));
}

TEST_F(FramePanelTest, CropShiftsEveryPositionKeyFrameByOneOffset)
{
    BClip* clip = AddClip(0);
    const long long times[] = {0, 1000, 2000};
    float positions[3][2] = {{0.1f, 0.f}, {-0.2f, 0.1f}, {0.3f, -0.3f}};
    for (int i = 0; i < 3; ++i) {
        timeline->SetCurPos(static_cast<double>(times[i]), false);
        clip->SetMediaParam(kPosition, 0, times[i], positions[i], true);
        ASSERT_TRUE(clip->AddKeyframe(times[i], kPosition, QPointF(positions[i][0], positions[i][1]), false));
    }
    ASSERT_EQ((QList<long long>{0, 1000, 2000}), clip->GetParamTimestamp(kPosition));
    std::vector<std::vector<float>> before;
    for (long long t : times) {
        before.push_back(Floats(clip, kPosition, t, 2));
    }
    panel->update(QPointer<BClip>(clip), 1000);
    panel->cropSlider(BTailorLeft)->setValue(20);
    std::vector<float> first;
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> after = Floats(clip, kPosition, times[i], 2);
        const std::vector<float> shift = {after[0] - before[i][0], after[1] - before[i][1]};
        if (i == 0) {
            first = shift;
            EXPECT_NE(0.f, shift[0]) << "a left crop moves the picture";
        } else {
            EXPECT_NEAR(first[0], shift[0], 1e-5) << i;
            EXPECT_NEAR(first[1], shift[1], 1e-5) << i;
        }
    }
}

TEST_F(FramePanelTest, EditsWriteTheClipAndNameOneStepEach)
{
    BClip* clip = AddClip(0);
    panel->update(QPointer<BClip>(clip), 300);
    QPushButton* lr = panel->button("button_LRMirror");
    std::vector<bool> flipped;
    QObject::connect(panel.get(), &BFramePanel::signalClipFlipped, [&](bool h) { flipped.push_back(h); });
    lr->click();
    EXPECT_EQ(1, Int(clip, kFlipX));
    lr->click();
    EXPECT_EQ(0, Int(clip, kFlipX));
    EXPECT_EQ((std::vector<bool>{true, true}), flipped);
    EXPECT_EQ((QStringList{"Flip Video", "Flip Video"}), ops);
    EXPECT_FALSE(lr->property("iconOn").toBool());

    // monitor edits: rotation folded into -360..360, no undo step named
    ops.clear();
    const std::pair<int, int> rotations[] = {{400, 40}, {-400, -40}, {360, 360}, {-360, -360}};
    for (const auto& r : rotations) {
        panel->setRotate(r.first);
        EXPECT_EQ(r.second, Int(clip, kRotation, 300)) << r.first;
        EXPECT_EQ(r.second, panel->slider("slider_rotate")->value());
    }
    panel->setScale(1.234f, 9.f);
    EXPECT_EQ(123, panel->slider("slider_zoom")->value());
    EXPECT_NEAR(1.23f, Floats(clip, kScale, 300, 2)[1], 1e-5);
    panel->setPosition(0.25f, -0.5f);
    EXPECT_EQ(480, panel->spinBox("spinbox_X")->value());
    EXPECT_EQ(-540, panel->spinBox("spinbox_Y")->value());
    EXPECT_TRUE(ops.isEmpty());

    // the opacity slider writes; releasing names the step
    panel->slider("slider_opacity")->setValue(40);
    EXPECT_EQ(40, Int(clip, kOpacity, 300));
    emit panel->slider("slider_opacity")->sliderMouseReleased();
    EXPECT_EQ(QStringList{"Set Base Slider"}, ops);

    // the base reset puts everything back and names one step
    ops.clear();
    panel->reset();
    EXPECT_EQ(100, Int(clip, kOpacity, 300));
    EXPECT_EQ(0, Int(clip, kRotation, 300));
    EXPECT_EQ((std::vector<float>{0.f, 0.f}), Floats(clip, kPosition, 300, 2));
    EXPECT_EQ(QStringList{"Reset basic panel"}, ops);
}

TEST_F(FramePanelTest, PositionKeyFrameAtTheNeedleAndResetRestoresTheValue)
{
    BClip* clip = AddClip(0);
    float start[2] = {0.1f, 0.2f};
    clip->SetMediaParam(kPosition, 0, 0, start, true);
    timeline->SetCurPos(50, false);
    panel->update(QPointer<BClip>(clip), 50);
    BKeyframeButton* key = panel->keyframeButton(kPosition);
    EXPECT_EQ(66, key->keyframeTime());
    key->frameButton()->click();
    EXPECT_TRUE(clip->IsKeyframe(kPosition, 66));

    // a monitor move with key frames present keys the needle too
    timeline->SetCurPos(1000, false);
    panel->update(1000);
    panel->setPosition(-0.3f, 0.3f);
    EXPECT_TRUE(clip->IsKeyframe(kPosition, 1000));

    key->resetButton()->click();
    EXPECT_FALSE(clip->HasKeyframe(kPosition));
    const std::vector<float> restored = Floats(clip, kPosition, 1000, 2);
    EXPECT_NEAR(0.1f, restored[0], 1e-5);
    EXPECT_NEAR(0.2f, restored[1], 1e-5);
}

TEST_F(FramePanelTest, ApplyAllCopiesToClipsWithoutKeyFrames)
{
    BClip* source = AddClip(0);
    BClip* plain = AddClip(10000);
    BClip* keyed = AddClip(20000);
    timeline->SetCurPos(20000, false);
    ASSERT_TRUE(keyed->AddKeyframe(0, kOpacity, QVariant(77), false));
    panel->update(QPointer<BClip>(source), 0);
    panel->slider("slider_opacity")->setValue(30);
    panel->slider("slider_rotate")->setValue(90);
    QList<QPointer<BClip>> told;
    QObject::connect(panel.get(), &BFramePanel::signalUpdateClipInfo, [&](QPointer<BClip> c) { told << c; });
    const QPair<bool, QString> result = panel->applyAll();
    EXPECT_TRUE(result.first);
    EXPECT_EQ(QStringLiteral("Opacity, scale, coordinates, rotation, mirror properties applied to all videos without "
                             "keyframes"),
              result.second);
    ASSERT_EQ(1, told.size());
    EXPECT_EQ(plain, told.first());
    EXPECT_EQ(30, Int(plain, kOpacity, 10000));
    EXPECT_EQ(90, Int(plain, kRotation, 10000));
    EXPECT_NE(90, Int(keyed, kRotation, 20000));

    // a key-framed source is refused
    panel->update(QPointer<BClip>(keyed), 20000);
    const QPair<bool, QString> refused = panel->applyAll();
    EXPECT_FALSE(refused.first);
    EXPECT_EQ(QStringLiteral("Currently does not support material with keyframes to apply to all"), refused.second);
}

TEST_F(FramePanelTest, ChromaKeyIsWrittenOnSwitchAndOnlyShownOnRefresh)
{
    BClip* clip = AddClip(0);
    panel->update(QPointer<BClip>(clip), 0);
    panel->button("cutoutButton")->click();
    // never keyed: the tab shows green and 25/25/5 without writing
    EXPECT_EQ(-1, clip->MattingInfo().mattingOpen);
    EXPECT_EQ(25, panel->slider("cutoutIntensity")->value());
    EXPECT_EQ(5, panel->slider("cutoutVague")->value());
    panel->slider("cutoutFeather")->setValue(53);
    panel->button("cutout_radiobutton")->click();
    EXPECT_EQ(QStringList{"Click Matting Straw"}, ops);
    EXPECT_EQ(1, clip->MattingInfo().mattingOpen);
    EXPECT_EQ(0x00FF00, clip->GetPropMattingColor());
    EXPECT_NEAR(0.25f, clip->GetPropMattingTolerance(), 1e-6);
    EXPECT_NEAR(0.53f, clip->GetPropMattingSoftness(), 1e-6);
    EXPECT_NEAR(0.05f, clip->GetPropMattingRadius(), 1e-6);
    Screenshot(panel.get(), "frame_cutout");

    // a drag keeps only its newest value; the release writes it
    for (int v = 30; v <= 40; ++v) {
        panel->slider("cutoutIntensity")->setValue(v);
    }
    emit panel->slider("cutoutIntensity")->sliderMouseReleased();
    EXPECT_NEAR(0.40f, clip->GetPropMattingTolerance(), 1e-6);

    // selecting the keyed clip while playing writes nothing and keeps playing
    BClip* other = AddClip(10000);
    panel->update(QPointer<BClip>(other), 10000);
    int writes = 0;
    QObject::connect(clip, &BClip::signalPropMatting, [&] { ++writes; });
    timeline->Play(0, -1);
    ASSERT_TRUE(Pump([&] { return (timeline->CurState() == qma::Playing); }, 5000));
    panel->update(QPointer<BClip>(clip), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, writes);
    EXPECT_TRUE((timeline->CurState() == qma::Playing));
    EXPECT_EQ(40, panel->slider("cutoutIntensity")->value());
    EXPECT_EQ(53, panel->slider("cutoutFeather")->value());
    EXPECT_TRUE(panel->button("cutout_radiobutton")->isChecked());
    timeline->Stop(false);

    // the keying survives the clip's draft: written, read into a new clip
    QJsonObject errors;
    BClip* reopened = AddClip(0, qma::ClipVideo, std::string(), timeline->InsertTrack(2));
    ASSERT_EQ(0, reopened->fromJson(clip->toJson(), errors));
    EXPECT_EQ(1, reopened->MattingInfo().mattingOpen);
    EXPECT_EQ(0x00FF00, reopened->GetPropMattingColor());
    EXPECT_NEAR(0.40f, reopened->GetPropMattingTolerance(), 1e-6);
    EXPECT_NEAR(0.53f, reopened->GetPropMattingSoftness(), 1e-6);
    panel->update(QPointer<BClip>(reopened), 0);
    EXPECT_EQ(40, panel->slider("cutoutIntensity")->value());
}

}  // namespace
