// The editor-side object for one engine item: its handle, the facade and the
// track it lives on, and every property of the item as typed operations that
// become media-parameter calls on the facade. QmPreviewClip puts a file on
// the engine's preview track instead of a timeline track.
#pragma once

#include <QList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "QmParams.h"
#include "qmaCoreApi.h"

namespace qma {

class QmEngine;
class QmTrack;
class QmTimeline;

enum QmClipType : int32_t {
    ClipVideo = 1,
    ClipAudio = 2,
    ClipPicture = 3,
    ClipText = 4,
    ClipSubtitle = 5,
    ClipSticker = 6,
    ClipThreeSeries = 7,
    ClipFilter = 8,
    ClipEffect = 9,
    ClipTransition = 10,
    ClipColor = 11,
    ClipBlack = 12,
    ClipMissing = 13,
};

// The engine item type a clip kind is created as (0 for an unknown kind).
QMA_ITEM EngineItemType(QmClipType type);

enum ClipEvent : int32_t {
    EventUpend = 0,
    EventMute = 1,
    EventAudioAttach = 2,
    EventAudioDetach = 3,
    EventSpeed = 4,
    EventFont = 5,
    EventPosition = 6,
    EventVertexPos = 7,
    EventVertexScale = 8,
    EventVertexRotation = 9,
    EventVertexRect = 10,
    EventPropMatting = 11,
    EventMediaParam = 1000,
    EventMovieParam = 1001,
};

// One point of a speed curve as the engine stores it.
struct qmaPoint {
    float x;
    float y;
    uint8_t flag;
};

struct QmSpeedInfo {
    int type = 1;  // 1 constant, 2 curve
    double rate = 1.0;
    std::vector<qmaPoint> points;
};

struct QmPointF {
    float x = 0.f;
    float y = 0.f;
};

struct QmRectF {
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;
};

class QmClip {
public:
    using ClipEventFn = std::function<void(ClipEvent, int)>;

    QmClip(const char* srcPath, const char* name, QmClipType type, long long time, QmTrack* track);
    QmClip(void* item, QmClipType type, const char* name, QmTrack* track);
    virtual ~QmClip();
    QmClip(const QmClip&) = delete;
    QmClip& operator=(const QmClip&) = delete;

    virtual bool OpenPropMatting(bool open);
    virtual bool SetPropMattingColor(long long colour);
    virtual bool SetPropMattingTolerance(float value);
    virtual bool SetPropMattingSoftness(float value);
    virtual bool SetPropMattingRadius(float value);
    virtual long long GetDuration();
    virtual bool IsValid() const;
    virtual void OnParamChanging(int id, int value, long long llValue, void* data);
    virtual void OnKeyParamChanging(int id, int value, long long time, void* data);

    void Clear();
    void RemoveFromParent();
    void ChangeParent(QmTrack* track);
    void SetInValid() { m_valid.store(false); }
    void SetClipEventCallback(ClipEventFn fn) { m_clipEventCallback = std::move(fn); }

    void* Item() const { return m_item; }
    QmClipType Type() const { return m_type; }
    QmTrack* Track() const { return m_track; }
    QmEngine* Engine() const { return m_engine; }
    const std::string& Name() const { return m_name; }
    const std::string& SrcPath() const { return m_srcPath; }

    int SetMediaParam(int id, int value, long long llValue, void* data, bool notify = false);
    int GetMediaParam(int id, int* value, long long* llValue, void* data);
    // As SetMediaParam, but a write that goes to the canvas worker is queued
    // and the call returns without waiting for the frame being drawn (size
    // bytes of data are copied); the engine has it after FlushPostedWrites.
    int PostMediaParam(int id, int value, long long llValue, const void* data, size_t size, bool notify = false);
    void FlushPostedWrites();
    int SetMediaParam(MediaParam id, int value, long long llValue, void* data, bool notify = false)
    {
        return SetMediaParam(ParamId(id), value, llValue, data, notify);
    }
    int GetMediaParam(MediaParam id, int* value, long long* llValue, void* data)
    {
        return GetMediaParam(ParamId(id), value, llValue, data);
    }
    // The times of the item's key-frame list keyId (a key-frame parameter
    // such as QMA_IPARAM_KEY_ANGLE), ascending on the item's media axis (trim-in + time
    // into the clip). False, times emptied, when the clip is gone or the
    // engine keeps no such list for the item.
    bool GetKeyTimes(int keyId, std::vector<long long>& times);
    int SetMovieParam(int id, int value, long long llValue, void* data);
    int GetMovieParam(int id, int* value, long long* llValue, void* data);

    long long GetInPoint();
    long long GetOutPoint();
    long long GetTrimIn();
    long long GetTrimOut();
    int UpdateInPoint(long long t);
    int UpdateOutPoint(long long t);
    int UpdateTrimIn(long long t);
    int UpdateTrimOut(long long t);
    long long GetVisibleDuration();
    long long GetOriginTime(long long t);
    const char* GetSrcFile();

    void SetVertexPos(float x, float y, long long t, bool key);
    void GetVertexPos(float& x, float& y, long long t);
    void SetVertexScale(float sx, float sy, long long t, bool key);
    void GetVertexScale(float& sx, float& sy, long long t);
    void SetVertexRotation(int degrees, long long t, bool key);
    int GetVertexRotation(int& degrees, long long t);
    void SetTailorRect(const QmRectF& rect, long long t, bool key);
    int GetTailorRect(QmRectF& rect, long long t);
    void SetVertexRect(const QList<QmPointF>& points, long long t);
    QList<QmPointF> GetVertexRect(long long t);
    void BufferClipVertex(bool onWorker);
    QList<QmPointF> GetUnCropRect(long long t);

    bool IsPropMattingOpen();
    long long GetPropMattingColor();
    float GetPropMattingTolerance();
    float GetPropMattingSoftness();
    float GetPropMattingRadius();
    bool SetFont(const char* fontPath);
    float GetAudioVolume();
    bool MuteAudio(bool mute);
    bool IsAudioMuted();
    bool AttachAudio();
    bool IsAudioDetached();
    bool Upend(bool reverse, bool notify);
    bool IsUpended();
    bool SetSpeed(const QmSpeedInfo& info);
    QmSpeedInfo GetSpeed() const { return m_speed; }
    bool IsSpeeded() const;
    bool FillThumbData(long long from, long long to, int step, qmaVideoData* data);
    QmClip* Prev();
    QmClip* Next();
    QmClip* PrevSwitch();
    QmClip* NextSwitch();
    int GetTrackIndex();
    bool IsTrackMuted();

protected:
    void Raise(ClipEvent event, int value);
    float GetFloat(int id);
    QmClip* Neighbour(int id);

    std::atomic<bool> m_valid{true};
    QmEngine* m_engine = nullptr;
    QmTrack* m_track = nullptr;
    void* m_item = nullptr;
    QmClipType m_type;
    std::string m_srcPath;
    std::string m_name;
    QmSpeedInfo m_speed;
    mutable std::mutex m_vertexMutex;
    QList<QmPointF> m_vertices;
    ClipEventFn m_clipEventCallback;
};

class QmPreviewClip : public QmClip {
public:
    QmPreviewClip(const char* srcPath, const char* name, QmClipType type, long long time, QmTimeline* timeline);
    // Takes over an item already on the preview track (see
    // QmEngine::RequestAddMedia with a null track); removes it when deleted.
    QmPreviewClip(void* item, const char* srcPath, QmClipType type, QmTimeline* timeline);
    ~QmPreviewClip() override;
    bool IsValid() const override;

private:
    QmTimeline* m_timeline = nullptr;
};

}  // namespace qma
