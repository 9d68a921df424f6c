#include "CKvMultiSlider.h"

#include "CKvLineEdit.h"
#include "KvSliderPainter.h"
#include "KvSpinBoxSupport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <type_traits>

namespace {

const QString kMulti = QStringLiteral("--");

QString offsetText(int offset) { return offset >= 0 ? QStringLiteral("+%1").arg(offset) : QString::number(offset); }

QString offsetText(double offset)
{
    return offset >= 0 ? QStringLiteral("+%1").arg(offset, 0, 'f', 2) : QString::number(offset, 'f', 2);
}

}  // namespace

// ----------------------------------------------------------- CKvMultiSlider

CKvMultiSlider::CKvMultiSlider(QWidget* parent, bool showTickMarks)
    : KvPaintedSlider(parent, showTickMarks,
                      QStringLiteral("CKvMultiSlider::handle{width: 14px; border: none; margin: 0 0}"))
{
    installEventFilter(this);
    setStyle(kivo::NewAbsoluteSetSliderStyle(this));
}

bool CKvMultiSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && !isEnabled() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit sigAshClick();
    return KvPaintedSlider::eventFilter(watched, event);
}

void CKvMultiSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderMousePressed();
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        jumpTo(event->pos());
}

// --------------------------------------------------- the multi spin boxes

namespace kivo {

template <typename Box, typename Base, typename T>
class MultiSpin {
public:
    static constexpr bool kInteger = std::is_same<T, int>::value;

    static void setUp(Box* b, const QString& className)
    {
        b->setStyleSheet(spin::StyleSheet(className));
        spin::SetUp(b, b->lineEdit(), b);
        QObject::connect(b, &QAbstractSpinBox::editingFinished, b, [b] { editingFinished(b); });
        QObject::connect(b->lineEdit(), &QLineEdit::textEdited, b, [b] { b->m_state.offsetText.clear(); });
    }

    static void setCustomRange(Box* b, T minimum, T maximum)
    {
        MultiSpinState<T>& s = b->m_state;
        s.minimum = minimum;
        s.maximum = maximum;
        s.upperOffset = maximum - minimum;
        s.lowerOffset = minimum - maximum;
        b->setRange(minimum, maximum);
    }

    static void setParamsEqual(Box* b, bool equal)
    {
        b->m_state.paramsEqual = equal;
        b->setSuffix(equal ? b->m_state.suffixText : QString());
    }

    static void setInit(Box* b)
    {
        b->m_state.offset = 0;
        const QSignalBlocker blocker(b);
        b->setValue((b->m_state.minimum + b->m_state.maximum) / 2);
    }

    // Shows a text that is not a typed value ("--", an offset): with the
    // editor's signals blocked Qt never takes it over as the value.
    static void showDisplayText(Box* b, const QString& text)
    {
        const QSignalBlocker blocker(b->lineEdit());
        b->lineEdit()->setText(text);
    }

    static void setMultiValue(Box* b)
    {
        b->m_state.offsetText.clear();
        showDisplayText(b, kMulti);
    }

    // Up (+1) or Down (-1) from the typed value, or from the default value
    // while the field shows "--" (or was emptied by focusing it).
    static void stepFromText(Box* b, int sign)
    {
        QString text = b->lineEdit()->text();
        if (text == kMulti || (text.isEmpty() && !b->m_state.paramsEqual))
            text = b->m_state.defaultText;
        b->setValue(b->valueFromText(text) + sign * b->singleStep());
    }

    static void stepBy(Box* b, int steps)
    {
        MultiSpinState<T>& s = b->m_state;
        if (s.paramsEqual) {
            b->Base::stepBy(steps);
        } else {
            const T step = steps * b->singleStep();
            const T old = s.offset;
            s.offset = qBound(s.lowerOffset, T(s.offset + step), s.upperOffset);
            bool success = true;
            emit b->dValueChanged(step, success);
            if (!success) {
                s.offset = old;
                return;
            }
            s.offsetText = offsetText(s.offset);
            showDisplayText(b, s.offsetText);
        }
        b->lineEdit()->deselect();
        emit b->endTracking();
        emit b->signalSaveMultiSpinBox();
    }

