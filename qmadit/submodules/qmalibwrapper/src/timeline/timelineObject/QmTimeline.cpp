#include "QmTimeline.h"

#include <chrono>

#include "KivoLog.h"
#include "QmClip.h"

namespace qma {

namespace {

long long NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ---------------------------------------------------------------- timeline

QmTimeline::QmTimeline() = default;

QmTimeline::~QmTimeline() { UnInit(); }

void QmTimeline::OnNotify(int, int, long long, void*) {}

bool QmTimeline::Init()
{
    if (!m_engine) {
        auto* engine = new QmEngine(this);
        if (engine->Init()) {
            m_engine = engine;
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            m_tracks.assign(1, nullptr);
        } else {
            m_engineStatus = engine->LastError();
            delete engine;
        }
    }
    m_valid.store(true);
    return m_engine != nullptr;
}

void QmTimeline::UnInit()
{
    m_valid.store(false);
    if (!m_engine) {
        return;
    }
    UnRegisterAll();
    // The worker stops with the engine; after that nothing walks the lists.
    delete m_engine;
    m_engine = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (QmTrack* track : m_tracks) {
        if (track) {
            track->SetInValid();
        }
    }
    m_tracks.clear();
}

void QmTimeline::UnRegisterAll()
{
    if (!m_engine) {
        return;
    }
    m_engine->m_onStateChange = nullptr;
    m_engine->m_onMakeProc = nullptr;
    m_engine->m_onMakeDone = nullptr;
    m_engine->m_onPlayTime = nullptr;
    m_engine->m_onPlayEOF = nullptr;
    m_engine->m_onPlayStop = nullptr;
    m_engine->m_onPreviewEOF = nullptr;
    m_engine->m_onPlayCancel = nullptr;
    m_engine->m_onUpendProc = nullptr;
    m_engine->m_onUpendFail = nullptr;
    m_engine->m_onClipThumb = nullptr;
}

#define REGISTER_SLOT(NAME, TYPE, SLOT)                                                                                \
    void QmTimeline::NAME(TYPE fn)                                                                                     \
    {                                                                                                                  \
        if (m_engine) {                                                                                                \
            m_engine->SLOT = std::move(fn);                                                                            \
        }                                                                                                              \
    }
REGISTER_SLOT(RegisterStateChange, QmEngine::StateChangeFn, m_onStateChange)
REGISTER_SLOT(RegisterMakeProc, QmEngine::MakeProcFn, m_onMakeProc)
REGISTER_SLOT(RegisterMakeDone, QmEngine::VoidFn, m_onMakeDone)
REGISTER_SLOT(RegisterPlayTime, QmEngine::PlayTimeFn, m_onPlayTime)
REGISTER_SLOT(RegisterPlayEOF, QmEngine::VoidFn, m_onPlayEOF)
REGISTER_SLOT(RegisterPlayStop, QmEngine::VoidFn, m_onPlayStop)
REGISTER_SLOT(RegisterPreviewEOF, QmEngine::VoidFn, m_onPreviewEOF)
REGISTER_SLOT(RegisterPlayCancel, QmEngine::VoidFn, m_onPlayCancel)
REGISTER_SLOT(RegisterUpendProc, QmEngine::PercentFn, m_onUpendProc)
REGISTER_SLOT(RegisterUpendFail, QmEngine::VoidFn, m_onUpendFail)
REGISTER_SLOT(RegisterClipThumb, QmEngine::ClipThumbFn, m_onClipThumb)
#undef REGISTER_SLOT

void QmTimeline::RegisterCanvas(void* owner, QmEngine::VoidFn fn)
{
    if (m_engine) {
        m_engine->RegisterCanvas(owner, std::move(fn));
    }
}

void QmTimeline::UnRegisterCanvas(void* owner)
{
    if (m_engine) {
        m_engine->UnRegisterCanvas(owner);
    }
}

void QmTimeline::RegisterRedraw(void* owner, QmEngine::VoidFn fn)
{
    if (m_engine) {
        m_engine->RegisterRedraw(owner, std::move(fn));
    }
}

void QmTimeline::UnRegisterRedraw(void* owner)
{
    if (m_engine) {
        m_engine->UnRegisterRedraw(owner);
    }
}

bool QmTimeline::Seek(long long pos)
{
    if (!m_engine) {
        return false;
    }
    m_engine->Stop();
    return m_engine->SetMoviePos(pos) >= 0;
}

void QmTimeline::QuickSeek(long long pos)
{
    if (!m_engine) {
        return;
    }
    m_engine->SetMovieParam(QMA_MPARAM_QUICK_MODE, 1, 0, nullptr);
    m_engine->Stop();
    m_engine->SetMoviePos(pos);
    m_engine->SetMovieParam(QMA_MPARAM_QUICK_MODE, 0, 0, nullptr);
}

bool QmTimeline::SetQuickMode(bool on)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_QUICK_MODE, on ? 1 : 0, 0, nullptr) == 0;
}

