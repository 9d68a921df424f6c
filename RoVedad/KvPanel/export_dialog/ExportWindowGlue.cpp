#include "ExportWindowGlue.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QWindowStateChangeEvent>

ExportTitleRow::ExportTitleRow(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("exportTitleRow"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("exportCloseButton"));
    m_min = new QPushButton(this);
    m_min->setObjectName(QStringLiteral("exportMinButton"));
    for (QPushButton* button : {m_close, m_min}) {
        button->setFixedSize(12, 12);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_close->setStyleSheet(QStringLiteral("QPushButton{background:#FF5F57;border-radius:6px;}"));
    m_min->setStyleSheet(QStringLiteral("QPushButton{background:#FEBC2E;border-radius:6px;}"));
    m_close->setToolTip(tr("Close"));
    m_min->setToolTip(tr("Minimise"));
    connect(m_close, &QPushButton::clicked, this, &ExportTitleRow::closeClicked);
    connect(m_min, &QPushButton::clicked, this, &ExportTitleRow::minClicked);
}

void ExportTitleRow::setMinimiseHidden(bool hidden) { m_min->setHidden(hidden); }

void ExportTitleRow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_close->move(15, 10);
    m_min->move(35, 10);
    m_close->raise();
    m_min->raise();
}

void ExportTitleRow::mousePressEvent(QMouseEvent* event)
{
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle) {
        handle->startSystemMove();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

namespace exportglue {

void MakeExportWindow(QWidget* dialog, QWidget* transientParent)
{
    dialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_DontCreateNativeAncestors);
    if (transientParent) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(transientParent->window()->windowHandle());
    }
}

bool LeftMinimised(QEvent* event, Qt::WindowStates now)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    return (change->oldState() & Qt::WindowMinimized) && !(now & Qt::WindowMinimized);
}

}  // namespace exportglue
