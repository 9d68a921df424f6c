#include "CKvMultiSlider.h"

#include "CKvLineEdit.h"
#include "KvSliderPainter.h"
#include "KvSpinBoxSupport.h"
#include "KvWidgetResources.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QSvgRenderer>
#include <QWheelEvent>

namespace {

const char kEnabledHandle[] = ":/res/svg/browser/track_cursor.svg";
const char kDisabledHandle[] = ":/res/svg/browser/track_cursor_unable.svg";
const QString kMulti = QStringLiteral("--");

QString offsetText(int offset)
{
    return offset >= 0 ? QStringLiteral("+%1").arg(offset) : QString::number(offset);
}

QString offsetText(double offset)
{
    return offset >= 0 ? QStringLiteral("+%1").arg(offset, 0, 'f', 2) : QString::number(offset, 'f', 2);
}

// One step while the values differ: the offset moves (kept within its
// bounds) and the owner is asked to apply the step; a refusal restores it.
template <typename T, typename Ask>
bool stepOffset(T& offset, T step, T upper, T lower, Ask ask)
{
    const T old = offset;
    offset += step;
    if (offset > upper)
        offset = upper;
    else if (offset < lower)
        offset = lower;
    bool success = true;
    ask(step, success);
    if (!success)
        offset = old;
    return success;
}

// The editor held nothing the user typed when the field was finished.
bool untyped(const QString& finishText, const QString& offsetShown)
{
    return finishText.isEmpty() || finishText == kMulti || (!offsetShown.isEmpty() && finishText == offsetShown);
}

bool releaseOnDisabled(QLineEdit* edit, QEvent* event)
{
    return !edit->isEnabled() && event->type() == QEvent::MouseButtonRelease &&
           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

// ----------------------------------------------------------- CKvMultiSlider

CKvMultiSlider::CKvMultiSlider(QWidget* parent, bool showTickMarks) : QSlider(parent), m_showTickMarks(showTickMarks)
{
    kivo::InitWidgetResources();
    m_handle = new QSvgRenderer(QString::fromLatin1(kEnabledHandle), this);
    installEventFilter(this);
    connect(this, &QSlider::valueChanged, this, &CKvMultiSlider::onValueChanged);
    setStyle(kivo::NewAbsoluteSetSliderStyle(this));
    setStyleSheet(QStringLiteral("CKvMultiSlider::handle{width: 14px; border: none; margin: 0 0}"));
    setFixedHeight(14);
}

void CKvMultiSlider::setGrooveColor(const QString& color)
{
    m_grooveColor = QColor(color);
}

void CKvMultiSlider::setSubPageColor(const QString& color)
{
    m_subPageColor = QColor(color);
}

void CKvMultiSlider::setGradient(const QLinearGradient& gradient)
{
    m_gradient = gradient;
    m_hasGradient = true;
}

void CKvMultiSlider::setEnabledWithStyle(bool enabled)
{
    setEnabled(enabled);
    m_subPageColor = QColor(enabled ? "#9FA1B2" : "#339FA1B2");
    m_tickColor = m_subPageColor;
    m_handleOpacity = 1.0;
    m_handle->load(QString::fromLatin1(enabled ? kEnabledHandle : kDisabledHandle));
}

void CKvMultiSlider::onValueChanged(int value)
{
    if (m_showTickMarks)
        setValue(kivo::SnapToStep(value, pageStep()));
}

bool CKvMultiSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && !isEnabled() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit sigAshClick();
    return QSlider::eventFilter(watched, event);
}

void CKvMultiSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderMousePressed();
    QSlider::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    QStyleOptionSlider option;
    initStyleOption(&option);
    m_barRect = kivo::SliderGrooveLine(this, option);
    setValue(kivo::SliderValueAt(this, m_barRect, event->pos()));
}

void CKvMultiSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        QSlider::mouseMoveEvent(event);
}

void CKvMultiSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit sliderMouseReleased();
        m_pressed = false;
    }
}

