#include "BFilterPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "CKvIntSlider.h"
#include "PanelParams.h"

BFilterPanel::BFilterPanel(bool forFilter, QWidget* parent)
    : BPanelInterface(parent), m_paramId(forFilter ? pp::FilterIntensity : pp::EffectIntensity)
{
    setObjectName(QStringLiteral("BFilterPanel"));
    resize(511, 460);
    setWindowTitle(tr("Frame"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget_container"));
    container->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(container);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(20);
    column->setContentsMargins(15, 24, 15, 24);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(16);
    auto* caption = new QLabel(forFilter ? tr("Filter Name") : tr("Effect Name"), container);
    caption->setObjectName(QStringLiteral("label_FilterName"));
    row1->addWidget(caption);
    m_name = new QLabel(container);
    m_name->setObjectName(QStringLiteral("label_transName"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row1->addWidget(m_name);
    column->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(16);
    auto* strength = new QLabel(forFilter ? tr("Filter Strength") : tr("Effect Strength"), container);
    strength->setObjectName(QStringLiteral("label_filterStrength"));
    row2->addWidget(strength);
    m_slider = new CKvIntSlider(container);
    m_slider->setObjectName(QStringLiteral("frame_slider"));
    m_slider->setFrameShape(QFrame::StyledPanel);
    m_slider->setFrameShadow(QFrame::Raised);
    row2->addWidget(m_slider, 1);
    m_key = new BKeyframeButton(container);
    m_key->setObjectName(QStringLiteral("widget_filter_keyFrame"));
    row2->addWidget(m_key);
    column->addLayout(row2);
    column->addSpacerItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addWidget(container);

    m_slider->setRange(0, 100);
    m_slider->setSpinBoxSuffix(QStringLiteral("%"));
    connect(m_slider, &CKvIntSlider::valueChanged, this, &BFilterPanel::onSliderValueChanged);
    connect(m_slider, &CKvIntSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_slider, &CKvIntSlider::sliderMouseReleased, this, &BFilterPanel::onSliderMouseReleased);
    connect(m_key, &BKeyframeButton::signalResetKeyframe, this, &BFilterPanel::onKeyframeReset);
    m_key->forwardTo(this);
    m_key->init(m_paramId, {m_slider}, &m_keyframes);
    m_key->setProperty("SensorsAddEventArg_Name", strength->text());
}

void BFilterPanel::onSliderValueChanged(int value)
{
    if (m_clip) {
        m_clip->SetMediaParam(m_paramId, value, m_timeStamp, nullptr, true);
    }
}

void BFilterPanel::onSliderMouseReleased() { emit signalSaveOperator(QStringLiteral("Set Filter Slider")); }

void BFilterPanel::showIntensity()
{
    int value = 0;
    long long t = m_timeStamp;
    m_clip->GetMediaParam(m_paramId, &value, &t, nullptr);
    setSilently(m_slider, value);
}

void BFilterPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    BPanelInterface::update(clip, timeStamp);
    m_name->setText(m_clip->GetName());
    showIntensity();
    m_key->update(clip, timeStamp);
}

void BFilterPanel::update(qint64 timeStamp)
{
    BPanelInterface::update(timeStamp);
    m_key->update(timeStamp);
    if (m_clip && m_key->hasKeyframe()) {
        showIntensity();
    }
}

void BFilterPanel::reset()
{
    m_key->reset();
    if (m_clip) {
        m_clip->SetMediaParam(m_paramId, 100, m_timeStamp, nullptr, true);
    }
    setSilently(m_slider, 100);
    emit signalSaveOperator(QStringLiteral("Reset Filter"));
}

void BFilterPanel::clear()
{
    if (m_clip) {
        m_key->clear();
    }
    BPanelInterface::clear();
}

void BFilterPanel::onKeyframeReset(const QList<QObject*>& controlList)
{
    Q_UNUSED(controlList);
    m_key->popInitialValue();
    update(m_clip, m_timeStamp);
}
