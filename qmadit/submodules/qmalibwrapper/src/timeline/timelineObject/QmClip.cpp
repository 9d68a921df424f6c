#include "QmClip.h"

#include "QmEngine.h"
#include "QmTimeline.h"

namespace qma {

namespace {

// The engine's list record over an array of point pointers.
struct PointList {
    qmaPoint** first;
    qmaPoint** last;
    qmaPoint** end;
};

// Clip corners (c0, c1, c2, c3) and engine corners swap the second and fourth.
constexpr int kCornerMap[4] = {0, 3, 2, 1};

}  // namespace

QMA_ITEM EngineItemType(QmClipType type)
{
    switch (type) {
    case ClipVideo:
    case ClipPicture:
    case ClipBlack:
    case ClipMissing: return QMA_ITEM_VIDEO;
    case ClipAudio: return QMA_ITEM_AUDIO;
    case ClipText:
    case ClipSubtitle: return QMA_ITEM_CAPTION;
    case ClipSticker:
    case ClipThreeSeries: return QMA_ITEM_IMAGE;
    case ClipFilter: return QMA_ITEM_FILTER;
    case ClipEffect: return QMA_ITEM_EFFECT;
    case ClipTransition: return QMA_ITEM_TRANSITION;
    case ClipColor: return QMA_ITEM_COLOR;
    default: return 0;
    }
}

// ---------------------------------------------------------------- lifetime

QmClip::QmClip(const char* srcPath, const char* name, QmClipType type, long long time, QmTrack* track)
    : m_track(track), m_type(type), m_srcPath(srcPath ? srcPath : ""), m_name(name ? name : "")
{
    if (track && track->IsValid()) {
        m_engine = track->Timeline()->Engine();
        m_item = m_engine->AddMedia(track->Handle(), m_srcPath.c_str(), EngineItemType(type), time);
        if (m_item) {
            track->AddClip(this);
        }
    }
}

QmClip::QmClip(void* item, QmClipType type, const char* name, QmTrack* track)
    : m_track(track), m_item(item), m_type(type), m_name(name ? name : "")
{
    if (track && track->IsValid()) {
        m_engine = track->Timeline()->Engine();
        track->AddClip(this);
    }
}

QmClip::~QmClip()
{
    if (m_valid.load() && m_item && m_engine && m_track) {
        // Leave the track's map first, so the worker's per-frame walk no
        // longer reaches this object while its item goes away.
        m_track->RemoveClip(this);
        m_engine->RemoveMedia(m_item);
    }
}

void QmClip::Clear()
{
    if (!IsValid()) {
        return;
    }
    m_track->RemoveClip(this);
    m_engine->RemoveMedia(m_item);
    m_item = nullptr;
    m_engine = nullptr;
    m_track = nullptr;
}

bool QmClip::IsValid() const { return m_valid.load() && m_item && m_engine && m_track; }

void QmClip::RemoveFromParent()
{
    if (m_track) {
        m_track->RemoveClip(this);
    }
}

void QmClip::ChangeParent(QmTrack* track)
{
    if (!track || !IsValid()) {
        return;
    }
    m_track->RemoveClip(this);
    m_track = track;
    track->AddClip(this);
}

void QmClip::OnParamChanging(int, int, long long, void*) {}
void QmClip::OnKeyParamChanging(int, int, long long, void*) {}

void QmClip::Raise(ClipEvent event, int value)
{
    if (m_clipEventCallback) {
        m_clipEventCallback(event, value);
    }
}

// ---------------------------------------------------------------- generic

int QmClip::SetMediaParam(int id, int value, long long llValue, void* data, bool notify)
{
    int rc = QMA_ERR_FAILED;
    if (IsValid()) {
        if (notify) {
            OnParamChanging(id, value, llValue, data);
        }
        rc = m_engine->SetMediaParam(m_item, id, value, llValue, data);
    }
    Raise(EventMediaParam, id);
    return rc;
}

int QmClip::PostMediaParam(int id, int value, long long llValue, const void* data, size_t size, bool notify)
{
    int rc = QMA_ERR_FAILED;
    if (IsValid()) {
        if (notify) {
            OnParamChanging(id, value, llValue, const_cast<void*>(data));
        }
        rc = m_engine->PostMediaParam(m_item, id, value, llValue, data, size);
    }
    Raise(EventMediaParam, id);
    return rc;
}

void QmClip::FlushPostedWrites()
{
    if (IsValid()) {
        m_engine->FlushPostedWrites();
    }
}

int QmClip::GetMediaParam(int id, int* value, long long* llValue, void* data)
{
    return IsValid() ? m_engine->GetMediaParam(m_item, id, value, llValue, data, false) : QMA_ERR_FAILED;
}

bool QmClip::GetKeyTimes(int keyId, std::vector<long long>& times)
{
    times.clear();
    std::vector<int64_t> buffer;
    qmaKeyTimes rec{keyId, 0, 0, 0, nullptr};
    // The list may grow between the two calls: ask until it fits.
    for (;;) {
        rec.nCapacity = static_cast<int32_t>(buffer.size());
        rec.pTimes = buffer.empty() ? nullptr : buffer.data();
        if (GetMediaParam(QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &rec) != 0) {
            return false;
        }
        if (rec.nCount <= rec.nCapacity) {
            break;
        }
        buffer.resize(static_cast<size_t>(rec.nCount));
    }
    times.assign(buffer.begin(), buffer.begin() + rec.nCount);
    return true;
}

int QmClip::SetMovieParam(int id, int value, long long llValue, void* data)
{
    int rc = IsValid() ? m_engine->SetMovieParam(id, value, llValue, data) : QMA_ERR_FAILED;
    Raise(EventMovieParam, id);
    return rc;
}

int QmClip::GetMovieParam(int id, int* value, long long* llValue, void* data)
{
    return IsValid() ? m_engine->GetMovieParam(id, value, llValue, data) : QMA_ERR_FAILED;
}

// ---------------------------------------------------------------- timing

static long long ReadLong(QmClip* clip, int id, long long fallback)
{
    long long value = 0;
    return clip->GetMediaParam(id, nullptr, &value, nullptr) == 0 ? value : fallback;
}

long long QmClip::GetInPoint() { return IsValid() ? ReadLong(this, QMA_IPARAM_MOVIE_POS, 0) : 0; }
long long QmClip::GetOutPoint() { return IsValid() ? ReadLong(this, QMA_IPARAM_MOVIE_END, 0) : 0; }
long long QmClip::GetTrimIn() { return IsValid() ? ReadLong(this, QMA_IPARAM_MEDIA_POS, 0) : 0; }
long long QmClip::GetTrimOut() { return IsValid() ? ReadLong(this, QMA_IPARAM_MEDIA_END, 0) : 0; }

#define CLIP_UPDATE(NAME, ID)                                                                                          \
    int QmClip::NAME(long long t)                                                                                      \
    {                                                                                                                  \
        if (!IsValid()) {                                                                                              \
            return QMA_ERR_FAILED;                                                                                     \
        }                                                                                                              \
        OnParamChanging(ID, 0, t, nullptr);                                                                            \
        return m_engine->SetMediaParam(m_item, ID, 0, t, nullptr);                                                     \
    }
CLIP_UPDATE(UpdateInPoint, QMA_IPARAM_MOVIE_POS)
CLIP_UPDATE(UpdateOutPoint, QMA_IPARAM_MOVIE_END)
CLIP_UPDATE(UpdateTrimIn, QMA_IPARAM_MEDIA_POS)
CLIP_UPDATE(UpdateTrimOut, QMA_IPARAM_MEDIA_END)
#undef CLIP_UPDATE

long long QmClip::GetDuration() { return IsValid() ? ReadLong(this, QMA_IPARAM_MEDIA_DUR, -1) : -1; }

long long QmClip::GetVisibleDuration() { return GetTrimOut() - GetTrimIn(); }

long long QmClip::GetOriginTime(long long t)
{
    if (m_type != ClipVideo && m_type != ClipAudio) {
        return t;
    }
    long long v = t + GetInPoint() - GetTrimIn();
    if (!IsValid()) {
        return v;
    }
    long long mapped = v;
    if (GetMediaParam(QMA_IPARAM_VIDEO_TIME, nullptr, &mapped, nullptr) != 0) {
        return v;
    }
    return mapped;
}

const char* QmClip::GetSrcFile()
{
    const char* path = nullptr;
    if (!IsValid() || GetMediaParam(QMA_IPARAM_SRC_PATH, nullptr, nullptr, &path) != 0 || !path) {
        return "";
    }
    return path;
}

// ---------------------------------------------------------------- transform

void QmClip::SetVertexPos(float x, float y, long long t, bool key)
{
    if (!IsValid()) {
        return;
    }
    float xy[2] = {x, y};
    if (key) {
        OnKeyParamChanging(QMA_IPARAM_POSITION, 0, t, xy);
    }
    m_engine->SetMediaParam(m_item, QMA_IPARAM_POSITION, 0, t, xy);
    Raise(EventMediaParam, QMA_IPARAM_POSITION);
}

void QmClip::GetVertexPos(float& x, float& y, long long t)
{
    float xy[2] = {x, y};
    long long time = t;
    if (GetMediaParam(QMA_IPARAM_POSITION, nullptr, &time, xy) == 0) {
        x = xy[0];
        y = xy[1];
    }
}

void QmClip::SetVertexScale(float sx, float sy, long long t, bool key)
{
    if (!IsValid()) {
        return;
    }
    float xy[2] = {sx, sy};
    if (key) {
        OnKeyParamChanging(QMA_IPARAM_SCALE, 0, t, xy);
    }
    m_engine->SetMediaParam(m_item, QMA_IPARAM_SCALE, 0, t, xy);
    Raise(EventMediaParam, QMA_IPARAM_SCALE);
}

void QmClip::GetVertexScale(float& sx, float& sy, long long t)
{
    float xy[2] = {sx, sy};
    long long time = t;
    if (GetMediaParam(QMA_IPARAM_SCALE, nullptr, &time, xy) == 0) {
        sx = xy[0];
        sy = xy[1];
    }
}

void QmClip::SetVertexRotation(int degrees, long long t, bool key)
{
    if (!IsValid()) {
        return;
    }
    if (key) {
        OnKeyParamChanging(QMA_IPARAM_ROTATION, degrees, t, nullptr);
    }
    m_engine->SetMediaParam(m_item, QMA_IPARAM_ROTATION, degrees, t, nullptr);
    Raise(EventMediaParam, QMA_IPARAM_ROTATION);
}

int QmClip::GetVertexRotation(int& degrees, long long t)
{
    long long time = t;
    return GetMediaParam(QMA_IPARAM_ROTATION, &degrees, &time, nullptr);
}

void QmClip::SetTailorRect(const QmRectF& rect, long long t, bool key)
{
    if (!IsValid()) {
        return;
    }
    float r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (key) {
        OnKeyParamChanging(QMA_IPARAM_CROP, 0, t, r);
    }
    m_engine->SetMediaParam(m_item, QMA_IPARAM_CROP, 0, t, r);
    Raise(EventMediaParam, QMA_IPARAM_CROP);
}

int QmClip::GetTailorRect(QmRectF& rect, long long t)
{
    float r[4] = {0, 0, 0, 0};
    long long time = t;
    int rc = GetMediaParam(QMA_IPARAM_CROP, nullptr, &time, r);
    if (rc == 0) {
        rect = {r[0], r[1], r[2], r[3]};
    }
    return rc;
}

void QmClip::SetVertexRect(const QList<QmPointF>& points, long long t)
{
    if (points.size() < 4 || !IsValid()) {
        return;
    }
    float corners[8];
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = points[kCornerMap[i]].x;
        corners[2 * i + 1] = points[kCornerMap[i]].y;
    }
    m_engine->SetMediaParam(m_item, QMA_IPARAM_CORNERS, 0, t, corners);
    Raise(EventMediaParam, QMA_IPARAM_CORNERS);
}

