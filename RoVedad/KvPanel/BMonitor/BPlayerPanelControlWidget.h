// The monitor's control bar and its aspect-ratio menu. This version has the
// two time labels, the frame-step, play, crop, aspect-ratio and full-screen
// buttons and the material-preview buttons, with the signals and operations
// the monitor body drives; the aspect menu holds the seven ratio rows.
#pragma once

#include <QList>
#include <QMenu>
#include <QWidget>

#include "CQmPreviewWidget.h"

class BPlayerTimeLabel;
class BWidgetAction;
class QPushButton;

class BAspectRatioMenu : public QMenu {
    Q_OBJECT
public:
    explicit BAspectRatioMenu(QWidget* parent = nullptr);

    // Puts the check mark on the row of the type (none for other values).
    void SetCurrentType(CQmPreviewWidget::EPreferredAspectRatio type);
    // The rows, in the order of the types 1 (original) to 7.
    const QList<BWidgetAction*>& Rows() const { return m_rows; }

signals:
    void SignalAspectRatioSelected(CQmPreviewWidget::EPreferredAspectRatio type);

private:
    QList<BWidgetAction*> m_rows;
};

class BPlayerPanelControlWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanelControlWidget(QWidget* parent);

    void UpdatePlayBtnStyle(bool playing);
    // The aspect type becomes the original-ratio choice when isOrigin, else
    // the class of the ratio; the menu's check mark and the button follow.
    void UpdateAspcetRatio(double ratio, bool isOrigin);
    void SetAspectRatioType(CQmPreviewWidget::EPreferredAspectRatio type);
    CQmPreviewWidget::EPreferredAspectRatio AspectType() const { return m_aspectType; }
    // Check state and icon of the crop button, without a click.
    void SetTailorBtnChecked(bool checked);
    void SetTailorBtnEnable(bool enable);
    // Material controls (true) or timeline controls (false).
    void ChangePreviewState(bool previewing);
    void UpdateFullScreenBtnStyle(bool disable);

    BPlayerTimeLabel* CurrentTimeLabel() const { return m_currentTimeLabel; }
    BPlayerTimeLabel* DurationLabel() const { return m_durationLabel; }
    QPushButton* TailorButton() const { return m_tailorBtn; }
    QPushButton* ResetTrimButton() const { return m_resetTrimBtn; }
    QPushButton* PlayButton() const { return m_playBtn; }
    QPushButton* LastFrameButton() const { return m_lastFrameBtn; }
    QPushButton* NextFrameButton() const { return m_nextFrameBtn; }
    QPushButton* FullScreenButton() const { return m_fullScreenBtn; }
    QPushButton* AspectButton() const { return m_aspectBtn; }
    BAspectRatioMenu* AspectMenu() const { return m_aspectMenu; }
    bool PlayButtonShowsPlaying() const { return m_playingStyle; }

signals:
    void SignalLastFrameBtnClicked();
    void SignalPlayFrameBtnClicked();
    void SignalNextFrameBtnClicked();
    void SignalTailorFrameBtnClicked();
    void SignalAspectRatioMenuSelected(CQmPreviewWidget::EPreferredAspectRatio type);
    void SignalFullScreenBtnClicked();
    void SignalExitPreview();
    void SignalResetPreviewAssetTrimBtnClicked();
    void SignalAddPreviewAssetItemBtnClicked();

private:
    void UpdateAspectButtonText();

    BPlayerTimeLabel* m_currentTimeLabel = nullptr;
    BPlayerTimeLabel* m_durationLabel = nullptr;
    QPushButton* m_lastFrameBtn = nullptr;
    QPushButton* m_playBtn = nullptr;
    QPushButton* m_nextFrameBtn = nullptr;
    QPushButton* m_tailorBtn = nullptr;
    QPushButton* m_aspectBtn = nullptr;
    QPushButton* m_fullScreenBtn = nullptr;
    QPushButton* m_resetTrimBtn = nullptr;
    QPushButton* m_addAssetBtn = nullptr;
    QPushButton* m_exitPreviewBtn = nullptr;
    BAspectRatioMenu* m_aspectMenu = nullptr;
    CQmPreviewWidget::EPreferredAspectRatio m_aspectType = CQmPreviewWidget::PreferredAspectRatioOrigin;
    bool m_playingStyle = false;
};
