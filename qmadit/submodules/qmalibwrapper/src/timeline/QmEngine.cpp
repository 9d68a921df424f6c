#include "QmEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "KivoLog.h"
#include "QmParams.h"
#include "timelineObject/QmTimeline.h"

namespace qma {

const char* MakeResText(QmMakeRes res)
{
    switch (res) {
    case MakeSucceeded: return "";
    case MakeQuit: return "quit";
    case MakeFileError: return "error file";
    case MakeVideoEncodeError: return "error video encode";
    case MakeHardwareEncodeError: return "error video hardware encode";
    case MakeEncodeStuck: return "encode stuck";
    case MakeEncodeCrash: return "encode crash";
    case MakeNoVideo: return "no video";
    default: return "unknown error";
    }
}

QmEngine::QmEngine(QmTimeline* timeline) : m_timeline(timeline), m_stopContext(std::make_unique<QObject>()) {}

QmEngine::~QmEngine()
{
    if (m_stopper.joinable()) {
        m_stopper.join();
    }
    m_stopContext.reset();
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        m_canvasRegistry.clear();
    }
    m_redrawRegistry.clear();
    if (m_registered) {
        CNotifyManager::UnregisterEngine(this);
    }
    delete m_proxy;
    m_proxy = nullptr;
}

bool QmEngine::Init()
{
    if (!m_proxy) {
        m_proxy = new qmaEngineProxy(this);
    }
    if (!m_proxy->Init()) {
        return false;
    }
    CNotifyManager::RegisterEngine(this);
    m_registered = true;
    CNotifyManager::run();
    m_proxy->SetNotify(static_cast<IEngineEventSink*>(this), &CNotifyManager::notifyEvent,
                       &CNotifyManager::requestResource);
    return true;
}

int QmEngine::LastError() const { return m_proxy ? m_proxy->LastError() : 0; }

void QmEngine::RequestFrame()
{
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        any = !m_canvasRegistry.empty();
    }
    if (any && m_proxy) {
        m_proxy->RequestNewTexture();
    }
}

void QmEngine::StopIfBusy()
{
    if (m_state != Edit) {
        Stop();
    }
}

// ---------------------------------------------------------------- playback

void QmEngine::StartRange(long long start, long long end, bool clamp, QmTimelineState state)
{
    if (start >= 0 && end >= 0 && end <= start) {
        return;
    }
    if (!m_proxy) {
        return;
    }
    CompleteStop();
    m_state = state;
    const long long dur = m_proxy->GetMovieDur();
    m_playStart = start < 0 ? m_proxy->GetMoviePos() : (clamp ? std::min(start, dur) : start);
    m_playEnd = end < 0 ? dur : (clamp ? std::min(end, dur) : end);
    if (m_savedFrameDuration != 0) {
        m_proxy->SetMovieParam(QMA_MPARAM_FRAME_DUR, static_cast<int>(m_savedFrameBase / m_savedFrameDuration),
                               m_savedFrameBase, nullptr, false);
        RequestFrame();
        m_savedFrameDuration = 0;
    }
    m_lastPlayPos = m_playStart;
    m_proxy->SetMoviePos(m_playStart);
    RequestFrame();
    m_proxy->StartPlay();
}

void QmEngine::Play(long long start, long long end)
{
    m_stateLock.Lock();
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    switch (m_state.load()) {
    case Playing:
    case Previewing: Stop(); break;
    case Paused:
        Resume();
        m_stateLock.Unlock();
        return;
    case Making: m_stateLock.Unlock(); return;
    default: break;
    }
    StartRange(start, end, true, Playing);
    m_stateLock.Unlock();
}

void QmEngine::Preview(long long start, long long end)
{
    m_stateLock.Lock();
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    switch (m_state.load()) {
    case Playing:
    case Paused:
    case Previewing: Stop(); break;
    case Making: m_stateLock.Unlock(); return;
    default: break;
    }
    StartRange(start, end, false, Previewing);
    m_stateLock.Unlock();
}