void CKvMultiSlider::wheelEvent(QWheelEvent* event)
{
    if (m_wheelEnabled)
        QSlider::wheelEvent(event);
    else
        event->ignore();
}

void CKvMultiSlider::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    kivo::SliderLook look;
    look.groove = m_grooveColor;
    look.subPage = m_subPageColor;
    look.tick = m_tickColor;
    look.hasGradient = m_hasGradient;
    look.gradient = &m_gradient;
    look.tickLength = m_tickLength;
    look.showTicks = m_showTickMarks;
    look.showMiddleTick = m_showMiddleTick;
    look.handle = m_handle;
    look.handleOpacity = m_handleOpacity;
    m_barRect = kivo::PaintSlider(this, option, look);
    m_subPageColor = look.subPage;
}

// ---------------------------------------------------------- CKvMultiSpinBox

CKvMultiSpinBox::CKvMultiSpinBox(QWidget* parent) : BaseSpinBox(parent)
{
    setStyleSheet(kivo::spin::StyleSheet(QStringLiteral("QSpinBox")));
    kivo::spin::SetUp(this, lineEdit(), this);
    connect(this, &QAbstractSpinBox::editingFinished, this, &CKvMultiSpinBox::onEditingFinished);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_offsetText.clear(); });
}

void CKvMultiSpinBox::setCustomRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_upperOffset = maximum - minimum;
    m_lowerOffset = minimum - maximum;
    setRange(minimum, maximum);
}

void CKvMultiSpinBox::setDefaultValue(int value)
{
    m_defaultText = QString::number(value);
}

void CKvMultiSpinBox::setParamsEqual(bool equal)
{
    m_paramsEqual = equal;
    setSuffix(equal ? m_suffixText : QString());
}

void CKvMultiSpinBox::setInit()
{
    m_offset = 0;
    const QSignalBlocker blocker(this);
    setValue((m_min + m_max) / 2);
}

void CKvMultiSpinBox::showDisplayText(const QString& text)
{
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(text);
}

void CKvMultiSpinBox::setMultiValue()
{
    m_offsetText.clear();
    showDisplayText(kMulti);
}

void CKvMultiSpinBox::upMultiSpinBoxByStep()
{
    QString text = lineEdit()->text();
    if (text == kMulti || (text.isEmpty() && !m_paramsEqual))
        text = m_defaultText;
    setValue(valueFromText(text) + singleStep());
}

void CKvMultiSpinBox::downMultiSpinBoxByStep()
{
    QString text = lineEdit()->text();
    if (text == kMulti || (text.isEmpty() && !m_paramsEqual))
        text = m_defaultText;
    setValue(valueFromText(text) - singleStep());
}

void CKvMultiSpinBox::SetPrefix(const QString& prefix)
{
    kivo::spin::AddPrefix(this, lineEdit(), prefix);
}

void CKvMultiSpinBox::stepBy(int steps)
{
    if (m_paramsEqual) {
        BaseSpinBox::stepBy(steps);
    } else {
        const int step = steps * singleStep();
        if (!stepOffset(m_offset, step, m_upperOffset, m_lowerOffset,
                        [this](int s, bool& ok) { emit dValueChanged(s, ok); }))
            return;
        m_offsetText = offsetText(m_offset);
        showDisplayText(m_offsetText);
    }
    lineEdit()->deselect();
    emit endTracking();
    emit signalSaveMultiSpinBox();
}

bool CKvMultiSpinBox::finishedUntyped() const
{
    return !m_paramsEqual && untyped(m_finishText, m_offsetText);
}

void CKvMultiSpinBox::onEditingFinished()
{
    if (finishedUntyped()) {
        setMultiValue();
        return;
    }
    m_paramsEqual = true;
    bool ok = false;
    const QString text = lineEdit()->text();
    text.toInt(&ok);
    if (!ok)
        return;
    if (!m_suffixText.isEmpty() && text != m_defaultText)
        setMultiValue();
    if (text == m_defaultText) {
        const int value = m_defaultText.toInt();
        setValue(value - singleStep());
        setValue(value);
    }
}

