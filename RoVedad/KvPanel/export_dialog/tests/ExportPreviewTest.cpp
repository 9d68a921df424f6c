// The release dialog's preview pane and its full-screen player on the real
// engine's main timeline: frame steps, the speed menu, what leaving gives
// back, the letter-boxing of the full-screen view, and the clip a work
// opened from the works list puts on the main timeline.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "BClip.h"
#include "BEngineManager.h"
#include "BExportPreviewFullScreenWidget.h"
#include "BExportPreviewWidget.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CQmPreviewWidget.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

class ExportPreviewTest : public ::testing::Test {
protected:
    static QString work;
    QTemporaryDir folder{QDir::tempPath() + "/kivo-preview-XXXXXX"};
    std::unique_ptr<QWidget> host;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        work = kivotest::TestVideo("preview_work.mp4", "320x180", 2);
        ASSERT_FALSE(work.isEmpty());
        BTimeline* timeline = BEngineManager::Inst()->MainTimeline();
        if (timeline->GetDuration() <= 0) {
            ASSERT_TRUE(kivotest::PlaceClip(timeline, kivotest::TestVideo("preview_main.mp4", "320x180", 3), 1));
            timeline->SetPreviewSize(16.0f / 9.0f, 360);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(BEngineManager::Inst());
        timeline()->Stop(false);
        timeline()->ChangeSpeed(1.0);
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    static BTimeline* timeline() { return BEngineManager::Inst()->MainTimeline(); }

    static int clipsOnTrack1()
    {
        auto* track = dynamic_cast<BTrack*>(timeline()->Track(1));
        return track ? track->GetClips().size() : -1;
    }

    // An export-mode pane whose export has just finished.
    std::unique_ptr<BExportPreviewWidget> exportedPane()
    {
        auto pane = std::make_unique<BExportPreviewWidget>(QString(), folder.path() + "/x.mp4", QImage(), false,
                                                           host.get());
        pane->show();
        pane->OnExportingStatusChanged(true);
        EXPECT_FALSE(pane->isVideoReady());
        pane->OnExportingStatusChanged(false);
        EXPECT_TRUE(pane->isVideoReady());
        EXPECT_TRUE(pane->isVideoShown());
        return pane;
    }
};
QString ExportPreviewTest::work;

}  // namespace

TEST_F(ExportPreviewTest, FrameStepsFollowTheTimelinesGrid)
{
    auto pane = exportedPane();
    EXPECT_EQ(pane->position(), 0);
    pane->SeekNextTime();
    EXPECT_NEAR(double(pane->position()), 33.0, 1.0);
    EXPECT_NEAR(double(timeline()->CurSeekPos()), 33.0, 1.0);
    pane->SeekLastTime();
    EXPECT_EQ(pane->position(), 0);
    pane->SeekLastTime();  // never below 0
    EXPECT_EQ(pane->position(), 0);
    // At 0 and not playing the label shows the whole duration.
    const qint64 seconds = timeline()->GetDuration() / 1000;
    EXPECT_EQ(pane->timeLabel()->text(), QStringLiteral("00:%1").arg(seconds, 2, 10, QLatin1Char('0')));
}

// Speed to menu type, as the full-screen player reads the timeline's speed on
// opening (a speed that matches none is brought back to 1.0).
TEST_F(ExportPreviewTest, FullScreenOpensOnTheTimelinesSpeed)
{
    struct Case {
        double speed;
        SpeedType type;
        const char* button;
        double after;
    };
    const Case cases[] = {
        {1.0, Speed1_0, "倍速", 1.0}, {1.5, Speed1_5, "1.5x", 1.5}, {2.0, Speed2_0, "2.0x", 2.0},
        {0.5, Speed0_5, "0.5x", 0.5}, {1.1, SpeedOther, "1.0x", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        timeline()->ChangeSpeed(c.speed);
        BExportPreviewFullScreenWidget full(host.get());
        EXPECT_EQ(full.speedType(), c.type);
        EXPECT_EQ(full.speedButton()->text(), QString::fromUtf8(c.button));
        EXPECT_DOUBLE_EQ(timeline()->CurSpeed(), c.after);
        int checked = 0;
        for (QAction* action : full.speedMenu()->actions())
            checked += action->isChecked();
        EXPECT_EQ(checked, c.type == SpeedOther ? 0 : 1);
    }
}

TEST_F(ExportPreviewTest, FullScreenAtOneAndAHalfThenLeavingRestoresSpeedAndCursor)
{
    timeline()->SetCurPos(500, true);
    ASSERT_EQ(timeline()->CurSeekPos(), 500);
    auto pane = exportedPane();
    pane->OnFullScreenBtnClicked();
    BExportPreviewFullScreenWidget* full = pane->fullScreenWidget();
    ASSERT_TRUE(full);
    EXPECT_TRUE(pane->isFullScreen());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(full));
    full->grab().save(kivotest::ArtifactDir("export_dialog") + "/preview_fullscreen.png");

    QSignalSpy replays(full, &BExportPreviewFullScreenWidget::sigPlayBtnClicked);
    full->speedMenu()->actionOf(Speed1_5)->trigger();
    EXPECT_DOUBLE_EQ(timeline()->CurSpeed(), 1.5);
    EXPECT_EQ(full->speedButton()->text(), QStringLiteral("1.5x"));
    EXPECT_EQ(replays.count(), 0);  // it was not playing
    full->speedMenu()->actionOf(Speed1_5)->trigger();  // the speed in effect: nothing stops
    EXPECT_TRUE(full->speedMenu()->actionOf(Speed1_5)->isChecked());

    // Escape stays; the normal-screen signal leaves.
    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_TRUE(full->isVisible());
    pane->SeekNextTime();
    EXPECT_NE(timeline()->CurSeekPos(), 500);
    emit full->sigNormalBtnClicked();
    EXPECT_FALSE(pane->isFullScreen());
    EXPECT_FALSE(pane->fullScreenWidget());
    EXPECT_DOUBLE_EQ(timeline()->CurSpeed(), 1.5);  // leaving full screen keeps the choice

    pane->ReadyToMainEditPage();
    EXPECT_DOUBLE_EQ(timeline()->CurSpeed(), 1.0);
    EXPECT_EQ(timeline()->CurSeekPos(), 500);
}

