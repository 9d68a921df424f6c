// The monitor's control bar and its aspect-ratio menu. The bar shows the
// current time and the duration, the frame-step and play buttons, and on its
// right either the crop and aspect-ratio buttons (timeline) or "Reset" and
// "Add to track" (material preview), then the full-screen button. It owns no
// playback logic: its buttons emit signals, and the monitor body drives it
// back through its public operations. The menu lists the seven preview
// shapes and asks before a switch that would remove one-for-three material.
#pragma once

#include <QList>
#include <QMenu>
#include <QWidget>

#include "CQmPreviewWidget.h"

class BPlayerTimeLabel;
class BWidgetAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QSvgWidget;
class ToolTips;

// The rows of the aspect-ratio menus.
enum AspectRatio : int {
    AspectRatioOriginal = 0,
    AspectRatio9v16 = 1,
    AspectRatio3v4 = 2,
    AspectRatio1v1 = 3,
    AspectRatio4v3 = 4,
    AspectRatio16v9 = 5,
    AspectRatio21v9 = 6,
};

// The preview's shape for a menu value (0 for values outside the menu).
CQmPreviewWidget::EPreferredAspectRatio PreferredOfAspectRatio(int value);

class BAspectRatioMenu : public QMenu {
    Q_OBJECT
public:
    explicit BAspectRatioMenu(QWidget* parent = nullptr);

    // Moves the check mark only; emits nothing.
    void SetAspectRatioType(const AspectRatio& type) { UpdateActionStatus(type); }
    // Selects the row of the value, deselects the others; values outside the
    // menu change nothing.
    void UpdateActionStatus(const AspectRatio& type);
    // A row was chosen: asks when needed, moves the check mark and reports.
    void OnActionTriggered(const AspectRatio& type);
    // True when switching to the value removes one-for-three material.
    bool CheckAbleSwitchRadio(AspectRatio type);

    // The rows in menu order: original, 16x9, 9x16, 21x9, 4x3, 3x4, 1x1.
    const QList<BWidgetAction*>& Rows() const { return m_rows; }
    // The checked row's value, -1 for none.
    int CheckedValue() const { return m_checked; }

signals:
    void SignalAspectRatioTypeChanged(AspectRatio type_);

private:
    QList<BWidgetAction*> m_rows;
    int m_checked = -1;
};

class BPlayerPanelControlWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanelControlWidget(QWidget* parent);

    void UpdatePlayBtnStyle(bool playing);
    // Material controls (true) or timeline controls (false).
    void ChangePreviewState(bool preview);
    void SetTailorBtnEnable(bool enable);
    // Check state and icon of the crop button, without a signal.
    void SetTailorBtnChecked(bool checked);
    void UpdateFullScreenBtnStyle(bool disable);
    // The button text for the type; the menu's check mark is not touched.
    void SetAspectRatioType(CQmPreviewWidget::EPreferredAspectRatio type);
    // Button and menu from a numeric ratio; isOrigin means original aspect.
    void UpdateAspcetRatio(double ratio, bool isOrigin);
    void UpdateAspectRatioText();

    CQmPreviewWidget::EPreferredAspectRatio AspectType() const { return m_aspectRatioType; }
    BPlayerTimeLabel* CurrentTimeLabel() const { return m_currentTimeLabel; }
    BPlayerTimeLabel* DurationLabel() const { return m_durationLabel; }
    QPushButton* TailorButton() const { return m_tailorBtn; }
    QPushButton* ResetTrimButton() const { return m_resetPreviewBtn; }
    QPushButton* AddAssetButton() const { return m_addAssetBtn; }
    QPushButton* PlayButton() const { return m_playControlBtn; }
    QPushButton* LastFrameButton() const { return m_lastFrameBtn; }
    QPushButton* NextFrameButton() const { return m_nextFrameBtn; }
    QPushButton* FullScreenButton() const { return m_fullscreenBtn; }
    QPushButton* AspectButton() const { return m_normalControlBtn; }
    BAspectRatioMenu* AspectMenu() const { return m_aspectRatioMenu; }
    QStackedWidget* PageStack() const { return m_pageStack; }
    bool PlayButtonShowsPlaying() const { return m_isPlaying; }
    // The icon resource a button shows now.
    static QString IconOf(const QPushButton* button);

signals:
    void SignalLastFrameBtnClicked();
    void SignalPlayFrameBtnClicked();
    void SignalNextFrameBtnClicked();
    void SignalTailorFrameBtnClicked();
    void SignalAspectRatioMenuSelected(CQmPreviewWidget::EPreferredAspectRatio type_);
    void SignalFullScreenBtnClicked();
    void SignalExitPreview();
    void SignalResetPreviewAssetTrimBtnClicked();
    void SignalAddPreviewAssetItemBtnClicked();

private slots:
    void ShowAspcetRatioMenu();
    void OnAspectRatioMenuChanged(AspectRatio type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitUI();
    void SetIcon(QPushButton* button, const QString& name);

    bool m_isPlaying = false;
    CQmPreviewWidget::EPreferredAspectRatio m_aspectRatioType = CQmPreviewWidget::PreferredAspectRatioNone;
    BPlayerTimeLabel* m_currentTimeLabel = nullptr;
    BPlayerTimeLabel* m_durationLabel = nullptr;
    QPushButton* m_lastFrameBtn = nullptr;
    QPushButton* m_playControlBtn = nullptr;
    QPushButton* m_nextFrameBtn = nullptr;
    QWidget* m_cropPage = nullptr;
    QPushButton* m_tailorBtn = nullptr;
    QPushButton* m_normalControlBtn = nullptr;
    QWidget* m_previewPage = nullptr;
    QPushButton* m_resetPreviewBtn = nullptr;
    QPushButton* m_addAssetBtn = nullptr;
    QLabel* m_addAssetLabel = nullptr;
    QSvgWidget* m_addAssetIcon = nullptr;
    QPushButton* m_fullscreenBtn = nullptr;
    BAspectRatioMenu* m_aspectRatioMenu = nullptr;
    ToolTips* m_currentTimeTips = nullptr;
    ToolTips* m_durationTips = nullptr;
    ToolTips* m_tailorTips = nullptr;
    ToolTips* m_aspectTips = nullptr;
    ToolTips* m_fullscreenTips = nullptr;
    QWidget* m_rightGroup = nullptr;
    QStackedWidget* m_pageStack = nullptr;
};
