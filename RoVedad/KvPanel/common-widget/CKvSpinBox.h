// The compact number fields of the property panels: a dark rounded field
// with centred text and two step buttons. A click into the text focuses the
// field and selects it; Return, Enter and Escape leave it; Up and Down step;
// the wheel is left to the parent. Signals bracket an interaction
// (startTracking ... endTracking / focusOut) and say when the value should
// be saved (signalSaveSpinBoxValue).
//
// What an owner sees per action (CKvDoubleSpinBox in brackets where it
// differs): a step button: startSteping, valueChanged, signalSaveSpinBoxValue,
// endTracking, endSteping [valueChanged, endTracking, signalSaveSpinBoxValue];
// Up/Down key: valueChanged only; focus in: startTracking, focusIn
// [startTracking]; focus out: focusOut, signalSaveSpinBoxValue; Return: the
// focus-out signals [then signalLineEditValueChange].
#pragma once

#include "BaseSpinBox.h"

class CKvSpinBox : public BaseSpinBox {
    Q_OBJECT
public:
    explicit CKvSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;
    // Sets the value typed in the editor plus (minus) one single step.
    void upSpinBoxByStep();
    void downSpinBoxByStep();
    // A grey prefix inside the field; the number moves to the right end.
    void SetPrefix(const QString& prefix);

signals:
    void startSteping();
    void endSteping();
    void startTracking();
    void endTracking();
    void focusIn();
    void focusOut();
    void signalSaveSpinBoxValue();
    // A right click on the unfocused field; a receiver that showed a menu
    // sets isShown, and the field then stays unfocused.
    void showFunctionMenu(bool& isShown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
};

// Fixed size 65 x 20.
class CKvDoubleSpinBox : public BaseDoubleSpinBox {
    Q_OBJECT
public:
    explicit CKvDoubleSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;
    void upSpinBoxByStep();
    void downSpinBoxByStep();

signals:
    void startTracking();
    void endTracking();
    void focusOut();
    void signalSaveSpinBoxValue();
    void showFunctionMenu(bool& isShown);
    void signalLineEditValueChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
};