bool QmTimeline::QuickMode()
{
    int value = 0;
    return m_engine && m_engine->GetMovieParam(QMA_MPARAM_QUICK_MODE, &value, nullptr, nullptr) == 0 && value != 0;
}

void QmTimeline::Play(long long start, long long end)
{
    if (m_engine) {
        m_engine->Play(start, end);
    }
}

void QmTimeline::Preview(long long start, long long end)
{
    if (m_engine) {
        m_engine->Preview(start, end);
    }
}

void QmTimeline::Pause()
{
    if (m_engine) {
        m_engine->Pause();
    }
}

void QmTimeline::Stop()
{
    if (m_engine) {
        m_engine->Stop();
    }
}

void QmTimeline::StopAsync(std::function<void()> done)
{
    if (m_engine) {
        m_engine->StopAsync(std::move(done));
    }
}

void QmTimeline::Make(const char* path, const QmMakeConfig& config)
{
    if (m_engine) {
        m_engine->Make(path, config);
    }
}

bool QmTimeline::Mute(bool mute) { return m_engine && m_engine->MuteMovie(mute) == 0; }

bool QmTimeline::IsMuted() { return m_engine && m_engine->IsMovieMuted(); }

bool QmTimeline::SetMovieParam(int id, int value, long long llValue, void* data)
{
    // Without an engine there is nothing to set: the caller is told so.
    return m_engine && m_engine->SetMovieParam(id, value, llValue, data) == 0;
}

bool QmTimeline::GetMovieParam(int id, int* value, long long* llValue, void* data)
{
    return m_engine && m_engine->GetMovieParam(id, value, llValue, data) == 0;
}

bool QmTimeline::SetDraftPath(const char* path)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_DRAFT_FOLDER, 0, 0, const_cast<char*>(path)) == 0;
}

bool QmTimeline::SetDefaultFont(const char* path)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_DEFAULT_FONT, 0, 0, const_cast<char*>(path)) == 0;
}

bool QmTimeline::EmptyAll() { return m_engine && m_engine->SetMovieParam(QMA_MPARAM_RESET, 0, 0, nullptr) == 0; }

bool QmTimeline::AdaptEngineItems()
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_SORT_ADJUST, 0, 0, nullptr) == 0;
}

bool QmTimeline::KeepTimelineData(void* item)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_HOLD_ITEM, 0, 0, item) == 0;
}

bool QmTimeline::FreeTimelineData(void* item)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_RELEASE_ITEM, 0, 0, item) == 0;
}

bool QmTimeline::SetPreviewSize(float ratio, int height)
{
    if (!m_engine) {
        return false;
    }
    OnNotify(13, height, 0, &ratio);
    int rc = m_engine->SetPreviewSize(ratio, height);
    int rcMovie = m_engine->SetMovieSize(ratio, height);
    return rc == 0 && rcMovie == 0;
}

bool QmTimeline::PostPreviewSize(float ratio, int height)
{
    if (!m_engine) {
        return false;
    }
    OnNotify(13, height, 0, &ratio);
    m_engine->PostPreviewSize(ratio, height);
    return true;
}

void QmTimeline::GetPreviewSize(float& ratio, int& height)
{
    if (!m_engine) {
        ratio = 1.7777778f;
        height = 360;
        return;
    }
    ratio = m_engine->AspectRatio();
    int value = 0;
    m_engine->GetMovieParam(QMA_MPARAM_PREVW_HEIGHT, &value, nullptr, nullptr);
    height = value;
}

float QmTimeline::AspectRatio() const { return m_engine ? m_engine->AspectRatio() : 0.f; }

bool QmTimeline::ChangeSpeed(double factor)
{
    return m_engine && m_engine->SetMovieParam(QMA_MPARAM_PLAY_SPEED, 0, 0, &factor) == 0;
}

double QmTimeline::CurSpeed()
{
    double factor = 1.0;
    if (m_engine) {
        m_engine->GetMovieParam(QMA_MPARAM_PLAY_SPEED, nullptr, nullptr, &factor);
    }
    return factor;
}

QmTimelineState QmTimeline::CurState() const { return m_engine ? m_engine->State() : None; }

long long QmTimeline::GetDuration() { return m_engine ? m_engine->GetMovieDur() : 0; }

