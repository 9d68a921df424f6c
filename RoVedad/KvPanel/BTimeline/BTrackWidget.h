// One row of the timeline's track list: the clip widgets of one model track
// (BTrack) of one kind. The row makes and owns its model track, keeps the
// list of its clip widgets, sets its height from the kinds of clip it holds,
// makes clip widgets from asset records (NewWidgetView is the one factory),
// checks assets against their files, and writes and reads its part of the
// draft snapshot (the track object with its "clips").
//
// Rows ask for the shared timeline state through sigGetConfigPointer, which
// the track list forwards to the timeline widget. GUI thread only.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include "BAssetInfo.h"
#include "BTimelineTypes.h"

class BClip;
class BClipWidget;
class BTimelineWidgetConfig;
class BTrack;
class BTransitionClipWidget;

enum BTrackType : int {
    BTrackGeneral = 0,
    BTrackAudio = 1,
    BTrackThreeSeries = 2,
};

class BTrackWidget : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool middleTrackWidget READ middleTrackWidget WRITE setMiddleTrackWidget)
public:
    BTrackWidget(int index, QWidget* parent, BTrackType type);
    ~BTrackWidget() override;

    // ---- identity
    void UpdateTrackHandle();
    long long TrackId() const;
    void SetTrackId(long long id);
    BTrackType Type() const { return trackType; }
    int Index() const { return m_index; }
    void SetIndex(int index);
    bool HasRecordingClip() const { return hasRecordingClip; }
    BTimelineWidgetConfig* Config();
    bool IsTrackMute() const { return false; }
    QPointer<BTrack> ModelTrack() const { return modelTrack; }
    bool middleTrackWidget() const { return m_middleTrack; }
    void setMiddleTrackWidget(bool on) { m_middleTrack = on; }
    long long LastSplitPos() const { return lastSplitPos; }
    void SetLastSplitPos(long long pos) { lastSplitPos = pos; }
    QJsonObject& UsageMarks() { return usageMarks; }

    // ---- queries
    QList<QPointer<BClipWidget>> clipWidgets() const { return clipWidgetList; }
    QList<QPointer<BClipWidget>> selectedClipWidgets() const;
    QList<QPointer<BClip>> clips() const;
    QList<QPointer<BClip>> selectedClip() const;
    // The first clip widget (not moving) whose clip has in < t < out.
    BClipWidget* GetClipWidgetByTimeStamp(double timeMs);
    // The clip under pixel x (snapped to the frame grid), unless the time
    // lies within 30 ms of one of its ends.
    BClipWidget* GetClipWidgetByPos(double x);
    // The widgets (not moving, with a live clip) whose clips share more than
    // one instant with the pixel range, sorted by start. Empty and reversed
    // ranges overlap nothing; a range that only touches a clip misses it.
    QList<QPointer<BClipWidget>> GetOverlappedClipWidgt(double fromPx, double toPx);
    bool IsOverlapped(double fromPx, double toPx) { return !GetOverlappedClipWidgt(fromPx, toPx).isEmpty(); }
    bool CanPlaceClip(double fromPx, double toPx) { return GetOverlappedClipWidgt(fromPx, toPx).isEmpty(); }
    bool CanPlaceClip(double xPx) { return GetClipWidgetByPos(xPx) == nullptr; }
    // Whether a clip other than a transition overlaps [fromMs, toMs].
    bool IsOverlappedAndExceptSwitch(double fromMs, double toMs);
    // The clip a split at timeMs cuts: the last one in list order holding
    // timeMs at least one frame inside its edges; null under a transition.
    BClip* GetCanSplitClip(qint64 timeMs);
    // Splits the widget's clip at time; the widget of the part after time
    // (selected alone, one undo step), or null with a reminder.
    BClipWidget* SplitClipWidget(BClipWidget* widget, qint64 time);
    // Cuts at time and puts a 3 s still of that frame there (one undo step).
    void FreezeClipWidget(BClipWidget* widget, qint64 time);
    // The rectangle where a dragged clip would land (zero when none).
    void SetDropTargetRect(const QRectF& rect);
    QRectF DropTargetRect() const { return dropTargetRect; }

    // ---- changes
    bool RemoveClipBySrcFile(const QString& path);
    void RemoveClipByClipType(int kind);
    void SetUnSelectAll();

    // ---- clip widget creation
    // The clip widget of the asset's kind around clip, appended to the row
    // and connected; null for a null clip.
    BClipWidget* NewWidgetView(const BAssetInfo& asset, BClip* clip);
    // Inserts the asset at pixel x (time = x / zoom, cut to whole ms).
    BClipWidget* CreateClipWidget(const BAssetInfo& asset, double x);
    // Checks the asset against its file and rewrites it in place: a missing
    // or replaced file makes it a missing-source asset (kind 13), a missing
    // source whose file is back gets its kind again.
    void ValidateAsset(BAssetInfo& asset, long long duration);
    // The audio split off source (asset: the video's record turned into
    // kind 2, "audioType" 5) as a new clip on this row; null when the model
    // could not detach it.
    BClipWidget* AddDetachedAudioClipFrom(const BAssetInfo& asset, QPointer<BClip> source);

    // ---- voice-over recording
    // Starts the growing recording clip at the needle (the argument is not
    // used).
    void CreateRecordingClip(int unused);
    // Ends the growing clip and puts the recorded segment on the row at the
    // recording's start, over what lay there; false when it cannot be a clip
    // (no file, no timeline, or under one second, which the user is told).
    bool CreateRecoredClip(const BAssetInfo& asset);
    bool RecordingActive() const { return recordingActive; }
    bool RecordedClipMade() const { return recordedClipMade; }
    QFrame* RecordingFrame() const { return recordingFrame; }

    // ---- lost files and the clipboard
    // Rebuilds the row's clips whose file was lostPath from newPath, after
    // the row's last clip, each brought back to its saved place.
    void RestoreClipWidget(const QString& lostPath, const QString& newPath);
    // Gives a pasted missing-source clip widget the JSON of the copied clip.
    void CloneClipJson(BClipWidget* widget, const std::string& clipJsonText);

    // ---- the drop shadow of a clip being moved or a material dragged in
    // (pixels; both 0 clears it). Written by the edit rules.
    void SetMovingBack(double x, double width);
    double MovingBackX() const { return movingBackX; }
    double MovingBackWidth() const { return movingBackWidth; }

    // ---- painting
    virtual bool IsMainTrack() const { return false; }
    // Mutes or unmutes every clip of the row.
    virtual void Mute(bool mute);
    // At the start of a drag: deletes the transitions that join a selected
    // clip to one that stays, and puts the remaining clips back in place.
    void deleteSwitchWhenMoving();
    // Removes the clips lying wholly inside [fromMs, toMs] (ms, not px).
    void RemoveClipWidgetsByXPosRange(double fromMs, double toMs);
    // Cuts the clips reaching into [fromMs, toMs] at its edges and drops
    // the parts inside. A cut that fails leaves the clip as it was.
    void TruncateClipWidgetsByXPosRange(double fromMs, double toMs);
    // Copies the source's transition, with its length as far as the new
    // one's limits allow, to every cut of the row that follows a video or
    // image clip; a transition already at such a cut is replaced.
    void ApplyAllForTransition(BTransitionClipWidget* source);
    virtual QJsonObject toJson();
    // 1 when some clip could not be rebuilt (trackErrors says which).
    virtual int fromJson(QJsonObject& track, QJsonObject& trackErrors);

