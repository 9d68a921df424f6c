#include "KvComboBoxItemDelegate.h"

#include "KvWidgetResources.h"

#include <QPainter>
#include <QStyle>

KvComboBoxItemDelegate::KvComboBoxItemDelegate(QWidget* parent) : QStyledItemDelegate(parent), m_checkMark(new QLabel)
{
    kivo::InitWidgetResources();
    m_checkMark->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/png/image/icon_Select2x.png);}"));
}

KvComboBoxItemDelegate::~KvComboBoxItemDelegate() = default;

void KvComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    QStyledItemDelegate::paint(painter, row, index);

    QStyleOptionButton mark;
    mark.state = QStyle::State_Enabled;
    const QRect& r = option.rect;
    const int top = r.top() + (r.bottom() - r.top() - 19) / 2;
    mark.rect = QRect(QPoint(r.right() - 24, top), QPoint(r.right() - 5, top + 19));
    if (index.row() == chosenRow)
        m_checkMark->style()->drawControl(QStyle::CE_PushButton, &mark, painter, m_checkMark.get());
}
