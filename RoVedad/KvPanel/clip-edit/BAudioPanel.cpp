#include "BAudioPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "BEngineManager.h"
#include "BSpeedWidgets.h"
#include "CKvIntSlider.h"
#include "CKvSlider.h"
#include "KivoLog.h"
#include "PanelParams.h"
#include "ScrollArea.h"

namespace {

constexpr double kSilent = -60;

// An animated picture has no sound to clean: its file name ends in ".gif".
bool IsGif(const QString& path) { return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive); }

}  // namespace

BAudioPanel::BAudioPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BAudioPanel"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_5"));
    outer->setSpacing(16);
    outer->setContentsMargins(0, 0, 0, 22);
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(16);
    column->setContentsMargins(16, 16, 16, 0);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setVerticalSpacing(16);
    auto label = [contents](const char* name, const QString& text) {
        auto* l = new QLabel(text, contents);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(48, 20);
        l->setMaximumWidth(48);
        return l;
    };
    auto* volumeLabel = label("label_14", tr("Volum"));
    grid->addWidget(volumeLabel, 0, 0);
    m_volume = new CKvDoubleSlider(contents);
    m_volume->setObjectName(QStringLiteral("slider_2volum"));
    grid->addWidget(m_volume, 0, 1);
    m_key = new BKeyframeButton(contents);
    m_key->setObjectName(QStringLiteral("volum_KeyFrameBtn"));
    grid->addWidget(m_key, 0, 2);
    grid->addWidget(label("label_15", tr("FadeIn")), 1, 0);
    m_fadeIn = new CKvDoubleSlider(contents);
    m_fadeIn->setObjectName(QStringLiteral("slider_fadeIn"));
    grid->addWidget(m_fadeIn, 1, 1);
    grid->addItem(new QSpacerItem(13, 20), 1, 2);
    grid->addWidget(label("label_16", tr("FadeOut")), 2, 0);
    m_fadeOut = new CKvDoubleSlider(contents);
    m_fadeOut->setObjectName(QStringLiteral("slider_fadeOut"));
    grid->addWidget(m_fadeOut, 2, 1);
    grid->addItem(new QSpacerItem(13, 20), 2, 2);
    column->addLayout(grid);
    auto* line = new QFrame(contents);
    line->setObjectName(QStringLiteral("line_3"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
    column->addWidget(line);
    auto* denoiseGrid = new QGridLayout;
    denoiseGrid->setObjectName(QStringLiteral("gridLayout"));
    denoiseGrid->setHorizontalSpacing(6);
    denoiseGrid->setRowMinimumHeight(0, 16);
    denoiseGrid->setRowMinimumHeight(1, 16);
    auto* denoiseLabel = new QLabel(tr("Denoise"), contents);
    denoiseLabel->setObjectName(QStringLiteral("label_6"));
    denoiseGrid->addWidget(denoiseLabel, 0, 0);
    m_denoise = new CKvSlider(contents, true);
    m_denoise->setObjectName(QStringLiteral("slider_denoise"));
    m_denoise->setOrientation(Qt::Horizontal);
    m_denoise->setRange(0, 300);
    m_denoise->setTickInterval(100);
    m_denoise->setPageStep(100);
    denoiseGrid->addWidget(m_denoise, 0, 1);
    denoiseGrid->addItem(new QSpacerItem(50, 16), 0, 2);
    m_ticks = new BSliderTickTextWidget(contents);
    m_ticks->setObjectName(QStringLiteral("widget"));
    m_ticks->setMinimumHeight(22);
    denoiseGrid->addWidget(m_ticks, 1, 1);
    denoiseGrid->addItem(new QSpacerItem(50, 16), 1, 2);
    column->addLayout(denoiseGrid);
    column->addStretch();
    scroll->setWidget(contents);
    outer->addWidget(scroll);

    m_volume->setRange(kSilent, 20);
    m_volume->setSpinBoxSuffix(QStringLiteral("dB"));
    m_volume->setSpinBoxDecimals(1);
    m_volume->setSpinBoxSpecicalText(QStringLiteral("-∞dB"));
    m_fadeIn->setSpinBoxSuffix(QStringLiteral("s"));
    m_fadeOut->setSpinBoxSuffix(QStringLiteral("s"));
    connectSliders(true);
    connect(m_volume, &CKvDoubleSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_volume, &CKvDoubleSlider::sliderMouseReleased, this, &BAudioPanel::onSliderMouseReleased);
    for (CKvDoubleSlider* fade : {m_fadeIn, m_fadeOut}) {
        connect(fade, &CKvDoubleSlider::sliderMouseReleased, this, &BAudioPanel::onSliderMouseReleased);
        connect(fade, &CKvDoubleSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    }
    connect(m_denoise, &QSlider::valueChanged, this, &BAudioPanel::onDenoiseSliderValueChanged);
    connect(m_denoise, &CKvSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_denoise, &CKvSlider::sliderMouseReleased, this, &BAudioPanel::onSliderMouseReleased);
    m_key->forwardTo(this);
    connect(m_key, &BKeyframeButton::signalResetKeyframe, this, &BAudioPanel::onKeyframeReset);
    m_key->init(pp::Volume, {m_volume}, &m_keyframes);
    m_key->setProperty("SensorsAddEventArg_Name", volumeLabel->text());
}

void BAudioPanel::connectSliders(bool on)
{
    if (on) {
        connect(m_volume, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onSliderValueChanged,
                Qt::UniqueConnection);
        connect(m_fadeIn, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onAudioFadeValueChanged,
                Qt::UniqueConnection);
        connect(m_fadeOut, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onAudioFadeValueChanged,
                Qt::UniqueConnection);
    } else {
        disconnect(m_volume, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onSliderValueChanged);
        disconnect(m_fadeIn, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onAudioFadeValueChanged);
        disconnect(m_fadeOut, &CKvDoubleSlider::valueChanged, this, &BAudioPanel::onAudioFadeValueChanged);
    }
}

bool BAudioPanel::readMute(BClip* clip) const
{
    int flag = 0;
    long long t = 0;
    if (clip->GetClipType() == 2) {
        clip->GetMediaParam(pp::Mute, &flag, &t, nullptr);
        return flag != 0;
    }
    flag = 1;
    clip->GetMediaParam(pp::VideoSound, &flag, &t, nullptr);
    return flag == 0;
}

void BAudioPanel::writeMute(BClip* clip, bool mute) const
{
    if (clip->GetClipType() == 2) {
        clip->SetMediaParam(pp::Mute, mute ? 1 : 0, 0, nullptr, true);
    } else {
        clip->SetMediaParam(pp::VideoSound, mute ? 0 : 1, 0, nullptr, true);
    }
}

void BAudioPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    BPanelInterface::update(clip, timeStamp);
    connectSliders(false);
    int fadeIn = 0, fadeOut = 0;
    long long t = 0;
    m_clip->GetMediaParam(pp::FadeIn, &fadeIn, &t, nullptr);
    m_clip->GetMediaParam(pp::FadeOut, &fadeOut, &t, nullptr);
    float volume = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Volume, nullptr, &t, &volume);
    long long trimIn = 0, trimOut = 0;
    m_clip->GetMediaParam(pp::TrimIn, nullptr, &trimIn, nullptr);
    m_clip->GetMediaParam(pp::TrimOut, nullptr, &trimOut, nullptr);
    m_muted = readMute(m_clip);
    m_clipDuration = trimOut - trimIn;
    const double maxFade = qMin(10.0, m_clipDuration / 1000.0);
    for (CKvDoubleSlider* fade : {m_fadeIn, m_fadeOut}) {
        fade->setRange(0, maxFade);
    }
    m_fadeIn->setValue(fadeIn / 1000.0);
    m_fadeOut->setValue(fadeOut / 1000.0);
    m_volume->setValue(volume);
    connectSliders(true);
    m_key->update(clip, timeStamp);
    int level = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::NoiseLevel, &level, &t, nullptr);
    setSilently(m_denoise, level * 100);
    const bool usable = !m_clip->IsAudioMuted() && !m_clip->IsAudioDetached() && !IsGif(m_clip->GetFileNamePath()) &&
                        m_clip->GetAudioChannels() > 0 && !m_clip->IsTrackMuted();
    m_denoise->setEnabledWithStyle(usable);
    onUpdateDenoiseText();
    if (m_clip->IsAudioMuted() || m_clip->IsTrackMuted()) {
        m_muted = true;
        setSilently(m_volume, kSilent);
    }
}

