// The trim-preview player on the real engine: its strip, the stop at the out
// point, the item description, open/close cycles and the drag payload.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest/QtTest>

#include <cmath>

#include "BPreviewManager.h"
#include "BPreviewPlayerWidget.h"
#include "BPreviewThumbListWidget.h"
#include "CQmPreviewWidget.h"
#include "KvDragPayload.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

class PreviewPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        video = kivotest::TestVideo(QStringLiteral("t10.mp4"), QStringLiteral("640x360"), 10);
        ASSERT_FALSE(video.isEmpty());
    }
    // A shown material player over the file with the whole range.
    std::unique_ptr<BPreviewPlayerWidget> OpenPlayer(const QString& path)
    {
        std::unique_ptr<BPreviewPlayerWidget> player(new BPreviewPlayerWidget(previewBizTypeMaterial));
        player->mSrcPath = path;
        player->mTrimIn = 0;
        player->mTrimOut = -1;
        if (!player->LoadPreviewTimeLine())
            return nullptr;
        player->setDataInit();
        player->move(60, 60);
        player->show();
        QTest::qWaitForWindowExposed(player.get());
        return player;
    }
    static int TimelineCount() { return BEngineManager::Inst()->findChildren<BTimeline*>().size(); }

    QString video;
};

TEST_F(PreviewPlayerTest, StripSpansTheFileAndPlayStopsAtTheDraggedOutPoint)
{
    auto player = OpenPlayer(video);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PreviewTimeline(), BEngineManager::Inst()->CurTimeline());
    EXPECT_EQ(10000000, player->mDuration);
    EXPECT_EQ(10000000, player->mTrimOut);
    EXPECT_EQ(10000000, player->mClipSelectedDuration);
    BPreviewHandWidget* hand = player->ClipWidget()->handWidget();
    EXPECT_DOUBLE_EQ(440.0 / 10000000.0, BPreviewManager::getInstance()->pixPerMsec());
    EXPECT_EQ(0, hand->curInX());
    EXPECT_EQ(444, hand->curOutX());
    EXPECT_EQ(8, player->ClipWidget()->thumbList()->thumbItems().size());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* thumb : player->ClipWidget()->thumbList()->thumbItems())
                if (thumb->loadState() != BPreviewThumbItemWidget::Loaded || thumb->thumbnail().isNull())
                    return false;
            return true;
        },
        20000));
    {
        // On the dark background of the windows that embed it.
        QPixmap shot(player->size());
        shot.fill(QColor(0x22, 0x23, 0x31));
        player->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        shot.save(kivotest::ArtifactDir("preview-player") + "/preview_player.png");
    }

    // The right handle to mid-strip: the out point follows.
    QSignalSpy changed(player.get(), &BPreviewPlayerWidget::PreviewClipTimeChanged);
    const int y = 25;
    QTest::mousePress(hand, Qt::LeftButton, Qt::NoModifier, QPoint(hand->curOutX() + 2, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(226, y), hand->mapToGlobal(QPoint(226, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hand, &move);
    QTest::mouseRelease(hand, Qt::LeftButton, Qt::NoModifier, QPoint(226, y));
    EXPECT_GE(changed.count(), 2);
    const int64_t out = player->mTrimOut;
    EXPECT_NEAR(5000000, out, 60000);
    EXPECT_EQ(out, hand->segment().trimOut);

    // Play from a click just before the out point: it stops at the out point.
    QSignalSpy played(player->PreviewTimeline().data(), &BTimeline::sigCurPlayPos);
    const int clickX = static_cast<int>(std::lround((out - 600000) * BPreviewManager::getInstance()->pixPerMsec())) + 4;
    QTest::mouseClick(hand, Qt::LeftButton, Qt::NoModifier, QPoint(clickX, y));
    EXPECT_NEAR(out - 600000, player->CurrentPos(), 30000);
    QTest::mouseClick(player->PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(player->IsPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->IsPlaying(); }, 5000));
    ASSERT_FALSE(played.isEmpty());
    long long last = 0;
    for (const QList<QVariant>& report : played)
        last = std::max(last, report.first().toLongLong());
    EXPECT_GE(last * 1000, out);
    EXPECT_LT(last * 1000 - out, 33334 + 1000);  // within one frame
    EXPECT_EQ(player->mTrimIn, player->CurrentPos());
    EXPECT_FALSE(player->PlayButton()->property("playing").toBool());
}

TEST_F(PreviewPlayerTest, RangeReportBeyondTheEndShiftsBack)
{
    auto player = OpenPlayer(video);
    ASSERT_TRUE(player);
    const double scale = BPreviewManager::getInstance()->pixPerMsec();
    const int start = static_cast<int>(std::lround(8000000 * scale));
    const int end = static_cast<int>(std::lround(12000000 * scale));
    player->OnSelectRangeChanged(start, start, end, 448, previewOperationRangeChanged);
    EXPECT_EQ(10000000, player->mTrimOut);
    EXPECT_NEAR(6000000, player->mTrimIn, 1.0 / scale);
}

TEST_F(PreviewPlayerTest, ItemDescriptionOfStillsAndNames)
{
    BPreviewPlayerWidget player(previewBizTypeShot);
    const QString gif = kivotest::MediaFolder() + QStringLiteral("/Anim.GIF");
    ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=10:duration=2", "-f", "gif", gif}));
    const QString png = kivotest::MediaFolder() + QStringLiteral("/still.png");
    ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90", "-frames:v", "1", png}));

    // An upper-case ".GIF" plays for its own length, not 5 s.
    AssetItemInfo info = player.GetItemInfo(gif, assetItemTypeLocalImage);
    EXPECT_NEAR(2000, info.duration, 200);
    EXPECT_EQ(QStringLiteral("Anim"), info.displayName);
    EXPECT_EQ(QStringLiteral("Anim.GIF"), info.itemName);
    info = player.GetItemInfo(png, assetItemTypeLocalImage);
    EXPECT_EQ(5000, info.duration);
    player.mDurationLock = true;
    player.mTrimIn = 0;
    player.mTrimOut = 3000000;
    EXPECT_EQ(3000, player.GetItemInfo(png, assetItemTypeLocalImage).duration);
    EXPECT_TRUE(player.GetItemInfo(kivotest::MediaFolder() + "/noext", assetItemTypeLocalVideo).displayName.isEmpty());
    EXPECT_TRUE(player.GetItemInfo(QString(), assetItemTypeLocalVideo).srcPath.isEmpty());
    EXPECT_FALSE(player.LoadPreviewTimeLine());  // no source
}

// Every player makes a timeline of its own; closing it leaves the engine as
// it was, with the project's timeline current.
TEST_F(PreviewPlayerTest, OpenCloseCyclesLeaveTimelinesAndThreadsAtBaseline)
{
    auto cycle = [&] {
        auto player = OpenPlayer(video);
        ASSERT_TRUE(player);
        QTest::qWait(100);
        player->SetTimeLineStop();
        player.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Pools keep idle threads for a while: they are emptied.
        BPreviewManager::getInstance()->threadPool()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    };
    cycle();
    cycle();
    const int timelines = TimelineCount();
    const int threads = kivotest::ThreadCount();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ(timelines, TimelineCount());
    EXPECT_EQ(1, timelines);
    // A thread that is ending may still be listed for a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kivotest::ThreadCount() <= threads; }, 3000))
        << kivotest::ThreadCount() << " threads, " << threads << " before";
    EXPECT_EQ(BEngineManager::Inst()->MainTimeline(), BEngineManager::Inst()->CurTimeline());
}

TEST(PreviewSegmentDrop, OnlyThisProcessLiveTokensResolve)
{
    kivotest::App();
    BPreviewSegment segment;
    segment.filePath = QStringLiteral("/media/a.mp4");
    segment.trimIn = 1000000;
    segment.trimOut = 2000000;
    segment.displayName = QStringLiteral("a");
    segment.materialSource = previewMaterialSourceShot;

    QMimeData foreign;
    foreign.setData(BPreviewHandWidget::kMimeFormat, QByteArray::number(reinterpret_cast<quintptr>(&segment)));
    BPreviewSegment out;
    EXPECT_FALSE(BPreviewHandWidget::SegmentFromMime(&foreign, &out));
    foreign.setData(BPreviewHandWidget::kMimeFormat, QByteArray(32, 'a'));
    EXPECT_FALSE(BPreviewHandWidget::SegmentFromMime(&foreign, &out));
    EXPECT_FALSE(BPreviewHandWidget::SegmentFromMime(nullptr, &out));

    QByteArray token;
    {
        kivo::ScopedDragPayload payload(QVariant::fromValue(segment));
        token = payload.token();
        EXPECT_EQ(32, token.size());
        QMimeData mine;
        mine.setData(BPreviewHandWidget::kMimeFormat, token);
        ASSERT_TRUE(BPreviewHandWidget::SegmentFromMime(&mine, &out));
        EXPECT_EQ(segment.filePath, out.filePath);
        EXPECT_EQ(segment.trimOut, out.trimOut);
        EXPECT_EQ(previewMaterialSourceShot, out.materialSource);
    }
    QMimeData ended;
    ended.setData(BPreviewHandWidget::kMimeFormat, token);
    EXPECT_FALSE(BPreviewHandWidget::SegmentFromMime(&ended, &out));  // its drag is over
}

}  // namespace
