#include "BSplitter.h"

BSplitterHandle::BSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent)
{}

void BSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove();
    QSplitterHandle::mouseMoveEvent(event);
}

void BSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased();
    QSplitterHandle::mouseReleaseEvent(event);
}

BSplitter::BSplitter(QWidget* parent) : QSplitter(parent) { setUp(); }

BSplitter::BSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) { setUp(); }

void BSplitter::setUp()
{
    setAttribute(Qt::WA_MouseTracking);
    setHandleWidth(1);
    setStyleSheet(QStringLiteral("QSplitter::handle { background-color: transparent }"));
}

QSplitterHandle* BSplitter::createHandle()
{
    auto* handle = new BSplitterHandle(orientation(), this);
    connect(handle, &BSplitterHandle::mouseMove, this, &BSplitter::splitterMouseMove);
    connect(handle, &BSplitterHandle::mouseReleased, this, &BSplitter::splitterMouseReleased);
    return handle;
}
