// The engine facade: the one object through which a timeline talks to the
// engine. It owns the engine proxy (and through it the canvas worker), keeps
// the playback state machine, starts exports, decides per parameter whether a
// change runs on the worker, and dispatches engine events to the callbacks the
// timeline registers.
//
// Threads: the main thread calls everything except UpdatePlayPos and
// NotifyTextureReady, which the canvas worker calls on its own thread. The
// callbacks called from UpdatePlayPos (PlayTime, PlayStop, PlayEOF,
// PreviewEOF, StateChange) run on the worker thread holding m_stateLock;
// receivers hand them to their own thread. A caller holding the canvas
// texture (TakeTexture .. ReleaseTexture) must release it before any other
// call of this facade (see CanvasWorker.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QObject>

#include "CanvasWorker.h"
#include "NotifyManager.h"
#include "qmaCoreApi.h"

namespace qma {

class QmTimeline;

enum QmTimelineState : int32_t {
    None = 0,
    Edit = 1,
    Playing = 2,
    Paused = 3,
    Previewing = 4,
    Making = 5,
};

// An export's settings. The encoder's bit rate follows from the picture
// size, the frame rate and the quality (the engine's bit-rate level); there
// is no bit rate of its own to give.
struct QmMakeConfig {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fpsNum = 30;
    int32_t fpsDen = 1;
    int32_t quality = 60;
    int32_t codec = 0;  // 0 H.264, 1 HEVC
};

// The text the export dialog shows for an export result ("" for success).
const char* MakeResText(QmMakeRes res);

class QmEngine : public IEngineEventSink, public ICanvasOwner {
public:
    using StateChangeFn = std::function<void(QmTimelineState)>;
    using MakeProcFn = std::function<void(long long, int)>;
    using VoidFn = std::function<void()>;
    using PlayTimeFn = std::function<void(long long)>;
    using PercentFn = std::function<void(int)>;
    using ClipThumbFn = std::function<void(void*)>;

    explicit QmEngine(QmTimeline* timeline);
    ~QmEngine() override;
    QmEngine(const QmEngine&) = delete;
    QmEngine& operator=(const QmEngine&) = delete;

    bool Init();
    int LastError() const;

    // Playback.
    void Play(long long start, long long end);
    void Preview(long long start, long long end);
    void Pause();
    void Resume();
    void Stop();
    // As Stop(), without waiting for the canvas worker: its part (ending or
    // dropping an export, which waits for the frame in progress and for the
    // encoder's threads) runs on a helper thread; the rest of the stop and
    // then done() follow on this thread from its event loop. Stop, Play,
    // Preview and Make called meanwhile wait for the helper and complete the
    // stop (done() included) before they go on.
    void StopAsync(VoidFn done);
    int SetMoviePos(long long pos);
    long long GetMoviePos();
    long long GetMovieDur();
    // A still image (BGRA) in the edit state; the caller frees it with delete[].
    uint8_t* GetMovieImage(long long pos, int& width, int& height);
    // The same image without waiting for it: done gets it on the engine's
    // thread (see CCanvasWorker::RequestMovieImage), at once with null when
    // the engine is not in the edit state.
    void RequestMovieImage(long long pos, std::function<void(uint8_t* image, int width, int height)> done);
    QmTimelineState State() const { return m_state; }
    void UpdatePlayPos(long long pos) override;

    // Export.
    void Make(const char* path, const QmMakeConfig& config);
    void OnMakeFinished(QmMakeRes res) { m_lastExportRes = res; }
    QmMakeRes LastExportRes() const { return m_lastExportRes; }

    // Movie parameters.
    int SetMovieParam(int id, int value, long long llValue, void* data);
    int GetMovieParam(int id, int* value, long long* llValue, void* data);
    int SetMovieSize(float ratio, int height);
    int SetPreviewSize(float ratio, int height);
    // Preview and movie size together, made in the canvas worker's next pass
    // without waiting for the one in progress (see
    // CCanvasWorker::PostPreviewSize).
    void PostPreviewSize(float ratio, int height);
    float AspectRatio() const { return m_aspectRatio; }
    int MuteMovie(bool mute);
    bool IsMovieMuted();

    // Tracks.
    void* CreateTrack(int index);
    int RemoveTrack(void* track);
    int ReIndexTrack(void* track, int index);
    int MuteTrack(void* track, bool mute);
    bool IsTrackMuted(void* track);

