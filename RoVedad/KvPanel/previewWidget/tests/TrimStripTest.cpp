// The trim strip's rules without a player: handles that never cross, the
// one-frame minimum, clicks inside and outside the selection, and the fixed
// window of a locked strip.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

#include "BPreviewManager.h"
#include "BPreviewThumbListWidget.h"
#include "KvPreviewClipWidget.h"
#include "testsupport/KvTestApp.h"

namespace {

class TrimStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kivotest::App();
        qRegisterMetaType<BPreviewOperation>("BPreviewOperation");
        strip.mWidgetWidth = 448;
        strip.mDuration = 10000000;
        strip.mTrimIn = 0;
        strip.mTrimOut = 10000000;
        strip.mFilePath = QStringLiteral("/nonexistent.mp4");
        strip.resize(448, 50);
        strip.setInit();
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        hand = strip.handWidget();
    }
    void Drag(QPoint from, int toX)
    {
        QTest::mousePress(hand, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(toX, from.y()), hand->mapToGlobal(QPoint(toX, from.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hand, &move);
        QTest::mouseRelease(hand, Qt::LeftButton, Qt::NoModifier, QPoint(toX, from.y()));
    }
    struct AppFirst {
        AppFirst() { kivotest::App(); }
    } appFirst;  // before the widget
    KvPreviewClipWidget strip;
    BPreviewHandWidget* hand = nullptr;
};

TEST_F(TrimStripTest, HandlesStopShortAndKeepOneFrame)
{
    EXPECT_EQ(0, hand->curInX());
    EXPECT_EQ(444, hand->curOutX());
    QSignalSpy reports(&strip, &KvPreviewClipWidget::sigSelectRangeChanged);

    // The left handle dragged into the right one stops a pixel short while
    // moving; the release widens the selection to one frame.
    QTest::mousePress(hand, Qt::LeftButton, Qt::NoModifier, QPoint(2, 25));
    QMouseEvent move(QEvent::MouseMove, QPointF(447, 25), hand->mapToGlobal(QPoint(447, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hand, &move);
    EXPECT_EQ(hand->curOutX() - 5, hand->curInX());
    QTest::mouseRelease(hand, Qt::LeftButton, Qt::NoModifier, QPoint(447, 25));
    const int minimum = static_cast<int>(std::ceil(BPreviewManager::getInstance()->pixPerMsec() * 33333));
    EXPECT_EQ(hand->curOutX() - 4 - minimum, hand->curInX());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(previewOperationInReleased, reports.last().at(4).value<BPreviewOperation>());
    EXPECT_EQ(hand->segment().trimIn, std::llround(hand->curInX() / BPreviewManager::getInstance()->pixPerMsec()));
}

TEST_F(TrimStripTest, ClicksSeekOnlyInsideTheSelection)
{
    Drag(QPoint(2, 25), 100);  // in point at 100
    QSignalSpy reports(&strip, &KvPreviewClipWidget::sigSelectRangeChanged);
    QTest::mouseClick(hand, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    EXPECT_EQ(0, reports.count());
    QTest::mouseClick(hand, Qt::LeftButton, Qt::NoModifier, QPoint(200, 25));
    ASSERT_EQ(1, reports.count());
    EXPECT_EQ(196, reports.first().at(0).toInt());  // axis pixels: the column less the handle
    EXPECT_EQ(previewOperationSeek, reports.first().at(4).value<BPreviewOperation>());
}

TEST_F(TrimStripTest, LockedVideoStripShowsAFixedWindowOverAScrollingRow)
{
    strip.mDurationLock = true;
    strip.mTrimIn = 0;
    strip.mTrimOut = 2000000;
    strip.setInit();
    EXPECT_EQ(112, hand->curInX());
    EXPECT_EQ(336, hand->curOutX());
    EXPECT_TRUE(hand->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Half the strip is the 2 s range: the 10 s row is 5 x 224 px long.
    EXPECT_EQ(1120, strip.totalWidth());
    BPreviewThumbListWidget* list = strip.thumbList();
    ASSERT_GE(list->count(), 3);
    EXPECT_EQ(QSize(112, 50), list->item(0)->sizeHint());
    EXPECT_EQ(QSize(112, 50), list->item(list->count() - 1)->sizeHint());
    EXPECT_EQ(1120 / 56, list->thumbItems().size());
}

}  // namespace
