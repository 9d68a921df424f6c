// The text-editing context menu (Cut, Copy, Paste, Select All) on the
// application's popup menu, and KvBaseMenu, a platform menu that hides itself
// when another window becomes active.
#pragma once

#include "CKvMenu.h"

#include <QMenu>
#include <array>
#include <functional>

class CKvStandardMenu : public CKvMenu {
    Q_OBJECT
public:
    enum ItemType { Cut = 0, Copy = 1, Paste = 2, SelectAll = 3 };

    // parent: the top-level window of the editor widget.
    explicit CKvStandardMenu(QWidget* parent);

    // The row of a type, or null for any other value.
    CKvMenuTextHintItem* GetItemByType(ItemType type) const;

    // What an editor offers: for each row (by ItemType) whether it is
    // enabled and what a click does.
    struct EditActions {
        std::array<bool, 4> enabled{};
        std::array<std::function<void()>, 4> run;
    };
    // Builds a menu for an editor: every row forwards focus to the editor,
    // is enabled as given, and after its action (when the menu still
    // exists) drops the focus proxies and closes the menu.
    static CKvStandardMenu* CreateForEditor(QWidget* editor, const EditActions& actions);

private:
    void InitMenu();

    CKvMenuTextHintItem* m_cut = nullptr;
    CKvMenuTextHintItem* m_copy = nullptr;
    CKvMenuTextHintItem* m_paste = nullptr;
    CKvMenuTextHintItem* m_selectAll = nullptr;
};

class KvBaseMenu : public QMenu {
    Q_OBJECT
public:
    explicit KvBaseMenu(QWidget* parent = nullptr);

protected:
    // Hides on an activation change that leaves another window active; all
    // events then take the generic widget path.
    bool event(QEvent* event) override;
};
