// The monitor's small widgets: the time label's fields, the time slider's
// scale and its press/drag/release reports, the title bar's transient text,
// and the aspect menu rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QtTest/QtTest>

#include "BAspectRatioWidget.h"
#include "BMonitorResources.h"
#include "BPlayerPanelTitleWidget.h"
#include "BPlayerTimeLabel.h"
#include "BTimeProgressSlider.h"
#include "testsupport/KvTestApp.h"

namespace {

// Pixels of the label's colours in a rendering of it.
int CountColour(QWidget* w, const QColor& colour)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

TEST(MonitorWidgets, TimeLabelPaintsFourFieldsOrNothing)
{
    kivotest::App();
    struct Case {
        const char* text;
        bool painted;
    };
    for (const Case& c : {Case{"00:01:02:15", true}, Case{"1:2:3", false}, Case{"1:2:3:4:5", false}}) {
        BPlayerTimeLabel label(QString::fromLatin1(c.text), BPlayerTimeLabel::TimeLabelCurrent);
        label.resize(206, 32);
        label.setStyleSheet(QStringLiteral("background: black;"));
        EXPECT_EQ(c.painted, CountColour(&label, QColor(255, 100, 144)) > 0) << c.text;
        EXPECT_TRUE(label.text().isEmpty());
        EXPECT_EQ(QString::fromLatin1(c.text), label.timeText());
    }
}

class TimeSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kivotest::App();
        slider.resize(200, 18);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    QPoint Handle()
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.value();
        option.sliderValue = slider.value();
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
    }
    struct AppFirst {
        AppFirst() { kivotest::App(); }
    } appFirst;  // before the widget
    BTimeProgressSlider slider;
};

TEST_F(TimeSliderTest, ScaleAndRangeRules)
{
    slider.SetTimeRange(0, 60000);
    EXPECT_EQ(0, slider.minimum());
    EXPECT_EQ(2000000, slider.maximum());
    slider.SetTimeValue(30000);
    EXPECT_EQ(1000000, slider.value());
    EXPECT_EQ(30000, slider.PositionToTime(slider.TimeToPosition(30000)));

    slider.SetTimeRange(5000, 20000);
    slider.SetTimeRange(0, 30000);  // 0 keeps the minimum
    EXPECT_EQ(5000, slider.MinimumTime());
    EXPECT_EQ(30000, slider.MaximumTime());
    slider.SetTimeRange(-1, 0);  // neither changes
    EXPECT_EQ(5000, slider.MinimumTime());
    EXPECT_EQ(30000, slider.MaximumTime());
}

TEST_F(TimeSliderTest, HandleDragAndClickBesideReportTimes)
{
    slider.SetTimeRange(0, 20000);
    slider.SetTimeValue(0);
    QSignalSpy pressed(&slider, &BTimeProgressSlider::sliderPressed);
    QSignalSpy changed(&slider, &BTimeProgressSlider::sliderValueChanged);
    QSignalSpy moving(&slider, &BTimeProgressSlider::sliderValueMoving);

    const QPoint handle = Handle();
    // Times under the mouse are truncated: 9999.99 ms reads 9999.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, handle);
    ASSERT_EQ(1, pressed.count());
    EXPECT_TRUE(pressed.last().at(0).toBool());
    EXPECT_EQ(0, pressed.last().at(1).toLongLong());
    EXPECT_EQ(0, changed.count());
    QMouseEvent move(QEvent::MouseMove, QPointF(100, handle.y()), slider.mapToGlobal(QPoint(100, handle.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    ASSERT_EQ(1, moving.count());
    EXPECT_NEAR(10000, moving.last().first().toLongLong(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, handle.y()));
    ASSERT_EQ(1, changed.count());
    EXPECT_NEAR(10000, changed.last().first().toLongLong(), 1);
    EXPECT_FALSE(pressed.last().at(0).toBool());
    EXPECT_NEAR(10000, pressed.last().at(1).toLongLong(), 1);

    // A click beside the handle reports the press point, then the release.
    pressed.clear();
    changed.clear();
    moving.clear();
    slider.SetTimeValue(0);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, handle.y()));
    ASSERT_EQ(1, changed.count());
    EXPECT_NEAR(15000, changed.last().first().toLongLong(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, handle.y()));
    EXPECT_EQ(2, changed.count());
    EXPECT_EQ(0, moving.count());
    EXPECT_EQ(2, pressed.count());
}

TEST(MonitorWidgets, TitleBarRotationTextClearsAfterTheLastCall)
{
    kivotest::App();
    BPlayerPanelTitleWidget title;
    title.resize(500, 32);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    for (int i = 0; i < 4; ++i) {
        title.SetRotationText(QStringLiteral("Rotate: %1").arg(i * 10));
        QTest::qWait(100);
        EXPECT_FALSE(title.TitleText().isEmpty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return title.TitleText().isEmpty(); }, 1000));

    const QString longTitle(200, QLatin1Char('x'));
    title.SetTitleText(longTitle);
    EXPECT_TRUE(title.TitleLabel()->text().contains(QChar(0x2026)));
    title.resize(2400, 32);
    QCoreApplication::processEvents();
    EXPECT_EQ(longTitle, title.TitleLabel()->text());
    title.ShowButtons();
    EXPECT_TRUE(title.TitleLabel()->isHidden());
    EXPECT_FALSE(title.RestoreButton()->isHidden());
}

TEST(MonitorWidgets, AspectRowsPlaceTheirPartsAndSelectAlone)
{
    kivotest::App();
    kivo::InitMonitorResources();
    BWidgetAction first(QStringLiteral(":/res/svg/monitor/btn_select.svg"), QStringLiteral("16:9"),
                        QStringLiteral(":/res/svg/monitor/16x9.svg"));
    BWidgetAction second(QString(), QStringLiteral("1:1"), QStringLiteral(":/res/svg/monitor/1x1.svg"));
    BAspectRatioWidget* row = first.Row();
    EXPECT_EQ(QStringLiteral("KvWidget"), row->objectName());
    EXPECT_EQ(QSize(176, 32), row->size());
    EXPECT_EQ(QRect(8, 8, 16, 16), row->LeftLabel()->geometry());
    EXPECT_EQ(QRect(32, 9, 77, 14), row->TextLabel()->geometry());
    EXPECT_EQ(QRect(148, 4, 24, 24), row->RightLabel()->geometry());
    EXPECT_FALSE(row->LeftLabel()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(row->LeftLabel()->isHidden());

    first.SetSelected(true);
    second.SetSelected(true);
    EXPECT_FALSE(first.Row()->LeftLabel()->isHidden());  // selecting one leaves the other
    EXPECT_TRUE(second.Row()->LeftLabel()->pixmap(Qt::ReturnByValue).isNull());
    row->SetLeftIcon(QString());  // an empty path keeps the picture
    EXPECT_FALSE(row->LeftLabel()->pixmap(Qt::ReturnByValue).isNull());
}

}  // namespace
