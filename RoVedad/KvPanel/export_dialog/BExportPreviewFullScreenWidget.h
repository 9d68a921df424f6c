// The full-screen player of the release dialog's preview: the current
// timeline's frames in a preview that fills the screen (letter-boxed to the
// owner's aspect ratio), under a floating control bar that hides itself
// 3 s after the last mouse or key activity (never while the pointer rests
// on it): play/pause, current time and duration, a seek slider, the
// playback-speed menu and the way back to the normal preview.
//
// The owner (BExportPreviewWidget) makes one for each stay in full screen
// and deletes it on sigNormalBtnClicked. Playing, pausing, frame steps and
// leaving are the owner's work, asked for through the signals; slider seeks
// and speed changes go to the current timeline directly. GUI thread only.
#pragma once

#include <QDialog>
#include <QMenu>

#include <array>

class BProgressSlider;
class CQmPreviewWidget;
class QAction;
class QLabel;
class QPushButton;
class QTimer;

// The playback speeds on offer; 0 is a speed that matches none of them.
enum SpeedType : int {
    SpeedOther = 0,
    Speed2_0 = 1,
    Speed1_5 = 2,
    Speed1_25 = 3,
    Speed1_0 = 4,
    Speed0_75 = 5,
    Speed0_5 = 6,
};

namespace exportspeed {
// The type of a timeline speed (within 0.01), else SpeedOther.
SpeedType TypeOfSpeed(float speed);
// The speed a type applies (1.0 for SpeedOther and unknown types).
double SpeedOfType(SpeedType type);
}  // namespace exportspeed

class BExportSpeedMenu : public QMenu {
    Q_OBJECT
public:
    explicit BExportSpeedMenu(QWidget* parent = nullptr);
    ~BExportSpeedMenu() override = default;

    void SetSpeedType(const SpeedType& type) { UpdateActionStatus(type); }
    SpeedType speedType() const { return m_type; }
    // Checks the action of the type and unchecks the others (type 0 unchecks
    // all); a type above 6 changes no check mark.
    void UpdateActionStatus(const SpeedType& type);
    QAction* actionOf(SpeedType type) const;

signals:
    void sigSpeedTypeChanged(const SpeedType& type);

private:
    void OnActionTriggered(const SpeedType& type);

    SpeedType m_type = SpeedOther;
    std::array<QAction*, 6> m_actions{};  // types 1..6
};

class BExportPreviewFullScreenWidget : public QDialog {
    Q_OBJECT
public:
    explicit BExportPreviewFullScreenWidget(QWidget* parent = nullptr);
    ~BExportPreviewFullScreenWidget() override;

    // Lays the preview out letter-boxed to ratio (0: the whole window, the
    // engine rendering at the timeline's own ratio, 1280 on the longer side).
    void UpdateAspectRatio(float ratio);
    // Both times in ms, shown as hh:mm:ss:ff at 30 fps; the slider follows.
    void UpdateLabelTime(long long current, long long duration);
    void ChangePlayBtnStatus(bool playing);
    // Restarts the 3 s auto-hide countdown and shows the control bar.
    void RestartPlayWidgetControlTimer();

    SpeedType speedType() const { return m_speed; }
    QWidget* controlBar() const { return m_controlBar; }
    QPushButton* speedButton() const { return m_speedBtn; }
    BExportSpeedMenu* speedMenu() const { return m_speedMenu; }
    BProgressSlider* slider() const { return m_slider; }
    CQmPreviewWidget* preview() const { return m_preview; }
    QLabel* currentTimeLabel() const { return m_curTimeLabel; }
    QLabel* durationLabel() const { return m_durationLabel; }

signals:
    void sigPlayBtnClicked();
    void sigNormalBtnClicked();
    void sigPreviousFrame();
    void sigNextFrame();

public slots:
    void OnSpeedBtnClicked();
    void OnSpeedTypeChanged(const SpeedType& type);
    void OnSliderValueChanged(long long position);
    void OnSliderPressed(bool pressed);
    void OnSliderMoved(long long position);
    void OnPlayControllerTimerOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitForm();
    void InitShortcut();
    // Shows the type's text on the speed button and brings the current
    // timeline to its speed (stopping it first; playback restarts through
    // sigPlayBtnClicked when it was playing).
    void UpdateSpeedTypeText();
    void PlaceControlBar();

    bool m_playing = false;
    bool m_sliderHeld = false;
    bool m_playingAtPress = false;
    float m_ratio = 0.f;
    bool m_autoHide = true;
    SpeedType m_speed = SpeedOther;
    QWidget* m_controlBar = nullptr;
    QPushButton* m_playBtn = nullptr;
    QLabel* m_curTimeLabel = nullptr;
    QLabel* m_durationLabel = nullptr;
    BProgressSlider* m_slider = nullptr;
    QPushButton* m_speedBtn = nullptr;
    QPushButton* m_normalBtn = nullptr;
    BExportSpeedMenu* m_speedMenu = nullptr;
    CQmPreviewWidget* m_preview = nullptr;
    QTimer* m_hideTimer = nullptr;
};
