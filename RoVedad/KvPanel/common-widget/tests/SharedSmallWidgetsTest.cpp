// The small widgets several windows share: the icon button, the sideways
// button strip, the combo-box check delegate, the flow layout, the volume
// bar, the capture slider and the aspect-ratio menu.
#include "BFlowLayout.h"
#include "BIconButton.h"
#include "BVolumeBar.h"
#include "KvComboBoxItemDelegate.h"
#include "KvExportAspectRatioMenu.h"
#include "KvHorizontalButtonList.h"
#include "ScrollArea.h"
#include "WidgetTestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

TEST(BIconButton, PaddingAndDistanceFrameTheIconAndText)
{
    wtest::Host host;
    auto* button = new BIconButton(&host.window);
    button->setText("Export");
    button->setIcon(":/res/svg/monitor/1x1.svg", QSize(16, 16));
    button->SetDistance(4);
    button->SetHorizonPadding(8);
    button->setFixedSize(76, 24);
    button->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->QPushButton::text().isEmpty());
    EXPECT_EQ(button->textLabel()->text(), "Export");
    EXPECT_EQ(button->iconLabel()->size(), QSize(16, 16));
    const QHBoxLayout* inner = static_cast<QHBoxLayout*>(button->iconLabel()->parentWidget()->layout());
    EXPECT_EQ(inner->contentsMargins(), QMargins(8, 0, 8, 0));
    EXPECT_EQ(button->textLabel()->x() - (button->iconLabel()->x() + 16), 4);
    button->setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_GT(button->iconLabel()->x(), button->textLabel()->x());
    wtest::Screenshot(button, "BIconButton");
}

TEST(KvHorizontalButtonList, ArrowsShowOnlyWhereThereIsRoomToScroll)
{
    wtest::Host host;
    auto* strip = new KvHorizontalButtonList(&host.window);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString("Tab %1").arg(i));
        b->setFixedSize(60, 20);
        strip->addPushButton(b);
    }
    strip->setGeometry(0, 0, 400, 40);
    strip->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip->leftArrow()->isVisible());
    EXPECT_FALSE(strip->rightArrow()->isVisible());

    for (int i = 3; i < 12; ++i) {
        auto* b = new QPushButton(QString("Tab %1").arg(i));
        b->setFixedSize(60, 20);
        strip->addPushButton(b);
    }
    strip->resize(401, 40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip->leftArrow()->isVisible());
    EXPECT_TRUE(strip->rightArrow()->isVisible());
    QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(strip->leftArrow()->isVisible());
    EXPECT_FALSE(strip->rightArrow()->isVisible());
    strip->widgetMoveLeft();
    EXPECT_EQ(bar->value(), bar->maximum() - 20);
    bar->setValue(0);
    EXPECT_FALSE(strip->leftArrow()->isVisible());
    EXPECT_TRUE(strip->rightArrow()->isVisible());
    wtest::Screenshot(strip, "KvHorizontalButtonList");

    // Arrow keys on a button of the strip neither scroll nor move the focus.
    auto* first = strip->findChildren<QPushButton*>().first();
    first->setFocusPolicy(Qt::StrongFocus);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(KvComboBoxItemDelegate, DrawsTheCheckMarkOnTheChosenRowOnly)
{
    wtest::Host host;
    auto* list = new QListWidget(&host.window);
    list->addItems({"One", "Two", "Three"});
    auto* delegate = new KvComboBoxItemDelegate(list);
    list->setItemDelegate(delegate);
    list->setStyleSheet("QListWidget{background:#000000;color:#000000;} QListWidget::item{height:30px;}");
    list->setGeometry(0, 0, 200, 100);
    list->show();
    QCoreApplication::processEvents();
    auto markPixels = [list](int row) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect r = list->visualItemRect(list->item(row));
        int pink = 0;
        for (int x = r.right() - 24; x <= r.right() - 5; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                pink += QColor(image.pixel(x, y)).red() > 200;
        return pink;
    };
    EXPECT_GT(markPixels(0), 20);
    EXPECT_EQ(markPixels(1), 0);
    delegate->chosenRow = 2;
    list->viewport()->update();
    EXPECT_EQ(markPixels(0), 0);
    EXPECT_GT(markPixels(2), 20);
    wtest::Screenshot(list, "KvComboBoxItemDelegate");
}

