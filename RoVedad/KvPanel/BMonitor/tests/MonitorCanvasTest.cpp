// The monitor body's canvas shape and on-canvas state on the real engine: the
// first clip fixing the ratio, the aspect menu with the three-series rule,
// the placement of the preview, crop mode, masks and material preview.
#include "MonitorFixture.h"

#include <cmath>

#include "BAspectRatioWidget.h"
#include "BGraphicsScene.h"
#include "BPlayerPanelAssetPreviewWidget.h"
#include "BPlayerPanelMattingStraw.h"

namespace {

using monitor_test::MonitorFixture;
using PA = CQmPreviewWidget;

class MonitorCanvasTest : public MonitorFixture {};

TEST(MonitorRatioRule, SizeRatioNeedsTwoPositiveSides)
{
    struct Case {
        int w, h;
        float ratio;
    };
    for (const Case& c : {Case{1920, 1080, 1.7777778f}, Case{1080, 1920, 0.5625f}, Case{0, 0, 0.f}, Case{1920, 0, 0.f},
                          Case{0, 1080, 0.f}, Case{-4, 3, 0.f}}) {
        const float r = BPlayerPanelPreviewWidget::SizeRatio(c.w, c.h);
        EXPECT_TRUE(std::isfinite(r)) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(c.ratio, r) << c.w << "x" << c.h;
    }
    struct Shape {
        double ratio;
        PA::EPreferredAspectRatio type;
    };
    for (const Shape& s : {Shape{1.7777778, PA::PreferredAspectRatio16v9}, Shape{0.5625, PA::PreferredAspectRatio9v16},
                           Shape{0.5750, PA::PreferredAspectRatioNone}, Shape{0.5700, PA::PreferredAspectRatio9v16},
                           Shape{2.3333333, PA::PreferredAspectRatio21v9}, Shape{1.0, PA::PreferredAspectRatio1v1}}) {
        EXPECT_EQ(s.type, BPlayerPanelPreviewWidget::ClassOfRatio(s.ratio)) << s.ratio;
    }
}

TEST_F(MonitorCanvasTest, FirstVideoFixesTheRatioOnce)
{
    ShowPanel();
    ASSERT_TRUE(body->IsRatioUnset());
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("1920x1080"), 1), qma::ClipVideo));
    EXPECT_FALSE(body->IsRatioUnset());
    EXPECT_FLOAT_EQ(1.7777778f, body->CurrentRatio());
    EXPECT_EQ(PA::PreferredAspectRatio16v9, bar->AspectType());

    // A later picture of another shape changes nothing.
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Picture(QStringLiteral("640x640")), qma::ClipPicture));
    EXPECT_FLOAT_EQ(1.7777778f, body->CurrentRatio());
}

TEST_F(MonitorCanvasTest, PortraitChoiceSetsTheCanvasAndDropsThreeSeriesInOneStep)
{
    ShowPanel();
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("1920x1080"), 1), qma::ClipVideo));
    ASSERT_TRUE(ThreeSeriesClip());
    ASSERT_EQ(1, timeline->GetClipsByType(qma::ClipThreeSeries).size());
    QSignalSpy undo(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);

    // A landscape shape keeps the three-series clip and records nothing.
    bar->AspectMenu()->Rows()[4]->trigger();  // 4:3
    EXPECT_EQ(PA::PreferredAspectRatio4v3, bar->AspectType());
    EXPECT_EQ(1, timeline->GetClipsByType(qma::ClipThreeSeries).size());
    EXPECT_EQ(0, undo.count());

    bool asked = false;
    AnswerNextDialog(true, &asked);
    bar->AspectMenu()->Rows()[2]->trigger();  // 9:16
    EXPECT_TRUE(asked);
    EXPECT_FLOAT_EQ(0.5625f, timeline->AspectRatio());
    EXPECT_FLOAT_EQ(0.5625f, body->CurrentRatio());
    EXPECT_TRUE(timeline->GetClipsByType(qma::ClipThreeSeries).isEmpty());
    ASSERT_EQ(1, undo.count());
    EXPECT_EQ(QStringLiteral("OnAspectRatioMenuSelected"), undo.first().first().toString());

    // The preview is the largest 9:16 rectangle of the area, centred.
    const QRect area(8, 8, body->width() - 16, body->GraphicsArea()->height() - 16);
    const QRect preview = body->Preview()->geometry();
    EXPECT_EQ(area.height(), preview.height());
    EXPECT_EQ(static_cast<int>(0.5625 * area.height()), preview.width());
    EXPECT_NEAR(area.center().x(), preview.center().x(), 1);

    // The original ratio comes back from the first video.
    bar->AspectMenu()->Rows()[0]->trigger();
    EXPECT_FLOAT_EQ(1.7777778f, body->CurrentRatio());
    EXPECT_EQ(PA::PreferredAspectRatioOrigin, body->Preview()->PreferredAspectRatio());
    EXPECT_EQ(1, undo.count());
    panel->grab().save(kivotest::ArtifactDir("monitor") + "/monitor_original_ratio.png");
}

