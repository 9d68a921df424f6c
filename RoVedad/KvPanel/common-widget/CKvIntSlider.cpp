#include "CKvIntSlider.h"

#include "CKvSlider.h"
#include "CKvSpinBox.h"

#include <QHBoxLayout>

namespace {

template <typename Pair, typename Spin>
void layOut(Pair* pair, CKvSlider* slider, Spin* spin)
{
    slider->setOrientation(Qt::Horizontal);
    QSizePolicy policy = slider->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    slider->setSizePolicy(policy);
    auto* layout = new QHBoxLayout(pair);
    layout->addWidget(slider);
    layout->addWidget(spin);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Slider and field signals that bracket an interaction.
template <typename Pair, typename Spin>
void connectTracking(Pair* pair, CKvSlider* slider, Spin* spin)
{
    QObject::connect(slider, &CKvSlider::sliderMousePressed, pair, &Pair::sliderMousePressed);
    QObject::connect(slider, &CKvSlider::sliderMouseReleased, pair, &Pair::sliderMouseReleased);
    QObject::connect(spin, &Spin::startTracking, pair, &Pair::sliderMousePressed);
    QObject::connect(spin, &Spin::endTracking, pair, &Pair::sliderMouseReleased);
    QObject::connect(spin, &Spin::focusOut, pair, &Pair::sliderMouseReleased);
}

}  // namespace

// ------------------------------------------------------------- CKvIntSlider

CKvIntSlider::CKvIntSlider(QWidget* parent) : QFrame(parent)
{
    m_slider = new CKvSlider(this, false);
    m_spinBox = new CKvSpinBox(this);
    m_spinBox->setFixedSize(80, 20);
    layOut(this, m_slider, m_spinBox);
    m_slider->setValue(0);
    m_spinBox->setRange(0, 100);
    m_spinBox->setSingleStep(1);
    m_slider->setRange(0, 100);
    m_slider->setPageStep(1);
    connectTracking(this, m_slider, m_spinBox);
    connect(m_slider, &QSlider::valueChanged, this, &CKvIntSlider::onSliderValueChanged);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CKvIntSlider::onSpinBoxValueChanged);
}

void CKvIntSlider::setRange(int minimum, int maximum)
{
    m_spinBox->setRange(minimum, maximum);
    m_spinBox->setSingleStep(1);
    m_slider->setRange(minimum, maximum);
    m_slider->setPageStep(1);
}

void CKvIntSlider::setValue(int value) { m_spinBox->setValue(value); }

int CKvIntSlider::value() const { return m_spinBox->value(); }

void CKvIntSlider::setWheelEnable(bool enable) { m_slider->setWheelEnable(enable); }

void CKvIntSlider::setSliderGradient(const QLinearGradient& gradient) { m_slider->setGradient(gradient); }

void CKvIntSlider::setSpinBoxVisible(bool visible) { m_spinBox->setVisible(visible); }

void CKvIntSlider::setSpinBoxSuffix(const QString& suffix) { m_spinBox->setSuffix(suffix); }

void CKvIntSlider::setTickInterval(int interval) { m_slider->setTickInterval(interval); }

void CKvIntSlider::setShowTickMarks(bool show) { m_slider->setShowTickMarks(show); }

void CKvIntSlider::setShowMiddleTick(bool show) { m_slider->setShowMiddleTick(show); }

void CKvIntSlider::useStandMenu(bool standard) { m_spinBox->UserStandMenu(standard); }

void CKvIntSlider::setEnableStyle(bool enabled) { m_slider->setEnabledWithStyle(enabled); }

void CKvIntSlider::onSpinBoxValueChanged(int value) { m_slider->setValue(value); }

void CKvIntSlider::onSliderValueChanged(int value)
{
    m_spinBox->setValue(value);
    emit valueChanged(value);
}

// ---------------------------------------------------------- CKvDoubleSlider

CKvDoubleSlider::CKvDoubleSlider(QWidget* parent) : QFrame(parent)
{
    m_slider = new CKvSlider(this, false);
    m_spinBox = new CKvDoubleSpinBox(this);
    m_spinBox->setFixedWidth(80);
    layOut(this, m_slider, m_spinBox);
    connectTracking(this, m_slider, m_spinBox);
    connect(m_slider, &QSlider::valueChanged, this, &CKvDoubleSlider::onSliderValueChanged);
    connect(m_spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CKvDoubleSlider::onSpinBoxValueChanged);
}

void CKvDoubleSlider::setRange(double minimum, double maximum)
{
    m_spinBox->setRange(minimum, maximum);
    m_spinBox->setSingleStep((maximum - minimum) / 100);
    m_slider->setRange(int(minimum * 1000), int(maximum * 1000));
}

void CKvDoubleSlider::setValue(double value) { m_spinBox->setValue(value); }

double CKvDoubleSlider::value() const { return m_spinBox->value(); }

void CKvDoubleSlider::setWheelEnable(bool enable) { m_slider->setWheelEnable(enable); }

void CKvDoubleSlider::setSliderGradient(const QLinearGradient& gradient) { m_slider->setGradient(gradient); }

void CKvDoubleSlider::setSpinBoxVisible(bool visible) { m_spinBox->setVisible(visible); }

void CKvDoubleSlider::setSpinBoxSuffix(const QString& suffix) { m_spinBox->setSuffix(suffix); }

void CKvDoubleSlider::setSpinBoxSpecicalText(const QString& text) { m_spinBox->setSpecialValueText(text); }

void CKvDoubleSlider::setSpinBoxDecimals(int decimals) { m_spinBox->setDecimals(decimals); }

void CKvDoubleSlider::setSpinBoxSingleStep(double step) { m_spinBox->setSingleStep(step); }

void CKvDoubleSlider::useStandMenu(bool standard) { m_spinBox->UserStandMenu(standard); }

void CKvDoubleSlider::onSpinBoxValueChanged(double value)
{
    m_slider->setValue(int(1000 * value));
    emit valueChanged(value);
}

void CKvDoubleSlider::onSliderValueChanged(int value) { m_spinBox->setValue(value / 1000.0); }
