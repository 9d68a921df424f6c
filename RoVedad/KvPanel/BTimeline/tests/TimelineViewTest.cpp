// The timeline view's frame: zoom and scrolling, the wheel, the ruler, the
// overlay's needles and the switches, driven on the real widget.
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "BTimeLineRuler.h"
#include "BTimeLineWidgetButton.h"
#include "BTimelineWidgetPainterHelper.h"
#include "BTrackWidget.h"
#include "KvLocalSettings.h"
#include "KvShortCutManager.h"
#include "TimelineFixture.h"
#include "ToolTips.h"

using namespace timeline_test;

namespace {

// 40 s of a small test picture ("v40.mp4").
QString Video40()
{
    const QString path = MediaDir() + QStringLiteral("v40.mp4");
    if (!QFile::exists(path)) {
        bridge_test::Ffmpeg("-f lavfi -i testsrc2=size=160x90:rate=30:duration=40 -c:v libx264 -preset ultrafast "
                            "-pix_fmt yuv420p '" +
                            path.toStdString() + "'");
    }
    return path;
}

void Wheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers mods)
{
    const QPointF pos(100, 30);
    QWheelEvent event(pos, target->mapToGlobal(pos.toPoint()), QPoint(), angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

class TimelineViewTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        KvShortCutManager::Instance()->preinstall_shortcut_type = KvShortCutManager::Kivo;
    }
    // A 40 s timeline in a 1080-pixel scroll area at the full view.
    void FullView40()
    {
        widget->resize(1080, 600);
        BAssetInfo asset = Asset(Video40(), 1);
        asset.duration = 40000;
        asset.width = 160;
        asset.height = 90;
        ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(asset, 0));
        Settle(200);
        ASSERT_EQ(1080, widget->scrollArea()->width());
        widget->on_btn_expandAll_clicked();
        widget->updateBtnStateSyn();
    }
    QSlider* slider() const { return widget->rulerSlider(); }
    int NeedleScreenX() const
    {
        return static_cast<int>(qRound64(timeline->GetTimelineCurPos() * timeline->GetCurPixPerMsecond())) -
               widget->scrollArea()->horizontalScrollBar()->value() + 80;
    }
};

}  // namespace

TEST_F(TimelineViewTest, FullViewSetsTheZoomRangeFromTheContentSpan)
{
    FullView40();
    EXPECT_EQ(60000, widget->contentDurationMs());
    EXPECT_EQ(16666, slider()->minimum());
    EXPECT_EQ(1799999, slider()->maximum());
    EXPECT_EQ(17833, slider()->singleStep());
    EXPECT_EQ(16666, slider()->value());
    EXPECT_NEAR(0.016666, timeline->GetCurPixPerMsecond(), 1e-9);
    EXPECT_TRUE(slider()->isEnabled());
}

TEST_F(TimelineViewTest, NarrowScrollAreaStillGivesAPositiveZoom)
{
    FullView40();
    widget->scrollArea()->setFixedWidth(60);
    Settle(50);
    widget->on_btn_expandAll_clicked();
    EXPECT_GE(slider()->minimum(), 1);
    EXPECT_GT(timeline->GetCurPixPerMsecond(), 0);
    const QPair<long long, long long> range = timeline->GetVisibleTimeRange();
    EXPECT_LE(range.first, range.second);
}

TEST_F(TimelineViewTest, AFullViewFittedWhileNarrowIsFittedAgainWhenTheViewWidens)
{
    // As in the main window, where a draft may be read before the splitter
    // has given the timeline its width.
    FullView40();
    widget->resize(100, 600);
    Settle(50);
    widget->on_btn_expandAll_clicked();
    ASSERT_LT(timeline->GetCurPixPerMsecond(), 0.01);
    widget->resize(1080, 600);
    Settle(50);
    EXPECT_EQ(16666, slider()->value());
    EXPECT_NEAR(0.016666, timeline->GetCurPixPerMsecond(), 1e-9);

    // A zoom the user chose stays when the view is resized.
    widget->on_bigSlider_clicked();
    const double chosen = timeline->GetCurPixPerMsecond();
    widget->resize(1300, 600);
    Settle(50);
    EXPECT_DOUBLE_EQ(chosen, timeline->GetCurPixPerMsecond());
}

