// The application's line edit, whose context menu is the application's own
// Cut / Copy / Paste / Select All menu, and three thin combo boxes.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>

class CKvStandardMenu;

class CKvLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CKvLineEdit(QWidget* parent = nullptr);

    // Builds a new context menu on the edit's window, its rows enabled from
    // the edit's state: Cut and Copy need a selection in a normal (not
    // password) field, Cut and Paste a writable field, Paste clipboard text,
    // Select All a text that is not wholly selected. A row's click runs the
    // action once and closes the menu.
    CKvStandardMenu* CreateMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<CKvStandardMenu> m_menu;
};

// A combo box whose popup is shifted by an offset and which repeats every
// currentIndexChanged as BBoxIndexChanged.
class KvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit KvComboBox(QWidget* parent = nullptr);
    void setMove(const QPoint& offset) { m_offset = offset; }
    void showPopup() override;

signals:
    void BBoxIndexChanged(int index);

private:
    QPoint m_offset;
};

// A combo box that announces each opening of its popup first.
class BTimelineComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void popListView();
};

// A combo box whose wheel handling can be switched off; a switched-off wheel
// turn is swallowed (the panel behind does not scroll either).
class BEditPanelComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void SetWheelEnable(int enable) { m_wheelEnabled = enable != 0; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_wheelEnabled = true;
};
