// The value rows of the property panels: a painted slider beside a number
// field, kept in step. valueChanged carries the value; sliderMousePressed
// and sliderMouseReleased bracket one interaction (a slider press and
// release, or the field's focus and completed steps).
#pragma once

#include <QFrame>
#include <QLinearGradient>
#include <QMap>

class CKvSlider;
class CKvSpinBox;
class CKvDoubleSpinBox;

// Integer pair: range 0 ... 100 at first; the 80 x 20 field holds the value.
class CKvIntSlider : public QFrame {
    Q_OBJECT
public:
    explicit CKvIntSlider(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    // Emits valueChanged when the value changes.
    void setValue(int value);
    int value() const;
    void setWheelEnable(bool enable);
    void setSliderGradient(const QLinearGradient& gradient);
    void setSpinBoxVisible(bool visible);
    void setSpinBoxSuffix(const QString& suffix);
    void setTickInterval(int interval);
    void setShowTickMarks(bool show);
    void setShowMiddleTick(bool show);
    // true: Qt's own context menu in the field; false: the application's.
    void useStandMenu(bool standard);
    void setData(const QString& key, const QString& value) { m_data.insert(key, value); }
    QString getData(const QString& key) const { return m_data.value(key); }
    void setEnableStyle(bool enabled);

    CKvSlider* slider() const { return m_slider; }
    CKvSpinBox* spinBox() const { return m_spinBox; }

public slots:
    void onSpinBoxValueChanged(int value);
    void onSliderValueChanged(int value);

signals:
    void valueChanged(int value);
    void sliderMousePressed();
    void sliderMouseReleased();

private:
    CKvSlider* m_slider = nullptr;
    CKvSpinBox* m_spinBox = nullptr;
    QMap<QString, QString> m_data;
};

// Real-valued pair: the slider counts thousandths of the field's value; no
// range is set at construction.
class CKvDoubleSlider : public QFrame {
    Q_OBJECT
public:
    explicit CKvDoubleSlider(QWidget* parent = nullptr);

    // Field range with single step (maximum - minimum) / 100, slider range
    // in thousandths.
    void setRange(double minimum, double maximum);
    void setValue(double value);
    double value() const;
    void setWheelEnable(bool enable);
    void setSliderGradient(const QLinearGradient& gradient);
    void setSpinBoxVisible(bool visible);
    void setSpinBoxSuffix(const QString& suffix);
    // The text shown instead of the minimum value.
    void setSpinBoxSpecicalText(const QString& text);
    void setSpinBoxDecimals(int decimals);
    void setSpinBoxSingleStep(double step);
    void useStandMenu(bool standard);
    void setData(const QString& key, const QString& value) { m_data.insert(key, value); }
    QString getData(const QString& key) const { return m_data.value(key); }

    CKvSlider* slider() const { return m_slider; }
    CKvDoubleSpinBox* spinBox() const { return m_spinBox; }

signals:
    void valueChanged(double value);
    void sliderMousePressed();
    void sliderMouseReleased();

private slots:
    void onSpinBoxValueChanged(double value);
    void onSliderValueChanged(int value);

private:
    CKvSlider* m_slider = nullptr;
    CKvDoubleSpinBox* m_spinBox = nullptr;
    QMap<QString, QString> m_data;
};