    static void editingFinished(Box* b)
    {
        MultiSpinState<T>& s = b->m_state;
        // Finished while the values differ and nothing was typed: the clips
        // keep their values and the field keeps "--".
        const QString& f = s.finishText;
        if (!s.paramsEqual && (f.isEmpty() || f == kMulti || (!s.offsetText.isEmpty() && f == s.offsetText))) {
            setMultiValue(b);
            return;
        }
        s.paramsEqual = true;
        const QString text = b->lineEdit()->text();
        bool ok = false;
        if (kInteger)
            text.toInt(&ok);
        else
            text.toDouble(&ok);
        if (!ok)
            return;
        if (!s.suffixText.isEmpty() && text != s.defaultText)
            setMultiValue(b);
        if (text == s.defaultText) {
            const T value = T(s.defaultText.toDouble());
            b->setValue(value - b->singleStep());
            b->setValue(value);
        }
    }

    static bool eventFilter(Box* b, QObject* watched, QEvent* event)
    {
        if (watched != b->lineEdit())
            return false;
        QLineEdit* edit = b->lineEdit();
        if (!edit->isEnabled() && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit b->sigAshClick();
            return false;
        }
        return spin::FilterEditorEvent(b, edit, event, b->m_state.hovered, [b] {
            bool shown = false;
            emit b->showFunctionMenu(shown);
            return shown;
        });
    }

    static void keyPress(Box* b, QKeyEvent* event)
    {
        spin::KeyHandlers handlers;
        handlers.base = [b, event] {
            b->m_state.finishText = b->lineEdit()->text();
            b->Base::keyPressEvent(event);
        };
        handlers.up = [b] { stepFromText(b, 1); };
        handlers.down = [b] { stepFromText(b, -1); };
        if (!kInteger) {
            handlers.afterReturn = [b] {
                b->lineEdit()->deselect();
                emitLineEditValueChange(b);
            };
        }
        spin::HandleKey(b, b->lineEdit(), event, handlers);
    }

    static void focusIn(Box* b, QFocusEvent* event)
    {
        QLineEdit* edit = b->lineEdit();
        edit->setFocusPolicy(Qt::StrongFocus);
        edit->setCursor(Qt::IBeamCursor);
        edit->selectAll();
        const bool multi = edit->text() == kMulti;
        b->Base::focusInEvent(event);
        // After Qt's own focus handling, which would show the number again.
        if (multi) {
            const QSignalBlocker blocker(edit);
            edit->clear();
        }
        emitFocusIn(b);
        emit b->startTracking();
    }

    static void focusOut(Box* b, QFocusEvent* event)
    {
        b->lineEdit()->setFocusPolicy(Qt::TabFocus);
        b->m_state.finishText = b->lineEdit()->text();
        b->Base::focusOutEvent(event);
        if (!kInteger)
            b->lineEdit()->deselect();
        emit b->focusOut();
        emit b->signalSaveMultiSpinBox();
    }

    // An offset on show is temporary; what the user is typing stays.
    static void leave(Box* b)
    {
        const MultiSpinState<T>& s = b->m_state;
        if (!s.paramsEqual && !s.offsetText.isEmpty() && b->lineEdit()->text() == s.offsetText)
            setMultiValue(b);
    }

    static void paint(Box* b) { spin::PaintFrame(b, b->lineEdit(), b->m_state.hovered); }

private:
    static void emitFocusIn(CKvMultiSpinBox* b) { emit b->focusIn(); }
    static void emitFocusIn(CKvMultiDoubleSpinBox*) {}
    static void emitLineEditValueChange(CKvMultiSpinBox*) {}
    static void emitLineEditValueChange(CKvMultiDoubleSpinBox* b) { emit b->signalLineEditValueChange(); }
};

}  // namespace kivo

using IntSpin = kivo::MultiSpin<CKvMultiSpinBox, BaseSpinBox, int>;
using DoubleSpin = kivo::MultiSpin<CKvMultiDoubleSpinBox, BaseDoubleSpinBox, double>;

CKvMultiSpinBox::CKvMultiSpinBox(QWidget* parent) : BaseSpinBox(parent)
{
    IntSpin::setUp(this, QStringLiteral("QSpinBox"));
}