TEST_F(TimelineViewTest, WheelScrollsAndAltWheelZoomsAsX11SendsIt)
{
    FullView40();
    widget->BigSlider(60);
    Settle(50);
    QScrollBar* bar = widget->scrollArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    bar->setValue(500);
    // A plain notch over the tracks scrolls sideways by its delta.
    Wheel(list()->viewport(), QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(620, bar->value());
    // X11 turns Alt+wheel into a horizontal delta; it still zooms one step.
    const int before = slider()->value();
    Wheel(list()->viewport(), QPoint(120, 0), Qt::AltModifier);
    EXPECT_EQ(before + slider()->singleStep(), slider()->value());
    Wheel(widget->ruler(), QPoint(-120, 0), Qt::AltModifier);
    EXPECT_EQ(before, slider()->value());
}

TEST_F(TimelineViewTest, ZoomKeepsTheNeedleInPlace)
{
    FullView40();
    timeline->SetCurPos(20000, true);
    widget->BigSlider(3);
    widget->scrollArea()->horizontalScrollBar()->setValue(widget->scrollArea()->horizontalScrollBar()->maximum() / 3);
    widget->UpdateScrollView();
    const int x = NeedleScreenX();
    ASSERT_GT(x, 80);
    for (int step = 0; step < 10; ++step) {
        widget->BigSlider(1);
        EXPECT_NEAR(x, NeedleScreenX(), 1) << step;
    }
}

TEST_F(TimelineViewTest, RulerAndNeedlesAtATenthPixelPerMs)
{
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    Settle(200);
    timeline->SetCurPixPerMSecond(0.1);
    widget->UpdateScrollView();
    widget->scrollArea()->horizontalScrollBar()->setValue(0);
    widget->slot_scrollAreaHorizontalScrollBar_valueChanged();
    BTimeLineRuler* ruler = widget->ruler();
    EXPECT_EQ(60, ruler->Unit());
    EXPECT_EQ(10, ruler->Subdivisions());
    QStringList labels;
    for (const BTimeLineRuler::UnitData& tick : ruler->Ticks()) {
        if (!tick.text.isEmpty()) {
            labels << tick.text;
        }
    }
    ASSERT_GE(labels.size(), 4);
    EXPECT_EQ((QStringList{"00:00", "00:02", "00:04", "00:06"}), labels.mid(0, 4));
    EXPECT_DOUBLE_EQ(80.0, ruler->Ticks().first().pos);
    const QImage scale = ruler->grab().toImage();
    EXPECT_TRUE(scale.save(kivotest::ArtifactDir("timeline") + "/ruler.png"));
    EXPECT_GT(qGray(scale.pixel(80, 5)), qGray(scale.pixel(90, 5)) + 30) << "the 00:00 tick stands at x = 80";

    // The play needle is drawn at qRound(t * p) - s + 80.
    timeline->SetCurPos(4567, false);
    widget->scrollArea()->horizontalScrollBar()->setValue(40);
    Settle(50);
    const int x = qRound(timeline->GetTimelineCurPos() * 0.1) - widget->scrollArea()->horizontalScrollBar()->value() + 80;
    QImage overlay(widget->painterHelper()->size(), QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    widget->painterHelper()->render(&overlay);
    EXPECT_TRUE(widget->grab().toImage().save(kivotest::ArtifactDir("timeline") + "/timeline-view.png"));
    EXPECT_EQ(255, qAlpha(overlay.pixel(x, 100)));
    EXPECT_EQ(0, qAlpha(overlay.pixel(x + 3, 100)));
}

TEST_F(TimelineViewTest, NeedleDragSeeksOnlyToFrameTimes)
{
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    Settle(200);
    timeline->SetCurPixPerMSecond(0.1);
    widget->UpdateScrollView();
    widget->scrollArea()->horizontalScrollBar()->setValue(0);
    timeline->SetCurPos(1000, true);
    BTimeLineRuler* ruler = widget->ruler();
    QSignalSpy seeks(timeline.data(), &BTimeline::sigCurPos);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(180, 10));
    ASSERT_TRUE(ruler->needleSelected());
    for (int x = 181; x < 600; x += 7) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), ruler->mapToGlobal(QPoint(x, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
    }
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(599, 10));
    EXPECT_FALSE(ruler->needleSelected());
    ASSERT_GT(seeks.count(), 10);
    for (const QList<QVariant>& seek : seeks) {
        const long long t = seek.at(0).toLongLong();
        const long long frame = qRound64(t * 0.03);
        EXPECT_EQ(t, static_cast<long long>(frame / 0.03)) << t;
    }
}