void BAudioPanel::update(qint64 timeStamp)
{
    BPanelInterface::update(timeStamp);
    m_key->update(timeStamp);
    if (m_clip && !m_muted && m_key->hasKeyframe()) {
        float volume = 0;
        long long t = m_timeStamp;
        m_clip->GetMediaParam(pp::Volume, nullptr, &t, &volume);
        setSilently(m_volume, static_cast<double>(volume));
    }
}

void BAudioPanel::onSliderValueChanged(double value)
{
    if (!m_clip) {
        return;
    }
    if (m_muted && value > kSilent) {
        m_muted = false;
        m_denoise->setEnabledWithStyle(true);
        writeMute(m_clip, false);
        emit signalAudioMuted(false);
    }
    float v = static_cast<float>(value);
    m_clip->SetMediaParam(pp::Volume, 0, m_timeStamp, &v, true);
    emit signalAudioChanged(false);
}

void BAudioPanel::onAudioFadeValueChanged(double dValue)
{
    auto* fade = qobject_cast<CKvDoubleSlider*>(sender());
    if (m_clip && (fade == m_fadeIn || fade == m_fadeOut)) {
        CKvDoubleSlider* other = fade == m_fadeIn ? m_fadeOut : m_fadeIn;
        const int ms = static_cast<int>(dValue * 1000);
        if (m_clipDuration < ms + static_cast<int>(other->value() * 1000)) {
            other->setValue((m_clipDuration - ms) / 1000.0);
        }
        m_clip->SetMediaParam(fade == m_fadeIn ? pp::FadeIn : pp::FadeOut, ms, 0, nullptr, true);
    }
    emit signalAudioChanged(false);
}