bool CKvMultiSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (releaseOnDisabled(lineEdit(), event)) {
            emit sigAshClick();
            return false;
        }
        if (kivo::spin::FilterEditorEvent(this, lineEdit(), event, m_hovered, [this] {
                bool shown = false;
                emit showFunctionMenu(shown);
                return shown;
            }))
            return true;
    }
    return BaseSpinBox::eventFilter(watched, event);
}

void CKvMultiSpinBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void CKvMultiSpinBox::keyPressEvent(QKeyEvent* event)
{
    kivo::spin::KeyHandlers handlers;
    handlers.base = [this, event] {
        m_finishText = lineEdit()->text();
        BaseSpinBox::keyPressEvent(event);
    };
    handlers.up = [this] { upMultiSpinBoxByStep(); };
    handlers.down = [this] { downMultiSpinBoxByStep(); };
    kivo::spin::HandleKey(this, lineEdit(), event, handlers);
}

void CKvMultiSpinBox::focusInEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setCursor(Qt::IBeamCursor);
    lineEdit()->selectAll();
    const bool multi = lineEdit()->text() == kMulti;
    BaseSpinBox::focusInEvent(event);
    // After Qt's own focus handling, which would show the number again.
    if (multi) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->clear();
    }
    emit focusIn();
    emit startTracking();
}

void CKvMultiSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::TabFocus);
    m_finishText = lineEdit()->text();
    BaseSpinBox::focusOutEvent(event);
    emit focusOut();
    emit signalSaveMultiSpinBox();
}

void CKvMultiSpinBox::enterEvent(QEvent* event)
{
    BaseSpinBox::enterEvent(event);
}

void CKvMultiSpinBox::leaveEvent(QEvent* event)
{
    // An offset on show is temporary; what the user is typing stays.
    if (!m_paramsEqual && !m_offsetText.isEmpty() && lineEdit()->text() == m_offsetText)
        setMultiValue();
    BaseSpinBox::leaveEvent(event);
}

void CKvMultiSpinBox::paintEvent(QPaintEvent* event)
{
    kivo::spin::PaintFrame(this, lineEdit(), m_hovered);
    BaseSpinBox::paintEvent(event);
}

// ---------------------------------------------------- CKvMultiDoubleSpinBox

CKvMultiDoubleSpinBox::CKvMultiDoubleSpinBox(QWidget* parent) : BaseDoubleSpinBox(parent)
{
    setStyleSheet(kivo::spin::StyleSheet(QStringLiteral("QDoubleSpinBox")));
    kivo::spin::SetUp(this, lineEdit(), this);
    setFixedSize(65, 20);
    connect(this, &QAbstractSpinBox::editingFinished, this, &CKvMultiDoubleSpinBox::onEditingFinished);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_offsetText.clear(); });
}

void CKvMultiDoubleSpinBox::setCustomRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_upperOffset = maximum - minimum;
    m_lowerOffset = minimum - maximum;
    setRange(minimum, maximum);
}

void CKvMultiDoubleSpinBox::setDefaultValue(double value)
{
    m_defaultText = QString::number(value, 'f', 1);
}

void CKvMultiDoubleSpinBox::setParamsEqual(bool equal)
{
    m_paramsEqual = equal;
    setSuffix(equal ? m_suffixText : QString());
}

void CKvMultiDoubleSpinBox::setInit()
{
    m_offset = 0;
    const QSignalBlocker blocker(this);
    setValue((m_min + m_max) / 2);
}

void CKvMultiDoubleSpinBox::showDisplayText(const QString& text)
{
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(text);
}

void CKvMultiDoubleSpinBox::setMultiValue()
{
    m_offsetText.clear();
    showDisplayText(kMulti);
}

