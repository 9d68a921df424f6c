// A rich-text edit that signals focus in and out and whose context menu is
// the application's Cut / Copy / Paste / Select All menu (or none at all).
#pragma once

#include <QPointer>
#include <QTextEdit>

class CKvStandardMenu;

class BTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit BTextEdit(QWidget* parent = nullptr);

    // false: a right click shows no menu at all.
    void ShowContextMenu(bool show) { m_showContextMenu = show; }
    // A new menu on the edit's window with rows enabled from the edit's
    // state; null when it is already gone.
    CKvStandardMenu* CreateMenu();

signals:
    void focusIn();
    void focusOut();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<CKvStandardMenu> m_menu;
    bool m_showContextMenu = true;
};