void QmClip::BufferClipVertex(bool onWorker)
{
    if (!IsValid()) {
        return;
    }
    float buffer[12] = {};
    if (m_engine->GetMediaParam(m_item, QMA_IPARAM_CORNERS, nullptr, nullptr, buffer, onWorker) != 0) {
        return;
    }
    QList<QmPointF> points;
    for (int i = 0; i < 4; ++i) {
        points.append({buffer[2 * kCornerMap[i]], buffer[2 * kCornerMap[i] + 1]});
    }
    std::lock_guard<std::mutex> lock(m_vertexMutex);
    m_vertices = points;
}

QList<QmPointF> QmClip::GetVertexRect(long long)
{
    bool empty;
    {
        std::lock_guard<std::mutex> lock(m_vertexMutex);
        empty = m_vertices.isEmpty();
    }
    if (empty && IsValid()) {
        BufferClipVertex(true);
    }
    std::lock_guard<std::mutex> lock(m_vertexMutex);
    return m_vertices;
}

QList<QmPointF> QmClip::GetUnCropRect(long long t)
{
    QList<QmPointF> out;
    float buffer[8] = {};
    long long time = t;
    if (!IsValid() || GetMediaParam(QMA_IPARAM_UNCROPPED, nullptr, &time, buffer) != 0) {
        return out;
    }
    for (int i = 0; i < 4; ++i) {
        out.append({buffer[2 * kCornerMap[i]], buffer[2 * kCornerMap[i] + 1]});
    }
    return out;
}