void QmEngine::Pause()
{
    m_stateLock.Lock();
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    if (m_state != Paused && m_state != Making && m_proxy) {
        // A play asked for a moment ago may not have started on the worker.
        m_proxy->StartPostedPlay();
        int running = 0;
        m_proxy->GetMovieParam(QMA_MPARAM_PAUSE, &running, nullptr, nullptr);
        if (running != 0) {
            m_proxy->SetMovieParam(QMA_MPARAM_PAUSE, 0, m_lastPlayPos, nullptr, false);
            RequestFrame();
            m_state = Paused;
        }
    }
    m_stateLock.Unlock();
}

void QmEngine::Resume()
{
    m_stateLock.Lock();
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    if (m_state != Playing && m_state != Previewing && m_state != Making && m_proxy) {
        int running = 0;
        m_proxy->GetMovieParam(QMA_MPARAM_PAUSE, &running, nullptr, nullptr);
        if (running == 0) {
            m_proxy->SetMovieParam(QMA_MPARAM_PAUSE, 0, m_lastPlayPos, nullptr, false);
            RequestFrame();
            m_state = Playing;
        }
    }
    m_stateLock.Unlock();
}

void QmEngine::Stop()
{
    CompleteStop();
    m_stateLock.Lock();
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    if (m_state != Edit) {
        m_state = Edit;
        if (m_proxy) {
            m_proxy->Stop();
        }
        AfterStop();
    }
    m_stateLock.Unlock();
}

void QmEngine::AfterStop()
{
    if (m_proxy) {
        m_proxy->SetMoviePos(m_lastPlayPos);
        RequestFrame();
    }
    m_lastPlayPos = 0;
    if (m_onPlayCancel) {
        m_onPlayCancel();
    }
    if (m_onStateChange) {
        m_onStateChange(Edit);
    }
    RequestFrame();
}

void QmEngine::StopAsync(VoidFn done)
{
    CompleteStop();
    m_stateLock.Lock();
    KLOG_INFO("current state: {}, stopping on a helper", static_cast<int>(m_state.load()));
    if (m_state == Edit || !m_proxy) {
        m_stateLock.Unlock();
        if (done) {
            QMetaObject::invokeMethod(m_stopContext.get(), std::move(done), Qt::QueuedConnection);
        }
        return;
    }
    m_state = Edit;
    m_stopPending = true;
    m_stopDone = std::move(done);
    qmaEngineProxy* proxy = m_proxy;
    QObject* context = m_stopContext.get();
    // The destructor joins the helper before the context goes, so both
    // outlive it; a completion still queued then is dropped with the context.
    m_stopper = std::thread([this, proxy, context] {
        proxy->Stop();
        QMetaObject::invokeMethod(context, [this] { CompleteStop(); }, Qt::QueuedConnection);
    });
    m_stateLock.Unlock();
}

void QmEngine::EndMake(QmMakeRes res)
{
    auto report = [this, res] {
        m_lastExportRes = res;
        if (m_onMakeDone) {
            m_onMakeDone();
        }
    };
    if (m_state != Making) {
        // Nothing on the worker to wait for.
        Stop();
        report();
        return;
    }
    // The file is closed (or dropped) by now; the worker's stop waits for
    // its pass in progress, which is not the GUI thread's to wait for.
    StopAsync(report);
}

void QmEngine::CompleteStop()
{
    if (m_stopper.joinable()) {
        m_stopper.join();
    }
    if (!m_stopPending) {
        return;
    }
    m_stopPending = false;
    m_stateLock.Lock();
    AfterStop();
    m_stateLock.Unlock();
    VoidFn done = std::move(m_stopDone);
    m_stopDone = nullptr;
    if (done) {
        done();
    }
}

