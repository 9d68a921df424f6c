#pragma once
// The editor's timeline: a Qt object that is also the engine timeline. It
// keeps the playback cursor (on the 30 fps grid), the positions of a running
// asset preview, the zoom, the visible range, the preview size and a
// clipboard made on demand, relays the engine's reports as Qt signals on the
// main thread, and is the hub through which the clip model and the timeline,
// monitor and panel widgets talk to one another.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

#include <cstdint>
#include <vector>

#include "BTimelineTypes.h"
#include "KvRecords.h"
#include "timelineObject/QmClip.h"
#include "timelineObject/QmTimeline.h"

class BClip;
class BTrack;
class BClipboard;

class BTimeline : public QObject, public qma::QmTimeline {
    Q_OBJECT
    Q_PROPERTY(int trackCount READ trackCount)
public:
    using QObject::QObject;
    ~BTimeline() override;

    // Creates the engine side and registers the engine callbacks. On failure
    // the object's signals stay blocked and the result is false.
    bool Init();

    // ---- cursor and playback
    // Moves the cursor to position (raised to 0, snapped to the frame grid
    // when snap is set), seeks the engine and emits sigCurPos. A move of less
    // than 1 ms does nothing; while a preview clip exists, so does a position
    // more than 1 ms outside the preview range.
    void SetCurPos(double position, bool snap);
    double GetCurPos() const { return m_curPos; }
    // The engine seek; changes neither the cursor nor emits anything.
    virtual bool Seek(long long pos);
    long long GetCurSeekPos() { return CurSeekPos(); }
    // While a preview runs, the position before the preview; else the cursor.
    double GetTimelineCurPos() const;
    // Offsets from the preview start.
    void PreviewSeek(long long offset);
    void PreviewTrimSeek(long long offset);
    // Plays the preview range from offset (-1: the engine's position).
    void PreviewPlay(long long offset);

    void Stop(bool pause);
    void StopMake();
    // StopMake without waiting for the engine's worker to end or drop the
    // file: done is called on this thread once it has (unless the timeline
    // went meanwhile); sigMakeStop comes just before.
    void StopMakeAsync(std::function<void()> done);

    // Reads the engine duration and emits the duration signals when it changed.
    long long GetDuration();
    void UpdateTimelineWidth() { GetDuration(); }

    // ---- track operations
    // A new track at index, owned by this timeline.
    BTrack* InsertTrack(int index);
    void SetMainTrack(QPointer<BTrack> track) { m_mainTrack = track; }
    QPointer<BTrack> MainTrack() const { return m_mainTrack; }
    // Index of the first track with the id (-1 when none).
    bool IsTrackExist(long long& trackId, int& index);
    bool IsTrackEmpty(long long& trackId) const;
    // The editor tracks in engine order (empty slots skipped).
    QList<BTrack*> Tracks() const;

    // ---- clip queries (live clips in timeline order)
    QList<QPointer<BClip>> GetClipsByType(qma::QmClipType type);
    QList<QPointer<BClip>> GetClipsExcType(qma::QmClipType type);
    QList<QPointer<BClip>> GetClipsByTypeId(QPointer<BClip> clip, bool includeSelf);
    QList<QPointer<BClip>> GetClipsByTrack(QPointer<BClip> clip, bool includeSelf, bool sort);
    QPointer<BClip> GeFirstVideo();
    bool IsEmpty() const;
    bool IsHaveClip();
    // Whether a clip of the kind covers time (in point and out point excluded).
    bool IsPosHaveClipType(qma::QmClipType& type, double time) const;
    bool IsCurPosHaveClipType(qma::QmClipType& type) const;

    // ---- edits and frames
    bool MoveClip(BClip* clip, int trackIndex, long long position, bool unused = false);
    // The frame at time, fitted into width x height (0 = the frame's own),
    // as a BGR888 image. False, image untouched, when the engine gives none.
    bool GetImage(long long time, int width, int height, QImage& image);
    // The same frame without waiting on the engine: done gets it (a null
    // image when the engine gives none) on receiver's thread, and is dropped
    // when receiver is gone by then. The frame is made in the engine's next
    // edit pass; a newer request replaces one not yet made (its done gets a
    // null image).
    void RequestImage(long long time, int width, int height, QObject* receiver,
                      std::function<void(const QImage& image)> done);

