// The timeline panel: a toolbar of edit buttons, switches and zoom
// controls above a scroll area that holds the time ruler, the 80-pixel left
// control column with the main-track mute button and the track list, with
// a transparent overlay (BTimelineWidgetPainterHelper) over it all.
//
// Time is horizontal at a zoom in pixels per ms that the current timeline
// holds (SetCurPixPerMSecond), so ruler, rows, overlay and clip widgets read
// one value. A time t lies at content x = 80 + t * zoom. The zoom slider's
// value v maps to the zoom by a fourth-power curve between the full view
// (the content span fills the view) and 1.8 px/ms; the content span is
// max(3000, 1.5 x the timeline's duration) ms. Zooming keeps the play
// needle at its screen x. The visible range (ms) goes to the timeline on
// every scroll and zoom.
//
// Owns the shared state (BTimelineWidgetConfig, no Qt parent), the draft
// document and the overlay, deleted in that order before the children.
// GUI thread only.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QMap>
#include <QPointer>

#include <tuple>
#include <utility>
#include <vector>

#include "BAssetInfo.h"
#include "BTimelineTypes.h"
#include "KvRecords.h"
#include "timelineObject/QmClip.h"
#include "timelineObject/QmTimeline.h"

class BClip;
class BClipWidget;
class BTimeLineRuler;
class BTimeLineWidgetButton;
class BTimeLineWidgetCombobox;
class BTimelineWidgetConfig;
class BTimelineWidgetJsonHelper;
class BTimelineWidgetPainterHelper;
class BTrackListWidget;
class QAbstractButton;
class QLabel;
class QPushButton;
class QRect;
class QScrollArea;
class QSlider;
class QTimer;
class QWheelEvent;
class ToolTips;

class BTimelineWidget : public QFrame {
    Q_OBJECT
public:
    explicit BTimelineWidget(QWidget* parent = nullptr);
    ~BTimelineWidget() override;

    // Builds the companions and wires them; the constructor calls it, and a
    // second call does nothing.
    void Init();

    BTimelineWidgetConfig* Config() const { return m_config; }
    BTimelineWidgetJsonHelper* JsonHelper() const { return m_jsonHelper; }
    BTimelineWidgetPainterHelper* painterHelper() const { return m_painterHelper; }
    BTimeLineRuler* ruler() const { return m_ruler; }
    BTrackListWidget* trackList() const { return m_trackList; }
    QScrollArea* scrollArea() const { return m_scrollAreaMain; }
    QWidget* scrollContents() const { return m_scrollContents; }
    QWidget* needleArea() const { return m_playNeedleAndScrollWidget; }
    QSlider* rulerSlider() const { return m_rulerSlider; }
    QAbstractButton* magnetSwitch() const;
    QPushButton* adsorbSwitch() const;
    QPushButton* hoverLineSwitch() const;
    QPushButton* undoButton() const;
    QPushButton* redoButton() const;
    QPushButton* muteButton() const { return m_btnMute; }
    BTimeLineWidgetCombobox* arrowButton() const { return m_btnArrow; }
    ToolTips* adsorbTip() const { return m_adsorbTip; }
    ToolTips* hoverLineTip() const { return m_hoverLineTip; }
    ToolTips* magnetTip() const { return m_magnetTip; }
    long long contentDurationMs() const { return m_contentDurationMs; }
    // The usage flags of the open draft.
    QJsonObject& usageFlags() { return m_usageFlags; }
    // The last message the view showed the user (tests read it).
    QString lastNotice() const { return m_lastNotice; }
    // Draft features the edit commands noted ("rotate", "upend_from").
    const QJsonObject& draftFeatureFlags() const { return m_draftFeatureFlags; }

    int saveDraft(bool makeCover);
    void storylineOrTtvStart();

    // ---- zoom and scrolling
    void UpdatePixPerMSec(int value);
    void UpdateRulerView();
    bool ShouldUpdateRuler(long long duration);
    void UpdateScrollView();
    void setScrollContentsSize(int width, int height);
    void BigSlider(int n);
    void SmallSlider(int n);
    void AdjustRulerSliderByMousePos(const QPoint& pos);
    // Scrolls so that the needle at time stays in view; non-zero when it
    // scrolled.
    int dragNeedlePos(long long time);

    // The toolbar's analytics event, sent only while a clip is selected.
    void AddTimelineBtnClickedSensorEvent(const QString& code);