TEST_F(MonitorCanvasTest, RatioZeroLeavesThePreviewOverTheArea)
{
    ShowPanel();
    float ratio = 0;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    body->UpdatePreviewSize(0.f, false);
    EXPECT_EQ(QPoint(8, 8), body->Preview()->pos());
    EXPECT_EQ(body->width() - 16, body->Preview()->width());
    EXPECT_EQ(0.f, body->CurrentRatio());
    float after = 0;
    int afterHeight = 0;
    timeline->GetPreviewSize(after, afterHeight);
    EXPECT_EQ(ratio, after);  // no canvas change
    EXPECT_EQ(height, afterHeight);
}

TEST_F(MonitorCanvasTest, CropModeFollowsTheSelection)
{
    ShowPanel();
    QPointer<BClip> video = kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo);
    QPointer<BClip> picture = kivotest::PlaceClip(timeline, Picture(QStringLiteral("640x360")), qma::ClipPicture, 2000);
    ASSERT_TRUE(video && picture);
    BGraphicsScene* scene = body->Scene();

    body->SetCurrentClip({video});
    body->UpdateTailorStatus();
    ASSERT_TRUE(bar->TailorButton()->isEnabled());
    Click(bar->TailorButton());
    EXPECT_TRUE(bar->TailorButton()->isChecked());
    EXPECT_TRUE(body->CropBar()->isVisible());
    EXPECT_EQ(BGraphicsScene::ItemTailorRect, scene->ItemType());

    // The restore button follows the cursor against the clip's range.
    const long long in = video->GetInPoint();
    const long long out = video->GetOutPoint();
    for (const auto& probe : {std::make_pair(in, true), std::make_pair(out, true), std::make_pair(out + 40, false)}) {
        body->ChangeTailorResetBtnStatus(probe.first);
        EXPECT_EQ(probe.second, body->CropRestoreButton()->isEnabled()) << probe.first;
    }
    // A mask shown while cropping stays the crop frame.
    body->ChangeMaskType(4);
    EXPECT_EQ(BGraphicsScene::ItemTailorRect, scene->ItemType());

    // Two clips end crop mode.
    body->SetCurrentClip({video, picture});
    EXPECT_FALSE(bar->TailorButton()->isChecked());
    EXPECT_FALSE(body->CropBar()->isVisible());
    EXPECT_FALSE(body->CropRestoreButton()->isEnabled());
    body->UpdateTailorStatus();
    EXPECT_FALSE(bar->TailorButton()->isEnabled());
}

