#include "BTextEdit.h"

#include "CKvStandardMenu.h"

#include <QContextMenuEvent>

BTextEdit::BTextEdit(QWidget* parent) : QTextEdit(parent) {}

CKvStandardMenu* BTextEdit::CreateMenu()
{
    const bool selection = textCursor().hasSelection();
    const QString plain = toPlainText();
    CKvStandardMenu::EditActions actions;
    actions.enabled = {
        !isReadOnly() && selection,
        selection,
        !isReadOnly() && canPaste(),
        !plain.isEmpty() && textCursor().selectedText().size() != plain.size(),
    };
    actions.run = {[this] { cut(); }, [this] { copy(); }, [this] { paste(); }, [this] { selectAll(); }};
    m_menu = CKvStandardMenu::CreateForEditor(this, actions);
    return m_menu;
}

void BTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    emit focusIn();
}

void BTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    emit focusOut();
}

void BTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_showContextMenu)
        return;
    if (CKvStandardMenu* menu = CreateMenu())
        menu->Popup(event->globalPos());
}
