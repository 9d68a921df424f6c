// The monitor's picture on a whole screen with a small floating control bar
// (play/pause, current time and duration, a progress slider and a button back
// to the monitor). It owns its own OpenGL preview of the current timeline,
// sizes it to the chosen aspect ratio, hides the bar 3 s after the last
// activity, and turns keys and clicks into signals; playback stays with the
// monitor. A frameless, stay-on-top window covering its screen.
#pragma once

#include <QWidget>

#include <cstdint>

class BSVGPushButton;
class BTimeProgressSlider;
class CQmPreviewWidget;
class QLabel;
class QTimer;

class BPlayerPanelFullScreenWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanelFullScreenWidget(QWidget* parent = nullptr);
    ~BPlayerPanelFullScreenWidget() override;

    void SetCurrentTime(int64_t time);
    void SetDuration(int64_t time);
    void SetProgressRange(int64_t minimum, int64_t maximum);
    void SetProgressCurrentValue(int64_t time);
    // While a material is previewed the bar stays shown.
    void SetPreviewState(bool previewing);
    // Shows the bar and hides it again 3 s later (not in preview state).
    void RestartPlayWidgetControlTimer();
    // Fits the preview to the ratio (0: the timeline's own, letter-boxed by
    // the preview) and sets the engine canvas to match.
    void UpdateAspectRatio(float ratio);
    // Covers the screen the window is on (or the given one).
    void ShowOnScreen(class QScreen* screen);

    CQmPreviewWidget* Preview() const { return m_preview; }
    QWidget* ControlBar() const { return m_controlBar; }
    BTimeProgressSlider* Slider() const { return m_slider; }
    BSVGPushButton* PlayButton() const { return m_playBtn; }
    BSVGPushButton* ExitButton() const { return m_exitBtn; }
    QLabel* CurrentTimeLabel() const { return m_currentTimeLabel; }
    QLabel* DurationLabel() const { return m_durationLabel; }
    bool IsPlaying() const { return m_playing; }
    QTimer* ControlTimer() const { return m_controlTimer; }

signals:
    void SignalPlayBtnClicked();
    void SignalNormalBtnClicked();
    void SignalPreviousFrame();
    void SignalNextFrame();
    void SignalSliderValueChanged(int64_t value);
    void SignalSliderValueMoving(int64_t value);
    void SignalSliderPressed(bool bPressed, int64_t value);

public slots:
    void OnFrameDurationChanged(int64_t time);
    void OnFrameCurrentTimeChanged(int64_t time);
    void OnPlayBtnIconChanged(bool status);
    void OnPlayControllerTimerOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitContent();
    void InitShortcuts();
    void PlaceControlBar();

    bool m_playing = false;
    float m_aspectRatio = 16.f / 9.f;
    bool m_previewState = false;
    QLabel* m_currentTimeLabel = nullptr;
    QLabel* m_durationLabel = nullptr;
    BSVGPushButton* m_playBtn = nullptr;
    BTimeProgressSlider* m_slider = nullptr;
    BSVGPushButton* m_exitBtn = nullptr;
    QTimer* m_controlTimer = nullptr;
    CQmPreviewWidget* m_preview = nullptr;
    QWidget* m_controlBar = nullptr;
    bool m_autoHideAllowed = true;
};
