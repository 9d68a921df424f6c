#include "CKvTreeWidget.h"

#include "CKvListItem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

CKvTreeWidget::CKvTreeWidget(QWidget* parent) : QTreeWidget(parent) {}

void CKvTreeWidget::clear()
{
    while (topLevelItemCount() > 0)
        takeTopLevelItem(0);
}

void CKvTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item) {
        const auto* row = dynamic_cast<CKvListItem*>(item);
        const int kind = row ? int(row->info().itemType) : -1;
        if (m_itemMenu && kind >= assetItemTypeLocalVideo && kind <= assetItemTypeLocalImage)
            m_itemMenu->exec(QCursor::pos());
    } else if (m_contentMenu) {
        m_contentMenu->exec(QCursor::pos());
    }
}

void CKvTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (QTreeWidgetItem* item = itemAt(event->pos())) {
            m_dragStart = event->pos();
            m_pressedItem = item;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CKvTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) &&
        (event->pos() - m_dragStart).manhattanLength() > QApplication::startDragDistance()) {
        QPointer<CKvTreeWidget> self(this);
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData();
        mime->setData(QString(), QByteArray());
        drag->setMimeData(mime);
        const QPixmap picture;
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
        drag->exec(Qt::CopyAction);
        if (!self)
            return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CKvTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        emit itemDoubleClicked(item, 0);
    else if (topLevelItemCount() > 0)
        emit doubleClickedSpace();
}