void QmEngine::UpdatePlayPos(long long pos)
{
    m_stateLock.Lock();
    QmTimelineState s = m_state;
    if (s == Playing || s == Previewing) {
        long long p = std::min(pos, m_playEnd);
        if (m_onPlayTime) {
            m_onPlayTime(p);
        }
        s = m_state;
        const long long end = m_playEnd;
        m_lastPlayPos = p;
        if (p >= end) {
            m_state = Edit;
            if (m_proxy) {
                m_proxy->StopPlay();
                m_proxy->SetMoviePos(m_lastPlayPos);
            }
            RequestFrame();
            m_lastPlayPos = 0;
            if (m_onPlayStop) {
                m_onPlayStop();
            }
            if (m_onStateChange) {
                m_onStateChange(Edit);
            }
        }
        if (s == Previewing && p >= end) {
            if (m_onPreviewEOF) {
                m_onPreviewEOF();
            }
        } else if (s == Playing && p >= (m_proxy ? m_proxy->GetMovieDur() : 0)) {
            if (m_onPlayEOF) {
                m_onPlayEOF();
            }
        }
        RequestFrame();
    }
    m_stateLock.Unlock();
}

int QmEngine::SetMoviePos(long long pos)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    int rc = static_cast<int>(m_proxy->SetMoviePos(pos));
    RequestFrame();
    return rc;
}

long long QmEngine::GetMoviePos() { return m_proxy ? m_proxy->GetMoviePos() : 0; }

long long QmEngine::GetMovieDur() { return m_proxy ? m_proxy->GetMovieDur() : 0; }

uint8_t* QmEngine::GetMovieImage(long long pos, int& width, int& height)
{
    if (!m_proxy || m_state != Edit) {
        return nullptr;
    }
    return m_proxy->GetMovieImage(pos, &width, &height);
}

void QmEngine::RequestMovieImage(long long pos, std::function<void(uint8_t*, int, int)> done)
{
    if (!m_proxy || m_state != Edit) {
        done(nullptr, 0, 0);
        return;
    }
    m_proxy->RequestMovieImage(pos, std::move(done));
}

// ---------------------------------------------------------------- export

void QmEngine::Make(const char* path, const QmMakeConfig& config)
{
    KLOG_INFO("current state: {}", static_cast<int>(m_state.load()));
    if (!path) {
        KLOG_ERROR("filePath is null");
        return;
    }
    CompleteStop();
    QmTimelineState s = m_state;
    if (s == Playing || s == Paused || s == Previewing) {
        Stop();
    } else if (s == Making) {
        return;
    }
    const std::string full(path);
    const size_t slash = full.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    bool usable = false;
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0) {
        usable = S_ISDIR(st.st_mode);
    } else if (!folder.empty() && errno == ENOENT) {
        usable = ::mkdir(folder.c_str(), 0755) == 0;
    }
    if (!usable) {
        KLOG_ERROR("invalid file path:{}", full);
        m_lastExportRes = MakeFileError;
        if (m_onMakeDone) {
            m_onMakeDone();
        }
        return;
    }
    m_makeCompleted = false;
    if (m_proxy) {
        m_proxy->SetMovieParam(QMA_MPARAM_WIDTH, config.width, 0, nullptr, false);
        RequestFrame();
        m_proxy->SetMovieParam(QMA_MPARAM_HEIGHT, config.height, 0, nullptr, false);
        RequestFrame();
        m_proxy->SetMovieParam(QMA_MPARAM_BITRATE_LEVEL, config.quality, 0, nullptr, false);
        RequestFrame();
        m_proxy->GetMovieParam(QMA_MPARAM_FRAME_DUR, &m_savedFrameDuration, &m_savedFrameBase, nullptr);
        m_proxy->SetMovieParam(QMA_MPARAM_FRAME_DUR, config.fpsNum, static_cast<long long>(config.fpsDen) * 1000000,
                               nullptr, false);
        RequestFrame();
        m_proxy->SetMovieParam(QMA_MPARAM_CODEC, config.codec, 0, nullptr, false);
        RequestFrame();
        m_proxy->SetMovieParam(QMA_MPARAM_CHANNELS, 2, 0, nullptr, false);
        RequestFrame();
        m_proxy->SetMoviePos(0);
        RequestFrame();
        m_proxy->StartMake(full);
    }
    m_state = Making;
    if (m_onStateChange) {
        m_onStateChange(Making);
    }
}

// ---------------------------------------------------------------- movie parameters