long long QmTimeline::CurSeekPos() { return m_engine ? m_engine->GetMoviePos() : 0; }

uint8_t* QmTimeline::GetImage(long long pos, int& width, int& height)
{
    return m_engine ? m_engine->GetMovieImage(pos, width, height) : nullptr;
}

void QmTimeline::RequestImage(long long pos, std::function<void(uint8_t*, int, int)> done)
{
    if (m_engine)
        m_engine->RequestMovieImage(pos, std::move(done));
    else
        done(nullptr, 0, 0);
}

bool QmTimeline::RequestNewTexture() { return m_engine && m_engine->RequestNewTexture(); }

CanvasTexture QmTimeline::TakeTexture() { return m_engine ? m_engine->TakeTexture() : CanvasTexture(); }

void QmTimeline::ReleaseTexture()
{
    if (m_engine) {
        m_engine->ReleaseTexture();
    }
}

int QmTimeline::LastError() const { return m_engine ? m_engine->LastError() : m_engineStatus; }

QmMakeRes QmTimeline::LastExportRes() const { return m_engine ? m_engine->LastExportRes() : MakeFailed; }

void QmTimeline::BufferClipVertex()
{
    if (!m_valid.load()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    for (QmTrack* track : m_tracks) {
        if (track) {
            track->BufferClipVertex();
        }
    }
}

QmTrack* QmTimeline::Track(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    if (index < 0 || index >= static_cast<int>(m_tracks.size())) {
        return nullptr;
    }
    return m_tracks[index];
}

int QmTimeline::TrackCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_listMutex);
    return static_cast<int>(m_tracks.size());
}

bool QmTimeline::ReIndexTrack(QmTrack* track, int index)
{
    if (!m_engine || !track) {
        return false;
    }
    const int count = TrackCount();
    if (index <= 0 || index >= count) {
        KLOG_ERROR("invalid index specified: {}", index);
        return false;
    }
    const int old = track->Index();
    if (old == index) {
        return true;
    }
    if (old < index) {
        for (int j = old; j <= index - 1; ++j) {
            if (QmTrack* t = Track(j + 1)) {
                m_engine->ReIndexTrack(t->m_handle, j);
            }
        }
    } else {
        for (int j = old; j >= index + 1; --j) {
            if (QmTrack* t = Track(j - 1)) {
                m_engine->ReIndexTrack(t->m_handle, j);
            }
        }
    }
    m_engine->ReIndexTrack(track->m_handle, index);
    return true;
}

bool QmTimeline::MoveClip(QmClip* clip, int trackIndex, long long time)
{
    QmClipMoving move;
    move.clip = clip;
    move.trackIndex = trackIndex;
    move.time = time;
    return MoveClips({move});
}

bool QmTimeline::MoveClips(const std::vector<QmClipMoving>& moves)
{
    if (!m_engine || moves.empty()) {
        return false;
    }
    std::vector<qmaItemMoving> records;
    std::vector<QmTrack*> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        for (const QmClipMoving& m : moves) {
            if (!m.clip || m.trackIndex < 0 || m.trackIndex >= static_cast<int>(m_tracks.size()) ||
                !m_tracks[m.trackIndex]) {
                return false;
            }
            qmaItemMoving r{};
            r.pItem = m.clip->Item();
            r.pTrack = m_tracks[m.trackIndex]->m_handle;
            r.llPos = m.time;
            records.push_back(r);
            targets.push_back(m_tracks[m.trackIndex]);
        }
    }
    if (m_engine->MoveMedias(records.data(), static_cast<int>(records.size())) != 0) {
        return false;
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        moves[i].clip->ChangeParent(targets[i]);
    }
    return true;
}

QList<QmClip*> QmTimeline::GetClipsByType(QmClipType type)
{
    QList<QmClip*> out;
    std::vector<QmTrack*> tracks;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        tracks = m_tracks;
    }
    for (QmTrack* track : tracks) {
        if (!track) {
            continue;
        }
        for (QmClip* clip : track->GetClips()) {
            if (clip->Type() == type) {
                out.append(clip);
            }
        }
    }
    return out;
}