// ---------------------------------------------------------------- chroma key

bool QmClip::OpenPropMatting(bool open)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_CHROMA_ON, open ? 1 : 0, 0, nullptr) == 0;
    Raise(EventPropMatting, 0);
    return ok;
}

bool QmClip::SetPropMattingColor(long long colour)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_CHROMA_COLOR, 0, colour, nullptr) == 0;
    Raise(EventPropMatting, 0);
    return ok;
}

bool QmClip::SetPropMattingTolerance(float value)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_CHROMA_TOLERANCE, 0, 0, &value) == 0;
    Raise(EventPropMatting, 0);
    return ok;
}

bool QmClip::SetPropMattingSoftness(float value)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_CHROMA_SOFTNESS, 0, 0, &value) == 0;
    Raise(EventPropMatting, 0);
    return ok;
}

bool QmClip::SetPropMattingRadius(float value)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_CHROMA_RADIUS, 0, 0, &value) == 0;
    Raise(EventPropMatting, 0);
    return ok;
}

bool QmClip::IsPropMattingOpen()
{
    int value = 0;
    return GetMediaParam(QMA_IPARAM_CHROMA_ON, &value, nullptr, nullptr) == 0 && value != 0;
}

long long QmClip::GetPropMattingColor() { return IsValid() ? ReadLong(this, QMA_IPARAM_CHROMA_COLOR, 0) : 0; }

