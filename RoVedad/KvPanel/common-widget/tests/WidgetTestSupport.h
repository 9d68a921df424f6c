// Helpers of the widget tests: a shown host window, screenshots under
// build/test-artifacts/widgets, and mouse events with explicit buttons and
// global positions (delivered through the application, so application-wide
// event filters see them).
#pragma once

#include "testsupport/KvTestApp.h"

#include <QApplication>
#include <QtTest/QtTest>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace wtest {

inline void Screenshot(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    const QPixmap pm = w->grab();
    ASSERT_FALSE(pm.isNull()) << name.toStdString();
    EXPECT_TRUE(pm.save(kivotest::ArtifactDir("widgets") + "/" + name + ".png")) << name.toStdString();
}

struct AppFirst {
    AppFirst() { kivotest::App(); }
};

// A top-level window of the given size, shown and exposed.
struct Host : AppFirst {
    QWidget window;
    explicit Host(int w = 800, int h = 600)
    {
        window.setStyleSheet(QStringLiteral("QWidget#host{background:#222331;}"));
        window.setObjectName(QStringLiteral("host"));
        window.resize(w, h);
        window.move(100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTest::qWaitForWindowActive(&window, 1000);
    }
};

// Sends one mouse event to w at local point p; returns whether it was
// accepted (false also when a filter swallowed it before delivery is
// observed by the caller's own spy).
inline bool Mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button,
                  Qt::MouseButtons buttons = Qt::NoButton)
{
    if (type == QEvent::MouseButtonPress && buttons == Qt::NoButton)
        buttons = button;
    QMouseEvent e(type, p, w->mapToGlobal(p.toPoint()), button, buttons, Qt::NoModifier);
    return QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPointF p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, p, b, b);
}
inline void MoveHeld(QWidget* w, QPointF p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseMove, p, Qt::NoButton, b);
}
inline void Release(QWidget* w, QPointF p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}

// One notch of the wheel (down) over w at its centre, delivered like a real
// wheel event (ignored events travel to the parents).
inline void WheelDown(QWidget* w)
{
    const QPoint p = w->rect().center();
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Through notify(), as the window system delivers it: sendEvent() would
    // clear the spontaneous flag, and only spontaneous wheel events travel
    // up to the parents.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

}  // namespace wtest