    // ---- view state
    void SetCurPixPerMSecond(double pixPerMs);
    double GetCurPixPerMsecond() const { return m_pixPerMs; }
    void SetVisibleTimeRange(const QPair<long long, long long>& range);
    QPair<long long, long long> GetVisibleTimeRange() const { return m_visibleRange; }
    virtual bool SetPreviewSize(float ratio, int height);
    // The same without waiting for the canvas worker's pass in progress (an
    // export's pass is a whole encoded frame): the engine takes the size at
    // the start of its next pass, before any request made later.
    bool PostPreviewSize(float ratio, int height);
    void SetPreviewAspectRatioType(int type) { m_previewAspectType = type; }
    int GetPreviewAspectRatioType() const { return m_previewAspectType; }
    void SetMainTrackMuted(bool muted) { m_mainTrackMuted = muted; }
    bool IsMainTrackMuted() const { return m_mainTrackMuted; }

    // ---- other
    // The timeline's one clipboard, made on first use.
    QPointer<BClipboard> Clipboard();
    QString GetTimelineValueUid();

    // ---- asset preview
    void ExitPreview();
    // A preview clip exists and the preview start is at least 0.
    bool IsPreviewing() const;
    void ClearPreviewClip();
    void ClearPreviewClipWithoutSeek();
    long long PreviewStart() const { return m_previewStart; }
    long long PreviewEnd() const { return m_previewEnd; }
    long long PosBeforePreview() const { return m_posBeforePreview; }
    qma::QmPreviewClip* PreviewClip() const { return m_previewClip; }

