#include "BaseSpinBox.h"

#include "CKvLineEdit.h"
#include "CKvStandardMenu.h"

#include <QContextMenuEvent>

namespace {

// Shared rule of both bases. Returns true when Qt's own menu should open.
bool popEditMenu(QAbstractSpinBox* box, CKvLineEdit* edit, bool standard, QContextMenuEvent* event)
{
    if (!box->hasFocus())
        return false;
    if (standard)
        return true;
    if (CKvStandardMenu* menu = edit->CreateMenu())
        menu->Popup(event->globalPos());
    return false;
}

}  // namespace

BaseSpinBox::BaseSpinBox(QWidget* parent) : QSpinBox(parent)
{
    m_lineEdit = new CKvLineEdit(this);
    setLineEdit(m_lineEdit);
}

void BaseSpinBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (popEditMenu(this, m_lineEdit, m_useStandardMenu, event))
        QSpinBox::contextMenuEvent(event);
}

BaseDoubleSpinBox::BaseDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    m_lineEdit = new CKvLineEdit(this);
    setLineEdit(m_lineEdit);
}

void BaseDoubleSpinBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (popEditMenu(this, m_lineEdit, m_useStandardMenu, event))
        QDoubleSpinBox::contextMenuEvent(event);
}
