#include "BBaseSpeedPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "BEngineManager.h"
#include "BSpeedWidgets.h"
#include "CKvCommonDialogs.h"
#include "CKvSlider.h"
#include "CKvSpinBox.h"
#include "KivoLog.h"
#include "PanelParams.h"

namespace {

constexpr double kMinRate = 0.1;
constexpr double kMaxRate = 100;

QPushButton* Toggle(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setFixedSize(30, 16);
    b->setIconSize(QSize(30, 16));
    return b;
}

}  // namespace

BBaseSpeedPanel::BBaseSpeedPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BBaseSpeedPanel"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* root = new QVBoxLayout(this);
    root->setSpacing(16);
    root->setContentsMargins(0, 0, 0, root->contentsMargins().bottom());

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    m_timeCaption = new QLabel(tr("Custom time"), this);
    m_timeCaption->setObjectName(QStringLiteral("label_clipTimeText"));
    timeRow->addWidget(m_timeCaption);
    m_clipTime = new QLabel(QStringLiteral("10s"), this);
    m_clipTime->setObjectName(QStringLiteral("label_clipTime"));
    m_clipTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_clipTime->setStyleSheet(QStringLiteral("color:#4a4b61"));
    timeRow->addWidget(m_clipTime);
    auto* arrow = new CKvSpeedArrowLabel(this);
    arrow->setObjectName(QStringLiteral("label_timeSpeedicon"));
    arrow->setMinimumSize(10, 9);
    arrow->setFixedHeight(9);
    arrow->setPixmap(QPixmap(QStringLiteral(":/time-solid-rightArrow")));
    arrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeRow->addWidget(arrow, 1);
    m_timeBox = new CKvDoubleSpinBox(this);
    m_timeBox->setObjectName(QStringLiteral("spinbox_time"));
    m_timeBox->setFixedSize(80, 20);
    m_timeBox->setDecimals(1);
    m_timeBox->setSuffix(QStringLiteral("s"));
    timeRow->addWidget(m_timeBox);
    root->addLayout(timeRow, 1);

    auto* speedFrame = new QFrame(this);
    speedFrame->setObjectName(QStringLiteral("frame_speed"));
    speedFrame->setMinimumHeight(40);
    auto* grid = new QGridLayout(speedFrame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(tr("Speed times"), speedFrame);
    m_caption->setObjectName(QStringLiteral("label"));
    m_caption->setMinimumWidth(48);
    m_caption->setMaximumWidth(48);
    grid->addWidget(m_caption, 0, 0);
    m_slider = new CKvSlider(speedFrame, true);
    m_slider->setObjectName(QStringLiteral("slider_multiple"));
    m_slider->setOrientation(Qt::Horizontal);
    grid->addWidget(m_slider, 0, 1);
    grid->addItem(new QSpacerItem(5, 5), 0, 2);
    m_speedBox = new CKvDoubleSpinBox(speedFrame);
    m_speedBox->setObjectName(QStringLiteral("spinBox_multiple"));
    m_speedBox->setFixedSize(80, 20);
    m_speedBox->setDecimals(1);
    m_speedBox->setSuffix(QStringLiteral("x"));
    grid->addWidget(m_speedBox, 0, 3);
    auto* tickRow = new QHBoxLayout;
    tickRow->addSpacing(7);
    m_tickLabel = new QLabel(speedFrame);
    m_tickLabel->setObjectName(QStringLiteral("textLabel"));
    m_tickLabel->setMinimumHeight(16);
    tickRow->addWidget(m_tickLabel);
    tickRow->addSpacing(7);
    grid->addLayout(tickRow, 1, 1);
    root->addWidget(speedFrame, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_3"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
    root->addWidget(line, 1);
    auto* pitchRow = new QHBoxLayout;
    auto* pitchLabel = new QLabel(tr("Paraphonia"), this);
    pitchLabel->setObjectName(QStringLiteral("label_4"));
    pitchLabel->setMinimumWidth(48);
    pitchRow->addWidget(pitchLabel);
    m_paraphonia = Toggle("btn_paraphonia", this);
    pitchRow->addWidget(m_paraphonia);
    pitchRow->addStretch();
    root->addLayout(pitchRow, 1);
    auto* backRow = new QHBoxLayout;
    m_backPlayLabel = new QLabel(tr("Back play"), this);
    m_backPlayLabel->setObjectName(QStringLiteral("label_backPlay"));
    m_backPlayLabel->setMinimumWidth(48);
    m_backPlayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    backRow->addWidget(m_backPlayLabel);
    m_backPlay = Toggle("btn_backPlay", this);
    backRow->addWidget(m_backPlay);
    backRow->addStretch();
    root->addLayout(backRow, 1);
    root->addSpacerItem(new QSpacerItem(20, 104, QSizePolicy::Minimum, QSizePolicy::Expanding));
    root->setStretch(5, 8);

    m_timeBox->setRange(0.1, 100000);
    m_timeBox->setValue(0);
    m_speedBox->setRange(kMinRate, kMaxRate);
    m_speedBox->setSingleStep(0.1);
    m_speedBox->setValue(1.0);
    m_slider->setRange(1, 1000);
    m_slider->setTickInterval(200);
    m_slider->setPageStep(1);

    connect(m_timeBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BBaseSpeedPanel::onTimeSpinBoxValueChanged);
    connect(m_timeBox, &CKvDoubleSpinBox::startTracking, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_timeBox, &CKvDoubleSpinBox::endTracking, this, &BBaseSpeedPanel::onTimeSpinBoxMouseRelease);
    connect(m_timeBox, &CKvDoubleSpinBox::focusOut, this, &BBaseSpeedPanel::onTimeSpinBoxMouseRelease);
    connect(m_speedBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BBaseSpeedPanel::onSpeedSpinBoxValueChanged);
    connect(m_speedBox, &CKvDoubleSpinBox::startTracking, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_speedBox, &CKvDoubleSpinBox::endTracking, this, &BBaseSpeedPanel::onSpeedSpinBoxMouseRelease);
    connect(m_speedBox, &CKvDoubleSpinBox::focusOut, this, &BBaseSpeedPanel::onSpeedSpinBoxMouseRelease);
    connect(m_slider, &QSlider::valueChanged, this, &BBaseSpeedPanel::onSliderValueChanged);
    connect(m_slider, &CKvSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_slider, &CKvSlider::sliderMouseReleased, this, &BBaseSpeedPanel::onSliderMouseReleased);
    connect(m_backPlay, &QPushButton::clicked, this, &BBaseSpeedPanel::onUpendButtonClicked);
    connect(m_backPlay, &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_paraphonia, &QPushButton::clicked, this, &BBaseSpeedPanel::onVoiceChangedPressed);
    connect(m_paraphonia, &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
}

void BBaseSpeedPanel::setToggle(QPushButton* button, bool on)
{
    button->setChecked(on);
    button->setProperty("checked", on);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void BBaseSpeedPanel::updateSpeedSlider(double s)
{
    int v = m_slider->maximum();
    if (s > 0 && s < 2.1) {
        v = s == 0.1 ? 0 : static_cast<int>(s * 200);
        if (m_speedBox->singleStep() > 0.9) {
            m_speedBox->setSingleStep(0.1);
        }
    } else if (s > 2 && s < 5.1) {
        v = static_cast<int>((s - 2) * 66.66666412353516 + 400);
    } else if (s > 5 && s < 10.1) {
        v = static_cast<int>((s - 5) * 40 + 600);
    } else if (s > 10 && s < 100.1) {
        v = static_cast<int>((s - 10) * 2.222222328186035 + 800);
        if (m_speedBox->singleStep() < 1) {
            m_speedBox->setSingleStep(1);
        }
    }
    setSilently(m_slider, v);
}

void BBaseSpeedPanel::updateSpeedSpinBox(double speed) { setSilently(m_speedBox, speed); }

void BBaseSpeedPanel::updateDuration(double seconds) { setSilently(m_timeBox, seconds); }

void BBaseSpeedPanel::onSliderValueChanged(int v)
{
    double speed = 0;
    if (v >= 1 && v <= 400) {
        speed = v / 200.0;
        if (m_speedBox->singleStep() > 0.9) {
            m_speedBox->setSingleStep(0.1);
        }
    } else if (v >= 401 && v <= 600) {
        speed = (v - 400) * 0.015 + 2;
    } else if (v >= 601 && v <= 800) {
        speed = (v - 600) * 0.025 + 5;
    } else if (v >= 801 && v <= 1000) {
        speed = (v - 800) * 0.45 + 10;
        if (m_speedBox->singleStep() < 1) {
            m_speedBox->setSingleStep(1);
        }
    }
    updateSpeedSpinBox(speed);
    updateDuration(sourceDuration() / 1000 / speed);
}

void BBaseSpeedPanel::onSpeedSpinBoxValueChanged(double s)
{
    updateSpeedSlider(s);
    updateDuration(sourceDuration() / 1000 / s);
}

void BBaseSpeedPanel::onTimeSpinBoxValueChanged(double t)
{
    const double s = sourceDuration() / (t * 1000);
    updateSpeedSlider(s);
    updateSpeedSpinBox(s);
}

void BBaseSpeedPanel::apply(double rate, const QString& operation)
{
    const QString before = QString::fromStdString(m_clip->toJson());
    m_speedInfo.speedRate = rate;
    m_clip->SetSpeed(m_speedInfo, true);
    m_clip->UpdateFadeDuration();
    emit signalSpeedChanged(before, m_clip);
    emit signalSaveOperator(operation);
}

void BBaseSpeedPanel::onSliderMouseReleased()
{
    if (!m_clip) {
        return;
    }
    KLOG_DEBUG("onSliderMouseReleased speed = {}", m_speedBox->value());
    apply(m_speedBox->value(), QStringLiteral("Set Speed Slider"));
}

void BBaseSpeedPanel::onSpeedSpinBoxMouseRelease()
{
    if (m_clip) {
        apply(m_speedBox->value(), QStringLiteral("Set Speed SpinBox"));
    }
}

void BBaseSpeedPanel::onTimeSpinBoxMouseRelease()
{
    if (!m_clip) {
        return;
    }
    // A typed duration gives a rate within what the speed controls offer;
    // the box then shows the duration that rate really gives.
    const double rate = qBound(kMinRate, sourceDuration() / (m_timeBox->value() * 1000), kMaxRate);
    updateSpeedSlider(rate);
    updateSpeedSpinBox(rate);
    updateDuration(sourceDuration() / 1000 / rate);
    apply(rate, QStringLiteral("Set Time SpinBox"));
}

void BBaseSpeedPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    Q_UNUSED(timeStamp);
    m_caption->setFixedWidth(m_timeCaption->width());
    if (!clip) {
        return;
    }
    m_clip = clip;
    m_clipType = clip->GetClipType();
    m_clip->GetSpeed(m_speedInfo);
    m_speedInfo.speedDuration = static_cast<double>(m_clip->GetOriginDuration());
    const QString text = QString::number(sourceDuration() / 1000, 'f', 1) + QStringLiteral("s");
    m_clipTime->setText(text);
    m_clipTime->setFixedWidth(m_clipTime->fontMetrics().horizontalAdvance(text));
    {
        const bool was = m_timeBox->blockSignals(true);
        m_timeBox->setRange(0.1, sourceDuration() / 100);
        m_timeBox->blockSignals(was);
    }
    updateSpeedSlider(m_speedInfo.speedRate);
    updateSpeedSpinBox(m_speedInfo.speedRate);
    updateDuration(m_clip->GetVisibleDuration() / 1000.0);
    const bool audio = m_clipType == 2;
    m_backPlayLabel->setVisible(!audio);
    m_backPlay->setVisible(!audio);
    if (!audio) {
        setToggle(m_backPlay, m_clip->IsUpended());
    }
    int pitch = 0;
    long long t = 0;
    m_clip->GetMediaParam(pp::PitchShift, &pitch, &t, nullptr);
    setToggle(m_paraphonia, m_speedInfo.speedRate >= 5 || pitch != 0);
}

void BBaseSpeedPanel::setSpeed(double speed)
{
    if (!m_clip) {
        return;
    }
    const QString before = QString::fromStdString(m_clip->toJson());
    m_speedInfo.speedType = 1;
    m_speedInfo.speedRate = speed;
    m_clip->SetSpeed(m_speedInfo, true);
    m_clip->UpdateFadeDuration();
    updateSpeedSlider(speed);
    updateSpeedSpinBox(speed);
    emit signalSpeedChanged(before, m_clip);
}

void BBaseSpeedPanel::reset()
{
    if (!m_clip) {
        return;
    }
    bool changed = false;
    if (m_backPlay->isChecked()) {
        setToggle(m_backPlay, false);
        setUpend(false);
        changed = true;
    }
    if (m_paraphonia->isChecked()) {
        setToggle(m_paraphonia, false);
        m_clip->SetMediaParam(pp::PitchShift, 0, 0, nullptr, true);
        changed = true;
    }
    const QString before = QString::fromStdString(m_clip->toJson());
    if (std::fabs(m_clip->SpeedInfo().speedRate - 1) > 1e-15) {
        m_speedInfo.speedRate = 1.0;
        m_clip->SetSpeed(m_speedInfo, true);
        updateSpeedSlider(1.0);
        updateSpeedSpinBox(1.0);
        updateDuration(sourceDuration() / 1000);
        emit signalSpeedChanged(before, m_clip);
        changed = true;
    }
    if (changed) {
        emit signalSaveOperator(QStringLiteral("Reset Speed Panel"));
    }
}

void BBaseSpeedPanel::onVoiceChangedPressed(bool on)
{
    if (!m_clip) {
        return;
    }
    if (m_speedInfo.speedRate >= 5) {
        setToggle(m_paraphonia, true);
        return;
    }
    setToggle(m_paraphonia, on);
    m_clip->SetMediaParam(pp::PitchShift, on ? 1 : 0, 0, nullptr, true);
    if (sender() == m_paraphonia) {
        emit signalSaveOperator(QStringLiteral("change voice"));
    }
}

void BBaseSpeedPanel::setValue(int paramId, float value)
{
    if (paramId == pp::PitchShift) {
        onVoiceChangedPressed(value != 0);
    }
}

void BBaseSpeedPanel::onUpendButtonClicked(bool checked) { setUpend(checked); }

void BBaseSpeedPanel::setUpend(bool upend)
{
    if (!m_clip) {
        return;
    }
    setToggle(m_backPlay, upend);
    m_clip->Upend(upend, true);
    if (upend && !m_clip->IsUpended()) {
        BEngineManager* engine = BEngineManager::Inst();
        if (QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr) {
            connect(timeline, &BTimeline::sigUpendProgress, this, &BBaseSpeedPanel::onUpendProgress,
                    Qt::UniqueConnection);
            connect(timeline, &BTimeline::sigUpendFail, this, &BBaseSpeedPanel::onUpendFail, Qt::UniqueConnection);
        }
        if (m_reverseDialog) {
            return;
        }
        m_reverseDialog = new CKvReverseDialog(this);
        m_reverseDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_reverseDialog, &QDialog::rejected, this, &BBaseSpeedPanel::onReverseCancelled);
        connect(m_reverseDialog, &QDialog::finished, this, [this](int result) {
            if (result == 1) {
                emit signalSaveOperator(QStringLiteral("Upend Video"));
            }
        });
        m_reverseDialog->show();
        return;
    }
    if (sender() == m_backPlay) {
        emit signalSaveOperator(QStringLiteral("Upend Video"));
    }
    emit signalVideoUpended(m_clip->IsUpended());
}

void BBaseSpeedPanel::onUpendProgress(int percent)
{
    if (!m_reverseDialog) {
        return;
    }
    m_reverseDialog->updateProgress(percent);
    if (percent == 100) {
        QPointer<CKvReverseDialog> dialog = m_reverseDialog;
        dialog->done(1);
        if (dialog) {
            dialog->updateProgress(0);
            disconnect(dialog, nullptr, this, nullptr);
        }
        m_reverseDialog = nullptr;  // it deletes itself once closed
        emit signalVideoUpended(m_clip && m_clip->IsUpended());
    }
}

void BBaseSpeedPanel::onUpendFail()
{
    setToggle(m_backPlay, false);
    if (!m_reverseDialog) {
        return;
    }
    disconnect(m_reverseDialog, nullptr, this, nullptr);
    m_reverseDialog->done(0);
    m_reverseDialog = nullptr;
    emit signalVideoUpended(m_clip && m_clip->IsUpended());
}

void BBaseSpeedPanel::onReverseCancelled()
{
    setToggle(m_backPlay, false);
    if (m_clip) {
        m_clip->Upend(false, true);
    }
    if (m_reverseDialog) {
        disconnect(m_reverseDialog, nullptr, this, nullptr);
        m_reverseDialog = nullptr;
    }
    BEngineManager* engine = BEngineManager::Inst();
    if (QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr) {
        disconnect(timeline, &BTimeline::sigUpendProgress, this, &BBaseSpeedPanel::onUpendProgress);
        disconnect(timeline, &BTimeline::sigUpendFail, this, &BBaseSpeedPanel::onUpendFail);
    }
    emit signalVideoUpended(m_clip && m_clip->IsUpended());
}

void BBaseSpeedPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#4a4b61")));
    const int w = m_tickLabel->width();
    const int step = static_cast<int>(w / 5.0);
    const char* texts[] = {"0.1x", "1x", "2x", "5x", "10x", "100x"};
    for (int i = 0; i < 6; ++i) {
        const QPoint at = m_tickLabel->mapTo(this, QPoint(i * step - 20, 0));
        painter.drawText(QRect(at, QSize(40, m_tickLabel->height())), Qt::AlignCenter, QLatin1String(texts[i]));
    }
    BPanelInterface::paintEvent(event);
}
