// The 32-pixel title bar at the top of the editor's frameless dialogs: the
// title centred, a "closeButton" at the left that emits Close (the dialog
// decides whether to close), and dragging the bar moves the dialog (through
// the window manager where one answers, otherwise by the mouse's travel).
// Constructing it makes its window frameless.
#pragma once

#include <QFrame>
#include <QPoint>

class QPushButton;

class DialogTitleBar : public QFrame {
    Q_OBJECT
public:
    // parent: the dialog, which puts the bar at the top of its layout and
    // connects Close to its own close or reject slot; radius: its corners.
    DialogTitleBar(QWidget* parent, const QString& title, int radius);

    QPushButton* closeButton() const { return m_close; }

signals:
    void Close();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* m_close = nullptr;
    bool m_pressed = false;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