void CKvMultiDoubleSpinBox::upMultiSpinBoxByStep()
{
    QString text = lineEdit()->text();
    if (text == kMulti || (text.isEmpty() && !m_paramsEqual))
        text = m_defaultText;
    setValue(valueFromText(text) + singleStep());
}

void CKvMultiDoubleSpinBox::downMultiSpinBoxByStep()
{
    QString text = lineEdit()->text();
    if (text == kMulti || (text.isEmpty() && !m_paramsEqual))
        text = m_defaultText;
    setValue(valueFromText(text) - singleStep());
}

void CKvMultiDoubleSpinBox::stepBy(int steps)
{
    if (m_paramsEqual) {
        BaseDoubleSpinBox::stepBy(steps);
    } else {
        const double step = steps * singleStep();
        if (!stepOffset(m_offset, step, m_upperOffset, m_lowerOffset,
                        [this](double s, bool& ok) { emit dValueChanged(s, ok); }))
            return;
        m_offsetText = offsetText(m_offset);
        showDisplayText(m_offsetText);
    }
    lineEdit()->deselect();
    emit endTracking();
    emit signalSaveMultiSpinBox();
}

bool CKvMultiDoubleSpinBox::finishedUntyped() const
{
    return !m_paramsEqual && untyped(m_finishText, m_offsetText);
}

void CKvMultiDoubleSpinBox::onEditingFinished()
{
    if (finishedUntyped()) {
        setMultiValue();
        return;
    }
    m_paramsEqual = true;
    bool ok = false;
    const QString text = lineEdit()->text();
    text.toDouble(&ok);
    if (!ok)
        return;
    if (!m_suffixText.isEmpty() && text != m_defaultText)
        setMultiValue();
    if (text == m_defaultText) {
        const double value = m_defaultText.toDouble();
        setValue(value - singleStep());
        setValue(value);
    }
}

bool CKvMultiDoubleSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (releaseOnDisabled(lineEdit(), event)) {
            emit sigAshClick();
            return false;
        }
        if (kivo::spin::FilterEditorEvent(this, lineEdit(), event, m_hovered, [this] {
                bool shown = false;
                emit showFunctionMenu(shown);
                return shown;
            }))
            return true;
    }
    return BaseDoubleSpinBox::eventFilter(watched, event);
}

void CKvMultiDoubleSpinBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void CKvMultiDoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    kivo::spin::KeyHandlers handlers;
    handlers.base = [this, event] {
        m_finishText = lineEdit()->text();
        BaseDoubleSpinBox::keyPressEvent(event);
    };
    handlers.up = [this] { upMultiSpinBoxByStep(); };
    handlers.down = [this] { downMultiSpinBoxByStep(); };
    handlers.afterReturn = [this] {
        lineEdit()->deselect();
        emit signalLineEditValueChange();
    };
    kivo::spin::HandleKey(this, lineEdit(), event, handlers);
}

void CKvMultiDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setCursor(Qt::IBeamCursor);
    lineEdit()->selectAll();
    const bool multi = lineEdit()->text() == kMulti;
    BaseDoubleSpinBox::focusInEvent(event);
    if (multi) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->clear();
    }
    emit startTracking();
}

void CKvMultiDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->setFocusPolicy(Qt::TabFocus);
    m_finishText = lineEdit()->text();
    BaseDoubleSpinBox::focusOutEvent(event);
    lineEdit()->deselect();
    emit focusOut();
    emit signalSaveMultiSpinBox();
}

void CKvMultiDoubleSpinBox::enterEvent(QEvent* event)
{
    BaseDoubleSpinBox::enterEvent(event);
}

void CKvMultiDoubleSpinBox::leaveEvent(QEvent* event)
{
    if (!m_paramsEqual && !m_offsetText.isEmpty() && lineEdit()->text() == m_offsetText)
        setMultiValue();
    BaseDoubleSpinBox::leaveEvent(event);
}