TEST(BFlowLayout, WrapsWhenTheNextItemWouldPassTheInclusiveRightEdge)
{
    wtest::Host host;
    auto* panel = new QWidget(&host.window);
    auto* flow = new BFlowLayout(panel, 0, 10, 6);
    QList<QPointer<QLabel>> labels;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::number(i));
        label->setFixedSize(50, 20 + i);
        flow->addWidget(label);
        labels << label;
    }
    EXPECT_EQ(flow->heightForWidth(171), 22);
    EXPECT_EQ(flow->heightForWidth(170), 21 + 6 + 22);
    panel->setGeometry(0, 0, 170, 100);
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(labels[2]->pos(), QPoint(0, 21 + 6));
    panel->resize(171, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(labels[2]->pos(), QPoint(120, 0));
    // An item wider than the row goes alone at the start of its row.
    auto* wide = new QLabel("wide");
    wide->setFixedSize(400, 10);
    flow->addWidget(wide);
    QCoreApplication::processEvents();  // a widget added to a shown parent shows a moment later
    EXPECT_EQ(flow->heightForWidth(171), 22 + 6 + 10);
    wtest::Screenshot(panel, "BFlowLayout");

    flow->clearItems();
    EXPECT_EQ(flow->count(), 0);
    for (const QPointer<QLabel>& label : labels) {
        ASSERT_FALSE(label.isNull());
        EXPECT_EQ(label->parent(), nullptr);
        EXPECT_FALSE(label->isVisible());
        delete label.data();
    }
    delete wide;

    BFlowLayout empty(4, -1, -1);
    EXPECT_EQ(empty.heightForWidth(100), 8);
    EXPECT_EQ(empty.minimumSize(), QSize(7, 7));
    EXPECT_EQ(empty.horizontalSpacing(), -1);  // no parent, no style to ask
}

TEST(BVolumeBar, LitSegmentsFollowTheValue)
{
    wtest::Host host;
    auto* bar = new BVolumeBar(&host.window);
    EXPECT_EQ(bar->size(), QSize(16, 39));
    EXPECT_EQ(bar->unlitHeight(), 7);  // 80 %: the two top segments are unlit
    bar->setCurValue(100);
    EXPECT_EQ(bar->unlitHeight(), 0);
    bar->setCurValue(0);
    EXPECT_EQ(bar->unlitHeight(), 39);
    bar->setCurValue(120);
    EXPECT_LT(bar->unlitHeight(), 0);
    bar->setCurValue(80);
    bar->show();
    const QImage image = bar->grab().toImage();
    const QColor unlit(0x40, 0x41, 0x55);
    EXPECT_EQ(QColor(image.pixel(3, 1)), unlit);
    EXPECT_EQ(QColor(image.pixel(3, 5)), unlit);
    EXPECT_NE(QColor(image.pixel(3, 9)), unlit);
    wtest::Screenshot(bar, "BVolumeBar");
}

TEST(BCaptureSlider, APressNeverMovesTheValueAndTellsTheParentOnce)
{
    struct Parent : QWidget {
        int pressed = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::Type(BCaptureSlider::kPressedEvent))
                ++pressed;
            return QWidget::event(e);
        }
    };
    wtest::Host host;
    auto* parent = new Parent;
    parent->setParent(&host.window);
    auto* slider = new BCaptureSlider(parent);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(-50, 50);
    slider->setValue(-20);
    slider->setTickInterval(25);
    slider->setGeometry(0, 0, 200, 14);
    parent->setGeometry(10, 10, 220, 20);
    parent->show();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(190, 7));
    EXPECT_EQ(slider->value(), -20);
    EXPECT_EQ(parent->pressed, 1);
    wtest::Screenshot(slider, "BCaptureSlider");
}

TEST(KvExportAspectRatioMenu, MarksOneRowAndReportsEveryChoice)
{
    wtest::Host host;
    auto* menu = new KvExportAspectRatioMenu(&host.window);
    ASSERT_EQ(menu->rows().size(), 7);
    auto marked = [menu] {
        QList<int> rows;
        for (int i = 0; i < menu->rows().size(); ++i)
            if (menu->rows()[i]->isSelected())
                rows << i;
        return rows;
    };
    EXPECT_EQ(marked(), QList<int>({0}));
    EXPECT_EQ(menu->rows()[3]->textLabel()->text(), "21x9 (cinema)");
    menu->setType(9);
    EXPECT_TRUE(marked().isEmpty());
    QList<int> chosen;
    QObject::connect(menu, &KvExportAspectRatioMenu::aspectRatioType, menu,
                     [&chosen](const AspectRatio& code) { chosen << code; });
    menu->setType(1);
    EXPECT_EQ(marked(), QList<int>({2}));
    EXPECT_TRUE(chosen.isEmpty());
    menu->Popup(host.window.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    wtest::Screenshot(menu, "KvExportAspectRatioMenu");
    menu->rows()[2]->click();
    menu->rows()[2]->click();
    EXPECT_EQ(chosen, QList<int>({1, 1}));
    EXPECT_EQ(marked(), QList<int>({2}));
}

}  // namespace
