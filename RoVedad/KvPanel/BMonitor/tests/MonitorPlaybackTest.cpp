// The monitor body driven by clicks on the real engine: play to the end and
// from the end, frame steps on the 30 fps grid, and a slider drag that resumes
// playback where it was released.
#include "MonitorFixture.h"

#include <QStyleOptionSlider>

#include "BPlayerPanelFullScreenWidget.h"
#include "BTimeProgressSlider.h"
#include "crash_report_manager.h"

namespace {

using monitor_test::MonitorFixture;

class MonitorPlaybackTest : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        const QString path = Video(QStringLiteral("640x360"), 20);
        ASSERT_FALSE(path.isEmpty());
        ShowPanel();
        ASSERT_TRUE(kivotest::PlaceClip(timeline, path, qma::ClipVideo));
        ASSERT_EQ(20000, timeline->GetDuration());
    }
    QString CurrentText() const { return bar->CurrentTimeLabel()->timeText(); }
};

TEST_F(MonitorPlaybackTest, PlayRunsToTheEndThenRestartsFromZero)
{
    timeline->SetCurPos(10000, true);
    ASSERT_EQ(10000, body->CurrentTime());
    QSignalSpy played(timeline.data(), &BTimeline::sigCurPlayPos);
    Click(bar->PlayButton());
    EXPECT_TRUE(body->IsPlaying());
    EXPECT_TRUE(bar->PlayButtonShowsPlaying());
    EXPECT_EQ(1 << 2, kivo::BCrashReportInfoManager::Inst()->TimelineState());  // playing

    ASSERT_TRUE(QTest::qWaitFor([&] { return !body->IsPlaying(); }, 25000));
    ASSERT_FALSE(played.isEmpty());
    EXPECT_GE(played.first().first().toLongLong(), 10000);
    EXPECT_EQ(QStringLiteral("00:00:20:00"), CurrentText());
    EXPECT_EQ(20000, body->CurrentTime());
    EXPECT_FALSE(bar->PlayButtonShowsPlaying());
    panel->grab().save(kivotest::ArtifactDir("monitor") + "/monitor_panel.png");

    // At the end, play starts over.
    played.clear();
    Click(bar->PlayButton());
    EXPECT_TRUE(body->IsPlaying());
    EXPECT_EQ(QStringLiteral("00:00:00:00"), CurrentText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !played.isEmpty(); }, 5000));
    EXPECT_LT(played.first().first().toLongLong(), 1000);
    Click(bar->PlayButton());
    EXPECT_FALSE(body->IsPlaying());
}

TEST_F(MonitorPlaybackTest, FrameStepsTruncateOntoTheGrid)
{
    timeline->SetCurPos(100, false);
    ASSERT_EQ(100, body->CurrentTime());
    Click(bar->NextFrameButton());
    EXPECT_EQ(133, body->CurrentTime());
    EXPECT_EQ(QStringLiteral("00:00:00:04"), CurrentText());
    Click(bar->NextFrameButton());
    EXPECT_EQ(166, body->CurrentTime());
    EXPECT_EQ(166, static_cast<long long>(timeline->GetCurPos()));

    timeline->SetCurPos(20, false);
    Click(bar->LastFrameButton());
    EXPECT_EQ(0, body->CurrentTime());

    // Never past the end.
    timeline->SetCurPos(19990, false);
    Click(bar->NextFrameButton());
    EXPECT_EQ(20000, body->CurrentTime());
}

// The full-screen slider is wired to the body as the panel wires it: a drag
// while playing keeps the button playing and playback goes on from the
// release point.
TEST_F(MonitorPlaybackTest, SliderDragWhilePlayingResumesAtRelease)
{
    panel->OnShowFullScreen();
    BPlayerPanelFullScreenWidget* full = panel->FullScreenWidget();
    ASSERT_NE(nullptr, full);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    timeline->SetCurPos(2000, true);
    panel->OnPlayFrame();
    ASSERT_TRUE(body->IsPlaying());
    QTest::qWait(300);

    BTimeProgressSlider* slider = full->Slider();
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QSignalSpy pressed(slider, &BTimeProgressSlider::sliderPressed);
    QSignalSpy stopped(timeline.data(), &BTimeline::sigPlayStoped);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
    const QPoint release(slider->width() * 3 / 4, handle.y());
    QMouseEvent move(QEvent::MouseMove, release, slider->mapToGlobal(release), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    EXPECT_TRUE(body->IsPlaying());  // the stop of the drag does not reach the button
    QSignalSpy played(timeline.data(), &BTimeline::sigCurPlayPos);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, release);
    ASSERT_EQ(2, pressed.count());
    EXPECT_FALSE(stopped.isEmpty());
    const long long releasedAt = pressed.last().at(1).toLongLong();
    EXPECT_NEAR(15000, releasedAt, 200);
    EXPECT_TRUE(body->IsPlaying());
    // Reports of the play before the drag may still trickle in; the play
    // after it starts at the release point.
    long long resumedAt = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& report : played) {
                if (report.first().toLongLong() >= releasedAt - 50) {
                    resumedAt = report.first().toLongLong();
                    return true;
                }
            }
            return false;
        },
        5000));
    EXPECT_LT(resumedAt, releasedAt + 500);
    panel->OnPlayFrame();
    panel->OnShowNormalScreen();
}

}  // namespace
