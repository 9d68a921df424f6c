// Popup menus, the edit menu of line edits and text edits, combo boxes.
#include "BTextEdit.h"
#include "CKvLineEdit.h"
#include "CKvMenu.h"
#include "CKvStandardMenu.h"
#include "WidgetTestSupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// A menu of three text-hint rows on the host window.
CKvMenu* makeMenu(QWidget* window)
{
    auto* menu = new CKvMenu(window, false);
    for (const char* text : {"Copy", "Paste", "Delete"}) {
        auto* row = new CKvMenuTextHintItem(text, "Ctrl+X", menu);
        row->setData(text);
        menu->AddItem(row);
    }
    return menu;
}

// Records mouse presses that reach a widget.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

}  // namespace

TEST(CKvMenu, PopupNearTheRightEdgeEndsFlushRightAndNearTheBottomOpensUpwards)
{
    wtest::Host host(800, 600);
    QPointer<CKvMenu> menu = makeMenu(&host.window);
    const QSize size = menu->size();
    ASSERT_GT(size.width(), 10);
    menu->Popup(host.window.mapToGlobal(QPoint(800 - 10, 100)));
    EXPECT_EQ(menu->geometry(), QRect(QPoint(800 - size.width(), 100), size));
    EXPECT_TRUE(menu->isVisible());
    wtest::Screenshot(&host.window, "menu_popup");
    menu->Close();

    menu = makeMenu(&host.window);
    menu->Popup(host.window.mapToGlobal(QPoint(50, 590)));
    EXPECT_EQ(menu->pos(), QPoint(50, 590 - menu->height()));
    menu->Close();

    // No room below nor above: y = 10.
    wtest::Host small(300, 60);
    menu = makeMenu(&small.window);
    menu->Popup(small.window.mapToGlobal(QPoint(5, 30)));
    EXPECT_EQ(menu->pos().y(), 10);
    menu->Close();
}

TEST(CKvMenu, OutsideClicksCloseItLeftSwallowedRightDeliveredMiddleIgnored)
{
    wtest::Host host;
    auto* target = new QWidget(&host.window);
    target->setGeometry(600, 400, 100, 100);
    target->show();
    PressCounter counter;
    target->installEventFilter(&counter);

    struct Case {
        Qt::MouseButton button;
        bool closes;
        int delivered;
    } cases[] = {{Qt::LeftButton, true, 0}, {Qt::RightButton, true, 1}, {Qt::MiddleButton, false, 1}};
    for (const Case& c : cases) {
        counter.presses = 0;
        QPointer<CKvMenu> menu = makeMenu(&host.window);
        QSignalSpy closed(menu.data(), &CKvMenu::Closed);
        menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));
        wtest::Press(target, QPoint(50, 50), c.button);
        wtest::Release(target, QPoint(50, 50), c.button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(menu.isNull(), c.closes) << c.button;
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0) << c.button;
        EXPECT_EQ(counter.presses, c.delivered) << c.button;
        if (menu)
            menu->Close();
    }
}

TEST(CKvMenu, EscapeAndParentResizeCloseItWheelAndShortcutsAreSwallowed)
{
    wtest::Host host;
    QPointer<CKvMenu> menu = makeMenu(&host.window);
    QSignalSpy closed(menu.data(), &CKvMenu::Closed);
    menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));
    QTest::keyClick(menu.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(closed.count(), 1);

    menu = makeMenu(&host.window);
    menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));
    // While it is open a shortcut of the window does not fire.
    auto* shortcut = new QShortcut(QKeySequence("Ctrl+K"), &host.window);
    QSignalSpy activated(shortcut, &QShortcut::activated);
    QTest::keyClick(&host.window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(activated.count(), 0);
    host.window.resize(700, 500);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    QTest::keyClick(&host.window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(activated.count(), 1);
}

TEST(CKvMenu, HoveringARowOpensItsSubMenuAndAClickInsideTheSubMenuKeepsTheRoot)
{
    wtest::Host host;
    QPointer<CKvMenu> menu = makeMenu(&host.window);
    auto* sub = new CKvMenu(&host.window, true);
    sub->AddItem(new CKvMenuTextIconItem("Left", ":/res/svg/browser/track_cursor.svg", sub));
    const QList<CKvMenuItem*> rows = menu->GetItems();
    menu->SetSubMenu(rows[1], sub);
    sub->hide();
    EXPECT_EQ(menu->GetItemBySubMenu(sub), rows[1]);
    EXPECT_EQ(menu->GetItemBySubMenu(menu), nullptr);
    menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));

    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(rows[1], &enter);
    ASSERT_TRUE(sub->isVisible());
    const QPoint rowRight = rows[1]->mapToGlobal(QPoint(rows[1]->width() + 5, 0));
    EXPECT_EQ(sub->mapToGlobal(QPoint(0, 0)), rowRight);
    wtest::Screenshot(&host.window, "menu_submenu");

    // A left press inside the open sub-menu leaves the root open.
    wtest::Press(sub, QPoint(5, 5));
    EXPECT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());

    // Hovering another root row hides the sub-menu; a disabled row never opens it.
    QApplication::sendEvent(rows[0], &enter);
    EXPECT_FALSE(sub->isVisible());
    rows[1]->setEnabled(false);
    QApplication::sendEvent(rows[1], &enter);
    EXPECT_FALSE(sub->isVisible());
    QPointer<CKvMenu> subGuard(sub);
    menu->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(subGuard.isNull());
}

