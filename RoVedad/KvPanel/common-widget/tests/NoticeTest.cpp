// Toasts, the reminder box, the process notice, loading indicators and
// tool tips.
#include "CKvReminderWidget.h"
#include "KvLoadingWidget.h"
#include "KvWidgetUtils.h"
#include "ToolTips.h"
#include "WidgetTestSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Milliseconds until the guarded widget is gone (or -1 after limitMs).
template <typename T>
qint64 msUntilGone(const QPointer<T>& p, const QElapsedTimer& since, int limitMs)
{
    while (p && since.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(5);
    }
    return p ? -1 : since.elapsed();
}

}  // namespace

TEST(CKvReminderWidget, OneToastPerEntryPointSizedAndTimedByItsLines)
{
    wtest::Host host(800, 600);
    auto* container = new QWidget(&host.window);
    container->setGeometry(100, 100, 400, 300);
    container->show();

    QPointer<CKvReminderWidget> first = CKvReminderWidget::Show("First", &host.window);
    QSignalSpy firstClosed(first.data(), &CKvReminderWidget::SendCloseSignal);
    QPointer<CKvReminderWidget> other = CKvReminderWidget::ShowAtContainerCenter("Elsewhere", container, nullptr);
    QElapsedTimer oneLine;
    oneLine.start();
    QPointer<CKvReminderWidget> second = CKvReminderWidget::Show("Second", &host.window, "Line two");
    QElapsedTimer twoLines;
    twoLines.start();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(firstClosed.count(), 1);
    ASSERT_FALSE(second.isNull());
    ASSERT_FALSE(other.isNull());  // the other entry point keeps its toast

    EXPECT_EQ(second->height(), 55);
    EXPECT_EQ(other->height(), 32);
    EXPECT_EQ(second->findChildren<QLabel*>("ptextlabel").size(), 2);
    EXPECT_NE(second->findChild<QWidget*>("remidnerWidget"), nullptr);
    EXPECT_TRUE(second->windowFlags() & Qt::WindowStaysOnTopHint);
    // Centred over the parent's window.
    const QRect win = host.window.geometry();
    EXPECT_EQ(second->pos(), QPoint(host.window.pos().x() + win.width() / 2 - second->width() / 2,
                                    host.window.pos().y() + win.height() / 2 - 55 / 2));
    // Over the container: horizontally centred, top edge at its middle.
    EXPECT_EQ(other->pos(), container->mapToGlobal(QPoint(200 - other->sizeHint().width() / 2, 150)));
    wtest::Screenshot(second, "toast_two_lines");

    const qint64 oneGone = msUntilGone(other, oneLine, 3000);
    EXPECT_NEAR(oneGone, 2000, 150);
    const qint64 twoGone = msUntilGone(second, twoLines, 5000);
    EXPECT_NEAR(twoGone, 4000, 150);
}

TEST(CKvReminderBox, ClosesAfterItsShowingTime)
{
    wtest::Host host;
    QPointer<CKvReminderBox> box = new CKvReminderBox("Saved", &host.window);
    QSignalSpy closed(box.data(), &CKvReminderBox::signalReminderBoxClosed);
    box->SetShowTime(300);
    QElapsedTimer t;
    t.start();
    box->Show();
    EXPECT_TRUE(box->isVisible());
    const qint64 gone = msUntilGone(box, t, 2000);
    EXPECT_GE(gone, 290);
    EXPECT_EQ(closed.count(), 1);
}

TEST(CKvProcessWidget, StaysUntilClosedByItsOwner)
{
    wtest::Host host;
    QPointer<CKvProcessWidget> notice = new CKvProcessWidget("Adding material...", &host.window);
    notice->show();
    QTest::qWait(50);
    EXPECT_FALSE(notice.isNull());
    EXPECT_EQ(notice->height(), 32);
    wtest::Screenshot(notice, "process_notice");
    notice->closeFrame();
    EXPECT_FALSE(notice.isNull());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notice.isNull());
}

