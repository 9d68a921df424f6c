#include "BTransitionPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "BTransitionClip.h"
#include "CKvIntSlider.h"

BTransitionPanel::BTransitionPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BTransitionPanel"));
    resize(400, 300);
    setWindowTitle(tr("Frame"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget_container"));
    auto* column = new QVBoxLayout(container);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(18);
    column->setContentsMargins(15, 24, 15, 24);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(16);
    auto* caption = new QLabel(tr("Transition Name"), container);
    caption->setObjectName(QStringLiteral("label_transitionName"));
    caption->setFixedWidth(48);
    caption->setMinimumHeight(17);
    row1->addWidget(caption);
    m_name = new QLabel(container);
    m_name->setObjectName(QStringLiteral("label_transName"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row1->addWidget(m_name);
    row1->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(16);
    auto* time = new QLabel(tr("Transition Time"), container);
    time->setObjectName(QStringLiteral("label_transitionTime"));
    time->setFixedWidth(48);
    time->setMinimumHeight(17);
    row2->addWidget(time);
    m_slider = new CKvDoubleSlider(container);
    m_slider->setObjectName(QStringLiteral("frame_slider"));
    m_slider->setFrameShape(QFrame::StyledPanel);
    m_slider->setFrameShadow(QFrame::Raised);
    row2->addWidget(m_slider, 1);
    column->addLayout(row2);
    column->addSpacerItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addWidget(container);

    m_slider->setSpinBoxSingleStep(0.01);
    m_slider->setSpinBoxSuffix(QStringLiteral("s"));
    connect(m_slider, &CKvDoubleSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_slider, &CKvDoubleSlider::valueChanged, this, &BTransitionPanel::onSliderValueChanged);
    connect(m_slider, &CKvDoubleSlider::sliderMouseReleased, this, &BTransitionPanel::onSliderMouseReleased);
}

void BTransitionPanel::onSliderValueChanged(double value)
{
    emit signalTransitionDurationChanged(std::llround(value * 1000));
}

void BTransitionPanel::onSliderMouseReleased() { emit signalSaveOperator(QStringLiteral("Set Transition")); }

void BTransitionPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    if (auto* previous = qobject_cast<BTransitionClip*>(m_clip.data())) {
        disconnect(previous, &BTransitionClip::DurationLimitsChanged, this, &BTransitionPanel::OnDurationLimitsChanged);
    }
    m_clip = clip;
    m_clipType = clip->GetClipType();
    m_timeStamp = timeStamp;
    m_name->setText(m_clip->GetName());
    OnDurationLimitsChanged(m_clip->GetDurationLimits());
    if (auto* transition = qobject_cast<BTransitionClip*>(m_clip.data())) {
        connect(transition, &BTransitionClip::DurationLimitsChanged, this, &BTransitionPanel::OnDurationLimitsChanged,
                Qt::UniqueConnection);
    }
    const qint64 duration = m_clip->GetVisibleDuration();
    m_slider->setValue(duration / 1000.0);
    emit signalTransitionDurationChanged(duration);
}

void BTransitionPanel::OnDurationLimitsChanged(QPair<int64_t, int64_t> limits)
{
    if (!m_clip) {
        return;
    }
    const double min = limits.first / 1000.0;
    const double max = limits.second / 1000.0;
    disconnect(m_slider, &CKvDoubleSlider::valueChanged, this, &BTransitionPanel::onSliderValueChanged);
    m_slider->setRange(min, max);
    m_slider->setSpinBoxSingleStep(qMax(0.01, (max - min) / 100));
    connect(m_slider, &CKvDoubleSlider::valueChanged, this, &BTransitionPanel::onSliderValueChanged);
    const qint64 duration = m_clip->GetVisibleDuration();
    m_slider->setValue(duration / 1000.0);
    emit signalTransitionDurationChanged(duration);
}

void BTransitionPanel::setDuration(qint64 ms)
{
    m_slider->setValue(ms / 1000.0);
    emit signalTransitionDurationChanged(ms);
}

void BTransitionPanel::reset()
{
    m_slider->setValue(1.0);
    emit signalTransitionDurationChanged(1000);
    emit signalSaveOperator(QStringLiteral("Reset Transition Panel"));
}

QPair<bool, QString> BTransitionPanel::applyAll()
{
    // Nothing to apply without a transition: no undo step, no message.
    if (!m_clip) {
        return {false, QString()};
    }
    emit signalTransitionApplyAll(m_clip);
    return {true, tr("Transition applied to all")};
}
