// The vertical list of timeline rows: a spacer row, the track rows (one
// BTrackWidget each, one of them the main track BMiddleTrackWidget) and a
// second spacer row. The list makes, numbers, connects, resizes and removes
// the rows, owns the support objects the editing rules share, keeps the
// main track's placeholders in step with the magnet switch, answers the
// lookups of clip widgets, and writes and rebuilds the snapshot's "tracks".
//
// After every insertion or removal each track row's Index() equals its row
// number. GUI thread only.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QVector>

#include "BASRService.h"
#include "BAssetInfo.h"
#include "BTrackWidget.h"
#include "KvRecords.h"
#include "timelineObject/QmClip.h"

class BAutomaticAdsorption;
class BClip;
class BClipboard;
class BClipWidget;
class BMaterilReplacement;
class BMiddleTrackWidget;
class BReplacePreviewDialog;
class BTimelineMovingInfoManager;
class BTimelineWidgetConfig;
class BTimelineWidgetMenuDelegate;
class BTrackListWidgetTrimDelegate;
class BTrackRulesDelegate;
class QMouseEvent;
class SelectRectWidget;
class BTransitionClip;

class BTrackListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit BTrackListWidget(QWidget* parent = nullptr);
    ~BTrackListWidget() override;

    void Init();
    void Init2();
    void resetTracks();
    BTrackWidget* InsertTrack(int row, BTrackType type);
    // One ordinary row from its track object (rebuilding a snapshot).
    BTrackWidget* InsertTrack(QJsonObject& track, int& error, QJsonObject& trackErrors);
    virtual void clear();
    BTrackWidget* MiddleTrackWidget() const;
    BMiddleTrackWidget* MainTrack() const;
    BTrackWidget* GetTrackWByIndex(int row) const;
    // Rows that hold at least one clip widget.
    int GetTrackCount() const;
    QPoint trackWidgetPos(BTrackWidget* track) const;
    BTimelineMovingInfoManager* bTimelineMovingInfoManager() const { return m_movingInfoManager; }
    BTimelineWidgetMenuDelegate* TimelineWidgetMenuDelegate() const { return m_menuDelegate; }
    BTrackRulesDelegate* RulesDelegate() const { return m_rulesDelegate; }
    BTimelineWidgetConfig* Config();
    void UpdateView();
    void MuteMainTrack(bool mute);
    // The transition at every cut of every row (see BTrackWidget's).
    void ApplyAllForTransition(QPointer<BTransitionClip> transition);
    bool IsEmpty() const { return m_empty; }
    QString ImportPath() const { return m_importPath; }

    // ---- lookups
    QList<QPointer<BClipWidget>> GetAllClipWidgetList() const;
    QList<BClipWidget*> GetAllClipWidgetByType(int kind) const;
    BClipWidget* FindClipById(long long id) const;
    BTrackWidget* GetTrackWidgetByClipWidget(BClipWidget* widget) const;
    QList<QPointer<BClipWidget>> GetSelectClipWidgets() const;
    QList<QPointer<BClip>> GetSelectClips() const;
    QList<QPointer<BClip>> GetBClipsByPoint(int x) const;

    // ---- draft JSON
    QList<QJsonObject> toJson() const;
    // Rebuilds the rows after resetTracks; 1 when a track reported a problem.
    int fromJson(QJsonObject& timeline, QJsonArray& tracks, QJsonObject& errors);

    void CheckIfEmpty();
    void resizeTopAndBottomHeight();
    void RemoveTrackItem(QPointer<BTrackWidget> track);
    // Moves a clip widget from one row to another (the model clip has moved).
    void TransferClipW(BClipWidget* widget, int fromRow, int toRow);
    // A toast over the track list.
    void ShowReminder(const QString& text);

    // ---- pointer handling
    // The clip widgets under p (viewport coordinates), in row order; updates
    // their hover flags, the cursor and sigMouseEnterLeaveClip.
    QList<QPointer<BClipWidget>> ContainsClipWidget(const QPoint& p);
    // The clip widget a press or release at the event refers to (may be null).
    BClipWidget* ContainsClipWidget(QMouseEvent* event);
    bool mousePressEventMultiRubberBand(QMouseEvent* event, BClipWidget* pressed);
    bool mouseMoveEventMultiRubberBand(QMouseEvent* event);
    bool mouseReleaseEventMultiRubberBand(QMouseEvent* event);
    bool mousePressEventMulttShiftChoose(QMouseEvent* event, BClipWidget* pressed);
    bool mouseReleaseEventClipWidgetKeyFrame(QMouseEvent* event, BClipWidget* pressed);
    bool mouseReleaseSetCurPos(QMouseEvent* event);
    // The move of the selected clips and its drop.
    bool mouseMoveEventMultiDrag(QMouseEvent* event);
    bool mouseReleaseEventMultiDrag(QPointF pos);
    // x (px) on the nearest frame boundary at the current zoom.
    int GetPreciseTimelinePos(double x) const;
    // The clip of some row that a split at timeMs would cut (first row first).
    BClip* GetFitSplitClip(qint64 timeMs);

    // Deletes the selected clip widgets (with their clips); one undo step.
    void DeleteSelectedClipWidget();
    void OpenReplaceFileDialog();
    // The clip's sound as an audio clip on a row below it.
    void SplitAudioFromClipWidget(QPointer<BClipWidget> widget);
    void ResumeAudioInClipWidget(QPointer<BClipWidget> widget);

    // ---- clipboard
    // Whether copy or cut (op holds the translated "Copy" or "Cut") may run on
    // the selection; reason says why not.
    bool IsOperationSupported(const QString& op, QString& reason);
    bool IsOperationSupported(const QString& op);
    void ProcessUnsupportOp(const QString& reason);
    bool CopyClipWidget();
    bool CutClipWidget(BClipWidget* widget = nullptr);
    void AddtoClipboard(const QList<QPointer<BClipWidget>>& widgets, bool keepIds);
    // Pastes at the needle; one undo step when something was placed.
    bool PasteClipWidget(BClipboard* clipboard = nullptr);
    // Before the rows are rebuilt: remembers the entries' ids.
    void RememberClipboardForRebuild();
    // After a rebuild: when every entry's clip came back the entries follow
    // the rebuilt clips; otherwise they stay as they are, still pasteable.
    void TrytoRecoveryClipboard();

    // ---- new material from outside the pointer (BTrackListWidgetAdd.cpp)
    // The row a new item of the asset's kind lands on at pos (viewport
    // coordinates; a y of 0 or less means the top spacer row), inserting a
    // row when one is needed. With insertNow false a needed row is only
    // marked (property "ProbablyInsertTrack") and null returned.
    BTrackWidget* GetProperTrack(const BAssetInfo& asset, QPointF& pos, double extent, bool forceNewAudioTrack,
                                 bool insertAboveHit, bool insertNow);
    BTrackWidget* GetProperTrackHitTrack(const BAssetInfo& asset, BTrackWidget* hit, QListWidgetItem* item,
                                         QPointF& pos, double extent, bool forceNewAudioTrack, bool insertAboveHit,
                                         bool insertNow);
    bool CanPlaceClipAtHitTrack(BTrackWidget* track, double x, double extent);
    BTrackWidget* ProbablyInsertTrack(int rowIndex, BTrackType type, bool insertNow);
    // The rows of a type in row order; type 3 gives every track row.
    QVector<BTrackWidget*> GetTrackWidgetByType(int type) const;
    // The row holding the growing voice-over clip, and its area.
    QPointer<BTrackWidget> GetRecordingTrack() const;
    QRect GetRecordingClipArea() const;
    // Re-checks the clips of these files: a gone file makes them
    // missing-source clips, a file that is back gives them their kind again.
    void ChangeClipsToSrcMissing(const QVector<QString>& paths);
    // Points the clips of oldPath at newPath.
    void ChangeClipsSrcPath(const QString& oldPath, const QString& newPath);
    // The feature summary of all rows for the export analytics (row and
    // clip counts, material ids in use, feature flags).
    QJsonObject TracksInfo();
    // The list's own usage marks ("RecordingToText", "VoiceToText"), read by
    // TracksInfo.
    QJsonObject& UsageMarks() { return m_usageMarks; }