    // Number of tracks (the engine list less its reserved first slot; -1
    // before Init).
    int trackCount() { return TrackCount() - 1; }

public slots:
    void OnClipAdded(QPointer<BClip> clip);
    void OnClipToRemove(QPointer<BClip> clip);
    void OnClipRemoved(int trackIndex);
    void OnAddingFirstAsset(qma::QmClipType type, long long duration);
    void OnAddingFirstAssets(long long duration);
    void OnClipDurationChanged(long long duration);
    void RemoveThreeSeriesClip();
    void OnAssetPreview(const AssetItemInfo* pInfo, int64_t time = 0, int64_t previewTrimIn = 0,
                        int64_t previewTrimOut = 0);
    void OnTTSPreview(const AssetItemInfo* pInfo, int64_t time = 0);
    void OnAttachDetachVoice(int64_t capClipId, int64_t audioClipId, bool bAttach);

signals:
    void sigRepaint();
    void sigClipAdd(QPointer<BClip> clip);
    void sigClipToRemove(QPointer<BClip> clip);
    void sigClipRemoved();
    void sigRemoveClip(qma::QmClipType type);
    void sigSelectClipChange(QList<QPointer<BClip>> list);
    void sigDurationChanged(long long duration);
    void sigTimelineDurationChanged(long long duration = -1);
    void sigPixPerMSecChanged(double newPixPerMSec);
    void sigPixPerMSecChangingDone();
    void sigClipThumb(void* index);
    void sigCurPlayPos(long long timeStamp);
    void sigCurPos(long long timeStamp);
    void sigHoverPos();
    void sigPlayStoped();
    void sigPlayEOF();
    void sigPreviewPlayPos(long long previewPos);
    void sigPreviewEOF();
    void sigCurMakePos(long long llPos, int nProgress);
    void sigMakeDone();
    void sigMakeStop();
    void sigStateChanged(qma::QmTimelineState state);
    void sigClipOperate(BClipOperateParas paras);
    void sigMuteAudio(bool mute);
    void sigFlipVideo(bool bHorizon);
    void sigKeyFrameDeleteActionTriggered(BClip* clip, long long timeStamp);
    void sigKeyFrameDeleteAllActionTriggered(BClip* clip);
    void signalUpdateKeyframe(long long timestamp, bool remove);
    void sigClipDurationChanged(long long duration);
    void sigClipDurationEdited(long long duration);
    void sigClipSpeedEdited(QString speed);
    void sigClipAudioEdited(bool updateAll = false);
    void sigCaptionTextChanged(const QString& text);
    void sigPreviewState(bool isPreviewing, const AssetItemInfo* pInfo = nullptr, long long beforePreviewPos = 0,
                         long long previewDuration = 0, qma::QmPreviewClip* previewClip = nullptr,
                         long long previewTrimIn = 0, long long previewTrimOut = 0);
    void sigUnselectAllClip();
    void sigUnselectAllItem();
    // A notice for the user with one button (the asset preview's). The
    // editor shows it over the main window and waits for it to close when
    // connected directly; without a receiver it goes to the log.
    void sigNotice(const QString& text);
    void sigChangePreviewSize(float ratio, int height);
    void sigAspectTypeChanged(int aspect_type);
    void sigChangeTimeLineSize(QSize size);
    void sigClipMoved(QPointer<BClip> clip);
    void sigClipTrimed(QPointer<BClip> clip);
    void sigClipChanged(QList<QPointer<BClip>> clips);
    void sigClipDenoise(int level);
    void sigClipAudioDetached(bool isDetach);
    void sigUpendProgress(int progress);
    void sigUpendFail();
    QString sigTimelineInfo();
    void sigTrimChanged();
    void sigGetTimelineValueUid(QString& value);
    void sigTimeRangeChange();
    void sigClipListAudioMute(QList<QPointer<BClip>>& clip, bool mute);
    void sigEnginePlayTime(long long pos);
    void sigEnginePlayStopped();
    void sigEnginePlayEOF();
    void sigEnginePreviewEOF();
    void sigEnginePlayCanceled();
    void sigTryRemoveEmptyTrack();
    void sigCheckIfEmpty();
    void sigCliptoRemoveById(std::vector<int64_t> id);
    void sigTransferClip(int64_t id, int srcTrackIdx, int dstTrackIdx);
    void sigUpdateClipWidget(int64_t id);
    void sigCutOutChaned(int paramID, double val);
    void sigRotateChanged(int angle);
    void sigAlphaChanged(int alpha);
    void sigUpendVideo(bool bUpend);
    void sigSpeedChanged();
    void sigSubttChanged(int paramID, int iVal, bool bEnable, QByteArray txt, BClip* clip);
    void sigMaskChanged(const BMaskInfo& maskInfo, int paramID);
    void sigAudioValueChanged(int paramID, float value, int64_t timestamp);
    void sigFilterEffectIntensityChanged(bool bFilter, int intensity);
    void sigColorValueChanged(int paramID, int value);
    void sigPositionChanged(float posX, float posY);
    void sigScaleChanged(float scaleX, float scaleY);
    void sigTailorChanged(BTailorType type, float percent);
    void sigAlignLeft();
    void sigTexureUpdate();
    void sigShotOperation(const QString& operation, QSet<int> trackIndexSet);

private slots:
    void OnEnginePlayTime(long long pos);
    void OnEnginePlayStopped();
    void OnEnginePlayEOF();
    void OnEngineMakeProgress(long long llPos, int nProgress) { emit sigCurMakePos(llPos, nProgress); }
    void OnStateChange(qma::QmTimelineState state) { emit sigStateChanged(state); }
    void OnEngineMakeDone() { emit sigMakeDone(); }
    void OnEnginePlayCanceled() { emit sigPlayStoped(); }
    void OnClipThumb(void* item) { emit sigClipThumb(item); }
    void OnPreviewPlayEOF();

protected:
    // A preview clip exists and the preview start is at least 0.
    bool PreviewRuns() const { return m_previewClip != nullptr && m_previewStart >= 0; }
    // Emits sigPreviewPlayPos when pos lies in the snapped preview range.
    void EmitPreviewPlayPos(double pos);
    // Stops playback, snaps the cursor, forgets the previewed asset and
    // removes the preview clip: the start of both ways to end a preview.
    void StopAndRemovePreviewMedia();
    // Takes the opened preview clip (m_previewClip) into use: plays it and
    // announces the preview, or ends a preview whose clip did not open.
    void StartPreviewOfClip(const AssetItemInfo& info, int64_t time, int64_t previewTrimIn, int64_t previewTrimOut);
    // Emits sigNotice; without a receiver the text goes to the log.
    void ShowNotice(const QString& text);

    QPointer<BTrack> m_mainTrack;
    qma::QmPreviewClip* m_previewClip = nullptr;
    long long m_posBeforePreview = -1;
    long long m_previewStart = -1;
    long long m_previewEnd = -1;
    double m_pixPerMs = 0.000001;
    double m_curPos = 0;
    QPointer<BClipboard> m_clipboard;
    long long m_lastDuration = 0;
    bool m_mainTrackMuted = false;
    AssetItemInfo m_previewAsset;
    // Counts preview openings; one that finishes after a newer request or the
    // end of the preview is dropped.
    quint64 m_previewOpenTicket = 0;
    QPair<long long, long long> m_visibleRange{0, 0};
    float m_previewRatio = 0;
    int m_previewHeight = 0;
    int m_previewAspectType = 0;
};
