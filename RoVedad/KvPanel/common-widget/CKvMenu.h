// The application's own popup menu: a frameless child frame of a top-level
// window holding a column of rows, separators and buttons, with sub-menus
// opened by hovering a row.
//
// A caller creates the menu with its top-level window as parent, adds rows,
// connects each row's clicked(), and shows it with Popup(). While a root menu
// is shown it filters every event of the application: a left click outside
// closes it and is swallowed, a right click outside closes it and is
// delivered, wheel turns and shortcuts do nothing, and a resize of its parent
// closes it. Escape delivered to the menu closes it. A closed menu deletes
// itself; Closed() is emitted once, before it goes.
#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>

class QLabel;

// A row of a menu: a push button (its own text stays empty) that carries a
// data string the owner reads back in its click handler.
class CKvMenuItem : public QPushButton {
    Q_OBJECT
public:
    explicit CKvMenuItem(QWidget* parent = nullptr);

    void setData(QString data) { m_data = std::move(data); }
    QString data() const { return m_data; }

private:
    QString m_data;
};

// Text with a trailing check icon; 88 x 24, object name "KvMenuItem".
class CKvMenuTextIconItem : public CKvMenuItem {
    Q_OBJECT
public:
    CKvMenuTextIconItem(const QString& text, const QString& icon, QWidget* parent = nullptr);

    // Shows the icon exactly when checked; the text turns #FF6490 or white.
    void setChecked(const bool& checked);
    bool checked() const { return m_checked; }
    // Greys the text (or not) and enables the row. setChecked and setEnabled
    // both replace the text's style: the later call decides its colour.
    void setEnabled(bool enabled);

    QLabel* textLabel() const { return m_text; }
    QLabel* iconLabel() const { return m_icon; }

private:
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
    bool m_checked = false;
};

// Leading check icon with text; 192 x 32, object name "KvMenuIconTextItem".
class CKvMenuIconTextItem : public CKvMenuItem {
    Q_OBJECT
public:
    CKvMenuIconTextItem(const QString& text, const QString& icon, QWidget* parent = nullptr);

    void setChecked(const bool& checked);
    bool checked() const { return m_checked; }

    QLabel* textLabel() const { return m_text; }
    QLabel* iconLabel() const { return m_icon; }

private:
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
    bool m_checked = false;
};

// Text with a right-aligned hint (a shortcut, say); 192 x 32, object name
// "KvMenuIconTextItem". An empty hint shows no hint label.
class CKvMenuTextHintItem : public CKvMenuItem {
    Q_OBJECT
public:
    CKvMenuTextHintItem(const QString& text, const QString& hint, QWidget* parent = nullptr);

    // Greys both labels (or not) and enables the row.
    void setEnabled(bool enabled);

    QLabel* textLabel() const { return m_text; }
    QLabel* hintLabel() const { return m_hint; }

private:
    QLabel* m_text = nullptr;
    QLabel* m_hint = nullptr;
};

class CKvMenu : public QFrame {
    Q_OBJECT
public:
    // isSubMenu: true for a menu that serves as another menu's sub-menu;
    // such a menu never filters the application's events itself.
    CKvMenu(QWidget* parent, bool isSubMenu = false);
    ~CKvMenu() override;

    // Adds a row (null is ignored).
    void AddItem(CKvMenuItem* item);
    // Adds a plain button named "KvMenuItem"; it is not a row.
    QPushButton* AddButton(const QString& text);
    void AddSeparator();
    // Attaches subMenu to the row item of this menu (nothing when item is not
    // inside this menu). Callers add the sub-menu's rows first, then attach
    // it and hide it.
    void SetSubMenu(QWidget* item, CKvMenu* subMenu);
    void SetParentMenu(CKvMenu* menu) { m_parentMenu = menu; }
    CKvMenu* GetParentMenu() const { return m_parentMenu; }
    // The row whose sub-menu is subMenu, or null.
    QWidget* GetItemBySubMenu(CKvMenu* subMenu) const;

    // Shows the menu at a global point, shifted left or up where it would
    // leave its window.
    void Popup(const QPoint& globalPos);
    // Resizes the menu to its rows (after the owner showed, hid or resized some).
    void Update();
    QList<CKvMenuItem*> GetItems() const { return m_items; }
    // The inner frame whose vertical layout holds the rows.
    QWidget* GetContainer() const { return m_container; }
    // Records the widget the menu was opened for and filters its events.
    void setSender(QWidget* sender);
    // Removes the focus proxy of every row.
    void ResetItemsFocusProxy();

    // Whether the global point lies on this menu or one of its visible sub-menus.
    bool containPosition(const QPoint& globalPos) const;
    // Whether the widget is one of this menu's own rows.
    bool containItem(QWidget* widget) const;
    // Opens the sub-menu of a hovered row and hides the others; returns
    // whether this menu stays.
    bool needShow(QObject* watched, QEvent* event);

public slots:
    void Close();

signals:
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CKvMenu* rootMenu();
    void placeBesideRow(QWidget* row);
    void setAppFilter(bool on);

    bool m_isSubMenu;
    QMap<QWidget*, CKvMenu*> m_subMenus;
    QList<CKvMenuItem*> m_items;
    CKvMenu* m_parentMenu = nullptr;
    QPointer<QWidget> m_sender;
    QFrame* m_container = nullptr;
    bool m_appFilter = false;
};
