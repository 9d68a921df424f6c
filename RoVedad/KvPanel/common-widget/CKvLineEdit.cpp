#include "CKvLineEdit.h"

#include "CKvStandardMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QWheelEvent>

CKvLineEdit::CKvLineEdit(QWidget* parent) : QLineEdit(parent) {}

CKvStandardMenu* CKvLineEdit::CreateMenu()
{
    const bool normal = echoMode() == QLineEdit::Normal;
    CKvStandardMenu::EditActions actions;
    actions.enabled = {
        !isReadOnly() && hasSelectedText() && normal,
        hasSelectedText() && normal,
        !isReadOnly() && !QApplication::clipboard()->text().isEmpty(),
        !text().isEmpty() && selectedText().size() != text().size(),
    };
    actions.run = {[this] { cut(); }, [this] { copy(); }, [this] { paste(); }, [this] { selectAll(); }};
    m_menu = CKvStandardMenu::CreateForEditor(this, actions);
    return m_menu;
}

void CKvLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (CKvStandardMenu* menu = CreateMenu())
        menu->Popup(event->globalPos());
}

KvComboBox::KvComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvComboBox::BBoxIndexChanged);
}

void KvComboBox::showPopup()
{
    // The first child widget is the popup container once the list exists.
    if (auto* popup = findChild<QWidget*>())
        popup->move(mapToGlobal(pos()) + m_offset);
    QComboBox::showPopup();
}

void BTimelineComboBox::showPopup()
{
    emit popListView();
    QComboBox::showPopup();
}

void BEditPanelComboBox::wheelEvent(QWheelEvent* event)
{
    if (m_wheelEnabled)
        QComboBox::wheelEvent(event);
}