    // Items.
    void* AddMedia(void* track, const char* path, QMA_ITEM type, long long time);
    // As AddMedia without waiting for the file to open: done gets the item
    // (null when refused) on the engine's thread (see
    // CCanvasWorker::RequestAddMedia).
    void RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long time,
                         std::function<void(void* item)> done);
    int RemoveMedia(void* item);
    int MoveMedia(void* item, void* track, long long time);
    int MoveMedias(qmaItemMoving* moves, int count);
    int SplitMedia(void* item, long long time, int mode, void** outItem);
    int CopyMedia(void* item, int trackIndex, long long time, void** outItem);
    int StayMedia(void* item, long long time, long long duration, void** outStill, void** outRight);
    int Upend(void* item, bool reverse);
    int MuteMedia(void* item, bool mute);
    void* DetachAudio(void* item, void* track);
    int FillThumbData(void* item, long long from, long long to, int step, qmaVideoData* data);
    int SetMediaParam(void* item, int id, int value, long long llValue, void* data);
    int GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker = false);
    // As SetMediaParam, except that a write routed to the canvas worker is
    // queued there and the call returns at once (0); see
    // CCanvasWorker::PostMediaParam. size bytes of data are copied.
    int PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size);
    // Returns once the worker has made every queued write.
    void FlushPostedWrites();
    bool IsUpended(void* item);
    bool IsAudioMuted(void* item);
    bool IsAudioDetached(void* item);

    // Textures and registries.
    CanvasTexture TakeTexture();
    void ReleaseTexture();
    bool RequestNewTexture();
    void RegisterCanvas(void* owner, VoidFn callback);
    void UnRegisterCanvas(void* owner);
    void RegisterRedraw(void* owner, VoidFn callback);
    void UnRegisterRedraw(void* owner);
    void NotifyTextureReady() override;
    IEngineEventSink* EventSink() override { return this; }

    void HandleEvent(void* user, qmaEventItem* event) override;

    // Callback slots; the timeline registers them.
    StateChangeFn m_onStateChange;
    MakeProcFn m_onMakeProc;
    VoidFn m_onMakeDone;
    PlayTimeFn m_onPlayTime;
    VoidFn m_onPlayEOF;
    VoidFn m_onPlayStop;
    VoidFn m_onPreviewEOF;
    VoidFn m_onPlayCancel;
    PercentFn m_onUpendProc;
    VoidFn m_onUpendFail;
    ClipThumbFn m_onClipThumb;

    qmaEngineProxy* Proxy() const { return m_proxy; }

private:
    void RequestFrame();
    void StopIfBusy();
    // What Stop() does after the worker stopped.
    void AfterStop();
    // Stops the engine after an export the engine reported as over (res),
    // then calls m_onMakeDone; without waiting for the worker when it was
    // still making.
    void EndMake(QmMakeRes res);
    // Waits for a StopAsync helper and completes its stop, if one is pending.
    void CompleteStop();
    void StartRange(long long start, long long end, bool clamp, QmTimelineState state);

    std::map<void*, VoidFn> m_redrawRegistry;
    std::mutex m_canvasMutex;
    std::map<void*, VoidFn> m_canvasRegistry;
    QmTimeline* m_timeline;
    qmaEngineProxy* m_proxy = nullptr;
    std::atomic<QmTimelineState> m_state{Edit};
    long long m_playStart = 0;
    long long m_playEnd = 0;
    long long m_lastPlayPos = 0;
    int m_savedFrameDuration = 0;
    long long m_savedFrameBase = 0;
    float m_aspectRatio = 0.f;
    std::mutex m_editMutex;
    QmMakeRes m_lastExportRes = MakeFailed;
    bool m_makeCompleted = false;  // this export's end was reported by the engine
    CMutexLock m_stateLock;
    bool m_undoRestoring = false;
    bool m_redoRestoring = false;
    bool m_registered = false;
    // StopAsync: the helper, whether its stop is yet to be completed, what
    // to call then, and the object its completion is queued to (deleted with
    // the engine, which drops a completion not yet run).
    std::thread m_stopper;
    bool m_stopPending = false;
    VoidFn m_stopDone;
    std::unique_ptr<QObject> m_stopContext;
};

}  // namespace qma