    // ---- edit commands
    // "Undo", "Redo", "Paste" from the buttons and clipboard; anything else
    // the track list answers ("Copy", "Cut").
    bool IsOperationSupported(const QString& name);
    bool CanPaste();
    // Whether a split or freeze of clip at the needle may run (else a toast).
    bool IsActionPermitted(BClip* clip);
    QPointer<BClipWidget> GetSelectClipWidget() const;
    QPointer<BClip> GetSelectClip() const;

public slots:
    // ---- edit commands
    void Cut();
    void Copy();
    void Paste();
    void on_btn_del_clicked();
    void on_btn_splite_clicked();
    void on_btn_freeze_clicked();
    void OnClipWidgetFreeze();
    void on_btn_upend_clicked();
    void on_btn_mirror_clicked();
    void on_btn_mark_clicked();
    void NextFrame();
    void PreviousFrame();
    void OnSelectAll();
    void SetMode(int mode);
    void slot_combobox_signalChange(int mode);
    // A transition clip's transition at every cut that follows a video or
    // image clip, on every row; anything else is ignored.
    void ApplyAllForTransition(QPointer<BClip> clip);
    void UpdateToolTipWithShortcut();

    void slot_getTimeWidgetConfigPointer(BTimelineWidgetConfig** v);
    void undo();
    void redo();
    void on_btn_undo_clicked();
    void on_btn_redo_clicked();
    void on_btn_expandAll_clicked();
    void on_bigSlider_clicked();
    void on_smallSlider_clicked();
    void on_rulerSlider_valueChanged(int value);
    void slot_listWidget_sliderZoom(int value);
    void slot_scrollAreaHorizontalScrollBar_valueChanged();
    void slot_scrollAreaVerticalScrollBar_rangeChanged();
    void slot_scrollAreaVerticalScrollBar_valueChanged();
    void OnTimelinePosChanged(double position);
    void OnTimelineDurationChanged(long long duration = -1);
    void slot_listWidget_addClipWidgetFormOutSide(QPointer<class BClip> clip);
    void slot_listwidget_rowCountChange();
    // Keeps the main-track mute button beside the main track (rect: the
    // main track's row in the track list).
    void slot_listWidget_fristItemRectChange(QRect& rect);
    void updateBtnStateAsyn();
    void updateBtnStateSyn();
    // ---- switches
    void on_btn_adsorbSwitch_clicked();
    void on_btn_hoverLineSwitch_clicked();
    void on_btn_magnet_switch_toggled(bool on);
    void OnAlignLeft();
    void slot_playWidget_tailorChange(bool on);
    // Shows a message for the user over the timeline.
    void ShowNotice(const QString& text);
    // ---- draft loading: a draft starts being read, its rows are built
    void slotTrackStarted(const QString& fileNamePath, const QString& flowId);
    void slotTrackFinished(int trackCounts, int clipCount);
    // ---- the media bin's files and the monitor's selection
    // (BTimelineWidgetAssets.cpp)
    void SlotRenameAsset(const QString& oldpath, const QString& newpath);
    void SlotDeleteAsset(const QString& asset_path);
    void SlotPutbackAsset(const QString& asset_path);
    void slotShotClipSelected(const QString& clipId);
    void SetClipSelect(QPointer<BClip> clip, bool setSelect, bool exclusive);
    void SetClipsSelect(QList<QPointer<BClip>> clips, bool setSelect);
    // ---- the end of a reverse run, rotation, alignment, mute and the
    // refreshes after model changes (BTimelineWidgetUpkeep.cpp)
    void OnVideoUpended(bool ok);
    // Records under "rotate" whether angle is not a multiple of 360.
    void OnRotateChanged(int angle);
    void OnSetAlignClip(QPointer<BClip> clip);
    void on_btnMute_toggled(bool checked);
    void on_btnMute_clicked();
    void on_btn_arrow_clicked();
    void OnTimelineStateChange(qma::QmTimelineState state);
    void OnClipSelectedChanged(QList<QPointer<BClip>> clips);
    void slot_btimeline_sigClipRemoved();
    // ---- speech, recognition and recordings (BTimelineWidgetSpeech.cpp)
    // Places each caption's speech file under it (and each text-to-video
    // shot's through the shot control); with is_replace the caption's
    // earlier speech goes once the new one is placed.
    void OnAddTtsItems(std::vector<std::pair<BClip*, QString>> tts_pairs,
                       std::vector<std::tuple<qint64, QString, QString>> ttv_tuple, bool is_replace,
                       QString voice_id, bool isClone);
    void on_btn_CaptionIdentify_clicked();
    // Recognises the sound of every clip; bClear first removes the speech
    // captions.
    void OnIdentifyCaption(bool bClear);
    // Removes the clip's widget (and the clip), its linked speech settled
    // first.
    void OnClipDelete(QPointer<BClip> clip);
    void on_btn_recordSound_clicked();
    void on_btn_recordScreen_clicked();

signals:
    void sigAddItems(QList<AssetItemInfo> infos);
    void sigRemoveItem(const QString& itemFilePath);
    void sigRemoveItem(qma::QmClipType clipType);
    void sigAddTtsItem(BAssetInfo& info, BClip* textClip);
    void sigRestoreLostFile(const QString& lostFile, const QString& newFile);
    void sigShotClipSelected(const QString& clipId);
    void sigAddItem(const AssetItemInfo* info);
    void sigAddItem(const BAssetInfo& info);
    void sigClipOperate(BClipOperateParas paras);
    void sigFlipVideo(bool horizontal);
    void sigSaveDraft(QJsonObject& object);
    void sigReadDraft(QJsonObject& object);
    void sigAutoSaveDraft(int result);
    void sigUpendVideo(bool bUpend);
    void signalDropFilesIn(QList<QString> list);
    void sigDisableWholeViewExceptTimeline(bool disable, QPointer<QWidget>& widget);
    void sigTrackStarted(QString draftFilePath);
    void sigTrackFinished(int trackCounts, int clipCount);
    // ---- rotation, recordings, storyline and text-to-video imports
    void sigRotateChanged(int angle);
    void sigRecordAudioFinished(QString filePath, bool bRecord, bool bautoAddTimeline);
    void sigRecordVideoFinished(QString filePath, bool bRecord, bool bautoAddTimeline);
    void sigImportClipFromStoryline(BAssetInfo assetInfo);
    void sigImportClipFromTtv(BAssetInfo assetInfo);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    void loadQSSFile();
    void InitConnects();
    // The relays from the window to the track list and back.
    void ConnectTrackList();
    void InitRuler();
    void InitUI();
    void ResetPreviewLine();
    void InitDraftPath();
    void HandleWheelByMouse(QWheelEvent* event);
    void HandleWheelByTrackpad(QWheelEvent* event);
    void HandleWheel(QWheelEvent* event);
    void ExitPreview();
    // ---- edit command helpers
    long long SnappedCurPos();
    bool TrimInProgress() const;
    bool SelectionUsable() const;
    void StopPlaying();
    void UpdateEditButtons();
    // Model and track-list signals of the upkeep slots.
    void ConnectTimelineUpkeep();
    // Brings the clip into view: vertically with AlignVCenter, and with
    // AlignHCenter the needle to its in point and its start to the view's
    // left edge.
    void AlignClip(QPointer<BClip> clip, Qt::Alignment flags);