TEST(KvLoadingWidget, TurnsInFiveDegreeStepsAtMostOncePerDisplayFrame)
{
    wtest::Host host;
    auto* loading = new KvLoadingWidget(&host.window);
    loading->setTimeInterval(2);
    EXPECT_EQ(loading->timeInterval(), KvLoadingWidget::kMinInterval);
    loading->setTimeInterval(20);
    EXPECT_EQ(loading->timeInterval(), 20);
    loading->setTimeInterval(14);
    EXPECT_EQ(loading->timeInterval(), KvLoadingWidget::kMinInterval);

    for (int i = 0; i < 72; ++i)
        loading->updatePixmap();
    EXPECT_EQ(loading->angle(), 360);
    loading->updatePixmap();
    EXPECT_EQ(loading->angle(), 0);

    // Count the repaints of the picture while shown for a second.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    loading->pictureLabel()->installEventFilter(&counter);
    loading->setGeometry(0, 0, 200, 200);
    loading->show();
    QTest::qWait(100);
    counter.paints = 0;
    QElapsedTimer t;
    t.start();
    QTest::qWait(1000);
    const double perSecond = counter.paints * 1000.0 / t.elapsed();
    EXPECT_GT(counter.paints, 10);
    EXPECT_LE(perSecond, 62.0);
    EXPECT_EQ(loading->caption(), "loading");
    wtest::Screenshot(loading, "loading");

    loading->setLoading(false);
    const int angle = loading->angle();
    QTest::qWait(100);
    EXPECT_EQ(loading->angle(), angle);
    EXPECT_EQ(loading->caption(), "");
    loading->setLoading(true);
    QTest::qWait(100);
    EXPECT_NE(loading->angle(), angle);
    EXPECT_EQ(loading->caption(), "loading");
}

TEST(KvLocalLoadingWidget, ShowsHalfAtFirstAndCancelStopsTheImport)
{
    wtest::Host host;
    KvLocalLoadingWidget dialog(&host.window);
    EXPECT_EQ(dialog.progressBar()->value(), 50);
    EXPECT_TRUE(dialog.cancelButton()->isHidden());
    EXPECT_TRUE(dialog.closeButton()->isHidden());
    dialog.show();
    wtest::Screenshot(&dialog, "local_loading");
    dialog.setRange(0, 4);
    dialog.setValue(1);
    EXPECT_EQ(dialog.progressBar()->value(), 1);
    EXPECT_TRUE(dialog.isContinue());
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isContinue());
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ToolTips, LongTextWrapsAt450ShortcutsBecomeKeyCapsAndOnlyWebHelpOpens)
{
    wtest::Host host;
    auto* target = new QPushButton("Split", &host.window);
    target->setGeometry(100, 100, 80, 30);
    target->show();
    auto* tips = new ToolTips(target);
    tips->SetText("  " + QString("A rather long explanation of what this button does ").repeated(4) + "\n");
    tips->SetShortcuts({{Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Delete, Qt::NoModifier}});
    tips->SetHelpUrl(QUrl("file:///etc/passwd"));
    tips->ShowOnEnterTarget();
    ToolTipsWidget* bubble = tips->bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->objectName(), "toolTipsWidget");
    EXPECT_EQ(bubble->textLabel()->width(), 450);
    EXPECT_TRUE(bubble->textLabel()->wordWrap());
    EXPECT_FALSE(bubble->textLabel()->text().startsWith(' '));
    EXPECT_FALSE(bubble->textLabel()->text().endsWith('\n'));
    QStringList caps;
    for (QLabel* cap : bubble->findChildren<QLabel*>("shortcutLabel"))
        caps << cap->text();
    EXPECT_EQ(caps, QStringList({"Ctrl", "Shift", "B", "Delete"}));
    EXPECT_EQ(bubble->findChildren<QFrame*>("shortcutSeparator").size(), 1);
    // Centred under the target.
    EXPECT_EQ(bubble->pos(), target->mapToGlobal(QPoint(40 - bubble->sizeHint().width() / 2, 30)));
    wtest::Screenshot(bubble, "tooltip");

    QList<QUrl> opened;
    kivo::SetExternalUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    bubble->findChild<QPushButton*>("helpButton")->click();
    EXPECT_TRUE(opened.isEmpty());
    tips->Close();
    tips->SetHelpUrl(QUrl("https://example.com/help"));
    tips->ShowOnEnterTarget();
    tips->bubble()->findChild<QPushButton*>("helpButton")->click();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.com/help")}));
    kivo::SetExternalUrlOpener(nullptr);
    tips->Close();

    // A plain tip holds only its label; a hidden target never shows one.
    auto* plain = new ToolTips(target);
    plain->SetText("Short");
    plain->ShowOnEnterTarget();
    ASSERT_NE(plain->bubble(), nullptr);
    EXPECT_EQ(plain->bubble()->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(plain->bubble()->textLabel()->width(), plain->bubble()->textLabel()->sizeHint().width());
    plain->Close();
    target->hide();
    plain->ShowOnEnterTarget();
    EXPECT_EQ(plain->bubble(), nullptr);
}