void BAudioPanel::onDenoiseSliderValueChanged(int value)
{
    const int level = static_cast<int>(std::lround(static_cast<float>(value) / 100.f));
    KLOG_DEBUG(" value: {} level: {}", value, level);
    if (m_clip) {
        m_clip->SetMediaParam(pp::NoiseLevel, level, m_timeStamp, nullptr, true);
    }
}

void BAudioPanel::onSliderMouseReleased() { emit signalSaveOperator(QStringLiteral("Set Audio Slider")); }

void BAudioPanel::setMute(bool mute)
{
    if (mute == m_muted || !m_clip) {
        return;
    }
    m_muted = mute;
    m_denoise->setEnabledWithStyle(!mute);
    writeMute(m_clip, mute);
    float volume = kSilent;
    long long t = m_timeStamp;
    if (!mute && m_clip->GetMediaParam(pp::Volume, nullptr, &t, &volume) != 0) {
        volume = kSilent;
    }
    setSilently(m_volume, mute ? kSilent : static_cast<double>(volume));
    emit signalAudioChanged(false);
}

void BAudioPanel::setAudioSplit(bool split) { m_denoise->setEnabledWithStyle(!m_muted && !split); }

void BAudioPanel::setDenoiseLevel(int level) { setSilently(m_denoise, level * 100); }

void BAudioPanel::muteAudio(bool mute)
{
    m_muted = mute;
    m_denoise->setEnabledWithStyle(!mute);
    if (m_clip) {
        writeMute(m_clip, mute);
    }
}

bool BAudioPanel::isAudioMute() const { return m_clip && readMute(m_clip); }

void BAudioPanel::onUpdateTrim(const QPointer<BClip>& clip, qint64 timeStamp)
{
    update(clip, timeStamp);
    const int fadeIn = static_cast<int>(m_fadeIn->value() * 1000);
    if (m_clipDuration < fadeIn + static_cast<int>(m_fadeOut->value() * 1000)) {
        m_fadeOut->setValue((m_clipDuration - fadeIn) / 1000.0);
    }
    emit signalAudioChanged(false);
}

