// The material preview strip: the trim bar's rules on a bare bar, and on the
// real engine the handle drags, the drag of the chosen range onto the
// timeline, the video strip and the waveform.
#include "MonitorFixture.h"

#include <QDrag>
#include <QMimeData>

#include "BPlayerPanelAssetPreviewWidget.h"
#include "BTrackRulesDelegate.h"
#include "KvDragPayload.h"

namespace {

using monitor_test::MonitorFixture;
using preview::BAssetPreviewControlWidget;

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Drags from one point to another in a few steps, button held.
void Drag(QWidget* w, const QPoint& from, const QPoint& to)
{
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        SendMouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(PreviewTrimBar, OpeningAndTrimShortcutsKeepAValidRange)
{
    kivotest::App();
    BAssetPreviewControlWidget bar;
    bar.resize(840, 56);
    AssetItemInfo item;
    struct Case {
        int64_t in, out, wantIn, wantOut;
    };
    for (const Case& c : {Case{-5, 4000, 0, 4000}, Case{10000, 4000, 0, 10000}, Case{2000, 10000, 2000, 10000},
                          Case{2000, 12000, 2000, 10000}, Case{3000, 3000, 3000, 10000}, Case{1000, 7000, 1000, 7000}}) {
        QSignalSpy trims(&bar, &BAssetPreviewControlWidget::SignalPreviewAssetTrimPosChanged);
        bar.UpdatePreviewAssetInfo(&item, 0, 10000, c.in, c.out);
        int64_t in = 0, out = 0;
        bar.GetPreviewAssetTrimPos(in, out);
        EXPECT_EQ(c.wantIn, in) << c.in << " " << c.out;
        EXPECT_EQ(c.wantOut, out) << c.in << " " << c.out;
        ASSERT_EQ(1, trims.count());
        EXPECT_FALSE(trims[0][2].toBool());
    }
    // A null material changes nothing.
    bar.UpdatePreviewAssetInfo(nullptr, 0, 500, 0, 100);
    EXPECT_EQ(10000, bar.Duration());

    // Trim-in at or after trim-out moves trim-out to the end; trim-out at or
    // before trim-in moves trim-in to the start.
    int64_t in = 0, out = 0;
    bar.OnUpdatePreviewAssetCurrentTime(8000);
    bar.SetPreviewAssetTrimInByCurrentTime();
    bar.GetPreviewAssetTrimPos(in, out);
    EXPECT_EQ(8000, in);
    EXPECT_EQ(10000, out);
    bar.OnUpdatePreviewAssetCurrentTime(5000);
    bar.SetPreviewAssetTrimOutByCurrentTime();
    bar.GetPreviewAssetTrimPos(in, out);
    EXPECT_EQ(0, in);
    EXPECT_EQ(5000, out);
    QSignalSpy trims(&bar, &BAssetPreviewControlWidget::SignalPreviewAssetTrimPosChanged);
    bar.ResetPreviewAssetTrim();
    ASSERT_EQ(1, trims.count());
    EXPECT_EQ(0, trims[0][0].toLongLong());
    EXPECT_EQ(10000, trims[0][1].toLongLong());
    EXPECT_TRUE(trims[0][2].toBool());

    // The length box: mm:ss under an hour.
    bar.show();
    bar.grab();
    QRect box;
    EXPECT_EQ(QStringLiteral("00:10"), bar.GetTrimTime(box));
    EXPECT_EQ(28, box.width());
}

TEST(PreviewTrimBar, HandlesStopShortOfEachOtherAndAtTheEnds)
{
    kivotest::App();
    BAssetPreviewControlWidget bar;
    bar.resize(840, 56);  // 800 px for 10 s: 0.08 px/ms
    bar.show();
    AssetItemInfo item;
    bar.UpdatePreviewAssetInfo(&item, 0, 10000, 0, 10000);
    bar.grab();
    const int y = bar.RulerRect().top() + 16;
    // The left handle dragged far past the right one stops 33 ms short.
    Drag(&bar, QPoint(16, y), QPoint(900, y));
    int64_t in = 0, out = 0;
    bar.GetPreviewAssetTrimPos(in, out);
    EXPECT_NEAR(10000 - BAssetPreviewControlWidget::kMinSpanMs, in, 13);
    EXPECT_EQ(10000, out);
    bar.ResetPreviewAssetTrim();
    bar.grab();
    // The right handle dragged before the ruler's start stops 33 ms after trim-in.
    Drag(&bar, QPoint(qRound(bar.XOfTime(10000)) + 4, y), QPoint(-50, y));
    bar.GetPreviewAssetTrimPos(in, out);
    EXPECT_EQ(0, in);
    EXPECT_NEAR(BAssetPreviewControlWidget::kMinSpanMs, out, 13);
}

class PreviewStripTest : public MonitorFixture {
protected:
    void TearDown() override
    {
        if (timeline && timeline->IsPreviewing())
            timeline->ExitPreview();
        MonitorFixture::TearDown();
    }
    BPlayerPanelAssetPreviewWidget* Strip() const { return body->AssetPreviewPanel(); }
    // The material record holds a pixmap: it is made once the application is.
    void Preview(const QString& path, AssetItemType type, long long duration)
    {
        if (!held)
            held.reset(new AssetItemInfo);
        AssetItemInfo& item = *held;
        item.itemType = type;
        item.srcPath = path;
        item.displayName = QFileInfo(path).fileName();
        item.itemName = item.displayName;
        item.duration = duration;
        timeline->OnAssetPreview(&item);
        // The file opens on the engine's thread.
        QElapsedTimer wait;
        wait.start();
        while (!timeline->PreviewClip() && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        timeline->Stop(false);
    }
    std::unique_ptr<AssetItemInfo> held;
};

TEST_F(PreviewStripTest, HandleDragsChooseTheRangeThatDragsOut)
{
    ShowPanel();
    const QString video = Video(QStringLiteral("640x360"), 10);
    ASSERT_FALSE(video.isEmpty());
    Preview(video, assetItemTypeLocalVideo, 10000);
    ASSERT_TRUE(Strip()->isVisible());
    BAssetPreviewControlWidget* trim = Strip()->TrimBar();
    // The frame strip arrives from the pool.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Strip()->Picture()->Picture().isNull(); }, 20000));
    trim->repaint();
    const int y = trim->RulerRect().top() + 16;
    QSignalSpy trims(Strip(), &BPlayerPanelAssetPreviewWidget::SignalPreviewAssetTrimChanged);
    Drag(trim, QPoint(qRound(trim->XOfTime(0)) - 4, y), QPoint(qRound(trim->XOfTime(2000)) - 4, y));
    trim->repaint();
    Drag(trim, QPoint(qRound(trim->XOfTime(trim->Duration())) + 4, y), QPoint(qRound(trim->XOfTime(7000)) + 4, y));
    EXPECT_NEAR(2000, Strip()->TrimIn(), 33);
    EXPECT_NEAR(7000, Strip()->TrimOut(), 33);
    ASSERT_FALSE(trims.isEmpty());
    EXPECT_TRUE(trims.last()[2].toBool());
    EXPECT_TRUE(bar->ResetTrimButton()->isEnabled());

    // Pressing on the ruler and moving past the start-drag distance drags the
    // range out: the record holds the range and the source "player".
    BAssetInfo dragged;
    bool resolved = false;
    BPlayerPanelAssetPreviewWidget::SetDragRunner([&](QDrag* drag) {
        const QByteArray token = drag->mimeData()->data(QLatin1String(BMaterialMime::kDrag));
        QVariant payload;
        resolved = kivo::DragPayloadRegistry::Resolve(token, &payload);
        dragged = payload.value<BAssetInfo>();
        EXPECT_FALSE(drag->dragCursor(Qt::MoveAction).isNull());
        drag->deleteLater();
    });
    const QPoint from(qRound(trim->XOfTime(4500)), y);
    SendMouse(trim, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(trim, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 10, 0), Qt::LeftButton);
    SendMouse(trim, QEvent::MouseButtonRelease, from, Qt::NoButton);
    BPlayerPanelAssetPreviewWidget::SetDragRunner(nullptr);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(Strip()->TrimIn(), dragged.properties.value(BMaterialMime::kTrimIn).toLongLong());
    EXPECT_EQ(Strip()->TrimOut(), dragged.properties.value(BMaterialMime::kTrimOut).toLongLong());
    EXPECT_EQ(QStringLiteral("player"), dragged.properties.value(BMaterialMime::kDragSource).toString());
    EXPECT_EQ(video, dragged.srcPath);
    panel->grab().save(kivotest::ArtifactDir("monitor") + "/preview_strip_video.png");
}

TEST_F(PreviewStripTest, WaveformOfSilenceThenToneHasBarsOnlyOnTheRight)
{
    ShowPanel();
    const QString audio = kivotest::MediaFolder() + QStringLiteral("/silence-tone.wav");
    ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono:d=1", "-f", "lavfi", "-i",
                                  "sine=f=440:r=44100:d=1", "-filter_complex", "[0:a][1:a]concat=n=2:v=0:a=1", audio}));
    Preview(audio, assetItemTypeLocalAudio, 2000);
    ASSERT_TRUE(Strip()->isVisible());
    const preview::BAssetPreviewWidget* picture = Strip()->Picture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture->Picture().isNull(); }, 20000));
    const QImage image = picture->Picture();
    // Columns holding the lowest band's colour.
    const QRgb low = QColor(QStringLiteral("#3b5174")).rgb();
    int left = 0, right = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool bar = false;
        for (int y = 0; y < image.height() && !bar; ++y)
            bar = (image.pixel(x, y) & 0xFFFFFF) == (low & 0xFFFFFF);
        if (bar)
            (x < image.width() / 2 - 4 ? left : right) += 1;
    }
    EXPECT_EQ(0, left);
    EXPECT_GT(right, image.width() / 8);
    panel->grab().save(kivotest::ArtifactDir("monitor") + "/preview_strip_audio.png");
}

TEST_F(PreviewStripTest, MaterialWithoutLengthShowsNoStrip)
{
    ShowPanel();
    const QString video = Video(QStringLiteral("640x360"), 2);
    Preview(video, assetItemTypeLocalVideo, 2000);
    ASSERT_NE(nullptr, timeline->PreviewClip());
    Strip()->UpdatePreviewAssetItemInfo(held.get(), 0, 0, timeline->PreviewClip(), 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Strip()->Picture()->Picture().isNull());
    EXPECT_FALSE(Strip()->Picture()->IsBuilding());
}

}  // namespace
