// Editor-side images of the engine's movie and tracks. A QmTimeline owns one
// QmEngine and lists its tracks by engine index (position 0 stays empty); a
// QmTrack holds one engine track and the clips on it, keyed by item handle.
// Neither owns the tracks or clips it lists.
//
// The canvas worker walks the track list and each track's clip map after
// every frame (BufferClipVertex). The walk and every change of those lists
// hold the timeline's list lock; the main thread never holds it across an
// engine call that waits for the worker.
#pragma once

#include <QList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "QmEngine.h"

namespace qma {

class QmClip;
class QmTrack;
enum QmClipType : int32_t;

struct QmClipMoving {
    QmClip* clip = nullptr;
    int trackIndex = 0;
    long long time = -1;
    long long reserved[2] = {0, 0};
};

class QmTimeline {
public:
    QmTimeline();
    virtual ~QmTimeline();
    QmTimeline(const QmTimeline&) = delete;
    QmTimeline& operator=(const QmTimeline&) = delete;

    // Notification hook, called with id 13 before the preview is resized.
    virtual void OnNotify(int id, int value, long long llValue, void* data);

    bool Init();
    void UnInit();
    bool IsValid() const { return m_valid.load(); }
    QmEngine* Engine() const { return m_engine; }

    void UnRegisterAll();
    void RegisterStateChange(QmEngine::StateChangeFn fn);
    void RegisterMakeProc(QmEngine::MakeProcFn fn);
    void RegisterMakeDone(QmEngine::VoidFn fn);
    void RegisterPlayTime(QmEngine::PlayTimeFn fn);
    void RegisterPlayEOF(QmEngine::VoidFn fn);
    void RegisterPlayStop(QmEngine::VoidFn fn);
    void RegisterPreviewEOF(QmEngine::VoidFn fn);
    void RegisterPlayCancel(QmEngine::VoidFn fn);
    void RegisterUpendProc(QmEngine::PercentFn fn);
    void RegisterUpendFail(QmEngine::VoidFn fn);
    void RegisterClipThumb(QmEngine::ClipThumbFn fn);
    void RegisterCanvas(void* owner, QmEngine::VoidFn fn);
    void UnRegisterCanvas(void* owner);
    void RegisterRedraw(void* owner, QmEngine::VoidFn fn);
    void UnRegisterRedraw(void* owner);

    bool Seek(long long pos);
    void QuickSeek(long long pos);
    bool SetQuickMode(bool on);
    bool QuickMode();
    void Play(long long start, long long end);
    void Preview(long long start, long long end);
    void Pause();
    void Stop();
    // Stop without waiting for the canvas worker (QmEngine::StopAsync).
    void StopAsync(std::function<void()> done);
    void Make(const char* path, const QmMakeConfig& config);
    bool Mute(bool mute);
    bool IsMuted();
    bool SetMovieParam(int id, int value, long long llValue, void* data);
    bool GetMovieParam(int id, int* value, long long* llValue, void* data);
    bool SetDraftPath(const char* path);
    bool SetDefaultFont(const char* path);
    bool EmptyAll();
    bool AdaptEngineItems();
    bool KeepTimelineData(void* item);
    bool FreeTimelineData(void* item);
    bool SetPreviewSize(float ratio, int height);
    // As SetPreviewSize without waiting for the engine's pass in progress;
    // GetPreviewSize reads the new height once the engine has made it.
    bool PostPreviewSize(float ratio, int height);
    void GetPreviewSize(float& ratio, int& height);
    float AspectRatio() const;
    bool ChangeSpeed(double factor);
    double CurSpeed();
    QmTimelineState CurState() const;
    long long GetDuration();
    long long CurSeekPos();
    uint8_t* GetImage(long long pos, int& width, int& height);
    // GetImage without waiting: done gets the image (new[], the callee frees
    // it; null when none) on the engine's thread, or at once without engine.
    void RequestImage(long long pos, std::function<void(uint8_t* image, int width, int height)> done);
    bool RequestNewTexture();
    CanvasTexture TakeTexture();
    void ReleaseTexture();
    int LastError() const;
    QmMakeRes LastExportRes() const;
    void BufferClipVertex();

    QmTrack* Track(int index);
    int TrackCount();
    bool ReIndexTrack(QmTrack* track, int index);
    bool MoveClip(QmClip* clip, int trackIndex, long long time);
    bool MoveClips(const std::vector<QmClipMoving>& moves);
    QList<QmClip*> GetClipsByType(QmClipType type);
    QList<QmClip*> GetClipsExcType(QmClipType type);

    std::recursive_mutex& ListMutex() { return m_listMutex; }

private:
    friend class QmTrack;

    std::atomic<bool> m_valid{false};
    QmEngine* m_engine = nullptr;
    int m_engineStatus = 1;
    std::vector<QmTrack*> m_tracks;
    std::recursive_mutex m_listMutex;
};

class QmTrack {
public:
    QmTrack(int index, QmTimeline* timeline);
    virtual ~QmTrack();
    QmTrack(const QmTrack&) = delete;
    QmTrack& operator=(const QmTrack&) = delete;

    void Clear();
    void SetInValid();
    bool IsValid() const;
    int Index();
    bool ReIndex(int index);
    long long TrackId() const { return m_trackId; }
    void SetTrackId(long long id) { m_trackId = id; }
    void* Handle() const { return m_handle; }
    QmTimeline* Timeline() const { return m_timeline; }

    void AddClip(QmClip* clip);
    void RemoveClip(QmClip* clip);
    QmClip* operator[](void* item);
    // The engine's item handles in track order (null when none); count
    // receives how many there are.
    void** GetClipIndices(int* count = nullptr);
    QList<QmClip*> GetClips();
    void BufferClipVertex();

    void* InsertClip(const char* path, const char* name, QmClipType type, long long time);
    void* SplitClip(QmClip* clip, long long time);
    void* FreezeClip(QmClip* clip, long long time, void** out);
    void* StayClip(QmClip* clip, long long time, long long duration);
    bool UpendClip(QmClip* clip, bool reverse);
    void* CopyClip(QmClip* clip, long long time);
    void* PasteClip(void* item, const char* path, QmClipType type, long long time);
    void* MoveClip(QmClip* clip, long long time);
    void* DetachClipAudio(QmClip* clip);
    bool Mute(bool mute);
    bool BlockAudio(int rule);
    int GetAudioBlockRule();
    bool BlockVideo(int rule);
    int GetVideoBlockRule();
    bool IsMuted();

private:
    friend class QmTimeline;
    std::unique_lock<std::recursive_mutex> LockList();

    long long m_trackId = 0;
    std::atomic<bool> m_valid{false};
    QmTimeline* m_timeline = nullptr;
    QmEngine* m_engine = nullptr;
    void* m_handle = nullptr;
    std::unordered_map<void*, QmClip*> m_clips;
};

}  // namespace qma
