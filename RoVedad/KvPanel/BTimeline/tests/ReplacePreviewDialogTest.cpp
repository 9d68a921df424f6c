// The replace preview dialog on its own: where it opens, what closes it, and
// which trim-in it reports for each kind of material.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "TimelineFixture.h"
#include "trackrules/BReplacePreviewDialog.h"

using namespace timeline_test;

namespace {

class ReplacePreviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 150, 1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dialog = new BReplacePreviewDialog(window.get());
    }
    void TearDown() override { window.reset(); }

    // The dialog is the window's child.
    std::unique_ptr<QWidget> window;
    BReplacePreviewDialog* dialog = nullptr;
};

TEST_F(ReplacePreviewDialogTest, OpensCentredAndClosesOnlyByItsButtons)
{
    dialog->loadResource(assetItemTypeLocalVideo, Video(), 2000, 5000);
    QSignalSpy closed(dialog, &BReplacePreviewDialog::signalClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Centred by its size hint: off by half of what the real size differs.
    const QPoint off = dialog->mapToGlobal(dialog->rect().center()) - window->mapToGlobal(window->rect().center());
    const QSize slack = dialog->size() - dialog->sizeHint();
    EXPECT_LE(std::abs(off.x()), 2 + std::abs(slack.width()));
    EXPECT_LE(std::abs(off.y()), 2 + std::abs(slack.height()));

    QTest::keyClick(dialog, Qt::Key_Escape);
    Settle(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(closed.isEmpty());

    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(1, closed.size());
    EXPECT_FALSE(closed.last().at(0).toBool());

    dialog->show();
    dialog->findChild<QPushButton*>(QStringLiteral("replaceButton"))->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(2, closed.size());
    EXPECT_TRUE(closed.last().at(0).toBool());
    EXPECT_TRUE(dialog->replaced());
}

TEST_F(ReplacePreviewDialogTest, OnlyAVideoReportsItsTrimIn)
{
    dialog->loadResource(assetItemTypeLocalVideo, Video(), 2000, 5000);
    EXPECT_EQ(2000, dialog->GetTrimIn());
    dialog->loadResource(assetItemTypeLocalImage, Video(), 2000, 5000);
    EXPECT_EQ(0, dialog->GetTrimIn());
    EXPECT_EQ(5000 * 1000, dialog->GetTrimOut());
}

}  // namespace
