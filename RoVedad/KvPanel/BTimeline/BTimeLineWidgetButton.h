// The timeline toolbar's buttons: BTimeLineWidgetButton, a push button that
// repaints itself when it is enabled, disabled or hovered (its images come
// from the style sheet), and BTimeLineWidgetCombobox, the tool selector
// ("btn_arrow") that shows the current tool and pops up a two-entry menu:
// select (mode 0) and split (mode 1), each with its current shortcut.
// GUI thread only.
#pragma once

#include <QPointer>
#include <QPushButton>

class QSvgWidget;

class BTimeLineWidgetButton : public QPushButton {
    Q_OBJECT
public:
    explicit BTimeLineWidgetButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

class BTimeLineWidgetCombobox : public QPushButton {
    Q_OBJECT
public:
    explicit BTimeLineWidgetCombobox(QWidget* parent = nullptr);

    // 0 select, 1 split; any other value is ignored. Emits signalModeChange
    // before the icon changes.
    void setMode(int mode);
    // The open menu (null when none is open); tests pick entries from it.
    QWidget* menu() const { return m_menu; }

    static QString ModeIcon(int mode);

public slots:
    void showMenu();

signals:
    void signalModeChange(int mode);

protected:
    bool event(QEvent* event) override;

private:
    void Choose(int mode);

    QSvgWidget* mModeIcon = nullptr;
    QPointer<QWidget> m_menu;
};