QList<QmClip*> QmTimeline::GetClipsExcType(QmClipType type)
{
    QList<QmClip*> out;
    std::vector<QmTrack*> tracks;
    {
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        tracks = m_tracks;
    }
    for (QmTrack* track : tracks) {
        if (!track) {
            continue;
        }
        for (QmClip* clip : track->GetClips()) {
            if (clip->Type() != type) {
                out.append(clip);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- track

QmTrack::QmTrack(int index, QmTimeline* timeline) : m_timeline(timeline)
{
    m_clips.max_load_factor(1.0f);
    if (!timeline || !timeline->m_engine) {
        return;
    }
    m_engine = timeline->m_engine;
    const int count = timeline->TrackCount();
    int wanted = std::max(index, 1);
    wanted = std::min(wanted, count);
    for (int j = count; j >= wanted + 1; --j) {
        if (QmTrack* t = timeline->Track(j - 1)) {
            m_engine->ReIndexTrack(t->m_handle, j);
        }
    }
    m_handle = m_engine->CreateTrack(wanted);
    {
        std::lock_guard<std::recursive_mutex> lock(timeline->m_listMutex);
        auto& tracks = timeline->m_tracks;
        tracks.insert(tracks.begin() + std::min<size_t>(wanted, tracks.size()), this);
    }
    m_trackId = NowMicros();
    m_valid.store(true);
}

QmTrack::~QmTrack() { Clear(); }

std::unique_lock<std::recursive_mutex> QmTrack::LockList()
{
    return m_timeline ? std::unique_lock<std::recursive_mutex>(m_timeline->m_listMutex)
                      : std::unique_lock<std::recursive_mutex>();
}

bool QmTrack::IsValid() const { return m_valid.load() && m_handle && m_engine && m_timeline; }

void QmTrack::SetInValid()
{
    m_valid.store(false);
    for (auto& entry : m_clips) {
        if (entry.second) {
            entry.second->SetInValid();
        }
    }
}

void QmTrack::Clear()
{
    if (!IsValid()) {
        return;
    }
    for (;;) {
        QmClip* first = nullptr;
        {
            auto lock = LockList();
            if (m_clips.empty()) {
                break;
            }
            first = m_clips.begin()->second;
        }
        const size_t before = m_clips.size();
        delete first;
        if (m_clips.size() == before) {
            // A clip that does not leave the map on destruction: drop the entry.
            auto lock = LockList();
            for (auto it = m_clips.begin(); it != m_clips.end(); ++it) {
                if (it->second == first) {
                    m_clips.erase(it);
                    break;
                }
            }
        }
    }
    const int i = Index();
    m_engine->RemoveTrack(m_handle);
    const int count = m_timeline->TrackCount();
    for (int j = i + 1; j <= count - 1; ++j) {
        if (QmTrack* t = m_timeline->Track(j)) {
            m_engine->ReIndexTrack(t->m_handle, j - 1);
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_timeline->m_listMutex);
        auto& tracks = m_timeline->m_tracks;
        if (i >= 0 && i < static_cast<int>(tracks.size()) && tracks[i] == this) {
            tracks.erase(tracks.begin() + i);
        } else {
            // The engine did not answer the index: find the entry by identity.
            for (auto it = tracks.begin(); it != tracks.end(); ++it) {
                if (*it == this) {
                    tracks.erase(it);
                    break;
                }
            }
        }
    }
    m_timeline = nullptr;
    m_engine = nullptr;
    m_handle = nullptr;
}

int QmTrack::Index()
{
    if (!IsValid()) {
        return -1;
    }
    int value = -1;
    if (m_engine->GetMovieParam(QMA_MPARAM_TRACK_INDEX, &value, nullptr, m_handle) != 0) {
        return -1;
    }
    return value;
}

bool QmTrack::ReIndex(int index) { return IsValid() && m_timeline->ReIndexTrack(this, index); }

void QmTrack::AddClip(QmClip* clip)
{
    if (!clip) {
        return;
    }
    auto lock = LockList();
    m_clips[clip->Item()] = clip;
}

void QmTrack::RemoveClip(QmClip* clip)
{
    if (!clip) {
        return;
    }
    auto lock = LockList();
    auto it = m_clips.find(clip->Item());
    if (it != m_clips.end() && it->second == clip) {
        m_clips.erase(it);
    }
}

QmClip* QmTrack::operator[](void* item)
{
    auto lock = LockList();
    auto it = m_clips.find(item);
    return it == m_clips.end() ? nullptr : it->second;
}

void** QmTrack::GetClipIndices(int* count)
{
    if (count) {
        *count = 0;
    }
    if (!IsValid()) {
        return nullptr;
    }
    // Movie parameter 99: the slot holds the track handle on entry and the
    // engine's array of item handles (or null for an empty track) on return;
    // the int is how many handles the array holds.
    void* slot = m_handle;
    int n = 0;
    if (m_engine->GetMovieParam(QMA_MPARAM_TRACK_ITEMS, &n, nullptr, &slot) != 0 || slot == m_handle || n <= 0) {
        return nullptr;
    }
    if (count) {
        *count = n;
    }
    return static_cast<void**>(slot);
}

QList<QmClip*> QmTrack::GetClips()
{
    QList<QmClip*> out;
    int count = 0;
    void** items = GetClipIndices(&count);
    if (!items) {
        return out;
    }
    // Walk the engine's items, not the map: the map may hold clips whose
    // items the engine no longer lists.
    auto lock = LockList();
    for (int i = 0; i < count; ++i) {
        auto it = m_clips.find(items[i]);
        if (it != m_clips.end()) {
            out.append(it->second);
        }
    }
    return out;
}

void QmTrack::BufferClipVertex()
{
    if (!IsValid()) {
        return;
    }
    for (auto& entry : m_clips) {
        if (entry.second) {
            entry.second->BufferClipVertex(false);
        }
    }
}

void* QmTrack::InsertClip(const char* path, const char*, QmClipType type, long long time)
{
    return IsValid() ? m_engine->AddMedia(m_handle, path, EngineItemType(type), time) : nullptr;
}

void* QmTrack::SplitClip(QmClip* clip, long long time)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    void* right = nullptr;
    m_engine->SplitMedia(clip->Item(), time, 0, &right);
    return right;
}

void* QmTrack::FreezeClip(QmClip* clip, long long time, void** out)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    void* right = nullptr;
    m_engine->SplitMedia(clip->Item(), time, 0, &right);
    if (right) {
        void* still = nullptr;
        m_engine->SetMediaParam(clip->Item(), QMA_IPARAM_HOLD_FRAME, 3000, time, &still);
        if (still && out) {
            *out = right;
        }
    }
    return right;
}

void* QmTrack::StayClip(QmClip* clip, long long time, long long duration)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    void* still = nullptr;
    m_engine->SetMediaParam(clip->Item(), QMA_IPARAM_HOLD_FRAME, static_cast<int>(duration), time, &still);
    return still;
}

bool QmTrack::UpendClip(QmClip* clip, bool reverse)
{
    return IsValid() && clip && m_engine->Upend(clip->Item(), reverse) == 0;
}

void* QmTrack::CopyClip(QmClip* clip, long long time)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    void* out = nullptr;
    return m_engine->CopyMedia(clip->Item(), Index(), time, &out) == 0 ? out : nullptr;
}

