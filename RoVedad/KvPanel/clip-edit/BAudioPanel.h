#pragma once
// The sound of one clip (an audio clip, or a video clip's sound): volume in
// dB with key frames, fade-in and fade-out, noise reduction in four levels,
// and apply to all clips of the same kind.

#include "BKeyframeButton.h"
#include "BPanelInterface.h"

class CKvDoubleSlider;
class CKvSlider;
class BSliderTickTextWidget;

class BAudioPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BAudioPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;
    bool canApplyAll() const override { return true; }
    QPair<bool, QString> applyAll() override;
    BKeyframeContainer* keyframeContainer() override { return &m_keyframes; }

    // Changes made elsewhere (timeline, menus).
    void setMute(bool mute);
    void setAudioSplit(bool split);
    void setDenoiseLevel(int level);
    void muteAudio(bool mute);
    bool isAudioMute() const;
    void onUpdateTrim(const QPointer<BClip>& clip, qint64 timeStamp);
    void setValue(int paramId, float value, qint64 time);

    CKvDoubleSlider* volumeSlider() const { return m_volume; }
    CKvDoubleSlider* fadeInSlider() const { return m_fadeIn; }
    CKvDoubleSlider* fadeOutSlider() const { return m_fadeOut; }
    CKvSlider* denoiseSlider() const { return m_denoise; }
    BKeyframeButton* keyframeButton() const { return m_key; }
    bool muted() const { return m_muted; }

signals:
    void signalAudioMuted(bool mute);
    void signalAudioChanged(bool updateAll = false);

public slots:
    void onSliderValueChanged(double value);
    void onSliderMouseReleased();
    void onAudioFadeValueChanged(double dValue);
    void onKeyframeReset(const QList<QObject*>& controlList) override;
    void onDenoiseSliderValueChanged(int value);
    void onUpdateDenoiseText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void writeMute(BClip* clip, bool mute) const;
    bool readMute(BClip* clip) const;
    void connectSliders(bool on);

    BKeyframeContainer m_keyframes;
    CKvDoubleSlider* m_volume = nullptr;
    CKvDoubleSlider* m_fadeIn = nullptr;
    CKvDoubleSlider* m_fadeOut = nullptr;
    CKvSlider* m_denoise = nullptr;
    BSliderTickTextWidget* m_ticks = nullptr;
    BKeyframeButton* m_key = nullptr;
    qint64 m_clipDuration = 0;
    bool m_muted = false;
};