TEST_F(MonitorCanvasTest, MaskTypesPickSceneItemsAndSelectionFiltersDisabledClips)
{
    ShowPanel();
    QPointer<BClip> video = kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo);
    ASSERT_TRUE(video);
    BGraphicsScene* scene = body->Scene();

    // No current clip: ignored, and arrow keys do nothing.
    body->ChangeMaskType(3);
    EXPECT_EQ(BGraphicsScene::ItemOrdinary, scene->ItemType());
    body->ChangeSelecetedClipsPos(Qt::Key_Left);
    EXPECT_EQ(0, scene->LastNudgeKey());

    body->SetCurrentClip({video});
    struct Case {
        int mask;
        BGraphicsScene::ClickedItemType item;
    };
    for (const Case& c : {Case{0, BGraphicsScene::ItemSelectedRect}, Case{1, BGraphicsScene::ItemMaskLinear},
                          Case{3, BGraphicsScene::ItemMaskRect}, Case{6, BGraphicsScene::ItemMaskStar},
                          Case{100, BGraphicsScene::ItemMask100}, Case{42, BGraphicsScene::ItemSelectedRect}}) {
        body->ChangeMaskType(c.mask);
        EXPECT_EQ(c.item, scene->ItemType()) << c.mask;
    }
    body->ChangeSelecetedClipsPos(Qt::Key_Up);
    EXPECT_EQ(Qt::Key_Up, scene->LastNudgeKey());

    // While a mask is edited, leaving crop mode brings its handles back.
    body->UpdateCurrentItemType(1);
    body->ChangeMaskType(4);
    bar->SetTailorBtnEnable(true);
    Click(bar->TailorButton());
    EXPECT_EQ(BGraphicsScene::ItemTailorRect, scene->ItemType());
    Click(bar->TailorButton());
    EXPECT_EQ(BGraphicsScene::ItemMaskCircle, scene->ItemType());

    // A single clip the scene disables gives the eyedropper no clip.
    body->SetCurrentClip({QPointer<BClip>()});
    EXPECT_TRUE(body->CurrentClips().isEmpty());
    EXPECT_TRUE(body->Eyedropper()->CurrentClip().isNull());
}

TEST_F(MonitorCanvasTest, MaterialPreviewKeepsItsOwnTimesAndRestoresThePosition)
{
    ShowPanel();
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo));
    timeline->SetCurPos(1200, true);
    ASSERT_EQ(1200, body->CurrentTime());

    AssetItemInfo still;
    still.itemType = assetItemTypeLocalImage;
    body->SetPreviewState(true, &still, 1200, 5000, nullptr, 0, 5000);
    EXPECT_TRUE(body->IsAssetPreview());
    EXPECT_TRUE(body->IsPlaying());
    EXPECT_FALSE(body->AssetPreviewPanel()->isVisible());
    EXPECT_FALSE(body->AssetPreviewPanel()->HasMaterial());
    EXPECT_EQ(5000, body->Duration());
    EXPECT_TRUE(body->Scene()->PreviewFlag());

    AssetItemInfo audio;
    audio.itemType = assetItemTypeLocalAudio;
    body->SetPreviewState(true, &audio, 1200, 5000, nullptr, 0, 5000);
    EXPECT_TRUE(body->AssetPreviewPanel()->isVisible());
    EXPECT_TRUE(body->AssetPreviewPanel()->HasMaterial());
    EXPECT_FALSE(bar->FullScreenButton()->isEnabled());
    body->AssetPreviewPanel()->OnResetPreviewAssetTrim();
    EXPECT_FALSE(bar->ResetTrimButton()->isEnabled());
    emit body->AssetPreviewPanel()->SignalPreviewAssetTrimChanged(100, 5000, false);
    EXPECT_TRUE(bar->ResetTrimButton()->isEnabled());

    body->SetPreviewState(false, nullptr, 1200, 5000, nullptr, 0, 5000);
    EXPECT_FALSE(body->IsAssetPreview());
    EXPECT_EQ(1200, body->CurrentTime());
    EXPECT_EQ(2000, body->Duration());
    EXPECT_TRUE(bar->FullScreenButton()->isEnabled());
    EXPECT_FALSE(body->Scene()->PreviewFlag());
}

}  // namespace
