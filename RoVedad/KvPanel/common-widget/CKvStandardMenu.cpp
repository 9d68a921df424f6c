#include "CKvStandardMenu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

CKvStandardMenu::CKvStandardMenu(QWidget* parent) : CKvMenu(parent, false) { InitMenu(); }

void CKvStandardMenu::InitMenu()
{
    const QStringList texts = {tr("Cut"), tr("Copy"), tr("Paste"), tr("Select All")};
    QString longest;
    for (const QString& text : texts)
        if (text.size() > longest.size())
            longest = text;

    auto makeRow = [this](const QString& text) {
        auto* row = new CKvMenuTextHintItem(text, QString(), this);
        row->setFixedSize(192, 24);
        return row;
    };
    m_cut = makeRow(texts[0]);
    const int width = QFontMetrics(m_cut->textLabel()->font()).horizontalAdvance(longest) + 36;
    m_cut->setFixedWidth(width);
    AddItem(m_cut);
    m_copy = makeRow(texts[1]);
    m_copy->setFixedWidth(width);
    AddItem(m_copy);
    m_paste = makeRow(texts[2]);
    m_paste->setFixedWidth(width);
    AddItem(m_paste);
    AddSeparator();
    m_selectAll = makeRow(texts[3]);
    m_selectAll->setFixedWidth(width);
    AddItem(m_selectAll);
}

CKvMenuTextHintItem* CKvStandardMenu::GetItemByType(ItemType type) const
{
    switch (type) {
    case Cut: return m_cut;
    case Copy: return m_copy;
    case Paste: return m_paste;
    case SelectAll: return m_selectAll;
    }
    return nullptr;
}

CKvStandardMenu* CKvStandardMenu::CreateForEditor(QWidget* editor, const EditActions& actions)
{
    auto* menu = new CKvStandardMenu(editor->window());
    const QPointer<CKvStandardMenu> guard(menu);
    for (int type = Cut; type <= SelectAll; ++type) {
        CKvMenuTextHintItem* item = menu->GetItemByType(ItemType(type));
        if (!item)
            continue;
        item->setFocusProxy(editor);
        item->setEnabled(actions.enabled[type]);
        const std::function<void()> run = actions.run[type];
        connect(item, &QPushButton::clicked, editor, [guard, run] {
            if (run)
                run();
            if (guard) {
                guard->ResetItemsFocusProxy();
                guard->Close();
            }
        });
    }
    return menu;
}

KvBaseMenu::KvBaseMenu(QWidget* parent) : QMenu(parent) {}

bool KvBaseMenu::event(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this)
        hide();
    return QWidget::event(event);
}