int QmEngine::SetMovieParam(int id, int value, long long llValue, void* data)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    if (id == QMA_MPARAM_UNDO_BEGIN) {
        m_undoRestoring = true;
    } else if (id == QMA_MPARAM_REDO_BEGIN) {
        m_redoRestoring = true;
    }
    int rc = m_proxy->SetMovieParam(id, value, llValue, data, MovieParamRoute(id) == ParamRoute::Worker);
    if (id == QMA_MPARAM_UNDO_END) {
        m_undoRestoring = false;
    } else if (id == QMA_MPARAM_REDO_END) {
        m_redoRestoring = false;
    }
    if (id < QMA_MPARAM_UNDO_BEGIN || id > QMA_MPARAM_REDO_END) {
        RequestFrame();
    }
    return rc;
}

int QmEngine::GetMovieParam(int id, int* value, long long* llValue, void* data)
{
    return m_proxy ? m_proxy->GetMovieParam(id, value, llValue, data) : QMA_ERR_FAILED;
}

int QmEngine::SetMovieSize(float ratio, int height)
{
    const float product = static_cast<float>(height) * ratio;
    KLOG_INFO("Set movie size, width {}, height {}, aspect ratio {}", product, height, ratio);
    m_aspectRatio = ratio;
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    int rc = m_proxy->SetMovieParam(QMA_MPARAM_MOVIE_SIZE, static_cast<int>(product), height, nullptr, false);
    RequestFrame();
    m_proxy->RequestUpdateView();
    return rc;
}

int QmEngine::SetPreviewSize(float ratio, int height)
{
    KLOG_INFO("Set preview size, height {}, aspect ratio {}", height, ratio);
    return m_proxy ? m_proxy->SetPreviewSize(ratio, height) : QMA_ERR_FAILED;
}

void QmEngine::PostPreviewSize(float ratio, int height)
{
    KLOG_INFO("Post preview size, height {}, aspect ratio {}", height, ratio);
    m_aspectRatio = ratio;
    if (m_proxy) {
        m_proxy->PostPreviewSize(ratio, height);
    }
}

int QmEngine::MuteMovie(bool mute)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    int rc = m_proxy->SetMovieParam(QMA_MPARAM_HOST_FLAG, mute ? 1 : 0, 0, nullptr, false);
    RequestFrame();
    return rc;
}

bool QmEngine::IsMovieMuted()
{
    int value = 0;
    return m_proxy && m_proxy->GetMovieParam(QMA_MPARAM_HOST_FLAG, &value, nullptr, nullptr) == 0 && value != 0;
}

// ---------------------------------------------------------------- tracks

void* QmEngine::CreateTrack(int index) { return m_proxy ? m_proxy->CreateTrack(index) : nullptr; }

int QmEngine::RemoveTrack(void* track) { return m_proxy ? m_proxy->RemoveTrack(track) : QMA_ERR_FAILED; }

int QmEngine::ReIndexTrack(void* track, int index)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    int rc = m_proxy->SetMovieParam(QMA_MPARAM_TRACK_INDEX, index, 0, track, false);
    RequestFrame();
    return rc;
}

int QmEngine::MuteTrack(void* track, bool mute)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    int rc = m_proxy->SetMovieParam(QMA_MPARAM_TRACK_AUDIO, mute ? 1 : 0, 0, track, false);
    RequestFrame();
    return rc;
}

bool QmEngine::IsTrackMuted(void* track)
{
    int value = 0;
    return m_proxy && m_proxy->GetMovieParam(QMA_MPARAM_TRACK_AUDIO, &value, nullptr, track) == 0 && value != 0;
}

// ---------------------------------------------------------------- items

void* QmEngine::AddMedia(void* track, const char* path, QMA_ITEM type, long long time)
{
    if (!m_proxy) {
        return nullptr;
    }
    StopIfBusy();
    void* item = m_proxy->AddMedia(track, path, type, time);
    RequestFrame();
    return item;
}

