// The hot-zone white list against real widgets: what counts as inside, what
// is reported, swallowing, and receivers that delete the list.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "CKvWidgetContainer.h"
#include "HotZoneWhiteList.h"
#include "testsupport/KvTestApp.h"

namespace {

// Counts the reports and keeps their kinds (the signal's argument types are
// not meta types, so QSignalSpy cannot record them).
struct Reports {
    QList<HotZoneWhiteList::Event> kinds;
    explicit Reports(HotZoneWhiteList* list)
    {
        QObject::connect(list, &HotZoneWhiteList::EventBeyondWhiteList, list,
                         [this](HotZoneWhiteList::Event kind, QEvent*, bool*) { kinds << kind; });
    }
    int count() const { return kinds.size(); }
};

struct Window {
    bool app = (kivotest::App(), true);
    QWidget window;
    QLineEdit* zone;  // takes keys and presses itself, so they do not propagate
    QLineEdit* inner;
    QPushButton* outside;
    Window()
    {
        window.resize(400, 300);
        zone = new QLineEdit(&window);
        zone->setGeometry(50, 50, 100, 60);
        inner = new QLineEdit(zone);
        inner->setGeometry(10, 10, 60, 30);
        outside = new QPushButton(&window);
        outside->setGeometry(250, 50, 100, 60);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// Presses at a window position, as the user would.
void pressAt(QWidget* window, QPoint pos)
{
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(window, pos));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(window, pos));
}

TEST(HotZoneWhiteList, BorderPixelIsInsideOnePixelBeyondIsReportedOnce)
{
    Window w;
    HotZoneWhiteList list(&w.window, HotZoneWhiteList::MousePress, nullptr);
    list.Register(w.zone);
    list.Register(w.zone);
    Reports reports(&list);
    pressAt(&w.window, QPoint(149, 109));  // last pixel of the zone
    EXPECT_EQ(reports.count(), 0);
    pressAt(&w.window, QPoint(150, 109));  // one beyond, on the bare window
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.kinds.at(0), HotZoneWhiteList::MousePress);
    // A hidden zone never counts.
    w.zone->hide();
    pressAt(&w.window, QPoint(60, 60));
    EXPECT_EQ(reports.count(), 2);
}

TEST(HotZoneWhiteList, PreventDefaultSwallowsTheEventOtherwiseItPasses)
{
    Window w;
    HotZoneWhiteList list(&w.window, HotZoneWhiteList::MousePress | HotZoneWhiteList::Wheel, nullptr);
    list.Register(w.zone);
    bool prevent = true;
    QObject::connect(&list, &HotZoneWhiteList::EventBeyondWhiteList, &list,
                     [&prevent](HotZoneWhiteList::Event, QEvent*, bool* p) { *p = prevent; });
    QSignalSpy pressed(w.outside, &QPushButton::pressed);
    pressAt(&w.window, QPoint(260, 60));
    EXPECT_EQ(pressed.count(), 0);
    prevent = false;
    pressAt(&w.window, QPoint(260, 60));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(HotZoneWhiteList, KeysCountInsideOnlyForDescendantsOfAZone)
{
    Window w;
    HotZoneWhiteList list(&w.window, HotZoneWhiteList::KeyPress, nullptr);
    list.Register(w.zone);
    Reports reports(&list);
    QTest::keyClick(w.inner, Qt::Key_A);
    EXPECT_EQ(reports.count(), 0);
    QTest::keyClick(w.zone, Qt::Key_A);  // the zone itself is outside
    EXPECT_EQ(reports.count(), 1);
    // Presses are not in the mask: they pass, yet a dead entry still goes.
    delete w.inner;
    pressAt(&w.window, QPoint(260, 60));
    EXPECT_EQ(reports.count(), 1);
    // Another window is never looked at.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(reports.count(), 1);
    // Twice registered, once unregistered: no entry left.
    list.Register(w.zone);
    list.Unregister(w.zone);
    auto* child = new QLineEdit(w.zone);
    QTest::keyClick(child, Qt::Key_B);
    EXPECT_EQ(reports.count(), 2);
}

TEST(HotZoneWhiteList, AReceiverMayDeleteTheList)
{
    Window w;
    QPointer<HotZoneWhiteList> list = new HotZoneWhiteList(&w.window, HotZoneWhiteList::MousePress, nullptr);
    QSignalSpy pressed(w.outside, &QPushButton::pressed);
    QObject::connect(list, &HotZoneWhiteList::EventBeyondWhiteList, list,
                     [&list](HotZoneWhiteList::Event, QEvent*, bool* p) {
                         *p = true;
                         delete list.data();
                     });
    pressAt(&w.window, QPoint(260, 60));
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(pressed.count(), 0);  // swallowed by the flag set before the delete
    pressAt(&w.window, QPoint(260, 60));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(WidgetContainer, PageCodesSelectTheRegisteredWindows)
{
    kivotest::App();
    CKvWidgetContainer* container = CKvWidgetContainer::GetInstance();
    EXPECT_EQ(container, CKvWidgetContainer::GetInstance());
    auto* main = new QWidget;
    container->mainEditWindow = main;
    EXPECT_EQ(container->WindowOfPage(1), main);
    EXPECT_EQ(container->WindowOfPage(3), nullptr);
    EXPECT_EQ(container->WindowOfPage(-1), nullptr);
    delete main;
    EXPECT_EQ(container->mainEditWindow, nullptr);
}

}  // namespace
