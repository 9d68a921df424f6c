// A tree with a context menu for items and one for empty space, a left-button
// drag gesture and a signal for a double click on empty space.
//
// The item menu is offered for rows that are CKvListItem of a local video,
// audio or picture (material kinds 4, 5 and 6). The menus are not owned.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

class CKvTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CKvTreeWidget(QWidget* parent = nullptr);

    void setContentMenu(QMenu* menu) { m_contentMenu = menu; }
    void setItemMenu(QMenu* menu) { m_itemMenu = menu; }
    // Takes every top-level item out of the tree without deleting it.
    void clear();

signals:
    void doubleClickedSpace();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QMenu> m_contentMenu;
    QPointer<QMenu> m_itemMenu;
    QPoint m_dragStart;
    QTreeWidgetItem* m_pressedItem = nullptr;
};