void QmEngine::RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long time,
                               std::function<void(void* item)> done)
{
    if (!m_proxy) {
        done(nullptr);
        return;
    }
    StopIfBusy();
    m_proxy->RequestAddMedia(track, path, type, time, [this, done = std::move(done)](void* item) {
        done(item);
        if (item) {
            RequestFrame();
        }
    });
}

int QmEngine::RemoveMedia(void* item)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    std::lock_guard<std::mutex> lock(m_editMutex);
    int rc = m_proxy->RemoveMedia(item);
    RequestFrame();
    return rc;
}

int QmEngine::MoveMedia(void* item, void* track, long long time)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    std::lock_guard<std::mutex> lock(m_editMutex);
    int rc = m_proxy->MovMovieItem(item, track, time);
    RequestFrame();
    return rc;
}

int QmEngine::MoveMedias(qmaItemMoving* moves, int count)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    std::lock_guard<std::mutex> lock(m_editMutex);
    int rc = m_proxy->MoveMedias(moves, count, 0);
    RequestFrame();
    return rc;
}

int QmEngine::SplitMedia(void* item, long long time, int mode, void** outItem)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    std::lock_guard<std::mutex> lock(m_editMutex);
    return m_proxy->CutMovieItem(item, time, mode, outItem);
}

int QmEngine::CopyMedia(void* item, int trackIndex, long long time, void** outItem)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    void* slot = item;
    int rc = m_proxy->SetMovieParam(QMA_MPARAM_COPY_ITEM, trackIndex, time, &slot, true);
    RequestFrame();
    if (rc != 0) {
        return rc;
    }
    if (outItem) {
        *outItem = slot;
    }
    return 0;
}

int QmEngine::StayMedia(void* item, long long time, long long duration, void** outStill, void** outRight)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    if (time <= 0) {
        return QMA_ERR_POINTER;
    }
    {
        std::lock_guard<std::mutex> lock(m_editMutex);
        int rc = m_proxy->CutMovieItem(item, time, 0, outRight);
        if (rc != 0) {
            return rc;
        }
    }
    if (!outRight || !*outRight) {
        return QMA_ERR_FAILED;
    }
    int rc = m_proxy->SetMediaParam(item, QMA_IPARAM_HOLD_FRAME, static_cast<int>(duration), time, outStill, false);
    RequestFrame();
    return rc;
}

int QmEngine::Upend(void* item, bool reverse)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    return m_proxy->SetMediaParam(item, QMA_IPARAM_UPEND, reverse ? 1 : 0, 0, nullptr, false);
}

int QmEngine::MuteMedia(void* item, bool mute)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    StopIfBusy();
    int kind = 0;
    if (m_proxy->GetMediaParam(item, QMA_IPARAM_KIND, &kind, nullptr, nullptr, false) != 0) {
        return QMA_ERR_POINTER;
    }
    int rc = QMA_ERR_POINTER;
    if (kind == QMA_ITEM_AUDIO) {
        rc = m_proxy->SetMediaParam(item, QMA_IPARAM_MUTE, mute ? 1 : 0, 0, nullptr, false);
    } else if (kind == QMA_ITEM_VIDEO) {
        rc = m_proxy->SetMediaParam(item, QMA_IPARAM_VIDEO_SOUND, mute ? 0 : 1, 0, nullptr, false);
    }
    if (rc == 0) {
        RequestFrame();
    }
    return rc;
}

void* QmEngine::DetachAudio(void* item, void* track)
{
    if (!m_proxy) {
        return nullptr;
    }
    StopIfBusy();
    if (!track) {
        m_proxy->SetMediaParam(item, QMA_IPARAM_DETACH_AUDIO, 0, 0, nullptr, false);
        RequestFrame();
        return nullptr;
    }
    void* slot = track;
    int rc = m_proxy->SetMediaParam(item, QMA_IPARAM_DETACH_AUDIO, 0, 0, &slot, false);
    RequestFrame();
    if (rc != 0 || !slot || slot == track) {
        return nullptr;
    }
    for (int id : {QMA_IPARAM_MOVIE_POS, QMA_IPARAM_MEDIA_POS, QMA_IPARAM_MEDIA_END}) {
        long long value = 0;
        if (m_proxy->GetMediaParam(item, id, nullptr, &value, nullptr, false) == 0) {
            m_proxy->SetMediaParam(slot, id, 0, value, nullptr, false);
        }
        RequestFrame();
    }
    return slot;
}