void CKvMultiDoubleSpinBox::paintEvent(QPaintEvent* event)
{
    kivo::spin::PaintFrame(this, lineEdit(), m_hovered);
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
    m_sliderConnection =
        connect(m_slider, &QSlider::valueChanged, this, &CKvMultiIntSlider::onSliderValueChanged);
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

int CKvMultiIntSlider::value() const
{
    return m_spinBox->value();
}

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
    m_sliderConnection =
        connect(m_slider, &QSlider::valueChanged, this, &CKvMultiIntSlider::onSliderValueChanged);
}

void CKvMultiIntSlider::setEnableStyle(bool enabled)
{
    m_slider->setEnabledWithStyle(enabled);
    m_spinBox->setEnabled(enabled);
}

void CKvMultiIntSlider::setShowMiddleTick(bool show)
{
    m_slider->setShowMiddleTick(show);
}

void CKvMultiIntSlider::setWheelEnable(bool enable)
{
    m_slider->setWheelEnable(enable);
}

void CKvMultiIntSlider::setSliderGradient(const QLinearGradient& gradient)
{
    m_slider->setGradient(gradient);
}

void CKvMultiIntSlider::setTickInterval(int interval)
{
    m_slider->setTickInterval(interval);
}

void CKvMultiIntSlider::setShowTickMarks(bool show)
{
    m_slider->setShowTickMarks(show);
}

void CKvMultiIntSlider::setSpinBoxVisible(bool visible)
{
    m_spinBox->setVisible(visible);
}

void CKvMultiIntSlider::setSpinBoxSuffix(const QString& suffix)
{
    m_spinBox->setSuffixStr(suffix);
}

void CKvMultiIntSlider::onSliderValueChanged(int value)
{
    m_spinBox->setValue(value);
    m_spinBox->setParamsEqual(true);
    emit valueChanged(value);
}

void CKvMultiIntSlider::onSpinBoxValueChanged(int value)
{
    m_slider->setValue(value);
}

void CKvMultiIntSlider::onSpinBoxDValueChanged(int value, bool& isSuccess)
{
    emit dValueChanged(value, isSuccess);
}

CKvMultiDoubleSlider::CKvMultiDoubleSlider(QWidget* parent) : QFrame(parent)
{
    m_slider = new CKvMultiSlider(this, false);
    m_spinBox = new CKvMultiDoubleSpinBox(this);
    m_spinBox->setFixedWidth(80);
    buildMultiPair(this, m_slider, m_spinBox);
    m_sliderConnection =
        connect(m_slider, &QSlider::valueChanged, this, &CKvMultiDoubleSlider::onSliderValueChanged);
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

double CKvMultiDoubleSlider::value() const
{
    return m_spinBox->value();
}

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
    m_sliderConnection =
        connect(m_slider, &QSlider::valueChanged, this, &CKvMultiDoubleSlider::onSliderValueChanged);
}

void CKvMultiDoubleSlider::setEnableStyle(bool enabled)
{
    m_slider->setEnabledWithStyle(enabled);
    m_spinBox->setEnabled(enabled);
}

void CKvMultiDoubleSlider::setWheelEnable(bool enable)
{
    m_slider->setWheelEnable(enable);
}

void CKvMultiDoubleSlider::setSliderGradient(const QLinearGradient& gradient)
{
    m_slider->setGradient(gradient);
}

void CKvMultiDoubleSlider::setSpinBoxVisible(bool visible)
{
    m_spinBox->setVisible(visible);
}

void CKvMultiDoubleSlider::setSpinBoxSuffix(const QString& suffix)
{
    m_spinBox->setSuffixStr(suffix);
}

void CKvMultiDoubleSlider::setSpinBoxSpecicalText(const QString& text)
{
    m_spinBox->setSpecialValueText(text);
}

void CKvMultiDoubleSlider::setSpinBoxDecimals(int decimals)
{
    m_spinBox->setDecimals(decimals);
}

void CKvMultiDoubleSlider::setSpinBoxSingleStep(double step)
{
    m_spinBox->setSingleStep(step);
}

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