TEST_F(TimelineViewTest, HoverSweepSeeksAtMostEveryTenthOfASecond)
{
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    Settle(200);
    widget->Config()->sethoverNeedleSwitch(true);
    timeline->SetCurPixPerMSecond(0.1);
    widget->scrollArea()->horizontalScrollBar()->setValue(0);
    QCursor::setPos(list()->mapToGlobal(QPoint(400, list()->height() / 2)));
    Settle(50);
    QSignalSpy seeks(timeline.data(), &BTimeline::sigHoverPos);
    QElapsedTimer clock;
    clock.start();
    long long t = 200;
    while (clock.elapsed() < 1000) {
        t += 10;
        emit list()->signalHoverNeedlePointChange(t);
        Pump([] { return false; }, 5);
    }
    EXPECT_GE(seeks.count(), 1);
    EXPECT_LE(seeks.count(), 11);
}

TEST_F(TimelineViewTest, SwitchesStartFromTheSettings)
{
    widget.reset();
    KvLocalSettings(QStringLiteral("TimeLine")).setValue(QStringLiteral("settingAdsorbSwitch"), false);
    KvLocalSettings(QStringLiteral("TimeLine")).setValue(QStringLiteral("settingHoverLine"), false);
    widget = std::make_unique<BTimelineWidget>();
    EXPECT_FALSE(widget->adsorbSwitch()->isChecked());
    EXPECT_EQ("open adsorb", widget->adsorbTip()->Text());
    EXPECT_FALSE(widget->Config()->adsorb());
    EXPECT_FALSE(widget->hoverLineSwitch()->isChecked());
    EXPECT_EQ("open preview line", widget->hoverLineTip()->Text());
    EXPECT_FALSE(widget->Config()->hoverNeedleSwitch());
    EXPECT_TRUE(widget->magnetSwitch()->isChecked());

    // Clicking snapping on writes the setting and names the next click.
    widget->show();
    QTest::mouseClick(widget->adsorbSwitch(), Qt::LeftButton);
    EXPECT_TRUE(widget->Config()->adsorb());
    EXPECT_EQ("close adsorb", widget->adsorbTip()->Text());
    EXPECT_TRUE(KvLocalSettings(QStringLiteral("TimeLine")).value(QStringLiteral("settingAdsorbSwitch")).toBool());
    widget->magnetSwitch()->click();
    EXPECT_FALSE(widget->Config()->magnet());
    EXPECT_EQ("Turn Auto Magnet On", widget->magnetTip()->Text());
    KvLocalSettings(QStringLiteral("TimeLine")).setValue(QStringLiteral("settingHoverLine"), true);
}

TEST_F(TimelineViewTest, ToolSelectorSwitchesModes)
{
    BTimeLineWidgetCombobox* selector = widget->arrowButton();
    QSignalSpy modes(selector, &BTimeLineWidgetCombobox::signalModeChange);
    selector->setMode(2);
    EXPECT_EQ(0, modes.count());
    selector->setMode(1);
    EXPECT_TRUE(widget->Config()->splitMode());
    selector->showMenu();
    ASSERT_TRUE(selector->menu());
    const QList<QPushButton*> entries = selector->menu()->findChildren<QPushButton*>("button");
    ASSERT_EQ(2, entries.size());
    EXPECT_EQ("select", entries[0]->findChild<QLabel*>("buttonLabel")->text());
    EXPECT_EQ("split", entries[1]->findChild<QLabel*>("buttonLabel")->text());
    entries[0]->click();
    EXPECT_EQ((QList<QVariant>{1}), modes.at(0));
    EXPECT_EQ((QList<QVariant>{0}), modes.at(1));
    EXPECT_FALSE(widget->Config()->splitMode());
}