int QmEngine::FillThumbData(void* item, long long from, long long to, int step, qmaVideoData* data)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    std::lock_guard<std::mutex> lock(m_editMutex);
    data->nPixFmt = 2;
    return m_proxy->FillThumbData(item, from, to, step, data);
}

int QmEngine::SetMediaParam(void* item, int id, int value, long long llValue, void* data)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    const ParamRoute route = MediaParamRoute(id);
    if (route == ParamRoute::View) {
        int rc = m_proxy->SetMediaParam(item, id, value, llValue, data, false);
        // A refused value changes nothing on screen: report it as it is.
        if (rc != 0 || m_undoRestoring || m_redoRestoring) {
            return rc;
        }
        const long long pos = m_proxy->GetMoviePos();
        long long in = 0;
        long long out = -1;
        m_proxy->GetMediaParam(item, QMA_IPARAM_MOVIE_POS, nullptr, &in, nullptr, false);
        m_proxy->GetMediaParam(item, QMA_IPARAM_MOVIE_END, nullptr, &out, nullptr, false);
        if (in <= pos && pos <= out) {
            return m_proxy->RequestUpdateView() ? 0 : QMA_ERR_FAILED;
        }
        return rc;
    }
    int rc = m_proxy->SetMediaParam(item, id, value, llValue, data, route == ParamRoute::Worker);
    if (rc == 0) {
        RequestFrame();
    }
    return rc;
}

int QmEngine::PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size)
{
    if (!m_proxy) {
        return QMA_ERR_FAILED;
    }
    if (MediaParamRoute(id) != ParamRoute::Worker) {
        return SetMediaParam(item, id, value, llValue, const_cast<void*>(data));
    }
    m_proxy->PostMediaParam(item, id, value, llValue, data, size);
    RequestFrame();
    return 0;
}

void QmEngine::FlushPostedWrites()
{
    if (m_proxy) {
        m_proxy->FlushPostedWrites();
    }
}

int QmEngine::GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker)
{
    return m_proxy ? m_proxy->GetMediaParam(item, id, value, llValue, data, onWorker) : QMA_ERR_FAILED;
}

bool QmEngine::IsUpended(void* item)
{
    if (!m_proxy) {
        return false;
    }
    int state = 0;
    const char* path = nullptr;
    if (m_proxy->GetMediaParam(item, QMA_IPARAM_UPEND, &state, nullptr, &path, false) != 0) {
        return false;
    }
    struct stat st {};
    return state > 0 && path && *path && ::stat(path, &st) == 0;
}

bool QmEngine::IsAudioMuted(void* item)
{
    if (!m_proxy) {
        return false;
    }
    int kind = 0;
    if (m_proxy->GetMediaParam(item, QMA_IPARAM_KIND, &kind, nullptr, nullptr, false) != 0) {
        return false;
    }
    int value = -1;
    if (kind == QMA_ITEM_VIDEO) {
        if (m_proxy->GetMediaParam(item, QMA_IPARAM_VIDEO_SOUND, &value, nullptr, nullptr, false) != 0 || value == -1) {
            return false;
        }
        return value <= 0;
    }
    if (kind == QMA_ITEM_AUDIO) {
        if (m_proxy->GetMediaParam(item, QMA_IPARAM_MUTE, &value, nullptr, nullptr, false) != 0 || value == -1) {
            return false;
        }
        return value > 0;
    }
    return false;
}

bool QmEngine::IsAudioDetached(void* item)
{
    int value = 0;
    return m_proxy && m_proxy->GetMediaParam(item, QMA_IPARAM_DETACH_AUDIO, &value, nullptr, nullptr, false) == 0 &&
           value != 0;
}

// ---------------------------------------------------------------- textures and registries

CanvasTexture QmEngine::TakeTexture() { return m_proxy ? m_proxy->TakeTexture() : CanvasTexture(); }

