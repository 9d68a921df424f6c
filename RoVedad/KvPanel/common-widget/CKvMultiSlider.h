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

#include <QFrame>
#include <QLinearGradient>
#include <QSlider>

class QSvgRenderer;

class CKvMultiSlider : public QSlider {
    Q_OBJECT
public:
    explicit CKvMultiSlider(QWidget* parent = nullptr, bool showTickMarks = false);

    void setShowTickMarks(bool show) { m_showTickMarks = show; }
    void setShowMiddleTick(bool show) { m_showMiddleTick = show; }
    void setWheelEnable(bool enable) { m_wheelEnabled = enable; }
    void setGrooveColor(const QString& color);
    void setSubPageColor(const QString& color);
    void setGradient(const QLinearGradient& gradient);
    void setEnabledWithStyle(bool enabled);
    void setCustomRange(int minimum, int maximum) { setRange(minimum, maximum); }

public slots:
    void onValueChanged(int value);

signals:
    void sliderMousePressed();
    void sliderMouseReleased();
    void sigAshClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showTickMarks;
    QColor m_grooveColor{0x2C, 0x2D, 0x3E};
    QColor m_subPageColor{0x9F, 0xA1, 0xB2};
    QColor m_tickColor{0x9F, 0xA1, 0xB2};
    qreal m_handleOpacity = 1.0;
    QLinearGradient m_gradient;
    bool m_hasGradient = false;
    int m_tickLength = 8;
    bool m_wheelEnabled = false;
    bool m_pressed = false;
    QSvgRenderer* m_handle = nullptr;
    QRect m_barRect;
    bool m_showMiddleTick = false;
};

class CKvMultiSpinBox : public BaseSpinBox {
    Q_OBJECT
public:
    explicit CKvMultiSpinBox(QWidget* parent = nullptr);

    void setCustomRange(int minimum, int maximum);
    void setDefaultValue(int value);
    // Shown as the suffix while params are equal.
    void setSuffixStr(const QString& suffix) { m_suffixText = suffix; }
    void setParamsEqual(bool equal);
    bool paramsEqual() const { return m_paramsEqual; }
    // Offset 0 and, silently, the middle of the range.
    void setInit();
    // Shows "--".
    void setMultiValue();
    // Sets the typed value (the default one for "--") plus / minus one step.
    void upMultiSpinBoxByStep();
    void downMultiSpinBoxByStep();
    void SetPrefix(const QString& prefix);
    int offset() const { return m_offset; }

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
    void onEditingFinished();
    // Shows a text that is not a typed value ("--", an offset); Qt never
    // takes it over as the value.
    void showDisplayText(const QString& text);
    // The field was finished while the values differ and the user typed
    // nothing: it keeps showing "--".
    bool finishedUntyped() const;

    bool m_hovered = false;
    int m_offset = 0;
    bool m_paramsEqual = false;
    QString m_suffixText;
    QString m_defaultText;
    int m_min = 0;
    int m_max = 0;
    int m_upperOffset = 0;
    int m_lowerOffset = 0;
    QString m_offsetText;  // the offset on show, until the user edits
    QString m_finishText;  // the editor's text when the field was finished
};

// Fixed size 65 x 20.
class CKvMultiDoubleSpinBox : public BaseDoubleSpinBox {
    Q_OBJECT
public:
    explicit CKvMultiDoubleSpinBox(QWidget* parent = nullptr);

    void setCustomRange(double minimum, double maximum);
    void setDefaultValue(double value);
    void setSuffixStr(const QString& suffix) { m_suffixText = suffix; }
    void setParamsEqual(bool equal);
    bool paramsEqual() const { return m_paramsEqual; }
    void setInit();
    void setMultiValue();
    void upMultiSpinBoxByStep();
    void downMultiSpinBoxByStep();
    double offset() const { return m_offset; }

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
    void onEditingFinished();
    void showDisplayText(const QString& text);
    bool finishedUntyped() const;

    bool m_hovered = false;
    double m_offset = 0;
    bool m_paramsEqual = false;
    QString m_suffixText;
    QString m_defaultText;
    double m_min = 0;
    double m_max = 0;
    double m_upperOffset = 0;
    double m_lowerOffset = 0;
    QString m_offsetText;
    QString m_finishText;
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
