// Multi-value controls: one numeric parameter of several selected clips.
//
// While the clips share the value (params equal) the controls behave like
// an ordinary slider with spin box. While they differ, the spin box shows
// "--"; its step buttons then ask the owner (dValueChanged with the step and
// an is_success answer) to add the step to every clip and show the
// accumulated change ("+2", "-0.30"), while dragging the slider, typing a
// number or an arrow key sets one value for all clips again. A click on a
// greyed-out control is reported as sigAshClick.
#pragma once

#include "BaseSpinBox.h"
#include "KvPaintedSlider.h"

#include <QFrame>
#include <QLinearGradient>

// The multi-value panels' slider: a painted slider whose press goes to
// QSlider first (a left press anywhere still grabs the handle) and which
// reports a left release on it while it is disabled as sigAshClick.
class CKvMultiSlider : public KvPaintedSlider {
    Q_OBJECT
public:
    explicit CKvMultiSlider(QWidget* parent = nullptr, bool showTickMarks = false);

    void setCustomRange(int minimum, int maximum) { setRange(minimum, maximum); }

signals:
    void sigAshClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

namespace kivo {
// The state both multi-value spin boxes keep (T: int or double).
template <typename T>
struct MultiSpinState {
    bool hovered = false;
    T offset = 0;              // change accumulated by steps while values differ
    bool paramsEqual = false;  // the selected clips share one value
    QString suffixText;        // shown as the suffix while params are equal
    QString defaultText;       // the default value as text
    T minimum = 0;
    T maximum = 0;
    T upperOffset = 0;   // maximum - minimum
    T lowerOffset = 0;   // minimum - maximum
    QString offsetText;  // the offset on show, until the user edits
    QString finishText;  // the editor's text when the field was finished
};
// The behaviour both share, written once (CKvMultiSlider.cpp).
template <typename Box, typename Base, typename T>
class MultiSpin;
}  // namespace kivo

class CKvMultiSpinBox : public BaseSpinBox {
    Q_OBJECT
public:
    explicit CKvMultiSpinBox(QWidget* parent = nullptr);

    void setCustomRange(int minimum, int maximum);
    void setDefaultValue(int value);
    void setSuffixStr(const QString& suffix) { m_state.suffixText = suffix; }
    void setParamsEqual(bool equal);
    bool paramsEqual() const { return m_state.paramsEqual; }
    // Offset 0 and, silently, the middle of the range.
    void setInit();
    // Shows "--".
    void setMultiValue();
    // Sets the typed value (the default one for "--") plus / minus one step.
    void upMultiSpinBoxByStep();
    void downMultiSpinBoxByStep();
    void SetPrefix(const QString& prefix);
    int offset() const { return m_state.offset; }

    void stepBy(int steps) override;

signals:
    void startTracking();
    void endTracking();
    void focusIn();
    void focusOut();
    void signalSaveMultiSpinBox();
    void showFunctionMenu(bool& isShown);
    // A step while the values differ; a receiver that applied it to every
    // clip leaves isSuccess true, one that refused sets it false.
    void dValueChanged(int value, bool& isSuccess);
    void sigAshClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class kivo::MultiSpin<CKvMultiSpinBox, BaseSpinBox, int>;
    kivo::MultiSpinState<int> m_state;
};

// Fixed size 65 x 20.
class CKvMultiDoubleSpinBox : public BaseDoubleSpinBox {
    Q_OBJECT
public:
    explicit CKvMultiDoubleSpinBox(QWidget* parent = nullptr);

    void setCustomRange(double minimum, double maximum);
    void setDefaultValue(double value);
    void setSuffixStr(const QString& suffix) { m_state.suffixText = suffix; }
    void setParamsEqual(bool equal);
    bool paramsEqual() const { return m_state.paramsEqual; }
    void setInit();
    void setMultiValue();
    void upMultiSpinBoxByStep();
    void downMultiSpinBoxByStep();
    double offset() const { return m_state.offset; }

    void stepBy(int steps) override;

signals:
    void startTracking();
    void endTracking();
    void focusOut();
    void signalSaveMultiSpinBox();
    void showFunctionMenu(bool& isShown);
    void signalLineEditValueChange();
    void dValueChanged(double value, bool& isSuccess);
    void sigAshClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class kivo::MultiSpin<CKvMultiDoubleSpinBox, BaseDoubleSpinBox, double>;
    kivo::MultiSpinState<double> m_state;
};

class CKvMultiIntSlider : public QFrame {
    Q_OBJECT
public:
    explicit CKvMultiIntSlider(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    // Sets the field and re-announces the value, so the slider follows even
    // when the field already held it.
    void setValue(int value);
    int value() const;
    void setParamsEqual(bool equal);
    // The value "--" steps start from; moves the slider there silently.
    void setDefaultValue(int value);
    void setEnableStyle(bool enabled);
    void setShowMiddleTick(bool show);
    void setWheelEnable(bool enable);
    void setSliderGradient(const QLinearGradient& gradient);
    void setTickInterval(int interval);
    void setShowTickMarks(bool show);
    void setSpinBoxVisible(bool visible);
    void setSpinBoxSuffix(const QString& suffix);

    CKvMultiSlider* slider() const { return m_slider; }
    CKvMultiSpinBox* spinBox() const { return m_spinBox; }

public slots:
    void onSliderValueChanged(int value);
    void onSpinBoxValueChanged(int value);
    void onSpinBoxDValueChanged(int value, bool& isSuccess);

signals:
    void valueChanged(int value);
    void dValueChanged(int value, bool& isSuccess);
    void sigAshClick();
    void sliderMousePressed();
    void sliderMouseReleased();

private:
    CKvMultiSlider* m_slider = nullptr;
    CKvMultiSpinBox* m_spinBox = nullptr;
    QMetaObject::Connection m_sliderConnection;
    bool m_paramsEqual = false;
    int m_defaultValue = 0;
};

class CKvMultiDoubleSlider : public QFrame {
    Q_OBJECT
public:
    explicit CKvMultiDoubleSlider(QWidget* parent = nullptr);

    // Field range with single step 0.01; slider range in thousandths.
    void setRange(double minimum, double maximum);
    void setValue(double value);
    double value() const;
    void setParamsEqual(bool equal);
    void setDefaultValue(double value);
    void setEnableStyle(bool enabled);
    void setWheelEnable(bool enable);
    void setSliderGradient(const QLinearGradient& gradient);
    void setSpinBoxVisible(bool visible);
    void setSpinBoxSuffix(const QString& suffix);
    void setSpinBoxSpecicalText(const QString& text);
    void setSpinBoxDecimals(int decimals);
    void setSpinBoxSingleStep(double step);

    CKvMultiSlider* slider() const { return m_slider; }
    CKvMultiDoubleSpinBox* spinBox() const { return m_spinBox; }

public slots:
    void onSpinBoxValueChanged(double value);
    void onSpinBoxDValueChanged(double value, bool& isSuccess);
    void onSliderValueChanged(int value);

signals:
    void valueChanged(double value);
    void dValueChanged(double value, bool& isSuccess);
    void sigAshClick();
    void sliderMousePressed();
    void sliderMouseReleased();

private:
    CKvMultiSlider* m_slider = nullptr;
    CKvMultiDoubleSpinBox* m_spinBox = nullptr;
    QMetaObject::Connection m_sliderConnection;
    bool m_paramsEqual = false;
    double m_defaultValue = 0;
};