public slots:
    void slot_listWidget_tryRemoveEmptyTrack();
    void OnTrackEmpty();
    void OnCheckIfEmpty() { CheckIfEmpty(); }
    void slot_magnet_change();
    void slot_listWidget_tryRemmovePlaceHoldClip();
    void slot_config_trimchange();
    void slot_timeline_updateKeyframe(long long time, bool remove);
    void slot_track_tryGetMultiSelectCount(int& count);
    void slot_track_heightChange(int height);
    void slot_updateFirstTrackButonSize();
    void updataHoverLine();
    // Materials and assets placed at the needle, the voice-over recording,
    // a subtitle's speech, and the removal of every clip of a file or kind.
    void AddItems(QList<AssetItemInfo> items);
    void AddItem(const AssetItemInfo* item);
    void AddItem(const BAssetInfo& info);
    void AddRecordItem(BAssetInfo info);
    void AddTtsItem(BAssetInfo& info, BClip* textClip);
    void RemoveItem(const QString& itemFilePath);
    void RemoveItem(qma::QmClipType clipType);
    // A lost file found again under newPath: its clips come back.
    void OnLostFileRestored(const QString& lostFilePath, const QString& newFilePath);
    // After a clip's speed edit (oldJson: the clip before it): moves the
    // clips joined to it by transitions by the change of its out point,
    // onto a new row when they would overlap others.
    void slot_timeline_clipSpeedEdited(QString oldJson);
    // ---- speech recognition of clips into captions
    // (BTrackListWidgetCaption.cpp)
    void CaptionIdentif(QList<QPointer<BClipWidget>> widgets);

