#include "KvSpinBoxSupport.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace kivo::spin {

QString StyleSheet(const QString& className)
{
    // "border: 0px" keeps the platform's frame out, so the painted rounded
    // field shows through and the box keeps its 20-pixel height.
    return QStringLiteral(
               "%1 {   min-height: 20px;   background: transparent;   border: 0px;   color: #D2D3DC;}"
               "%1::up-button {   subcontrol-origin: border;   subcontrol-position: top right;   width: 16px;"
               "   background: #2C2D3E;   border-top-left-radius: 4px;   border-top-right-radius: 4px;"
               "   margin-left: 4px;}"
               "%1::down-button {   subcontrol-origin: border;   subcontrol-position: bottom right;   width: 16px;"
               "   background: #2C2D3E;   border-bottom-left-radius: 4px;   border-bottom-right-radius: 4px;"
               "   margin-left: 4px;}"
               "%1::up-button:hover, %1::down-button:hover {   background: #4A4B61;}")
        .arg(className);
}

void SetUp(QAbstractSpinBox* box, QLineEdit* edit, QObject* filter)
{
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    edit->setFocusPolicy(Qt::TabFocus);
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    edit->installEventFilter(filter);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void PaintFrame(QAbstractSpinBox* box, const QLineEdit* edit, bool hovered)
{
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint pointer = box->mapFromGlobal(QCursor::pos());
    const bool over = hovered || QRect(QPoint(0, 0), edit->size()).contains(pointer);
    QPen pen(QColor(over ? "#4A4B61" : "#2C2D3E"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(QColor("#2C2D3E"));
    painter.drawRoundedRect(QRect(0, 0, box->width() - 20, box->height()), 4, 4, Qt::AbsoluteSize);
}

void AddPrefix(QAbstractSpinBox* box, QLineEdit* edit, const QString& prefix)
{
    auto* label = new QLabel(prefix, box);
    label->setStyleSheet(
        QStringLiteral("min-height: 20px; color: #5C5E70; font-size: 12px; margin: 0 0 0 8px; padding: 0;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(0, 0);
    label->show();
    const QMargins m = edit->textMargins();
    edit->setTextMargins(edit->fontMetrics().horizontalAdvance(prefix) + 10, m.top(), 10, m.bottom());
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool FilterEditorEvent(QAbstractSpinBox* box, QLineEdit* edit, QEvent* event, bool& hovered,
                       const std::function<bool()>& askMenu)
{
    switch (event->type()) {
    case QEvent::Enter:
        hovered = true;
        box->update();
        return false;
    case QEvent::Leave:
        hovered = false;
        box->update();
        return false;
    case QEvent::MouseButtonRelease: {
        if (!edit->isEnabled() || box->hasFocus())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (askMenu && askMenu())
                return true;
        } else if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        if (!box->isReadOnly())
            box->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default: return false;
    }
}

void HandleKey(QAbstractSpinBox* box, QLineEdit* edit, QKeyEvent* event, const KeyHandlers& handlers)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        edit->undo();
        box->clearFocus();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handlers.base();
        box->clearFocus();
        if (handlers.afterReturn)
            handlers.afterReturn();
        break;
    case Qt::Key_Up: handlers.up(); break;
    case Qt::Key_Down: handlers.down(); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: break;
    default: handlers.base(); break;
    }
}

}  // namespace kivo::spin