float QmClip::GetFloat(int id)
{
    float value = 0.f;
    if (GetMediaParam(id, nullptr, nullptr, &value) != 0) {
        return 0.f;
    }
    return value;
}

float QmClip::GetPropMattingTolerance() { return GetFloat(QMA_IPARAM_CHROMA_TOLERANCE); }
float QmClip::GetPropMattingSoftness() { return GetFloat(QMA_IPARAM_CHROMA_SOFTNESS); }
float QmClip::GetPropMattingRadius() { return GetFloat(QMA_IPARAM_CHROMA_RADIUS); }

// ---------------------------------------------------------------- audio, font, reverse

bool QmClip::SetFont(const char* fontPath)
{
    bool ok = IsValid() && m_engine->SetMediaParam(m_item, QMA_IPARAM_FONT_FILE, 0, 0,
                                                   const_cast<char*>(fontPath ? fontPath : "")) == 0;
    Raise(EventFont, 0);
    return ok;
}

float QmClip::GetAudioVolume()
{
    float value = 0.f;
    long long time = 50;
    if (!IsValid() || GetMediaParam(QMA_IPARAM_VOLUME, nullptr, &time, &value) != 0) {
        return 0.f;
    }
    return value;
}

bool QmClip::MuteAudio(bool mute)
{
    bool ok = false;
    if (IsValid()) {
        OnParamChanging(QMA_IPARAM_MUTE, mute ? 1 : 0, 0, nullptr);
        ok = m_engine->MuteMedia(m_item, mute) == 0;
    }
    Raise(EventMute, 0);
    return ok;
}

bool QmClip::IsAudioMuted() { return IsValid() && m_engine->IsAudioMuted(m_item); }

bool QmClip::AttachAudio()
{
    bool ok = false;
    if (IsValid()) {
        OnParamChanging(QMA_IPARAM_DETACH_AUDIO, 0, 0, nullptr);
        ok = m_engine->DetachAudio(m_item, nullptr) != nullptr;
    }
    Raise(EventAudioAttach, 0);
    return ok;
}

bool QmClip::IsAudioDetached() { return IsValid() && m_engine->IsAudioDetached(m_item); }

bool QmClip::Upend(bool reverse, bool notify)
{
    bool ok = false;
    if (IsValid()) {
        if (notify) {
            OnParamChanging(QMA_IPARAM_UPEND, reverse ? 1 : 0, 0, nullptr);
        }
        ok = m_engine->Upend(m_item, reverse) == 0;
    }
    Raise(EventUpend, 0);
    return ok;
}

bool QmClip::IsUpended() { return m_engine && m_item && m_valid.load() && m_engine->IsUpended(m_item); }