void* QmTrack::PasteClip(void* item, const char*, QmClipType, long long time)
{
    if (!IsValid() || !item) {
        return nullptr;
    }
    void* out = nullptr;
    return m_engine->CopyMedia(item, Index(), time, &out) == 0 ? out : nullptr;
}

void* QmTrack::MoveClip(QmClip* clip, long long time)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    void* item = clip->Item();
    if (m_engine->MoveMedia(item, m_handle, time) != 0) {
        // The engine refused: the clip keeps its item and its track.
        return nullptr;
    }
    clip->RemoveFromParent();
    clip->SetInValid();
    return item;
}

void* QmTrack::DetachClipAudio(QmClip* clip)
{
    if (!IsValid() || !clip) {
        return nullptr;
    }
    clip->OnParamChanging(QMA_IPARAM_DETACH_AUDIO, 1, 0, nullptr);
    return m_engine->DetachAudio(clip->Item(), m_handle);
}

bool QmTrack::Mute(bool mute)
{
    return IsValid() && m_engine->SetMovieParam(QMA_MPARAM_TRACK_AUDIO, mute ? 1 : 0, 0, m_handle) == 0;
}

bool QmTrack::BlockAudio(int rule)
{
    return IsValid() && m_engine->SetMovieParam(QMA_MPARAM_TRACK_AUDIO, rule, 0, m_handle) == 0;
}

int QmTrack::GetAudioBlockRule()
{
    int value = 0;
    if (IsValid()) {
        m_engine->GetMovieParam(QMA_MPARAM_TRACK_AUDIO, &value, nullptr, m_handle);
    }
    return value;
}

bool QmTrack::BlockVideo(int rule)
{
    return IsValid() && m_engine->SetMovieParam(QMA_MPARAM_TRACK_VIDEO, rule, 0, m_handle) == 0;
}

int QmTrack::GetVideoBlockRule()
{
    int value = 0;
    if (IsValid()) {
        m_engine->GetMovieParam(QMA_MPARAM_TRACK_VIDEO, &value, nullptr, m_handle);
    }
    return value;
}

bool QmTrack::IsMuted() { return IsValid() && m_engine->IsTrackMuted(m_handle); }

}  // namespace qma