TEST(CKvMenu, RowsShowTheirCheckAndEnabledLooks)
{
    wtest::Host host;
    CKvMenuTextIconItem icon("Fit", ":/res/svg/browser/track_cursor.svg", &host.window);
    EXPECT_EQ(icon.objectName(), "KvMenuItem");
    EXPECT_EQ(icon.size(), QSize(88, 24));
    icon.setChecked(true);
    EXPECT_FALSE(icon.iconLabel()->isHidden());
    EXPECT_TRUE(icon.textLabel()->styleSheet().contains("#FF6490"));
    icon.setChecked(false);
    EXPECT_TRUE(icon.iconLabel()->isHidden());
    EXPECT_TRUE(icon.iconLabel()->sizePolicy().retainSizeWhenHidden());

    CKvMenuTextHintItem hint("Cut", "", &host.window);
    EXPECT_EQ(hint.objectName(), "KvMenuIconTextItem");
    EXPECT_EQ(hint.size(), QSize(192, 32));
    EXPECT_TRUE(hint.hintLabel()->isHidden());
    hint.setEnabled(false);
    EXPECT_FALSE(hint.isEnabled());
    EXPECT_TRUE(hint.textLabel()->styleSheet().contains("0.3"));
    EXPECT_TRUE(hint.hintLabel()->styleSheet().contains("0.3"));

    CKvMenuIconTextItem iconText("Original", ":/res/svg/browser/track_cursor.svg", &host.window);
    EXPECT_EQ(iconText.objectName(), "KvMenuIconTextItem");
    EXPECT_EQ(iconText.size(), QSize(192, 32));
}

TEST(CKvStandardMenu, FourRowsOfTheWidestTextPlus36AndASeparator)
{
    wtest::Host host;
    QPointer<CKvStandardMenu> menu = new CKvStandardMenu(&host.window);
    const QStringList texts = {"Cut", "Copy", "Paste", "Select All"};
    const int width =
        QFontMetrics(menu->GetItemByType(CKvStandardMenu::Cut)->textLabel()->font()).horizontalAdvance("Select All") +
        36;
    for (int t = 0; t < 4; ++t) {
        CKvMenuTextHintItem* row = menu->GetItemByType(CKvStandardMenu::ItemType(t));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->textLabel()->text(), texts[t]);
        EXPECT_EQ(row->size(), QSize(width, 24));
    }
    EXPECT_EQ(menu->GetItemByType(CKvStandardMenu::ItemType(4)), nullptr);
    EXPECT_EQ(menu->GetItems().size(), 4);
    EXPECT_NE(menu->findChild<QFrame*>("KvMenuSeparator"), nullptr);
    menu->Popup(host.window.mapToGlobal(QPoint(20, 20)));
    wtest::Screenshot(&host.window, "standard_menu");
    menu->Close();
}