signals:
    void sigAddClipWidgetFormOutSide(QPointer<BClip> clip);
    void sigListEmpty(bool isEmpty);
    void sigClipFreeze();
    void sigMuteAudio(bool mute);
    void sigFlipVideo(bool bHorizon);
    void sigUpendVideo(bool bUpend);
    void sigMouseEnterLeaveClip(bool);
    void sigFirstItemRectChange(QRect& rect);
    void sigAddMark();
    void sigMarkRemoved();
    void sigUpdateCaptionBtnState(bool bEnable);
    void sigTryRemoveEmptyTrack();
    void sigClipDenoise(int level);
    void sigClipAudioDetached(bool isDetached);
    void sigDragEnter();
    void sigDragLeave();
    void signalDropFilesIn(QList<QString> list);
    // A dropped material asks to replace the clip's material (preview first).
    void sigOpenPreviewDialog(long long clipId, BAssetInfo assetInfo, long long startTime, long long duration);
    void sigGetConfigPointer(BTimelineWidgetConfig** v);
    void signalAdsorptionPointChange(int64_t value);
    void signalHoverNeedlePointChange(int64_t value);
    void signalInsertTrackLine(int index);
    void signalRowCountChange();
    void sigTrackFinished(int trackCounts, int clipCount);
    void sigScrollBarValueChanged(int value);
    void sigScrollBarRangeChanged(int min, int max);
    void sigSliderZoom(int);
    // ---- storyline and text-to-video layouts placed a clip of this asset
    void sigImportClipFromStoryline(BAssetInfo assetInfo);
    void sigImportClipFromTtv(BAssetInfo assetInfo);
    // ---- drag repaint (the overlay repaints the dragged pictures' regions)
    // A drag of clips moved to the global pointer position.
    void signalMovingClipsPointerMoved(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Material drags are handed to the rules delegate.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void ConnectTrack(BTrackWidget* track);
    QRect ClipRectInViewport(BClipWidget* w) const;
    BTrackWidget* TrackAt(const QPoint& pos) const;
    void DisConnectTrack(BTrackWidget* track);
    // Gives every track row from first to count-2 its row number.
    void Renumber(int first);
    static void DeletePlaceholders(BTrackWidget* track);
    void AddAssetItem(const BAssetInfo& asset, QPoint point, double x);
    // Re-validates the clips of the files (renamed to newPath when set).
    void RelinkClips(const QVector<QString>& paths, const QString& newPath);

    BTrackRulesDelegate* m_rulesDelegate = nullptr;
    QJsonObject m_usageMarks;
    BTrackListWidgetTrimDelegate* m_trimDelegate = nullptr;
    BTimelineWidgetMenuDelegate* m_menuDelegate = nullptr;
    BAutomaticAdsorption* m_adsorption = nullptr;
    QListWidgetItem* m_topItem = nullptr;
    QListWidgetItem* m_mainItem = nullptr;
    QListWidgetItem* m_bottomItem = nullptr;
    bool m_empty = true;
    BMaterilReplacement* m_replacement = nullptr;
    BTimelineMovingInfoManager* m_movingInfoManager = nullptr;
    BASRService m_asr;
    // Pointer state of a press (viewport coordinates).
    QPointer<SelectRectWidget> m_rubberBand;
    QPoint m_rubberOrigin;
    QPointer<BClipWidget> m_pressedClip;
    QPoint m_pressPoint;
    bool m_dragStarted = false;
    QPointer<BClipWidget> m_pressedTransition;
    // From the pressed clip's left edge at its middle to the pointer (global).
    QPoint m_grabOffset;
    QString m_importPath;

    // ---- replacing a clip's file (BTrackListWidgetReplace.cpp)
public:
    // The files chosen in the replace-file dialog: the first one, once
    // checked, opens the replace preview for the first selected clip.
    void OnReplaceFilesSelected(const QStringList& files);
    // The open replace preview, or null.
    BReplacePreviewDialog* ReplacePreviewDialog() const;
public slots:
    // Shows the material in the replace preview with a window of duration
    // ms (startTime is not used: the window starts at 0).
    void slot_listWidget_OpenPreviewDialog(long long clipId, BAssetInfo assetInfo, long long startTime,
                                           long long duration);
    // Puts [trimIn, trimOut) of the material (ms) in place of the clip,
    // stretched to the clip's length; one undo step "replaceClip".
    void slot_listWidget_tryReplaceClipWidget(long long clipId, BAssetInfo assetInfo, long long trimIn,
                                              long long trimOut);
signals:
    // The replace preview was accepted (trimIn, trimOut: ms in the file).
    void sigTryReplaceClipWidget(long long clipId, BAssetInfo assetInfo, long long trimIn, long long trimOut);

private:
    void ConnectReplace();
    void OnReplacePreviewClosed(bool accepted, long long clipId, const BAssetInfo& assetInfo);
    bool ReplaceClipWidget(long long clipId, BAssetInfo assetInfo, long long trimIn, long long trimOut);
    QPointer<BReplacePreviewDialog> m_replacePreview;
};