void CKvMultiSpinBox::setCustomRange(int minimum, int maximum) { IntSpin::setCustomRange(this, minimum, maximum); }

void CKvMultiSpinBox::setDefaultValue(int value) { m_state.defaultText = QString::number(value); }

void CKvMultiSpinBox::setParamsEqual(bool equal) { IntSpin::setParamsEqual(this, equal); }

void CKvMultiSpinBox::setInit() { IntSpin::setInit(this); }

void CKvMultiSpinBox::setMultiValue() { IntSpin::setMultiValue(this); }

void CKvMultiSpinBox::upMultiSpinBoxByStep() { IntSpin::stepFromText(this, 1); }

void CKvMultiSpinBox::downMultiSpinBoxByStep() { IntSpin::stepFromText(this, -1); }

void CKvMultiSpinBox::SetPrefix(const QString& prefix) { kivo::spin::AddPrefix(this, lineEdit(), prefix); }

void CKvMultiSpinBox::stepBy(int steps) { IntSpin::stepBy(this, steps); }

bool CKvMultiSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    return IntSpin::eventFilter(this, watched, event) || BaseSpinBox::eventFilter(watched, event);
}

void CKvMultiSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CKvMultiSpinBox::keyPressEvent(QKeyEvent* event) { IntSpin::keyPress(this, event); }

void CKvMultiSpinBox::focusInEvent(QFocusEvent* event) { IntSpin::focusIn(this, event); }

void CKvMultiSpinBox::focusOutEvent(QFocusEvent* event) { IntSpin::focusOut(this, event); }

void CKvMultiSpinBox::enterEvent(QEvent* event) { BaseSpinBox::enterEvent(event); }

void CKvMultiSpinBox::leaveEvent(QEvent* event)
{
    IntSpin::leave(this);
    BaseSpinBox::leaveEvent(event);
}

void CKvMultiSpinBox::paintEvent(QPaintEvent* event)
{
    IntSpin::paint(this);
    BaseSpinBox::paintEvent(event);
}

CKvMultiDoubleSpinBox::CKvMultiDoubleSpinBox(QWidget* parent) : BaseDoubleSpinBox(parent)
{
    DoubleSpin::setUp(this, QStringLiteral("QDoubleSpinBox"));
    setFixedSize(65, 20);
}

void CKvMultiDoubleSpinBox::setCustomRange(double minimum, double maximum)
{
    DoubleSpin::setCustomRange(this, minimum, maximum);
}

void CKvMultiDoubleSpinBox::setDefaultValue(double value) { m_state.defaultText = QString::number(value, 'f', 1); }

void CKvMultiDoubleSpinBox::setParamsEqual(bool equal) { DoubleSpin::setParamsEqual(this, equal); }

void CKvMultiDoubleSpinBox::setInit() { DoubleSpin::setInit(this); }

void CKvMultiDoubleSpinBox::setMultiValue() { DoubleSpin::setMultiValue(this); }

void CKvMultiDoubleSpinBox::upMultiSpinBoxByStep() { DoubleSpin::stepFromText(this, 1); }

void CKvMultiDoubleSpinBox::downMultiSpinBoxByStep() { DoubleSpin::stepFromText(this, -1); }

void CKvMultiDoubleSpinBox::stepBy(int steps) { DoubleSpin::stepBy(this, steps); }

bool CKvMultiDoubleSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    return DoubleSpin::eventFilter(this, watched, event) || BaseDoubleSpinBox::eventFilter(watched, event);
}

void CKvMultiDoubleSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CKvMultiDoubleSpinBox::keyPressEvent(QKeyEvent* event) { DoubleSpin::keyPress(this, event); }

void CKvMultiDoubleSpinBox::focusInEvent(QFocusEvent* event) { DoubleSpin::focusIn(this, event); }

void CKvMultiDoubleSpinBox::focusOutEvent(QFocusEvent* event) { DoubleSpin::focusOut(this, event); }

void CKvMultiDoubleSpinBox::enterEvent(QEvent* event) { BaseDoubleSpinBox::enterEvent(event); }