void BAudioPanel::setValue(int paramId, float value, qint64 time)
{
    if (paramId == pp::Volume) {
        setSilently(m_volume, static_cast<double>(value));
        if (m_clip && m_muted && value > kSilent) {
            m_muted = false;
            m_denoise->setEnabledWithStyle(true);
            writeMute(m_clip, false);
            emit signalAudioMuted(false);
        }
        if (m_clip) {
            m_clip->SetMediaParam(pp::Volume, 0, time, &value, true);
        }
        emit signalAudioChanged(false);
    } else if (paramId == pp::FadeIn) {
        m_fadeIn->setValue(value / 1000.0);
    } else if (paramId == pp::FadeOut) {
        m_fadeOut->setValue(value / 1000.0);
    } else if (paramId == pp::NoiseLevel) {
        m_denoise->setValue(static_cast<int>(value * 100));
    }
}

void BAudioPanel::reset()
{
    m_key->reset();
    m_fadeIn->setValue(0);
    m_fadeOut->setValue(0);
    m_volume->setValue(0);
    m_denoise->setValue(0);
    emit signalComponentsMousePressed();
    emit signalSaveOperator(QStringLiteral("Audio Panel Reset"));
    emit signalAudioChanged(false);
}

void BAudioPanel::clear()
{
    if (!m_clip) {
        return;
    }
    m_key->clear();
    BPanelInterface::clear();
}

void BAudioPanel::onKeyframeReset(const QList<QObject*>& controlList)
{
    Q_UNUSED(controlList);
    m_key->popInitialValue();
    update(m_clip, m_timeStamp);
    emit signalAudioChanged(false);
}

QPair<bool, QString> BAudioPanel::applyAll()
{
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr;
    if (!m_clip || !timeline) {
        return {false, QString()};
    }
    if (m_clip->HasKeyframe(pp::Volume)) {
        return {false, tr("Currently does not support material with keyframes to apply to all")};
    }
    float volume = m_clip->GetAudioVolume();
    int fadeIn = 0, fadeOut = 0, level = 0;
    long long t = 0;
    m_clip->GetMediaParam(pp::FadeIn, &fadeIn, &t, nullptr);
    m_clip->GetMediaParam(pp::FadeOut, &fadeOut, &t, nullptr);
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::NoiseLevel, &level, &t, nullptr);
    const bool mute = readMute(m_clip);
    for (const QPointer<BClip>& other : timeline->GetClipsByType(m_clip->GetClipType())) {
        if (!other || other == m_clip || other->HasKeyframe(pp::Volume)) {
            continue;
        }
        other->SetMediaParam(pp::Volume, 0, 0, &volume, true);
        if (other->GetOutPoint() - other->GetInPoint() >= fadeIn + fadeOut - 10) {
            other->SetMediaParam(pp::FadeIn, fadeIn, 0, nullptr, true);
            other->SetMediaParam(pp::FadeOut, fadeOut, 0, nullptr, true);
        }
        other->SetMediaParam(pp::NoiseLevel, level, 0, nullptr, true);
        writeMute(other, mute);
    }
    emit signalAudioChanged(true);
    panelutil::AddEvent("editor.editor.audio.confirm.click");
    if (m_clip->GetClipType() == 2) {
        return {true, tr("This audio property has been applied to all audio without keyframes")};
    }
    return {true, tr("This audio property has been applied to all video's audio without keyframes")};
}

void BAudioPanel::onUpdateDenoiseText()
{
    const QStringList texts = {tr("none"), tr("low"), tr("middle"), tr("high")};
    QList<QPoint> positions;
    for (const QPoint& p : m_denoise->tickPositions()) {
        positions << m_ticks->mapFromGlobal(m_denoise->mapToGlobal(p));
    }
    m_ticks->setTickElements(texts, positions);
    m_ticks->update();
}

void BAudioPanel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QTimer::singleShot(100, this, &BAudioPanel::onUpdateDenoiseText);
}
