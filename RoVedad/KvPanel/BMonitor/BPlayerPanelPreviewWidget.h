// The body of the monitor panel: the area in which the user watches the
// timeline being edited and edits clips directly on the picture. It stacks,
// in one graphics area, the OpenGL preview (bottom), a transparent graphics
// view showing the on-canvas items of the selected clips, and, while the
// chroma-key colour picker is on, the eyedropper overlay; under it sit the
// material-preview panel (shown while a material is previewed) and the
// control bar.
//
// The monitor panel creates one body, forwards the current timeline's
// notices to it and relays its signals. The timeline is always the engine
// manager's current one, read when an operation runs, never kept. Every
// operation runs on the main thread.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "BAssetInfo.h"
#include "BTimelineTypes.h"
#include "BEngineManager.h"
#include "CQmPreviewWidget.h"

class BClip;
class BGraphicsScene;
class BPlayerPanelAssetPreviewWidget;
class BPlayerPanelControlWidget;
class BPlayerPanelMattingStraw;
class BTimeline;
class QGraphicsView;
class QPushButton;
struct AssetItemInfo;

namespace qma {
class QmPreviewClip;
}

class BPlayerPanelPreviewWidget : public QWidget {
    Q_OBJECT
    friend class BPlayerPanel;

public:
    explicit BPlayerPanelPreviewWidget(QWidget* parent = nullptr);
    ~BPlayerPanelPreviewWidget() override;

    // Class of a width-to-height ratio: the fixed shape within 0.01 of it,
    // else PreferredAspectRatioNone.
    static CQmPreviewWidget::EPreferredAspectRatio ClassOfRatio(double ratio);
    // Width / height of a picture size, or 0 (no ratio) unless both sides
    // are positive.
    static float SizeRatio(int width, int height);

    // ---- sizing
    // Places the preview in the graphics area (the whole available area in
    // original-ratio mode, else the largest rectangle of the ratio, centred)
    // and tells the engine the canvas shape.
    void UpdatePreviewSize(float ratio, bool isOrigin);
    void UpdateGraphicsSize();
    // The timeline announced a ratio or aspect type (1: the original ratio).
    void SetPreviewAspectRatio(float ratio, int aspectType);
    // Gives the engine canvas back the monitor's size (after full screen).
    void ResetTimelinePreviewSize();

    // ---- playback and time
    void SetCurrentTime(int64_t current_time);
    void SetDuration(int64_t duration);
    void Playing();
    // true stops listening to the timeline's stop notice, false listens again.
    void ChangePlayBtnListeningStatus(bool stop);
    void ChangePlayBtnStatus(bool playing);
    void UpdateCurrentTimeText();
    void UpdateDurationText();
    // Reports the timeline state bits with the preview size to crash reporting.
    static void UpdateTimelineState(int state);

    // ---- material preview
    void SetPreviewState(bool isPreviewing, const AssetItemInfo* pInfo, int64_t beforePreviewPos,
                         int64_t previewDuration, const qma::QmPreviewClip* previewClip, int64_t previewTrimIn,
                         int64_t previewTrimOut);
    void UpdatePreviewTime(int64_t previewPos);
    void SetPreviewTrimByCurrentTime(bool preview_trim);

    // ---- clips on the canvas
    void AddClip(QPointer<BClip> clip);
    void RemoveClip(QPointer<BClip> clip);
    void SetCurrentClip(QList<QPointer<BClip>> clips);
    void UpdateTailorStatus();
    void ChangeTailorResetBtnStatus(int64_t time);
    void UpdateCurrentItemType(int type);
    // A mask shape (the engine's mask number) of the single selected clip.
    void ChangeMaskType(int mask);
    void ChangeMattingStrawStatus(bool on, QWidget* widget);
    void CloseMattingStrawByShortcut();
    void UpdateCurentClipInfoByEditPanel();
    void ChangeSelecetedClipsPos(Qt::Key key);

