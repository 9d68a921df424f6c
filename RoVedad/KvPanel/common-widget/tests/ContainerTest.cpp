// Containers and small widgets: the dialog title bar, the splitter, the
// cover and selection overlays, the prompt card, the in/out point registry,
// the scroll area, the elided label, the hover push button, tabs and the
// tree widget.
#include "BMaterialInst.h"
#include "BPromptWidget.h"
#include "BSplitter.h"
#include "CKvListItem.h"
#include "CKvSmallWidgets.h"
#include "CKvTreeWidget.h"
#include "DialogTitleBar.h"
#include "EliedTexLabel.h"
#include "KvLocalSettings.h"
#include "KvTabButton.h"
#include "KvUtils.h"
#include "PushButton.h"
#include "ScrollArea.h"
#include "WidgetTestSupport.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

TEST(DialogTitleBar, FramelessDialogWithACloseButtonThatOnlyReportsAndADragThatMoves)
{
    wtest::Host host;
    QDialog dialog(&host.window);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new DialogTitleBar(&dialog, "Export", 10);
    layout->addWidget(bar);
    layout->addWidget(new QLabel("Body", &dialog));
    int closes = 0;
    QObject::connect(bar, &DialogTitleBar::Close, [&closes] { ++closes; });
    dialog.resize(400, 300);
    dialog.move(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(bar->objectName(), "dialogTitleBar");
    EXPECT_EQ(bar->height(), 32);
    EXPECT_NE(bar->findChild<QWidget*>("leftWidget"), nullptr);
    wtest::Screenshot(&dialog, "dialog_title_bar");

    QPushButton* close = bar->findChild<QPushButton*>("closeButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog.isVisible());

    const QPoint start = dialog.pos();
    const QPoint grab(200, 16);
    wtest::Press(bar, grab);
    for (int dx = 10; dx <= 100; dx += 10)
        wtest::MoveHeld(bar, grab + QPoint(dx, 0) - (dialog.pos() - start));
    wtest::Release(bar, grab);
    QCoreApplication::processEvents();
    EXPECT_NEAR(dialog.pos().x() - start.x(), 100, 1);
    EXPECT_NEAR(dialog.pos().y(), start.y(), 1);
}

TEST(BSplitter, AHandleDragReportsEachMoveBeforeItAndTheReleaseOnce)
{
    wtest::Host host;
    auto* splitter = new BSplitter(Qt::Horizontal, &host.window);
    auto* left = new QLabel("left");
    auto* right = new QLabel("right");
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setGeometry(0, 0, 600, 200);
    splitter->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->handleWidth(), 1);
    auto* handle = qobject_cast<BSplitterHandle*>(splitter->handle(1));
    ASSERT_NE(handle, nullptr);

    std::vector<int> widthsAtSignal;
    int releases = 0;
    QObject::connect(splitter, &BSplitter::splitterMouseMove, [&] { widthsAtSignal.push_back(left->width()); });
    QObject::connect(splitter, &BSplitter::splitterMouseReleased, [&] { ++releases; });
    const int before = left->width();
    wtest::Press(handle, QPoint(0, 100));
    for (int dx = 10; dx <= 50; dx += 10)
        wtest::MoveHeld(handle, QPoint(0, 100) + QPoint(dx - (left->width() - before), 0));
    wtest::Release(handle, QPoint(0, 100));
    ASSERT_EQ(widthsAtSignal.size(), 5u);
    EXPECT_EQ(widthsAtSignal.front(), before);  // reported before the move
    EXPECT_GT(left->width(), before);
    EXPECT_EQ(releases, 1);
}

TEST(CKvCoverWidget, LeavesTheRegionsUntouchedAndDarkensTheRest)
{
    wtest::Host host(400, 300);
    CKvCoverWidget cover(&host.window);
    cover.setGeometry(0, 0, 400, 300);
    cover.show();
    cover.setRegionPoints({RegionPoint{10, 10, 100, 50}});
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    cover.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (QPoint p : {QPoint(10, 10), QPoint(109, 59), QPoint(60, 30)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(9, 10), QPoint(110, 30), QPoint(60, 60), QPoint(399, 299), QPoint(0, 0)}) {
        EXPECT_EQ(qAlpha(image.pixel(p)), 150) << p.x() << "," << p.y();
        EXPECT_EQ(qRed(image.pixel(p)), 0);
    }
    wtest::Screenshot(&host.window, "cover_widget");

    SelectRectWidget band(&host.window);
    band.setGeometry(0, 0, 100, 40);
    QImage bandImage(100, 40, QImage::Format_ARGB32);
    bandImage.fill(Qt::transparent);
    band.render(&bandImage, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(qAlpha(bandImage.pixel(50, 20)), 0);
    EXPECT_EQ(qAlpha(bandImage.pixel(99, 20)), 0);  // 98 x 38 at (0, 0)

    CKvBasePanel panel(&host.window);
    EXPECT_EQ(panel.objectName(), "base_panel");
    EXPECT_TRUE(panel.hasMouseTracking());
}

TEST(BPromptWidget, ShowsOncePerIdAlsoAcrossARestartAndGoesAtTheNextClickElsewhere)
{
    wtest::Host host;
    auto* anchor = new QPushButton("Pick", &host.window);
    anchor->setGeometry(400, 200, 24, 24);
    anchor->show();
    auto* other = new QPushButton("Other", &host.window);
    other->setGeometry(50, 50, 80, 24);
    other->show();
    const QString id = "cutout_prompt_widget";
    ASSERT_TRUE(BPromptWidget::IsFirstOpen(id));
    QPointer<BPromptWidget> card =
        new BPromptWidget(anchor, id, "Colour picker", "Pick the colour to cut out.", &host.window);
    card->RegisterWidget(card);
    EXPECT_EQ(card->size(), QSize(192, 96));
    const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(card->pos(), QPoint(g.x() - 24, g.y() - 108));
    wtest::Screenshot(card, "prompt_widget");

    // Recorded on disk for this user and version; other ids still show.
    EXPECT_FALSE(BPromptWidget::IsFirstOpen(id));
    EXPECT_TRUE(BPromptWidget::IsFirstOpen("another_prompt"));
    {
        QSettings file(KvLocalSettings::FilePathOf("prompt_widget_register"), QSettings::IniFormat);
        EXPECT_EQ(file.value("-" + utils::GetProjectVersion() + "/" + id).toString(), "false");
    }
    BPromptWidget::WriteIniFile("other_case", "False");
    EXPECT_TRUE(BPromptWidget::IsFirstOpen("other_case"));

    // A wheel turn in the window is swallowed; a click elsewhere closes the
    // card and still reaches its target.
    QSignalSpy clicked(other, &QPushButton::clicked);
    wtest::WheelDown(other);
    QCoreApplication::processEvents();
    ASSERT_FALSE(card.isNull());
    QTest::mouseClick(other, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(BMaterialInst, RegistryRoundTripsThroughTheDraftAndWritesNothingWhenEmpty)
{
    BMaterialInst* registry = BMaterialInst::Inst();
    EXPECT_EQ(BMaterialInst::Inst(), registry);
    registry->ClearInOutPoints();
    QJsonObject empty;
    registry->ToJson(empty);
    EXPECT_FALSE(empty.contains("materialInOutPoints"));

    registry->AddInOutPoints("/m/a.mp4", {"/m/a.mp4", 100, 900});
    registry->AddInOutPoints("/m/a.mp4", {"/m/a.mp4", 200, 800});
    registry->UpdateInOutPoints("/m/B.mp4", {"/m/B.mp4", 0, 5000000000LL});
    registry->AddInOutPoints("/m/b.mp4", {"/m/b.mp4", 1, 2});
    ASSERT_EQ(registry->InOutPoints().size(), 3);
    EXPECT_EQ(registry->InOutPoints()["/m/a.mp4"].trimIn, 200);

    QJsonObject draft;
    registry->ToJson(draft);
    ASSERT_EQ(draft.value("materialInOutPoints").toArray().size(), 3);
    const QJsonObject first = draft.value("materialInOutPoints").toArray().at(0).toObject();
    EXPECT_TRUE(first.contains("srcPath") && first.contains("trimIn") && first.contains("trimOut"));

    registry->ClearInOutPoints();
    EXPECT_TRUE(registry->InOutPoints().isEmpty());
    EXPECT_EQ(registry->FromJson(draft), 3);
    EXPECT_EQ(registry->InOutPoints()["/m/B.mp4"].trimOut, 5000000000LL);
    EXPECT_EQ(registry->InOutPoints()["/m/b.mp4"].trimOut, 2);
    registry->ClearInOutPoints();
}

TEST(ScrollArea, RightClicksOnItsBarsDoNothingLeftDragsWork)
{
    wtest::Host host(300, 200);
    ScrollArea area(&host.window);
    auto* content = new QWidget();
    content->setFixedSize(280, 1000);
    area.setWidget(content);
    area.setGeometry(0, 0, 300, 200);
    area.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    const QPoint low(bar->width() / 2, bar->height() - 5);
    wtest::Press(bar, low, Qt::RightButton);
    wtest::Release(bar, low, Qt::RightButton);
    EXPECT_EQ(bar->value(), 0);
    wtest::Press(bar, QPoint(bar->width() / 2, 5));
    for (int y = 10; y <= 60; y += 10)
        wtest::MoveHeld(bar, QPoint(bar->width() / 2, y));
    wtest::Release(bar, QPoint(bar->width() / 2, 60));
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->width(), 6);
}

TEST(EliedTexLabel, ShowsAnElidedTextAndKeepsTheFullOne)
{
    wtest::Host host;
    EliedTexLabel label(&host.window);
    label.setGeometry(0, 0, 80, 20);
    label.show();
    const QString full = "A very long clip name.mp4";
    label.setText(full);
    EXPECT_EQ(label.QLabel::text(), full);  // no eliding by default
    label.setTextElideMode(Qt::ElideRight);
    EXPECT_EQ(label.QLabel::text(), full);  // not until the next setText, resize or show
    label.resize(81, 20);
    const QString shown = label.QLabel::text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(label.text(), full);
    label.resize(200, 20);
    EXPECT_GT(label.QLabel::text().size(), shown.size());
}

TEST(PushButton, ReportsLeavingWithin20msEvenWithoutALeaveEvent)
{
    wtest::Host host;
    PushButton button(&host.window);
    button.setGeometry(10, 10, 80, 30);
    button.show();
    QSignalSpy entered(&button, &PushButton::Entered);
    QSignalSpy left(&button, &PushButton::Left);
    QCursor::setPos(button.mapToGlobal(QPoint(40, 15)));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(entered.count(), 1);
    QTest::qWait(60);
    EXPECT_EQ(left.count(), 0);
    QCursor::setPos(QPoint(1500, 900));
    QElapsedTimer t;
    t.start();
    // The poll notices first; a Leave event arriving later reports again.
    ASSERT_TRUE(kivotest::WaitFor([&] { return left.count() >= 1; }, 500));
    EXPECT_LE(t.elapsed(), 60);
}

TEST(KvTabButton, TheUnderlineFollowsTheCheckedState)
{
    wtest::Host host;
    KvTabButton tab("Audio", &host.window);
    tab.setCheckable(true);
    tab.show();
    QFrame* underline = tab.findChild<QFrame*>("underline");
    ASSERT_NE(underline, nullptr);
    EXPECT_TRUE(underline->isHidden());
    tab.setChecked(true);
    EXPECT_FALSE(underline->isHidden());
    wtest::Screenshot(&tab, "tab_button");
    tab.setHiddenUnderLine(true);
    EXPECT_TRUE(underline->isHidden());
    tab.setChecked(false);
    tab.setChecked(true);
    EXPECT_FALSE(underline->isHidden());
}

TEST(CKvTreeWidget, DoubleClicksOnSpaceAndClearKeepsTheItems)
{
    wtest::Host host;
    CKvTreeWidget tree(&host.window);
    tree.setGeometry(0, 0, 300, 300);
    tree.show();
    QSignalSpy space(&tree, &CKvTreeWidget::doubleClickedSpace);
    QWidget* viewport = tree.viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 250));
    EXPECT_EQ(space.count(), 0);  // empty tree

    auto* item = new CKvListItem();
    AssetItemInfo info;
    info.itemType = assetItemTypeLocalVideo;
    item->setInfo(info);
    item->setText(0, "clip.mp4");
    tree.addTopLevelItem(item);
    QSignalSpy itemDouble(&tree, &QTreeWidget::itemDoubleClicked);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 250));
    EXPECT_EQ(space.count(), 1);
    const QPoint onItem = tree.visualItemRect(item).center();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, onItem);
    ASSERT_EQ(itemDouble.count(), 1);
    EXPECT_EQ(itemDouble.at(0).at(1).toInt(), 0);

    // A right click on space without a content menu does nothing.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(150, 250), viewport->mapToGlobal(QPoint(150, 250)));
    QApplication::sendEvent(viewport, &context);

    QPointer<CKvListItem> kept(item);
    tree.clear();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    ASSERT_FALSE(kept.isNull());
    delete item;
}