bool QmClip::SetSpeed(const QmSpeedInfo& info)
{
    if (!m_engine) {
        return false;
    }
    m_speed = info;
    int rc = QMA_ERR_FAILED;
    if (IsValid()) {
        if (m_type == ClipVideo && info.type == 2) {
            if (!info.points.empty()) {
                std::vector<qmaPoint> points;
                points.reserve(info.points.size());
                for (const qmaPoint& p : info.points) {
                    const double v = p.y;
                    const double y = v > 1 ? (v - 1) / 10 : v - 1;
                    points.push_back({p.x, static_cast<float>(y), 1});
                }
                std::vector<qmaPoint*> pointers;
                for (auto& p : points) {
                    pointers.push_back(&p);
                }
                PointList list{pointers.data(), pointers.data() + pointers.size(), pointers.data() + pointers.size()};
                rc = m_engine->SetMediaParam(m_item, QMA_IPARAM_SPEED_CURVE, 2, 0, &list);
            }
        } else if (m_type == ClipVideo && info.type == 1) {
            double rate = info.rate;
            rc = m_engine->SetMediaParam(m_item, QMA_IPARAM_SPEED_CURVE, 1, 0, &rate);
        } else if (m_type == ClipAudio) {
            double rate = info.rate;
            rc = m_engine->SetMediaParam(m_item, QMA_IPARAM_SPEED, 0, 0, &rate);
        }
    }
    Raise(EventSpeed, 0);
    return rc == 0;
}

bool QmClip::IsSpeeded() const { return m_speed.rate != 1.0 || m_speed.type == 2; }

bool QmClip::FillThumbData(long long from, long long to, int step, qmaVideoData* data)
{
    return IsValid() && data && m_engine->FillThumbData(m_item, from, to, step, data) == 0;
}

// ---------------------------------------------------------------- neighbours

QmClip* QmClip::Neighbour(int id)
{
    if (!IsValid() || !m_track) {
        return nullptr;
    }
    void* item = nullptr;
    if (GetMediaParam(id, nullptr, nullptr, &item) != 0 || !item) {
        return nullptr;
    }
    return (*m_track)[item];
}

QmClip* QmClip::Prev() { return Neighbour(QMA_IPARAM_PREV_ITEM); }
QmClip* QmClip::Next() { return Neighbour(QMA_IPARAM_NEXT_ITEM); }

QmClip* QmClip::PrevSwitch()
{
    if (!IsValid()) {
        return nullptr;
    }
    QmClip* n = Prev();
    if (n && m_type == ClipTransition) {
        n = n->IsValid() ? n->Prev() : nullptr;
    }
    return n && n->Type() == ClipTransition ? n : nullptr;
}

QmClip* QmClip::NextSwitch()
{
    if (!IsValid()) {
        return nullptr;
    }
    QmClip* n = Next();
    if (n && m_type == ClipTransition) {
        n = n->IsValid() ? n->Next() : nullptr;
    }
    return n && n->Type() == ClipTransition ? n : nullptr;
}

int QmClip::GetTrackIndex() { return m_track ? m_track->Index() : -1; }

bool QmClip::IsTrackMuted() { return m_track && m_track->IsMuted(); }

// ---------------------------------------------------------------- preview clip

QmPreviewClip::QmPreviewClip(const char* srcPath, const char* name, QmClipType type, long long time,
                             QmTimeline* timeline)
    : QmClip(srcPath, name, type, time, nullptr), m_timeline(timeline)
{
    if (timeline && timeline->Engine()) {
        m_engine = timeline->Engine();
        m_item = m_engine->AddMedia(nullptr, m_srcPath.c_str(), EngineItemType(type), time);
    }
}

QmPreviewClip::QmPreviewClip(void* item, const char* srcPath, QmClipType type, QmTimeline* timeline)
    : QmClip(srcPath, "", type, 0, nullptr), m_timeline(timeline)
{
    if (timeline && timeline->Engine()) {
        m_engine = timeline->Engine();
        m_item = item;
    }
}

QmPreviewClip::~QmPreviewClip()
{
    if (m_valid.load() && m_item && m_engine && m_timeline) {
        m_engine->RemoveMedia(m_item);
    }
    // The base destructor finds no track and touches nothing.
    m_valid.store(false);
}

bool QmPreviewClip::IsValid() const { return m_valid.load() && m_item && m_engine && m_timeline; }

}  // namespace qma