// The full-screen view is letter-boxed to the ratio; the engine renders at
// the height the view takes.
TEST_F(ExportPreviewTest, FullScreenLetterBoxesToTheRatio)
{
    struct Case {
        float ratio;
        QRect geometry;
    };
    const Case cases[] = {
        {2.0f, QRect(0, 60, 1920, 960)},
        {0.5f, QRect(690, 0, 540, 1080)},
        {16.0f / 9.0f, QRect(0, 0, 1920, 1080)},
    };
    BExportPreviewFullScreenWidget full(host.get());
    full.resize(1920, 1080);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        full.UpdateAspectRatio(c.ratio);
        EXPECT_EQ(full.preview()->geometry(), c.geometry);
        float ratio = 0;
        int height = 0;
        full.preview()->GetPreviewSize(ratio, height);
        EXPECT_EQ(height, c.geometry.height());
    }
    full.UpdateAspectRatio(0.f);  // no ratio: the whole window
    EXPECT_EQ(full.preview()->geometry(), QRect(0, 0, 1920, 1080));
}

// A work opened from the works list plays from the main timeline: its clip
// goes there and always leaves again; a track 1 that was there stays.
TEST_F(ExportPreviewTest, WorkOpenedFromTheListLeavesTheMainTimelineAsItWas)
{
    ASSERT_TRUE(timeline()->Track(1));
    const int before = clipsOnTrack1();
    QPointer<BTrack> track1 = dynamic_cast<BTrack*>(timeline()->Track(1));
    {
        BExportPreviewWidget pane(folder.path(), work, QImage(), true, host.get());
        ASSERT_TRUE(pane.insertedClip());
        EXPECT_EQ(clipsOnTrack1(), before + 1);
        EXPECT_TRUE(pane.isVideoReady());
        // No cover.jpg: an empty cover, the play button still offered.
        EXPECT_FALSE(pane.isVideoShown());
        pane.show();
        EXPECT_TRUE(pane.playButton()->isVisible());
        pane.grab().save(kivotest::ArtifactDir("export_dialog") + "/preview_work.png");
    }
    EXPECT_EQ(clipsOnTrack1(), before);
    EXPECT_TRUE(track1);
    EXPECT_EQ(timeline()->Track(1), track1.data());
}

TEST(ExportPreviewItem, ItemInfoOfFiles)
{
    ASSERT_TRUE(kivotest::EnsureEngine());
    const QString video = kivotest::TestVideo("preview_work.mp4", "320x180", 2);
    const AssetItemInfo item = BExportPreviewWidget::GetItemInfo(video);
    EXPECT_EQ(int(item.itemType), 4);
    EXPECT_EQ(item.itemName, QStringLiteral("preview_work"));
    EXPECT_NEAR(double(item.duration), 2000.0, 100.0);
    EXPECT_FALSE(item.isMissing);
    const AssetItemInfo missing = BExportPreviewWidget::GetItemInfo("/nonexistent/noext");
    EXPECT_TRUE(missing.itemName.isEmpty());
    const AssetItemInfo gone = BExportPreviewWidget::GetItemInfo("/nonexistent/gone.mp4");
    EXPECT_TRUE(gone.isMissing);
}

TEST(ExportPreviewItem, AudioAndMissingFilesGetTheirCovers)
{
    ASSERT_TRUE(kivotest::EnsureEngine());
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", tone}) == 0);
    struct Case {
        QString path;
        bool missing;
        QSize cover;  // 0 = that side follows the picture's shape
    };
    const Case cases[] = {
        {tone, false, QSize(120, 0)},
        {"/nonexistent/gone.wav", true, QSize(0, 80)},
        {"/nonexistent/gone.mp4", true, QSize(0, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const AssetItemInfo item = BExportPreviewWidget::GetItemInfo(c.path);
        EXPECT_EQ(item.isMissing, c.missing);
        ASSERT_FALSE(item.coverPixmap.isNull());
        if (c.cover.width()) {
            EXPECT_EQ(item.coverPixmap.width(), c.cover.width());
        }
        if (c.cover.height()) {
            EXPECT_EQ(item.coverPixmap.height(), c.cover.height());
        }
    }
}
