// The colour, audio, filter, transition, metadata and mask tabs against
// clips of the real engine; sound checked on exported files.
#include "PanelTestSupport.h"

#include <QDir>
#include <QJsonObject>
#include <QPushButton>

#include "BAudioPanel.h"
#include "BColorPanel.h"
#include "BFilterPanel.h"
#include "BFramePanel.h"
#include "BMetaDataPanel.h"
#include "BPanelManager.h"
#include "BTransitionClip.h"
#include "BTransitionPanel.h"
#include "CKvIntSlider.h"
#include "CKvSlider.h"
#include "CKvSpinBox.h"

using namespace panel_test;

namespace {

constexpr int kColorTemp = 0x10051, kSaturation = 0x10057, kVignette = 0x10059;
constexpr int kPosition = 0x10037, kRotation = 0x10040;
constexpr int kFadeIn = 0x10302, kFadeOut = 0x10303, kNoise = 0x10307;

class ClipPanelTest : public PanelFixture {
protected:
    int Int(BClip* clip, int id, long long at = 0)
    {
        int v = -1;
        clip->GetMediaParam(id, &v, &at, nullptr);
        return v;
    }
    // Ids written to the clip while fn runs.
    QList<int> Writes(BClip* clip, const std::function<void()>& fn)
    {
        QList<int> ids;
        auto c = QObject::connect(clip, &BClip::signalMediaParamChanged, [&](int id) { ids << id; });
        fn();
        QObject::disconnect(c);
        return ids;
    }
    // Mean volume in dB of an audio file, by ffmpeg's volumedetect.
    double MeanVolume(const std::string& file, const std::string& filters = "")
    {
        const std::string chain = filters.empty() ? "volumedetect" : filters + ",volumedetect";
        const std::string out = bridge_test::Capture("ffmpeg -nostdin -hide_banner -i '" + file + "' -af '" + chain +
                                                     "' -vn -f null - 2>&1");
        const auto at = out.find("mean_volume:");
        return at == std::string::npos ? 1000 : std::stod(out.substr(at + 12));
    }
};

TEST_F(ClipPanelTest, ColourResetWritesOnlyMovedSlidersAndKeysFollowOneSlider)
{
    BClip* clip = AddClip(0);
    BColorPanel panel;
    panel.show();
    panel.update(QPointer<BClip>(clip), 0);
    panel.slider(kColorTemp)->setValue(30);
    panel.slider(kVignette)->setValue(12);
    EXPECT_EQ(30, Int(clip, kColorTemp));
    QStringList ops;
    QObject::connect(&panel, &BPanelInterface::signalSaveOperator, [&](QString op) { ops << op; });
    const QList<int> reset = Writes(clip, [&] { panel.reset(); });
    EXPECT_EQ((QList<int>{kColorTemp, kVignette}), reset);
    EXPECT_EQ(0, Int(clip, kVignette));
    EXPECT_EQ(QStringList{"Reset Color Panel"}, ops);

    // saturation key-framed: only its slider follows the needle
    panel.slider(0x10053)->setValue(5);
    timeline->SetCurPos(0, false);
    clip->SetMediaParam(kSaturation, -50, 0, nullptr, true);
    ASSERT_TRUE(clip->AddKeyframe(0, kSaturation, QVariant(-50), false));
    timeline->SetCurPos(2000, false);
    ASSERT_TRUE(clip->AddKeyframe(2000, kSaturation, QVariant(50), false));
    panel.update(QPointer<BClip>(clip), 0);
    EXPECT_EQ(-50, panel.slider(kSaturation)->value());
    panel.update(2000);
    EXPECT_EQ(50, panel.slider(kSaturation)->value());
    EXPECT_EQ(5, panel.slider(0x10053)->value());
    Screenshot(&panel, "colour");
}

TEST_F(ClipPanelTest, AudioFadesNoiseLevelsAndGifRule)
{
    const std::string four = Media("four.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=4 -f lavfi -i "
                                               "sine=frequency=440:duration=4 -c:v libx264 -preset ultrafast "
                                               "-pix_fmt yuv420p -c:a aac -shortest");
    ASSERT_FALSE(four.empty());
    BClip* clip = AddClip(0, qma::ClipVideo, four);
    BAudioPanel panel;
    panel.show();
    panel.update(QPointer<BClip>(clip), 0);
    panel.fadeInSlider()->setValue(3.0);
    panel.fadeOutSlider()->setValue(2.0);
    EXPECT_EQ(2000, Int(clip, kFadeIn));
    EXPECT_EQ(2000, Int(clip, kFadeOut));
    EXPECT_DOUBLE_EQ(2.0, panel.fadeInSlider()->value());

    const std::pair<int, int> levels[] = {{149, 1}, {150, 2}, {250, 3}};
    for (const auto& l : levels) {
        panel.denoiseSlider()->setValue(0);
        panel.denoiseSlider()->setValue(l.first);
        EXPECT_EQ(l.second, Int(clip, kNoise)) << l.first;
    }
    EXPECT_TRUE(panel.denoiseSlider()->isEnabled());

    // an animated picture has no noise to reduce; a folder named "my.gifts"
    // is not one
    QDir(QString::fromStdString(model_test::MediaDir().file(""))).mkpath("my.gifts");
    const std::string gif = Media("b.GIF", "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -f gif");
    const std::string inGifts = Media("my.gifts/s.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=2 -f lavfi "
                                                        "-i sine=duration=2 -c:v libx264 -pix_fmt yuv420p -c:a aac "
                                                        "-shortest");
    BClip* gifClip = AddClip(0, qma::ClipVideo, gif, timeline->InsertTrack(2));
    panel.update(QPointer<BClip>(gifClip), 0);
    EXPECT_FALSE(panel.denoiseSlider()->isEnabled());
    BClip* giftsClip = AddClip(0, qma::ClipVideo, inGifts, timeline->InsertTrack(3));
    panel.update(QPointer<BClip>(giftsClip), 0);
    EXPECT_TRUE(panel.denoiseSlider()->isEnabled());
    Screenshot(&panel, "audio");
}

TEST_F(ClipPanelTest, VolumeMinusSixDecibelsExportsLikeFfmpeg)
{
    // stereo sound, so that the export's channel layout is the source's
    const std::string four = Media("four2.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=4 -f lavfi -i "
                                                "sine=frequency=440:duration=4 -c:v libx264 -preset ultrafast "
                                                "-pix_fmt yuv420p -c:a aac -ac 2 -shortest");
    BClip* clip = AddClip(0, qma::ClipVideo, four);
    BAudioPanel panel;
    panel.update(QPointer<BClip>(clip), 0);
    std::vector<bool> changed;
    QObject::connect(&panel, &BAudioPanel::signalAudioChanged, [&](bool all) { changed.push_back(all); });
    panel.volumeSlider()->setValue(-6.0);
    EXPECT_FALSE(changed.empty());
    const std::string out = model_test::MediaDir().file("minus6.mp4");
    ASSERT_TRUE(Export(out, 160, 90));
    const double ours = MeanVolume(out);
    const double ref = MeanVolume(four, "volume=-6dB");
    ASSERT_LT(ref, 100);
    EXPECT_NEAR(ref, ours, 0.5);
}

TEST_F(ClipPanelTest, AudioMutedByVolumeAndApplyAll)
{
    BClip* clip = AddClip(0, qma::ClipAudio);
    BClip* other = AddClip(10000, qma::ClipAudio);
    BAudioPanel panel;
    clip->SetMediaParam(0x10304, 1, 0, nullptr, true);
    panel.update(QPointer<BClip>(clip), 0);
    EXPECT_TRUE(panel.muted());
    EXPECT_DOUBLE_EQ(-60, panel.volumeSlider()->value());
    std::vector<bool> muted;
    QObject::connect(&panel, &BAudioPanel::signalAudioMuted, [&](bool m) { muted.push_back(m); });
    panel.volumeSlider()->setValue(-59.9);
    EXPECT_EQ(std::vector<bool>{false}, muted);
    EXPECT_EQ(0, Int(clip, 0x10304));
    panel.fadeInSlider()->setValue(1.5);
    const QPair<bool, QString> result = panel.applyAll();
    EXPECT_TRUE(result.first);
    EXPECT_EQ(QStringLiteral("This audio property has been applied to all audio without keyframes"), result.second);
    EXPECT_EQ(1500, Int(other, kFadeIn));
    EXPECT_NEAR(-59.9f, other->GetAudioVolume(), 0.01);
}

TEST_F(ClipPanelTest, FilterAndEffectNameTheirSteps)
{
    BClip* picture = AddClip(0, qma::ClipPicture, Media("q.png", "-f lavfi -i color=blue:size=64x64 -frames:v 1"));
    BAssetInfo asset = picture->AssetInfo();
    QPointer<BClip> filter = track->CreateClip(picture->Item(), "warm", qma::ClipFilter, asset, false, true);
    ASSERT_TRUE(filter);
    for (bool forFilter : {true, false}) {
        BFilterPanel panel(forFilter);
        panel.update(filter, 0);
        EXPECT_EQ(forFilter ? 0x10400 : 0x10501, panel.paramId());
        EXPECT_EQ(QStringLiteral("warm"), panel.nameLabel()->text());
        QStringList ops;
        QObject::connect(&panel, &BPanelInterface::signalSaveOperator, [&](QString op) { ops << op; });
        QList<int> written = Writes(filter, [&] {
            for (int v = 41; v <= 60; ++v) {
                panel.slider()->setValue(v);
            }
        });
        EXPECT_EQ(20, written.size());
        emit panel.slider()->sliderMouseReleased();
        panel.reset();
        EXPECT_EQ((QStringList{"Set Filter Slider", "Reset Filter"}), ops);
        EXPECT_EQ(100, panel.slider()->value());
        Screenshot(&panel, forFilter ? "filter" : "effect");
    }
    filter->setParent(nullptr);
    delete filter.data();
}

TEST_F(ClipPanelTest, FilterStrengthReadsBackSurvivesTheDraftAndASplit)
{
    const std::string png = Media("s.png", "-f lavfi -i color=green:size=64x64 -frames:v 1");
    BClip* picture = AddClip(0, qma::ClipPicture, png);
    BClip* other = AddClip(0, qma::ClipPicture, png, timeline->InsertTrack(2));
    std::vector<QPointer<BClip>> wrappers;
    auto wrap = [&](BClip* c, int kind) {
        wrappers.push_back(track->CreateClip(c->Item(), "warm", kind, c->AssetInfo(), false, true));
        return wrappers.back();
    };
    for (int kind : {qma::ClipFilter, qma::ClipEffect}) {
        const bool forFilter = kind == qma::ClipFilter;
        QPointer<BClip> clip = wrap(picture, kind);
        ASSERT_TRUE(clip);
        BFilterPanel panel(forFilter);
        panel.update(clip, 0);
        panel.slider()->setValue(forFilter ? 40 : 65);
        BFilterPanel shown(forFilter);
        shown.update(clip, 0);
        EXPECT_EQ(forFilter ? 40 : 65, shown.slider()->value());

        // the clip's draft reopened over another item
        QPointer<BClip> reopened = wrap(other, kind);
        QJsonObject errors;
        // (a picture has no sound and no speed curve: those members fail)
        reopened->fromJson(clip->toJson(), errors);
        for (int id : {0x10400, 0x10501}) {
            EXPECT_FALSE(errors.contains(QString::number(id))) << QJsonDocument(errors).toJson().toStdString();
        }
        shown.update(reopened, 0);
        EXPECT_EQ(forFilter ? 40 : 65, shown.slider()->value());
    }

    // both halves of a split keep the strength
    const long long middle = (picture->GetInPoint() + picture->GetOutPoint()) / 2;
    QPointer<BClip> right = track->SplitClip(QPointer<BClip>(picture), middle);
    ASSERT_TRUE(right);
    for (BClip* half : {picture, right.data()}) {
        EXPECT_EQ(65, Int(half, 0x10501));
    }
    for (QPointer<BClip>& c : wrappers) {
        c->setParent(nullptr);
        delete c.data();
    }
}

TEST_F(ClipPanelTest, TransitionLimitsStepsAndApplyAllWithoutClip)
{
    BTransitionPanel panel;
    // without a clip: nothing to apply, no step, no message
    EXPECT_EQ((QPair<bool, QString>(false, QString())), panel.applyAll());

    BClip* picture = AddClip(0, qma::ClipPicture, Media("r.png", "-f lavfi -i color=red:size=64x64 -frames:v 1"));
    QPointer<BClip> transition =
        track->CreateClip(picture->Item(), "fade", qma::ClipTransition, picture->AssetInfo(), false, true);
    ASSERT_TRUE(qobject_cast<BTransitionClip*>(transition.data()));
    std::vector<qint64> durations;
    QObject::connect(&panel, &BTransitionPanel::signalTransitionDurationChanged,
                     [&](qint64 d) { durations.push_back(d); });
    panel.update(transition, 0);
    panel.OnDurationLimitsChanged({100, 2400});
    EXPECT_DOUBLE_EQ(0.1, panel.slider()->findChild<QDoubleSpinBox*>()->minimum());
    EXPECT_NEAR(0.023, panel.slider()->findChild<QDoubleSpinBox*>()->singleStep(), 1e-9);
    panel.OnDurationLimitsChanged({100, 1000});
    EXPECT_NEAR(0.01, panel.slider()->findChild<QDoubleSpinBox*>()->singleStep(), 1e-9);
    durations.clear();
    panel.onSliderValueChanged(0.7005);
    panel.onSliderValueChanged(0.7004);
    EXPECT_EQ((std::vector<qint64>{701, 700}), durations);
    durations.clear();
    panel.reset();
    EXPECT_EQ(1000, durations.back());

    QList<QPointer<BClip>> applied;
    QObject::connect(&panel, &BTransitionPanel::signalTransitionApplyAll, [&](QPointer<BClip> c) { applied << c; });
    EXPECT_EQ((QPair<bool, QString>(true, QStringLiteral("Transition applied to all"))), panel.applyAll());
    EXPECT_EQ(1, applied.size());
    Screenshot(&panel, "transition");
    transition->setParent(nullptr);
    delete transition.data();
}

TEST_F(ClipPanelTest, ApplyAllWithNoTransitionRecordsNoStep)
{
    BPanelManager manager;
    manager.show();
    BClip* picture = AddClip(0, qma::ClipPicture, Media("r.png", "-f lavfi -i color=red:size=64x64 -frames:v 1"));
    QPointer<BClip> transition =
        track->CreateClip(picture->Item(), "fade", qma::ClipTransition, picture->AssetInfo(), false, true);
    emit timeline->sigSelectClipChange(List({transition}));
    ASSERT_EQ(manager.panel(BPanelManager::TransitionPanelType), manager.currentPanel());
    QStringList ops;
    QObject::connect(&manager, &BPanelManager::signalSaveOperator, [&](QString op) { ops << op; });
    manager.applyAllButton()->click();
    EXPECT_EQ(QStringList{"Apply all"}, ops);
    ops.clear();
    transition->setParent(nullptr);
    delete transition.data();  // the panel's clip is gone
    manager.applyAllButton()->click();
    EXPECT_TRUE(ops.isEmpty());
}

TEST_F(ClipPanelTest, MetadataRowsFollowTheClipKind)
{
    BClip* video = AddClip(0);
    BMetaDataPanel panel;
    panel.show();
    panel.update(QPointer<BClip>(video), 0);
    QStringList values = panel.shownValues();
    ASSERT_EQ(4, values.size());
    EXPECT_EQ(QStringLiteral("mp4"), values[2]);
    EXPECT_EQ(QStringLiteral("640*360"), values[3]);
    Screenshot(&panel, "metadata");
    BClip* audio = AddClip(0, qma::ClipAudio, std::string(), timeline->InsertTrack(2));
    panel.update(QPointer<BClip>(audio), 0);
    EXPECT_EQ(3, panel.shownValues().size());
    BClip* text = AddClip(0, qma::ClipText, std::string(), timeline->InsertTrack(3));
    panel.update(QPointer<BClip>(text), 0);
    EXPECT_TRUE(panel.shownValues().isEmpty());
}

TEST_F(ClipPanelTest, MaskEditsNeverMoveTheClipItself)
{
    BClip* clip = AddClip(0);
    float pos[2] = {0.1f, 0.2f};
    clip->SetMediaParam(kPosition, 0, 0, pos, true);
    clip->SetMediaParam(kRotation, 15, 0, nullptr, true);
    BFramePanel panel;
    panel.resize(380, 900);
    panel.show();
    panel.update(QPointer<BClip>(clip), 0);
    panel.button("maskButton")->click();
    panel.maskButton(3)->click();  // rectangle
    EXPECT_EQ(3, panel.maskInfo().maskType);
    EXPECT_EQ(640, panel.spinBox("maskWidth")->value());
    EXPECT_EQ(320, panel.spinBox("maskHeight")->value());
    EXPECT_TRUE(panel.page("maskSizeFrame")->isVisible());
    panel.slider("maskFeather")->setValue(30);
    panel.spinBox("maskPositionX")->setValue(200);
    panel.slider("maskRotate")->setValue(45);
    panel.flushWrites();
    Screenshot(&panel, "frame_mask");
    panel.maskButton(0)->click();  // empty
    panel.flushWrites();
    EXPECT_FALSE(panel.page("maskParamFrame")->isVisible());

    std::vector<float> now(2);
    long long at = 0;
    clip->GetMediaParam(kPosition, nullptr, &at, now.data());
    EXPECT_NEAR(0.1f, now[0], 1e-6);
    EXPECT_NEAR(0.2f, now[1], 1e-6);
    EXPECT_EQ(15, Int(clip, kRotation));
}

TEST_F(ClipPanelTest, RectangleMaskReadsBackAndSurvivesTheDraft)
{
    BClip* clip = AddClip(0);
    BFramePanel panel;
    panel.resize(380, 900);
    panel.show();
    panel.update(QPointer<BClip>(clip), 0);
    panel.button("maskButton")->click();
    panel.maskButton(3)->click();
    panel.slider("maskFeather")->setValue(30);
    panel.flushWrites();
    ASSERT_EQ(3, Int(clip, 0x10075)) << "the engine keeps no mask";
    EXPECT_EQ(30, Int(clip, 0x10076));

    // a new panel and a reopened clip read the same mask
    QJsonObject errors;
    BClip* reopened = AddClip(0, qma::ClipVideo, std::string(), timeline->InsertTrack(2));
    ASSERT_EQ(0, reopened->fromJson(clip->toJson(), errors));
    BFramePanel other;
    other.update(QPointer<BClip>(reopened), 0);
    other.button("maskButton")->click();
    EXPECT_EQ(3, other.maskInfo().maskType);
    EXPECT_EQ(30, other.slider("maskFeather")->value());
    EXPECT_EQ(640, other.spinBox("maskWidth")->value());
    EXPECT_NEAR(320, other.spinBox("maskHeight")->value(), 1);  // single-precision truncation
}

}  // namespace