void QmEngine::ReleaseTexture()
{
    if (m_proxy) {
        m_proxy->ReleaseTexture();
    }
}

bool QmEngine::RequestNewTexture() { return m_proxy ? m_proxy->RequestNewTexture() : false; }

void QmEngine::RegisterCanvas(void* owner, VoidFn callback)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        first = m_canvasRegistry.empty();
    }
    // The state change waits for the worker's pass, which may be walking the
    // registry: never hold the registry lock across it.
    if (first && m_proxy) {
        m_proxy->SetState(CCanvasWorker::StateEdit);
    }
    std::lock_guard<std::mutex> lock(m_canvasMutex);
    m_canvasRegistry[owner] = std::move(callback);
}

void QmEngine::UnRegisterCanvas(void* owner)
{
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        m_canvasRegistry.erase(owner);
        empty = m_canvasRegistry.empty();
    }
    if (empty && m_proxy) {
        m_proxy->SetState(CCanvasWorker::StateIdle);
    }
}

void QmEngine::RegisterRedraw(void* owner, VoidFn callback) { m_redrawRegistry[owner] = std::move(callback); }

void QmEngine::UnRegisterRedraw(void* owner) { m_redrawRegistry.erase(owner); }

void QmEngine::NotifyTextureReady()
{
    if (m_timeline) {
        m_timeline->BufferClipVertex();
    }
    std::vector<VoidFn> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_canvasMutex);
        for (const auto& entry : m_canvasRegistry) {
            callbacks.push_back(entry.second);
        }
    }
    for (const auto& cb : callbacks) {
        if (cb) {
            cb();
        }
    }
}

// ---------------------------------------------------------------- events

void QmEngine::HandleEvent(void* user, qmaEventItem* event)
{
    if (user != static_cast<IEngineEventSink*>(this) || !event) {
        return;
    }
    switch (event->nEventID) {
    case QMA_EVENT_ITEM_CHANGED:
    case QMA_EVENT_ITEM_REMOVED:
    case QMA_EVENT_ITEM_UPDATED:
    case QMA_EVENT_CANVAS_CHANGED: RequestFrame(); break;
    case QMA_EVENT_MEDIA_READY:
        if (m_onClipThumb) {
            m_onClipThumb(event->pData);
        }
        RequestFrame();
        break;
    case QMA_EVENT_PLAY_POS:
        if (event->nValue < 0) {
            CNotifyManager::removeEventByID(QMA_EVENT_PLAY_POS);
        } else {
            RequestFrame();
        }
        break;
    case QMA_EVENT_UPEND_PROGRESS:
        if (m_onUpendProc) {
            m_onUpendProc(event->nValue);
        }
        break;
    case QMA_EVENT_UPEND_FAILED:
        if (m_onUpendFail) {
            m_onUpendFail();
        }
        break;
    case QMA_EVENT_MAKE_PROGRESS:
        if (m_state == Making && m_onMakeProc) {
            m_onMakeProc(event->llValue, event->nValue);
        }
        break;
    case kEventMakeDone: {
        if (event->nValue != -1) {
            break;
        }
        const auto res = static_cast<QmMakeRes>(static_cast<int>(event->llValue));
        KLOG_INFO("export result:{}", static_cast<int>(res));
        // The worker reports "quit" when the facade stops it after the engine
        // announced the end: the export stays a success then.
        if (!(m_makeCompleted && res == MakeQuit)) {
            m_lastExportRes = res;
        }
        if (res == MakeSucceeded || res == MakeQuit) {
            break;
        }
        EndMake(res);
        break;
    }
    case QMA_EVENT_MAKE_FINISHED:
        if (m_makeCompleted) {
            break;  // reported once per export
        }
        KLOG_INFO("Making movie completed");
        if (m_onMakeProc) {
            m_onMakeProc(GetMovieDur(), 100);
        }
        m_lastExportRes = MakeSucceeded;
        m_makeCompleted = true;
        EndMake(MakeSucceeded);
        break;
    default: break;
    }
}

}  // namespace qma