    // ---- form
    QWidget* m_toolBar = nullptr;
    BTimeLineWidgetCombobox* m_btnArrow = nullptr;
    QMap<QString, BTimeLineWidgetButton*> m_buttons;
    QSlider* m_rulerSlider = nullptr;
    QWidget* m_playNeedleAndScrollWidget = nullptr;
    QScrollArea* m_scrollAreaMain = nullptr;
    QWidget* m_scrollContents = nullptr;
    QFrame* m_frameLeftCtrlArea = nullptr;
    QPushButton* m_btnMute = nullptr;
    BTrackListWidget* m_trackList = nullptr;

    bool m_inNativeGesture = false;
    bool m_initialised = false;
    BTimelineWidgetPainterHelper* m_painterHelper = nullptr;
    BTimelineWidgetJsonHelper* m_jsonHelper = nullptr;
    BTimelineWidgetConfig* m_config = nullptr;
    BTimeLineRuler* m_ruler = nullptr;
    QPointer<QTimer> m_btnStateTimer;
    long long m_contentDurationMs = 12600000;
    // A fit to the content asked for while the panel was hidden.
    bool m_rulerViewPending = false;
    QMap<long long, long long> m_adsorbPoints;
    QJsonObject m_usageFlags;
    ToolTips* m_adsorbTip = nullptr;
    ToolTips* m_hoverLineTip = nullptr;
    ToolTips* m_magnetTip = nullptr;
    ToolTips* m_expandAllTip = nullptr;
    ToolTips* m_markTip = nullptr;
    QString m_lastNotice;
    // ---- edit commands
    QJsonObject m_draftFeatureFlags;
    ToolTips* m_undoTip = nullptr;
    ToolTips* m_redoTip = nullptr;
    ToolTips* m_deleteTip = nullptr;
    ToolTips* m_splitTip = nullptr;
    ToolTips* m_muteTip = nullptr;
};