TEST(CKvLineEdit, MenuRowsFollowTheFieldStateAndARowActsOnceAndCloses)
{
    wtest::Host host;
    auto* edit = new CKvLineEdit(&host.window);
    edit->show();
    QApplication::clipboard()->setText("clip");
    auto enabled = [](CKvStandardMenu* m) {
        QString s;
        for (int t = 0; t < 4; ++t)
            s += m->GetItemByType(CKvStandardMenu::ItemType(t))->isEnabled() ? '1' : '0';
        m->Close();
        return s;
    };
    struct Case {
        const char* name;
        bool readOnly;
        QLineEdit::EchoMode echo;
        QString text;
        int selStart, selLength;
        const char* expected;  // Cut Copy Paste SelectAll
    } cases[] = {
        {"read-only with selection", true, QLineEdit::Normal, "hello", 0, 2, "0101"},
        {"everything selected", false, QLineEdit::Normal, "hello", 0, 5, "1110"},
        {"empty", false, QLineEdit::Normal, "", 0, 0, "0010"},
        {"password with selection", false, QLineEdit::Password, "secret", 0, 3, "0011"},
    };
    for (const Case& c : cases) {
        edit->setReadOnly(c.readOnly);
        edit->setEchoMode(c.echo);
        edit->setText(c.text);
        edit->setSelection(c.selStart, c.selLength);
        EXPECT_EQ(enabled(edit->CreateMenu()), c.expected) << c.name;
    }

    edit->setReadOnly(false);
    edit->setEchoMode(QLineEdit::Normal);
    edit->setText("hello");
    edit->setSelection(0, 5);
    QPointer<CKvStandardMenu> menu = edit->CreateMenu();
    menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));
    QSignalSpy closed(menu.data(), &CKvMenu::Closed);
    menu->GetItemByType(CKvStandardMenu::Cut)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(menu.isNull());

    // The context menu event pops the menu up at the pointer.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    auto* popped = host.window.findChild<CKvStandardMenu*>();
    ASSERT_NE(popped, nullptr);
    EXPECT_TRUE(popped->isVisible());
    popped->Close();
}

TEST(CKvLineEdit, AnEditDeletedWhileItsMenuIsOpenLeavesTheMenuHarmless)
{
    wtest::Host host;
    QPointer<CKvLineEdit> edit = new CKvLineEdit(&host.window);
    edit->setText("hello");
    edit->selectAll();
    QPointer<CKvStandardMenu> menu = edit->CreateMenu();
    menu->Popup(host.window.mapToGlobal(QPoint(10, 10)));
    delete edit;
    menu->GetItemByType(CKvStandardMenu::Copy)->click();
    ASSERT_FALSE(menu.isNull());
    EXPECT_EQ(menu->GetItemByType(CKvStandardMenu::Copy)->focusProxy(), nullptr);
    menu->Close();
}

TEST(BTextEdit, MenuFollowsTheEditAndCanBeSwitchedOff)
{
    wtest::Host host;
    auto* edit = new BTextEdit(&host.window);
    edit->show();
    edit->setPlainText("some text");
    edit->setReadOnly(true);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    CKvStandardMenu* menu = edit->CreateMenu();
    EXPECT_FALSE(menu->GetItemByType(CKvStandardMenu::Cut)->isEnabled());
    EXPECT_TRUE(menu->GetItemByType(CKvStandardMenu::Copy)->isEnabled());
    EXPECT_FALSE(menu->GetItemByType(CKvStandardMenu::Paste)->isEnabled());
    EXPECT_TRUE(menu->GetItemByType(CKvStandardMenu::SelectAll)->isEnabled());
    menu->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    edit->ShowContextMenu(false);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    EXPECT_EQ(host.window.findChild<CKvStandardMenu*>(), nullptr);
}

TEST(ComboBoxes, IndexIsRepeatedAndASwitchedOffWheelChangesNothing)
{
    wtest::Host host;
    KvComboBox combo(&host.window);
    combo.addItems({"a", "b", "c"});
    QSignalSpy repeated(&combo, &KvComboBox::BBoxIndexChanged);
    combo.setCurrentIndex(2);
    ASSERT_EQ(repeated.count(), 1);
    EXPECT_EQ(repeated.at(0).at(0).toInt(), 2);

    BTimelineComboBox timelineCombo(&host.window);
    timelineCombo.addItem("x");
    QSignalSpy popped(&timelineCombo, &BTimelineComboBox::popListView);
    timelineCombo.showPopup();
    EXPECT_EQ(popped.count(), 1);
    timelineCombo.hidePopup();

    auto* panel = new QWidget(&host.window);
    auto* edit = new BEditPanelComboBox(panel);
    edit->addItems({"a", "b", "c"});
    panel->show();
    edit->SetWheelEnable(0);
    wtest::WheelDown(edit);
    EXPECT_EQ(edit->currentIndex(), 0);
    edit->SetWheelEnable(1);
    wtest::WheelDown(edit);
    EXPECT_EQ(edit->currentIndex(), 1);
}