    // ---- read by the monitor panel and the tests
    bool IsPlaying() const { return m_playing; }
    bool IsAssetPreview() const { return m_assetPreview; }
    int64_t CurrentTime() const { return m_currentTime; }
    int64_t Duration() const { return m_duration; }
    float CurrentRatio() const { return m_currentRatio; }
    void SetItemsEnabled(bool enabled) { m_itemsEnabled = enabled; }
    CQmPreviewWidget* Preview() const { return m_preview; }
    BPlayerPanelControlWidget* ControlBar() const { return m_controlBar; }
    BGraphicsScene* Scene() const { return m_scene; }
    BPlayerPanelMattingStraw* Eyedropper() const { return m_eyedropper; }
    BPlayerPanelAssetPreviewWidget* AssetPreviewPanel() const { return m_assetPreviewPanel; }
    QWidget* GraphicsArea() const { return m_graphicsArea; }
    QWidget* CropBar() const { return m_cropBar; }
    QPushButton* CropRestoreButton() const { return m_cropRestoreBtn; }
    const QList<QPointer<BClip>>& CurrentClips() const { return m_currentClips; }
    bool IsRatioUnset() const { return m_ratioUnset; }

signals:
    void SignalFullScreenControl();
    void SignalTailorEnable(bool enabled);
    void SignalCurrentTimeChanged(int64_t time);
    void SignalDurationTimeChaned(int64_t time);
    void SignalPlayBtnStatusChanged(bool status);
    void SignalGraphicsRectRotateChanged(int angle);
    void SignalGraphicsRectScaleChanged(float scaleX, float scaleY);
    void SignalGraphicsRectTranslationChanged(float posX, float posY);
    void SignalGraphicsTailorChanged(float left, float right, float top, float bottom);
    void SignalGraphicsMaskInfoChanged(BMaskInfo maskInfo, int paramID);
    void SignalGraphisRectClicked(QList<QPointer<BClip>> clips, bool clicked);
    void SignalExitPreview();
    void SignalMattingStrawInvalid(int invalid_reason);
    void SignalMattingStrawColorChanged(QPoint pos, QColor color);
    void SignalMattingStrawColorSelected(QPoint pos, QColor color);
    void SignalRotationTextChanged(QString str);
    void SignalAddPreviewAssetItem(BAssetInfo info);
    void SignalPreviewAssetTrimChanged(int64_t trim_in, int64_t trim_out);

public slots:
    void OnPlayFrameBtnClicked();
    void OnProgressSliderPressed(bool isPressed, int64_t value);
    void OnProgressSliderValueChanged(int64_t value);
    void OnProgressSliderMoving(int64_t value);
    void OnLastFrameBtnClicked();
    void OnNextFrameBtnClicked();

private slots:
    void OnTailorFrameBtnClicked();
    void OnRestoreTailorBtnClicked();
    void OnCompleteTailorBtnClicked();
    void OnAspectRatioMenuSelected(CQmPreviewWidget::EPreferredAspectRatio type);
    void OnSaveCurrentOperator();
    void OnPreviewWidgetUpdated();
    void OnPlayStopedByTimeline();
    void OnPlayFinishedByTimeline();
    void OnAssetPreviewTimeChanged(int64_t time, bool is_record_play, bool is_recover_play);
    void OnAssetPreviewSeekTimeChanged(int64_t time);
    void OnAssetPreviewTrimChanged(int64_t trim_in, int64_t trim_out, bool is_emit_sig = true);
    void OnAddPreviewAssetItem();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitUI();
    void InitGraphicsView();
    // The engine manager's current timeline when it is live, else null.
    BTimeline* LiveTimeline() const;
    // Width and height in which UpdatePreviewSize may place the preview.
    void AvailableArea(double& w, double& h) const;
    double GraphicsViewHeight() const;
    // A frame step's end: stops playback and moves the cursor there.
    void StepTo(int64_t time);
    bool CropModeOn() const;
    // Hides the crop bar, unchecks the crop button, runs the crop toggle and
    // tells the panels crop mode ended.
    void LeaveCropMode();
    // A clip's media width / height, or 0 when either side is not positive.
    static float MediaRatio(BClip* clip);
    void RecordAnalytics(const char* event, const std::vector<std::pair<std::string, std::string>>& pairs);

    bool m_playing = false;
    bool m_ratioUnset = true;
    bool m_assetPreview = false;
    bool m_itemsEnabled = true;
    bool m_resumeAfterSeek = false;
    bool m_sliderPressed = false;
    bool m_playingBeforeSlider = false;
    int64_t m_savedTimelinePos = 0;
    int64_t m_currentTime = 0;
    int64_t m_duration = 0;
    float m_currentRatio = 16.f / 9.f;
    int m_currentMaskType = 0;
    int m_currentItemType = 0;
    int m_horizontalMargin = 8;
    int m_verticalMargin = 8;
    QPointer<BEngineManager> m_engineManager;
    QList<QPointer<BClip>> m_currentClips;
    QList<QPointer<BClip>> m_selectedClips;
    QGraphicsView* m_graphicsView = nullptr;
    BGraphicsScene* m_scene = nullptr;
    QWidget* m_graphicsArea = nullptr;
    QWidget* m_cropBar = nullptr;
    QPushButton* m_cropRestoreBtn = nullptr;
    QPushButton* m_cropCompleteBtn = nullptr;
    BPlayerPanelControlWidget* m_controlBar = nullptr;
    CQmPreviewWidget* m_preview = nullptr;
    BPlayerPanelMattingStraw* m_eyedropper = nullptr;
    BPlayerPanelAssetPreviewWidget* m_assetPreviewPanel = nullptr;
};