void CKvMultiDoubleSpinBox::leaveEvent(QEvent* event)
{
    DoubleSpin::leave(this);
    BaseDoubleSpinBox::leaveEvent(event);
}

void CKvMultiDoubleSpinBox::paintEvent(QPaintEvent* event)
{
    DoubleSpin::paint(this);
    BaseDoubleSpinBox::paintEvent(event);
}

// -------------------------------------------------------- the composites

namespace {

template <typename Pair, typename Spin>
void buildMultiPair(Pair* pair, CKvMultiSlider* slider, Spin* spin)
{
    slider->setOrientation(Qt::Horizontal);
    QSizePolicy policy = slider->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    slider->setSizePolicy(policy);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider);
    layout->addWidget(spin);
    QObject::connect(slider, &CKvMultiSlider::sliderMousePressed, pair, &Pair::sliderMousePressed);
    QObject::connect(slider, &CKvMultiSlider::sliderMouseReleased, pair, &Pair::sliderMouseReleased);
    QObject::connect(slider, &CKvMultiSlider::sigAshClick, pair, &Pair::sigAshClick);
    QObject::connect(spin, &Spin::startTracking, pair, &Pair::sliderMousePressed);
    QObject::connect(spin, &Spin::endTracking, pair, &Pair::sliderMouseReleased);
    QObject::connect(spin, &Spin::focusOut, pair, &Pair::sliderMouseReleased);
    QObject::connect(spin, &Spin::dValueChanged, pair, &Pair::onSpinBoxDValueChanged);
    QObject::connect(spin, &Spin::sigAshClick, pair, &Pair::sigAshClick);
}

}  // namespace

CKvMultiIntSlider::CKvMultiIntSlider(QWidget* parent) : QFrame(parent)
{
    m_slider = new CKvMultiSlider(this, false);
    m_spinBox = new CKvMultiSpinBox(this);
    m_spinBox->setFixedSize(80, 20);
    buildMultiPair(this, m_slider, m_spinBox);
    m_slider->setValue(0);
    m_spinBox->setCustomRange(0, 100);
    m_spinBox->setSingleStep(1);
    m_slider->setCustomRange(0, 100);
    m_slider->setPageStep(1);
    m_sliderConnection = connect(m_slider, &QSlider::valueChanged, this, &CKvMultiIntSlider::onSliderValueChanged);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CKvMultiIntSlider::onSpinBoxValueChanged);
}

void CKvMultiIntSlider::setRange(int minimum, int maximum)
{
    m_spinBox->setCustomRange(minimum, maximum);
    m_spinBox->setSingleStep(1);
    m_slider->setCustomRange(minimum, maximum);
    m_slider->setPageStep(1);
}

void CKvMultiIntSlider::setValue(int value)
{
    m_spinBox->setValue(value);
    emit m_spinBox->valueChanged(value);
}

int CKvMultiIntSlider::value() const { return m_spinBox->value(); }

void CKvMultiIntSlider::setParamsEqual(bool equal)
{
    m_paramsEqual = equal;
    m_spinBox->setParamsEqual(equal);
    m_spinBox->setInit();
    if (!equal)
        m_spinBox->setMultiValue();
}

void CKvMultiIntSlider::setDefaultValue(int value)
{
    m_defaultValue = value;
    m_spinBox->setDefaultValue(value);
    disconnect(m_sliderConnection);
    m_slider->setValue(value);
    m_sliderConnection = connect(m_slider, &QSlider::valueChanged, this, &CKvMultiIntSlider::onSliderValueChanged);
}

void CKvMultiIntSlider::setEnableStyle(bool enabled)
{
    m_slider->setEnabledWithStyle(enabled);
    m_spinBox->setEnabled(enabled);
}

void CKvMultiIntSlider::setShowMiddleTick(bool show) { m_slider->setShowMiddleTick(show); }

void CKvMultiIntSlider::setWheelEnable(bool enable) { m_slider->setWheelEnable(enable); }

void CKvMultiIntSlider::setSliderGradient(const QLinearGradient& gradient) { m_slider->setGradient(gradient); }

void CKvMultiIntSlider::setTickInterval(int interval) { m_slider->setTickInterval(interval); }