TEST(ToolTips, HoverShowsAfter100msAndLeavingTargetAndBubbleClosesWithin250ms)
{
    wtest::Host host;
    auto* target = new QPushButton("Undo", &host.window);
    target->setGeometry(100, 100, 80, 30);
    target->show();
    auto* tips = new ToolTips(target);
    tips->SetText("Undo");

    QCursor::setPos(target->mapToGlobal(QPoint(40, 15)));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(tips->bubble(), nullptr);
    ASSERT_TRUE(kivotest::WaitFor([&] { return tips->bubble() != nullptr; }, 1000));
    QPointer<ToolTipsWidget> bubble = tips->bubble();

    // The pointer leaves without a Leave event reaching anyone: the poll
    // still closes it.
    QCursor::setPos(QPoint(1500, 900));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(kivotest::WaitFor([&] { return tips->bubble() == nullptr; }, 1000));
    EXPECT_LE(t.elapsed(), 250);

    // A text change while shown rebuilds the bubble in place.
    QCursor::setPos(target->mapToGlobal(QPoint(40, 15)));
    tips->ShowOnEnterTarget();
    ToolTipsWidget* old = tips->bubble();
    tips->SetText("Undo");
    EXPECT_EQ(tips->bubble(), old);
    tips->SetText("Undo the last edit");
    ASSERT_NE(tips->bubble(), nullptr);
    EXPECT_EQ(tips->bubble()->textLabel()->text(), "Undo the last edit");

    // Moving the window closes a hover tip.
    host.window.move(host.window.pos() + QPoint(20, 0));
    ASSERT_TRUE(kivotest::WaitFor([&] { return tips->bubble() == nullptr; }, 1000));
}

TEST(ToolFixedTips, StaysUntilClickedAndMovesWithItsWindow)
{
    wtest::Host host;
    auto* target = new QPushButton("Voice", &host.window);
    target->setGeometry(100, 100, 80, 30);
    target->show();
    auto* tips = new ToolFixedTips(target);
    tips->SetText("New voices");
    tips->SetPosY(4.7f);
    tips->SetBGColor("#FF6490");
    tips->ShowOnEnterTarget();
    tips->SetTextStyle("color: #222331;");
    ASSERT_NE(tips->bubble(), nullptr);
    EXPECT_EQ(tips->bubble()->textLabel()->styleSheet(), "color: #222331;");
    const QPoint at = tips->bubble()->pos();
    EXPECT_EQ(at.y(), target->mapToGlobal(QPoint(0, 34)).y());
    wtest::Screenshot(tips->bubble(), "fixed_tip");

    QCursor::setPos(QPoint(1500, 900));
    QTest::qWait(300);
    ASSERT_NE(tips->bubble(), nullptr);  // no hover rule

    QMoveEvent move(QPoint(130, 100), QPoint(100, 100));
    QApplication::sendEvent(&host.window, &move);
    EXPECT_EQ(tips->bubble()->pos(), at + QPoint(30, 0));

    QPointer<ToolFixedTipsWidget> bubble = tips->bubble();
    wtest::Press(bubble, QPoint(5, 10));
    EXPECT_EQ(tips->bubble(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
}