public slots:
    // A split (3) or freeze (4) that the timeline broadcasts to every row.
    void OnClipOperate(BClipOperateParas paras);
    virtual void deleteLater();
    virtual void AttachClipWidget(BClipWidget* widget);
    // Takes the widget off the row without destroying or reparenting it.
    void DetachClipWidget(BClipWidget* widget);
    virtual BClipWidget* AddClipWidget(const BAssetInfo& asset, double x);
    virtual BClipWidget* AddClipWidget(const BAssetInfo& asset, double x, long long trimIn, long long trimOut);
    virtual BClipWidget* AddClipWidget(QJsonObject& clip);
    virtual BClipWidget* AddClipWidget(QJsonObject& clip, int& error, QJsonObject& clipErrors);
    virtual void RemoveAllClipWidget();
    virtual void slot_clipWidget_destory();
    virtual void UpdateTrackWidgets();
    void UpdateTrackWidgetsAsyn();
    virtual void updateTrackHeightSyn();
    void updateTrackHeightAsyn();
    void OnClipResized() { UpdateTrackWidgets(); }
    void slot_clipWidget_getBortherClipWidget(QList<QPointer<BClipWidget>>& list);
    // Repaints the audio and video clips after an audio change: all of them,
    // or only the first selected one.
    void OnClipAudioChanged(bool updateAll = false);

signals:
    void sigUpendVideo(bool bUpend);
    void sigTrackEmpty();
    void sigMouseEnterLeaveClip(bool);
    void sigTranslateClip(QPointer<BClipWidget>);
    void sigTryGetMultiSelectCount(int& count);
    void sigGetConfigPointer(BTimelineWidgetConfig** v);
    void sigTrackHeightChange(int height);

protected:
    // A widget for a clip the row now holds, shown, with the height rule.
    BClipWidget* ShowNewClipWidget(const BAssetInfo& asset, BClip* clip);
    // Paints the drop shadow, the growing recording clip and the
    // drop-target rectangle.
    void paintEvent(QPaintEvent* event) override;
    void DrawClipMovingBack();
    void DrawRecordingClipWdiget();
    void InitConnects();
    // The connections of one clip widget to its row (and the selection to
    // the shared state).
    void ConnectClip(BClipWidget* widget);
    void DropDyingClipWidget(BClipWidget* widget);
    // Reads "BTrackType" and "BTrackLastSplitPos"; true when the split time
    // was not a usable number (recorded in trackErrors).
    bool ReadTrackHeader(const QJsonObject& track, QJsonObject& trackErrors);
    // Rebuilds the row's clips from the "clips" array; true when one failed.
    bool ReadClips(const QJsonObject& track, QJsonObject& trackErrors);

    QList<QPointer<BClipWidget>> clipWidgetList;
    BTrackType trackType = BTrackGeneral;
    bool m_middleTrack = false;
    QPointer<BTrack> modelTrack;
    int m_index = 0;
    long long lastSplitPos = 0;
    bool hasRecordingClip = false;
    bool recordingActive = false;
    bool recordedClipMade = false;
    double recordingStartMs = 0;
    QPointer<QFrame> recordingFrame;
    QPointer<QLabel> recordingTitle;
    QPointer<QLabel> recordingStrip;
    double movingBackX = 0;
    double movingBackWidth = 0;
    bool sortPending = false;
    QJsonObject usageMarks;
    QRectF dropTargetRect;
};

QDebug operator<<(QDebug debug, const BClipWidget* widget);

// Divides a speeded clip's speed between the part before a cut (left) and
// after it (right); ratio is where the cut lies in the clip as shown.
void SplitSpeed(float ratio, BClip* left, BClip* right);
