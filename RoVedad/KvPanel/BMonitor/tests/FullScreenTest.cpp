// The full-screen player on a 1920 x 1080 screen: the preview fitted to the
// ratio, the control bar's place and auto-hide, leaving it, and ratios no
// canvas can have.
#include "MonitorFixture.h"

#include <QElapsedTimer>
#include <limits>

#include "BPlayerPanelFullScreenWidget.h"
#include "BSVGPushButton.h"
#include "BTimeProgressSlider.h"

namespace {

using monitor_test::MonitorFixture;

class FullScreenTest : public MonitorFixture {};

TEST_F(FullScreenTest, PortraitFitsTheScreenAndTheBarHidesAfterInput)
{
    ShowPanel();
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo));
    body->SetPreviewAspectRatio(0.5625f, 0);
    float monitorRatio = 0;
    int monitorHeight = 0;
    body->Preview()->GetPreviewSize(monitorRatio, monitorHeight);

    panel->OnShowFullScreen();
    BPlayerPanelFullScreenWidget* full = panel->FullScreenWidget();
    ASSERT_NE(nullptr, full);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    ASSERT_EQ(QSize(1920, 1080), full->size());
    EXPECT_TRUE(full->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(full->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QRect(656, 0, 607, 1080), full->Preview()->geometry());
    EXPECT_EQ(QPoint(724, 990), full->ControlBar()->pos());
    QTest::qWait(500);
    full->grab().save(kivotest::ArtifactDir("monitor") + "/fullscreen_9x16.png");

    // Input keeps the bar; 3 s after the last input it goes. On a busy
    // machine a wait can overrun: a check of "still shown" counts only when
    // it came in time.
    full->RestartPlayWidgetControlTimer();
    ASSERT_TRUE(full->ControlBar()->isVisible());
    QTest::qWait(2000);
    QTest::keyClick(full, Qt::Key_A);  // through the panel's event filter
    QElapsedTimer sinceKey;
    sinceKey.start();
    QTest::qWait(2000);
    if (sinceKey.elapsed() < 2900)
        EXPECT_TRUE(full->ControlBar()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return full->ControlBar()->isHidden(); }, 2500));

    // Not while the pointer rests on it.
    full->RestartPlayWidgetControlTimer();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(full->ControlBar(), &enter);
    QTest::qWait(3500);
    EXPECT_TRUE(full->ControlBar()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(full->ControlBar(), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return full->ControlBar()->isHidden(); }, 3500));

    // Leaving gives the engine canvas back to the monitor.
    QSignalSpy normal(full, &BPlayerPanelFullScreenWidget::SignalNormalBtnClicked);
    full->RestartPlayWidgetControlTimer();
    QTest::mouseClick(full->ExitButton(), Qt::LeftButton);
    EXPECT_EQ(1, normal.count());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, panel->FullScreenWidget());
    float ratio = 0;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    EXPECT_FLOAT_EQ(monitorRatio, ratio);
    EXPECT_EQ(monitorHeight, height);
}

// Ratio 0 asks the timeline for its shape; a shape that reads 0 (a timeline
// without an engine) and ratios that are not finite or negative become 16:9.
TEST_F(FullScreenTest, RatiosWithoutAShapeBecomeSixteenByNine)
{
    QPointer<BTimeline> bare = BEngineManager::Inst()->NewTimeline();
    ASSERT_TRUE(bare);
    ASSERT_TRUE(BEngineManager::Inst()->SetCurTimeline(bare));
    bare->UnInit();
    ASSERT_EQ(0.f, bare->AspectRatio());

    BPlayerPanelFullScreenWidget full;
    full.resize(1920, 1080);
    struct Case {
        float ratio;
        float canvasRatio;
        int canvasHeight;
        QRect preview;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{0.f, 1.7777778f, 720, QRect(0, 0, 1920, 1080)},
          // 1920 / 1.7777778f = 1079.99998: one line short
          Case{nan, 1.7777778f, 1079, QRect(0, 0, 1920, 1079)}, Case{-1.f, 1.7777778f, 1079, QRect(0, 0, 1920, 1079)},
          Case{0.5625f, 0.5625f, 1080, QRect(656, 0, 607, 1080)}}) {
        full.UpdateAspectRatio(c.ratio);
        float ratio = 0;
        int height = 0;
        full.Preview()->GetPreviewSize(ratio, height);
        EXPECT_FLOAT_EQ(c.canvasRatio, ratio) << c.ratio;
        EXPECT_EQ(c.canvasHeight, height) << c.ratio;
        EXPECT_GT(full.Preview()->CanonicalWidth(), 0) << c.ratio;
        EXPECT_EQ(c.preview, full.Preview()->geometry()) << c.ratio;
    }
    ASSERT_TRUE(BEngineManager::Inst()->SetCurTimeline(timeline));
    EXPECT_TRUE(BEngineManager::Inst()->DeleteTimeline(bare));
}

TEST_F(FullScreenTest, TimesAndPlayStateFollowTheMonitor)
{
    kivotest::App();
    BPlayerPanelFullScreenWidget full;
    full.resize(1920, 1080);
    full.OnFrameDurationChanged(65432);
    EXPECT_EQ(QStringLiteral("00:01:05:13"), full.DurationLabel()->text());
    EXPECT_EQ(0, full.Slider()->MinimumTime());
    EXPECT_EQ(65432, full.Slider()->MaximumTime());
    full.OnFrameCurrentTimeChanged(999);
    EXPECT_EQ(QStringLiteral("00:00:00:30"), full.CurrentTimeLabel()->text());
    EXPECT_EQ(999, full.Slider()->CurrentTime());
    full.OnPlayBtnIconChanged(true);
    EXPECT_TRUE(full.IsPlaying());

    // In preview state the bar stays.
    full.SetPreviewState(true);
    full.RestartPlayWidgetControlTimer();
    EXPECT_FALSE(full.ControlTimer()->isActive());
}

}  // namespace
