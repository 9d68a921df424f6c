#include "CKvSpinBox.h"

#include "CKvLineEdit.h"
#include "KvSpinBoxSupport.h"

#include <QKeyEvent>
#include <QWheelEvent>

// --------------------------------------------------------------- CKvSpinBox

CKvSpinBox::CKvSpinBox(QWidget* parent) : BaseSpinBox(parent)
{
    setStyleSheet(kivo::spin::StyleSheet(QStringLiteral("QSpinBox")));
    kivo::spin::SetUp(this, lineEdit(), this);
}

void CKvSpinBox::stepBy(int steps)
{
    emit startSteping();
    BaseSpinBox::stepBy(steps);
    lineEdit()->deselect();
    emit signalSaveSpinBoxValue();
    emit endTracking();
    emit endSteping();
}

void CKvSpinBox::upSpinBoxByStep() { setValue(valueFromText(lineEdit()->text()) + singleStep()); }

void CKvSpinBox::downSpinBoxByStep() { setValue(valueFromText(lineEdit()->text()) - singleStep()); }

void CKvSpinBox::SetPrefix(const QString& prefix) { kivo::spin::AddPrefix(this, lineEdit(), prefix); }

bool CKvSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && kivo::spin::FilterEditorEvent(this, lineEdit(), event, m_hovered, [this] {
            bool shown = false;
            emit showFunctionMenu(shown);
            return shown;
        }))
        return true;
    return BaseSpinBox::eventFilter(watched, event);
}

void CKvSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CKvSpinBox::keyPressEvent(QKeyEvent* event)
{
    kivo::spin::KeyHandlers handlers;
    handlers.base = [this, event] { BaseSpinBox::keyPressEvent(event); };
    handlers.up = [this] { upSpinBoxByStep(); };
    handlers.down = [this] { downSpinBoxByStep(); };
    kivo::spin::HandleKey(this, lineEdit(), event, handlers);
}

void CKvSpinBox::focusInEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::StrongFocus);
    lineEdit()->selectAll();
    BaseSpinBox::focusInEvent(event);
    emit startTracking();
    emit focusIn();
}

void CKvSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::TabFocus);
    BaseSpinBox::focusOutEvent(event);
    emit focusOut();
    emit signalSaveSpinBoxValue();
}

void CKvSpinBox::paintEvent(QPaintEvent* event)
{
    kivo::spin::PaintFrame(this, lineEdit(), m_hovered);
    BaseSpinBox::paintEvent(event);
}

// --------------------------------------------------------- CKvDoubleSpinBox

CKvDoubleSpinBox::CKvDoubleSpinBox(QWidget* parent) : BaseDoubleSpinBox(parent)
{
    setStyleSheet(kivo::spin::StyleSheet(QStringLiteral("QDoubleSpinBox")));
    setKeyboardTracking(false);
    setAccelerated(true);
    setFixedSize(65, 20);
    kivo::spin::SetUp(this, lineEdit(), this);
}

void CKvDoubleSpinBox::stepBy(int steps)
{
    BaseDoubleSpinBox::stepBy(steps);
    lineEdit()->deselect();
    emit endTracking();
    emit signalSaveSpinBoxValue();
}

void CKvDoubleSpinBox::upSpinBoxByStep() { setValue(valueFromText(lineEdit()->text()) + singleStep()); }

void CKvDoubleSpinBox::downSpinBoxByStep() { setValue(valueFromText(lineEdit()->text()) - singleStep()); }

bool CKvDoubleSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && kivo::spin::FilterEditorEvent(this, lineEdit(), event, m_hovered, [this] {
            bool shown = false;
            emit showFunctionMenu(shown);
            return shown;
        }))
        return true;
    return BaseDoubleSpinBox::eventFilter(watched, event);
}

void CKvDoubleSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CKvDoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    kivo::spin::KeyHandlers handlers;
    handlers.base = [this, event] { BaseDoubleSpinBox::keyPressEvent(event); };
    handlers.up = [this] { upSpinBoxByStep(); };
    handlers.down = [this] { downSpinBoxByStep(); };
    handlers.afterReturn = [this] {
        lineEdit()->deselect();
        emit signalLineEditValueChange();
    };
    kivo::spin::HandleKey(this, lineEdit(), event, handlers);
}

void CKvDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setCursor(Qt::IBeamCursor);
    lineEdit()->selectAll();
    BaseDoubleSpinBox::focusInEvent(event);
    emit startTracking();
}

void CKvDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::TabFocus);
    BaseDoubleSpinBox::focusOutEvent(event);
    lineEdit()->deselect();
    emit focusOut();
    emit signalSaveSpinBoxValue();
}

void CKvDoubleSpinBox::paintEvent(QPaintEvent* event)
{
    kivo::spin::PaintFrame(this, lineEdit(), m_hovered);
    BaseDoubleSpinBox::paintEvent(event);
}