void CKvMultiIntSlider::setShowTickMarks(bool show) { m_slider->setShowTickMarks(show); }

void CKvMultiIntSlider::setSpinBoxVisible(bool visible) { m_spinBox->setVisible(visible); }

void CKvMultiIntSlider::setSpinBoxSuffix(const QString& suffix) { m_spinBox->setSuffixStr(suffix); }

void CKvMultiIntSlider::onSliderValueChanged(int value)
{
    m_spinBox->setValue(value);
    m_spinBox->setParamsEqual(true);
    emit valueChanged(value);
}

void CKvMultiIntSlider::onSpinBoxValueChanged(int value) { m_slider->setValue(value); }

void CKvMultiIntSlider::onSpinBoxDValueChanged(int value, bool& isSuccess) { emit dValueChanged(value, isSuccess); }

CKvMultiDoubleSlider::CKvMultiDoubleSlider(QWidget* parent) : QFrame(parent)
{
    m_slider = new CKvMultiSlider(this, false);
    m_spinBox = new CKvMultiDoubleSpinBox(this);
    m_spinBox->setFixedWidth(80);
    buildMultiPair(this, m_slider, m_spinBox);
    m_sliderConnection = connect(m_slider, &QSlider::valueChanged, this, &CKvMultiDoubleSlider::onSliderValueChanged);
    connect(m_spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CKvMultiDoubleSlider::onSpinBoxValueChanged);
}

void CKvMultiDoubleSlider::setRange(double minimum, double maximum)
{
    m_spinBox->setCustomRange(minimum, maximum);
    m_spinBox->setSingleStep(0.01);
    m_slider->setCustomRange(int(minimum * 1000), int(maximum * 1000));
}

void CKvMultiDoubleSlider::setValue(double value)
{
    m_spinBox->setValue(value);
    emit m_spinBox->valueChanged(value);
}

double CKvMultiDoubleSlider::value() const { return m_spinBox->value(); }

void CKvMultiDoubleSlider::setParamsEqual(bool equal)
{
    m_paramsEqual = equal;
    m_spinBox->setParamsEqual(equal);
    m_spinBox->setInit();
    if (!equal)
        m_spinBox->setMultiValue();
}

void CKvMultiDoubleSlider::setDefaultValue(double value)
{
    m_defaultValue = value;
    m_spinBox->setDefaultValue(value);
    disconnect(m_sliderConnection);
    m_slider->setValue(int(value * 1000));
    m_sliderConnection = connect(m_slider, &QSlider::valueChanged, this, &CKvMultiDoubleSlider::onSliderValueChanged);
}

void CKvMultiDoubleSlider::setEnableStyle(bool enabled)
{
    m_slider->setEnabledWithStyle(enabled);
    m_spinBox->setEnabled(enabled);
}

void CKvMultiDoubleSlider::setWheelEnable(bool enable) { m_slider->setWheelEnable(enable); }

void CKvMultiDoubleSlider::setSliderGradient(const QLinearGradient& gradient) { m_slider->setGradient(gradient); }

void CKvMultiDoubleSlider::setSpinBoxVisible(bool visible) { m_spinBox->setVisible(visible); }

void CKvMultiDoubleSlider::setSpinBoxSuffix(const QString& suffix) { m_spinBox->setSuffixStr(suffix); }

void CKvMultiDoubleSlider::setSpinBoxSpecicalText(const QString& text) { m_spinBox->setSpecialValueText(text); }

void CKvMultiDoubleSlider::setSpinBoxDecimals(int decimals) { m_spinBox->setDecimals(decimals); }

void CKvMultiDoubleSlider::setSpinBoxSingleStep(double step) { m_spinBox->setSingleStep(step); }

void CKvMultiDoubleSlider::onSpinBoxValueChanged(double value)
{
    m_slider->setValue(int(value * 1000));
    emit valueChanged(value);
}

void CKvMultiDoubleSlider::onSpinBoxDValueChanged(double value, bool& isSuccess)
{
    emit dValueChanged(value, isSuccess);
}

void CKvMultiDoubleSlider::onSliderValueChanged(int value)
{
    m_spinBox->setValue(value / 1000.0);
    m_spinBox->setParamsEqual(true);
}
