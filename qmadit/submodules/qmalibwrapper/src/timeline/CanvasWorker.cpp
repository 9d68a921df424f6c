#include "CanvasWorker.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cassert>
#include <chrono>
#include <cstring>
#include <map>
#include <pthread.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "BGLContext.h"
#include "KivoLog.h"
#include "NotifyManager.h"
#include "dylib.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace qma {

namespace {

constexpr int kKindThumbs = 2;
constexpr int kKindCanvas = 3;
constexpr int kKindStill = 4;

std::atomic<int> g_bindTimeoutMs{3000};
std::atomic<int> g_opTimeoutMs{2000};

// The thread that holds the canvas texture, if any; posting, grabbing,
// stopping or changing the state from it would deadlock.
thread_local const CCanvasWorker* t_textureHolder = nullptr;

}  // namespace

const char* EX::SDKVersion() { return "2.4.1.58"; }

QmMakeRes CCanvasWorker::MapMakeCode(int32_t code)
{
    static const std::map<uint32_t, QmMakeRes> kMap = {
        {0x80000001u, MakeSucceeded},        {0x88888888u, MakeQuit},
        {0x84000100u, MakeVideoEncodeError}, {0x84000101u, MakeHardwareEncodeError},
        {0x84000102u, MakeEncodeStuck},      {0x84000103u, MakeEncodeCrash},
        {0x84000104u, MakeNoVideo},
    };
    auto it = kMap.find(static_cast<uint32_t>(code));
    return it == kMap.end() ? MakeFailed : it->second;
}

void CCanvasWorker::SetBindTimeoutMs(int ms) { g_bindTimeoutMs.store(ms > 0 ? ms : 3000); }

int CCanvasWorker::BindTimeoutMs() { return g_bindTimeoutMs.load(); }

void CCanvasWorker::SetOpTimeoutMs(int ms) { g_opTimeoutMs.store(ms > 0 ? ms : 2000); }

CCanvasWorker::CCanvasWorker(ICanvasOwner* owner, QObject* parent) : QThread(parent), m_engine(owner)
{
    m_canvasData = new qmaVideoData();
    m_grabData = new qmaVideoData();
    std::memset(m_canvasData, 0, sizeof(qmaVideoData));
    std::memset(m_grabData, 0, sizeof(qmaVideoData));
}

CCanvasWorker::~CCanvasWorker()
{
    m_quit.store(true);
    quit();
    wait();
    delete m_canvasData;
    delete m_grabData;
    delete[] m_grabImage.exchange(nullptr);
}

void CCanvasWorker::AssertNoTextureHeld() const
{
    assert(t_textureHolder != this && "release the canvas texture before posting, grabbing or stopping");
}

// ---------------------------------------------------------------- binding

bool CCanvasWorker::InitEngine()
{
    m_glContext = new BGLContext();
    if (!m_glContext->CreateContext()) {
        return false;
    }
    if (!m_glContext->LockContext()) {
        return false;
    }
    try {
        m_library.reset(new dylib("", "qmaCore", true));
    } catch (const std::exception& e) {
        KLOG_INFO("failed to open qmacore: {}", e.what());
        m_library.reset();
        return false;
    }
    auto* table = new qmaEngineTable();
    std::memset(table, 0, sizeof(*table));
    qmaCreateEngine_t create = nullptr;
    try {
        create = reinterpret_cast<qmaCreateEngine_t>(m_library->get_symbol("qmaCreateEngine"));
    } catch (const std::exception&) {
        KLOG_INFO("failed to resolve function qmaCreateEngine");
        delete table;
        return false;
    }
    int rc = create(table);
    if (rc != 0) {
        KLOG_INFO("failed to init engine");
        if (rc == QMA_ERR_OPENGL) {
            m_engineStatus.store(3);
        }
        delete table;
        return false;
    }
    m_table.store(table);
    return true;
}

bool CCanvasWorker::Init()
{
    AssertNoTextureHeld();
    std::unique_lock<std::mutex> lock(m_initMutex);
    const auto timeout = std::chrono::milliseconds(g_bindTimeoutMs.load());
    if (!m_initCond.wait_for(lock, timeout, [this] { return m_initDone.load(); })) {
        KLOG_INFO("canvas worker timeout for init engine");
        // A binding that ends later is destroyed by the worker, not kept.
        m_initAbandoned = true;
        m_initOk = false;
        return false;
    }
    return m_initOk;
}

void CCanvasWorker::UninitEngine()
{
    qmaEngineTable* table = m_table.exchange(nullptr);
    if (table && m_library) {
        try {
            auto destroy = reinterpret_cast<qmaDestroyEngine_t>(m_library->get_symbol("qmaDestroyEngine"));
            destroy(table);
        } catch (const std::exception&) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_initMutex);
        m_initOk = false;
    }
    delete table;
    if (m_readFbo && m_glContext && m_glContext->Context() && QOpenGLContext::currentContext()) {
        QOpenGLContext::currentContext()->extraFunctions()->glDeleteFramebuffers(1, &m_readFbo);
        m_readFbo = 0;
    }
    delete m_glContext;
    m_glContext = nullptr;
    m_library.reset();
}

// ---------------------------------------------------------------- the loop

void CCanvasWorker::run()
{
    bool ok = InitEngine();
    bool keep = false;
    {
        std::lock_guard<std::mutex> lock(m_initMutex);
        keep = ok && !m_initAbandoned;
        m_initOk = keep;
        m_initDone.store(true);
    }
    m_initCond.notify_all();
    if (ok && !keep) {
        // Init gave up waiting: nobody will use this engine.
        UninitEngine();
    }
    if (keep) {
        qmaEngineTable* t = m_table.load();
        t->qma_SetMovieParam(t->hEngine, QMA_MPARAM_HOST_FLAG, 0, 0, nullptr);
        char empty[1] = {0};
        t->qma_SetMovieParam(t->hEngine, QMA_MPARAM_MEDIA_ROOT, 0, 0, empty);
    }
    pthread_setname_np(pthread_self(), "CCanvasWorker");

    while (!m_quit.load()) {
        bool makePass = false;
        WorkerState after;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            qmaEngineTable* t = m_table.load();
            if (t) {
                ApplyPostedWrites(t);
                ServeAddRequests(t);
                ServePostedPlay();
            }
            switch (m_state) {
            case StateEdit:
                OnEdit(t);
                ServeImageRequest();
                break;
            case StatePlay: OnPlay(t); break;
            case StateMake:
                OnMake(t);
                makePass = true;
                break;
            case StatePending: OnPending(t); break;
            case StateGetImage: OnGetImage(t); break;
            default: break;
            }
            after = m_state;
        }
        ICanvasOwner* owner = m_engine.load();
        if (owner && m_playClock >= 0 && (after == StatePlay || after == StateMake)) {
            owner->UpdatePlayPos(m_playClock);
        }
        if (!makePass) {
            QThread::msleep(1);
        }
    }
    ImageDone unserved;
    {
        std::lock_guard<std::mutex> lock(m_grabMutex);
        unserved.swap(m_requestDone);
    }
    if (unserved)
        unserved(nullptr, 0, 0);
    std::vector<AddRequest> adds;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        adds.swap(m_addRequests);
    }
    for (AddRequest& add : adds)
        add.done(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_textureMutex);
        av_frame_free(&m_canvasFrame);
    }
    {
        // Their items go with the engine.
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.clear();
    }
    UninitEngine();
}

void CCanvasWorker::SetStateLocked(WorkerState state)
{
    if (m_inFlight > 0) {
        m_savedState = state;
    } else {
        m_state = state;
    }
}

void CCanvasWorker::OnEdit(qmaEngineTable* t)
{
    if (!t) {
        return;
    }
    long long pos = t->qma_GetMoviePos(t->hEngine);
    if (m_newTexture.load() || !m_canvasValid || pos != m_lastCanvasPos) {
        GenAndUpdateCanvas(pos);
    }
}

void CCanvasWorker::OnPlay(qmaEngineTable* t)
{
    if (!t) {
        return;
    }
    StartEnginePlay(t);
    m_playClock = -1;
    t->qma_GetMovieParam(t->hEngine, QMA_MPARAM_PLAY_TIME, nullptr, &m_playClock, nullptr);
    if (m_playClock >= 0) {
        GenAndUpdateCanvas(m_playClock);
    }
}

bool CCanvasWorker::StartEnginePlay(qmaEngineTable* t)
{
    if (m_playing.load()) {
        return true;
    }
    if (t->qma_Play(t->hEngine) != 0) {
        t->qma_Stop(t->hEngine);
        m_state = StateEdit;
        m_playStarted.notify_all();
        return false;
    }
    m_playing.store(true);
    m_playStarted.notify_all();
    return true;
}

void CCanvasWorker::OnMake(qmaEngineTable* t)
{
    if (m_stopRequested.load() || !t) {
        return;
    }
    if (!m_makeStarted.load()) {
        m_makeCode = t->qma_Make(t->hEngine, m_makePath.c_str());
        if (m_makeCode != 0) {
            FinishMake();
            return;
        }
        m_makeStarted.store(true);
    }
    m_makeCode = t->qma_SetMovieParam(t->hEngine, QMA_MPARAM_MAKE_STEP, 0, 0, nullptr);
    if (m_makeCode != 0) {
        FinishMake();
    }
}

void CCanvasWorker::FinishMake()
{
    qmaEngineTable* t = m_table.load();
    if (t) {
        t->qma_Stop(t->hEngine);
    }
    SetStateLocked(StateEdit);
    m_makeStarted.store(false);
    m_stopRequested.store(false);
    ReviewMakeRes();
    ICanvasOwner* owner = m_engine.load();
    if (owner) {
        qmaEventItem ev{};
        ev.nEventID = kEventMakeDone;
        ev.nValue = -1;
        ev.llValue = m_makeRes.load();
        ev.pData = nullptr;
        ev.nDelay = 0;
        CNotifyManager::notifyEvent(owner->EventSink(), &ev, false);
    }
}

void CCanvasWorker::ReviewMakeRes() { m_makeRes.store(MapMakeCode(m_makeCode)); }

void CCanvasWorker::OnPending(qmaEngineTable* t)
{
    if (!t || m_opDone.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_opMutex);
    if (!m_opPosted || m_opDone.load()) {
        return;
    }
    ExecuteOp(t);
    m_opPosted = false;
    m_opDone.store(true);
    m_opCond.notify_one();
}

void CCanvasWorker::ExecuteOp(qmaEngineTable* t)
{
    void* h = t->hEngine;
    switch (m_op) {
    case OpSetMovieParam: m_opResult = t->qma_SetMovieParam(h, m_opId, m_opInt, m_opLong, m_opPtr); break;
    case OpSetMediaParam: m_opResult = t->qma_SetMediaParam(m_opItem, m_opId, m_opInt, m_opLong, m_opPtr); break;
    case OpGetMediaParam: m_opResult = t->qma_GetMediaParam(m_opItem, m_opId, m_opIntOut, m_opLongOut, m_opPtr); break;
    case OpCreateTrack: m_opTrack = t->qma_CreateTrack(h, m_opTrackId); break;
    case OpAddMedia: m_opItem = t->qma_AddMedia(h, m_opTrack, m_opPath, m_opItemType, m_opPos); break;
    case OpRemoveTrack: m_opResult = t->qma_RemoveTrack(h, m_opTrack); break;
    case OpRemoveMedia: m_opResult = t->qma_DelMovieItem(h, m_opItem); break;
    case OpMovMovieItem: m_opResult = t->qma_MovMovieItem(h, m_opItem, m_opTrack, m_opPos); break;
    case OpMoveMedias: m_opResult = t->qma_MovMovieItems(h, m_opMoves, m_opCount, m_opFlag); break;
    case OpCutMovieItem: m_opResult = t->qma_CutMovieItem(h, m_opItem, m_opPos, m_opFlag, m_opItemOut); break;
    case OpUpdateView: GenAndUpdateCanvas(t->qma_GetMoviePos(h)); break;
    case OpFlushWrites: m_opResult = 0; break;  // the pass made the queued writes first
    default: m_opResult = QMA_ERR_FAILED; break;
    }
}

// ---------------------------------------------------------------- posting

namespace {

// Saves the state and marks a request in flight; restores on destruction.
class InFlight {
public:
    InFlight(std::mutex& m, int& inFlight, CCanvasWorker::WorkerState& state, CCanvasWorker::WorkerState& saved,
             CCanvasWorker::WorkerState pending)
        : m_mutex(m), m_inFlight(inFlight), m_state(state), m_saved(saved)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_saved = m_state;
        m_state = pending;
        ++m_inFlight;
    }
    ~InFlight()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_inFlight;
        m_state = m_saved;
    }

private:
    std::mutex& m_mutex;
    int& m_inFlight;
    CCanvasWorker::WorkerState& m_state;
    CCanvasWorker::WorkerState& m_saved;
};

}  // namespace

#define CANVAS_POST(OPCODE, FAIL, STORE, RESULT)                                                                       \
    do {                                                                                                               \
        AssertNoTextureHeld();                                                                                         \
        InFlight inFlight(m_stateMutex, m_inFlight, m_state, m_savedState, StatePending);                              \
        std::unique_lock<std::mutex> opLock(m_opMutex);                                                                \
        m_op = OPCODE;                                                                                                 \
        STORE;                                                                                                         \
        m_opDone.store(false);                                                                                         \
        m_opPosted = true;                                                                                             \
        const auto timeout = std::chrono::milliseconds(g_opTimeoutMs.load());                                          \
        bool done = m_opCond.wait_for(opLock, timeout, [this] { return m_opDone.load(); });                            \
        if (!done) {                                                                                                   \
            KLOG_INFO("canvas worker timeout for op: {}", static_cast<int>(OPCODE));                                   \
            m_opPosted = false;                                                                                        \
            m_opDone.store(false);                                                                                     \
            return FAIL;                                                                                               \
        }                                                                                                              \
        auto result = RESULT;                                                                                          \
        m_opDone.store(false);                                                                                         \
        m_op = OpNone;                                                                                                 \
        return result;                                                                                                 \
    } while (0)

bool CCanvasWorker::RequestUpdateView()
{
    AssertNoTextureHeld();
    if (!m_table.load()) {
        return true;
    }
    auto post = [this]() -> bool { CANVAS_POST(OpUpdateView, true, (void)0, true); };
    post();
    return true;
}

int CCanvasWorker::SetMovieParam(int id, int value, long long llValue, void* data, bool onWorker)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return QMA_ERR_FAILED;
    }
    if (!onWorker) {
        return t->qma_SetMovieParam(t->hEngine, id, value, llValue, data);
    }
    CANVAS_POST(OpSetMovieParam, QMA_ERR_FAILED, (m_opId = id, m_opInt = value, m_opLong = llValue, m_opPtr = data),
                m_opResult);
}

int CCanvasWorker::SetMediaParam(void* item, int id, int value, long long llValue, void* data, bool onWorker)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return QMA_ERR_FAILED;
    }
    if (!onWorker) {
        return t->qma_SetMediaParam(item, id, value, llValue, data);
    }
    CANVAS_POST(OpSetMediaParam, QMA_ERR_FAILED,
                (m_opItem = item, m_opId = id, m_opInt = value, m_opLong = llValue, m_opPtr = data), m_opResult);
}

void CCanvasWorker::PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    PostedWrite write{item, id, value, llValue, bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()};
    std::lock_guard<std::mutex> lock(m_postedMutex);
    ++m_postedGeneration;
    for (PostedWrite& w : m_posted) {
        if (w.item == item && w.id == id) {
            w = std::move(write);
            return;
        }
    }
    m_posted.push_back(std::move(write));
}

uint64_t CCanvasWorker::PostedGeneration()
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    return m_postedGeneration;
}

void CCanvasWorker::FlushPostedWrites()
{
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        if (m_posted.empty() || !m_table.load()) {
            return;
        }
    }
    auto post = [this]() -> int { CANVAS_POST(OpFlushWrites, QMA_ERR_FAILED, (void)0, m_opResult); };
    post();
}

void CCanvasWorker::ApplyPostedWrites(qmaEngineTable* t)
{
    std::vector<PostedWrite> writes;
    bool size = false;
    float ratio = 0.f;
    int height = 0;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        generation = m_postedGeneration;
        writes.swap(m_posted);
        std::swap(size, m_sizePosted);
        ratio = m_postedRatio;
        height = m_postedHeight;
    }
    if (size) {
        ApplyPreviewSize(t, ratio, height);
        // An export keeps the picture size it was started with (Make sets it
        // without posting, so a size posted before may only now be made).
        if (m_state != StateMake) {
            const int width = static_cast<int>(static_cast<float>(height) * ratio);
            t->qma_SetMovieParam(t->hEngine, QMA_MPARAM_MOVIE_SIZE, width, height, nullptr);
        }
        m_newTexture.store(true);
    }
    for (PostedWrite& w : writes) {
        const int rc =
            t->qma_SetMediaParam(w.item, w.id, w.value, w.llValue, w.data.empty() ? nullptr : w.data.data());
        if (rc != 0) {
            KLOG_WARN("queued write of parameter {:#x} failed: {:#x}", w.id, static_cast<uint32_t>(rc));
        }
    }
    m_appliedGeneration.store(generation);
}

void CCanvasWorker::RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long pos, AddDone done)
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_addRequests.push_back(AddRequest{track, path ? path : "", type, pos, std::move(done)});
}

void CCanvasWorker::ServeAddRequests(qmaEngineTable* t)
{
    std::vector<AddRequest> adds;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        adds.swap(m_addRequests);
    }
    for (AddRequest& add : adds) {
        add.done(t->qma_AddMedia(t->hEngine, add.track, add.path.c_str(), add.type, add.pos));
    }
}

int CCanvasWorker::GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return QMA_ERR_FAILED;
    }
    if (!onWorker) {
        return t->qma_GetMediaParam(item, id, value, llValue, data);
    }
    CANVAS_POST(OpGetMediaParam, QMA_ERR_FAILED,
                (m_opItem = item, m_opId = id, m_opIntOut = value, m_opLongOut = llValue, m_opPtr = data), m_opResult);
}

void* CCanvasWorker::CreateTrack(int trackNum)
{
    if (!m_table.load()) {
        return nullptr;
    }
    CANVAS_POST(OpCreateTrack, static_cast<void*>(nullptr), (m_opTrackId = trackNum, m_opTrack = nullptr),
                std::exchange(m_opTrack, nullptr));
}

int CCanvasWorker::RemoveTrack(void* track)
{
    if (!m_table.load()) {
        return QMA_ERR_FAILED;
    }
    CANVAS_POST(OpRemoveTrack, QMA_ERR_FAILED, (m_opTrack = track), m_opResult);
}

void* CCanvasWorker::AddMedia(void* track, const char* path, QMA_ITEM type, long long pos)
{
    if (!m_table.load()) {
        return nullptr;
    }
    CANVAS_POST(OpAddMedia, static_cast<void*>(nullptr),
                (m_opTrack = track, m_opPath = path, m_opItemType = type, m_opPos = pos, m_opItem = nullptr),
                std::exchange(m_opItem, nullptr));
}

int CCanvasWorker::RemoveMedia(void* item)
{
    if (!m_table.load()) {
        return QMA_ERR_FAILED;
    }
    CANVAS_POST(OpRemoveMedia, QMA_ERR_FAILED, (m_opItem = item), m_opResult);
}

int CCanvasWorker::MovMovieItem(void* item, void* track, long long pos)
{
    if (!m_table.load()) {
        return QMA_ERR_FAILED;
    }
    CANVAS_POST(OpMovMovieItem, QMA_ERR_FAILED, (m_opItem = item, m_opTrack = track, m_opPos = pos), m_opResult);
}

int CCanvasWorker::MoveMedias(qmaItemMoving* moves, int count, int flag)
{
    if (!m_table.load()) {
        return QMA_ERR_FAILED;
    }
    CANVAS_POST(OpMoveMedias, QMA_ERR_FAILED, (m_opMoves = moves, m_opCount = count, m_opFlag = flag), m_opResult);
}

int CCanvasWorker::CutMovieItem(void* item, long long pos, int flag, void** newItem)
{
    if (!m_table.load()) {
        return QMA_ERR_FAILED;
    }
    CANVAS_POST(OpCutMovieItem, QMA_ERR_FAILED,
                (m_opItem = item, m_opPos = pos, m_opFlag = flag, m_opItemOut = newItem), m_opResult);
}

#undef CANVAS_POST

// ---------------------------------------------------------------- direct calls

int CCanvasWorker::SetNotify(void* user, qmaNotifyCallback notify, qmaFileCallback file)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return QMA_ERR_FAILED;
    }
    return t->qma_SetNotify(t->hEngine, user, notify, file);
}

CCanvasWorker::WorkerState CCanvasWorker::SetState(WorkerState state)
{
    AssertNoTextureHeld();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    DropPostedPlay();
    WorkerState prev = m_state;
    SetStateLocked(state);
    return prev;
}

void CCanvasWorker::PostPlay()
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_playPosted = true;
}

void CCanvasWorker::DropPostedPlay()
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_playPosted = false;
}

void CCanvasWorker::ServePostedPlay()
{
    bool play = false;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        std::swap(play, m_playPosted);
    }
    if (play) {
        SetStateLocked(StatePlay);
    }
}

void CCanvasWorker::StartPostedPlay()
{
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        if (!m_playPosted) {
            return;
        }
    }
    AssertNoTextureHeld();
    std::unique_lock<std::mutex> lock(m_stateMutex);
    ServePostedPlay();
    // The engine's play starts on the worker, whose context is current.
    m_playStarted.wait_for(lock, std::chrono::milliseconds(g_opTimeoutMs.load()),
                           [this] { return m_state != StatePlay || m_playing.load(); });
}

CCanvasWorker::WorkerState CCanvasWorker::State()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_state;
}

int CCanvasWorker::GetMovieParam(int id, int* value, long long* llValue, void* data)
{
    qmaEngineTable* t = m_table.load();
    return t ? t->qma_GetMovieParam(t->hEngine, id, value, llValue, data) : QMA_ERR_FAILED;
}

long long CCanvasWorker::SetMoviePos(long long pos)
{
    qmaEngineTable* t = m_table.load();
    return t ? t->qma_SetMoviePos(t->hEngine, pos) : QMA_ERR_FAILED;
}

long long CCanvasWorker::GetMoviePos()
{
    qmaEngineTable* t = m_table.load();
    return t ? t->qma_GetMoviePos(t->hEngine) : 0;
}

long long CCanvasWorker::GetMovieDur()
{
    qmaEngineTable* t = m_table.load();
    return t ? t->qma_GetMovieDur(t->hEngine) : 0;
}

int CCanvasWorker::FillThumbData(void* item, long long start, long long end, int step, qmaVideoData* data)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return QMA_ERR_FAILED;
    }
    data->nMode = kKindThumbs;
    return t->qma_FillThumbData(item, start, end, step, data);
}

// ---------------------------------------------------------------- canvas

int CCanvasWorker::SetPreviewSize(float ratio, int height)
{
    if (!m_engine.load()) {
        return QMA_ERR_FAILED;
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    {
        // This size is newer than one posted before.
        std::lock_guard<std::mutex> posted(m_postedMutex);
        m_sizePosted = false;
    }
    return ApplyPreviewSize(m_table.load(), ratio, height);
}

void CCanvasWorker::PostPreviewSize(float ratio, int height)
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    ++m_postedGeneration;
    m_sizePosted = true;
    m_postedRatio = ratio;
    m_postedHeight = height;
}

int CCanvasWorker::ApplyPreviewSize(qmaEngineTable* t, float ratio, int height)
{
    const float product = static_cast<float>(height) * ratio;
    const int width = static_cast<int>(product);
    for (qmaVideoData* d : {m_canvasData, m_grabData}) {
        d->nWidth = width;
        d->nHeight = height;
        d->nPosX = 0;
        d->nPosY = 0;
        d->nPosW = width;
        d->nPosH = height;
    }
    if (!t) {
        return QMA_ERR_FAILED;
    }
    return t->qma_SetMovieParam(t->hEngine, QMA_MPARAM_PREVW_SIZE, width, height, nullptr);
}

int CCanvasWorker::FillCanvas(long long pos, uint32_t* texture, int* width, int* height)
{
    qmaEngineTable* t = m_table.load();
    if (pos < 0) {
        pos = m_state == StatePlay ? m_playClock : (t ? t->qma_GetMoviePos(t->hEngine) : 0);
    }
    m_canvasData->llTime = pos;
    *width = m_canvasData->nWidth;
    *height = m_canvasData->nHeight;
    if (!t) {
        return QMA_ERR_FAILED;
    }
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    GLenum err = gl->glGetError();
    if (err != GL_NO_ERROR) {
        KLOG_INFO("CWidgetRender::rendData fail, GL_ERR_CODE:{}", err);
    }
    m_canvasData->nMode = kKindCanvas;
    int rc = t->qma_FillVideoData(t->hEngine, m_canvasData);
    if (rc == 0) {
        *texture = m_canvasData->nTexture;
        return 0;
    }
    KLOG_INFO("FillVideoData failed:{}, video time:{}", rc, static_cast<long long>(m_canvasData->llTime));
    return rc;
}

bool CCanvasWorker::ReadBack(uint32_t texture, int width, int height, unsigned format, void* dst)
{
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    GLint previous = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    if (texture != 0) {
        // Read the rendered texture through a frame buffer of our own, so the
        // read-back does not depend on what the engine left bound.
        if (!m_readFbo) {
            gl->glGenFramebuffers(1, &m_readFbo);
        }
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, dst);
    if (texture != 0) {
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    return gl->glGetError() == GL_NO_ERROR;
}

void CCanvasWorker::GenAndUpdateCanvas(long long pos)
{
    m_lastCanvasPos = pos;
    uint32_t texture = 0;
    int width = 0;
    int height = 0;
    m_canvasValid = FillCanvas(pos, &texture, &width, &height) == 0;
    if (!m_canvasValid || width <= 0 || height <= 0) {
        return;
    }
    // The preview may hold the frame while it draws: the wait is counted.
    const auto waitStart = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_textureMutex);
    const uint64_t waited = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - waitStart).count());
    m_textureWaitCount.fetch_add(1);
    m_textureWaitNs.fetch_add(waited);
    if (waited > m_textureWaitMaxNs.load()) {
        m_textureWaitMaxNs.store(waited);
    }
    m_canvasTexture = texture;
    if (!m_canvasFrame || m_canvasFrame->width != width || m_canvasFrame->height != height) {
        av_frame_free(&m_canvasFrame);
        m_canvasFrame = av_frame_alloc();
        if (!m_canvasFrame) {
            return;
        }
        m_canvasFrame->format = AV_PIX_FMT_RGBA;
        m_canvasFrame->width = width;
        m_canvasFrame->height = height;
        if (av_frame_get_buffer(m_canvasFrame, 32) < 0) {
            av_frame_free(&m_canvasFrame);
            return;
        }
    }
    ReadBack(texture, width, height, GL_RGBA, m_canvasFrame->data[0]);
    ICanvasOwner* owner = m_engine.load();
    if (owner) {
        owner->NotifyTextureReady();
    }
    m_newTexture.store(false);
}

CCanvasWorker::TextureWaitStats CCanvasWorker::TextureWait() const
{
    TextureWaitStats stats;
    stats.count = m_textureWaitCount.load();
    stats.totalNs = m_textureWaitNs.load();
    stats.maxNs = m_textureWaitMaxNs.load();
    return stats;
}

bool CCanvasWorker::RequestNewTexture() { return m_newTexture.exchange(true); }

CanvasTexture CCanvasWorker::TakeTexture()
{
    CanvasTexture out;
    if (!m_textureHeld) {
        m_textureMutex.lock();
        m_textureHeld = true;
        t_textureHolder = this;
    }
    if (!m_canvasFrame) {
        // Nothing rendered yet: hand out nothing and hold nothing.
        m_textureHeld = false;
        t_textureHolder = nullptr;
        m_textureMutex.unlock();
        return out;
    }
    out.texture = m_canvasTexture;
    out.pixels = m_canvasFrame->data[0];
    out.width = m_canvasFrame->width;
    out.height = m_canvasFrame->height;
    return out;
}

void CCanvasWorker::ReleaseTexture()
{
    if (m_textureHeld) {
        m_textureHeld = false;
        t_textureHolder = nullptr;
        m_textureMutex.unlock();
    }
}

// ---------------------------------------------------------------- still images

uint8_t* CCanvasWorker::GetMovieImage(long long pos, int* width, int* height)
{
    AssertNoTextureHeld();
    const uint64_t after = PostedGeneration();
    InFlight inFlight(m_stateMutex, m_inFlight, m_state, m_savedState, StateGetImage);
    uint8_t* image = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_grabMutex);
        m_grabPos = pos;
        m_grabAfter = after;
        ++m_grabTicket;
        const uint64_t ticket = m_grabTicket;
        if (!m_grabCond.wait_for(lock, std::chrono::seconds(1),
                                 [&] { return m_grabImage.load() && m_grabServed == ticket; })) {
            KLOG_INFO("canvas worker timeout for getimage");
            // Withdraw: a late image for this request is dropped by the worker.
            m_grabPos = -1;
            delete[] m_grabImage.exchange(nullptr);
        } else {
            image = m_grabImage.exchange(nullptr);
            *width = m_grabWidth;
            *height = m_grabHeight;
        }
    }
    return image;
}

void CCanvasWorker::OnGetImage(qmaEngineTable* t)
{
    if (!t) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_grabMutex);
    // A grab waits for a pass that has made the writes queued before it.
    if (m_grabPos < 0 || m_grabImage.load() || m_appliedGeneration.load() < m_grabAfter) {
        return;
    }
    int w = 0;
    int h = 0;
    uint8_t* image = DoGetImage(m_grabPos, &w, &h);
    m_grabPos = -1;
    if (!image) {
        return;
    }
    m_grabWidth = w;
    m_grabHeight = h;
    m_grabServed = m_grabTicket;
    m_grabImage.store(image);
    lock.unlock();
    m_grabCond.notify_one();
}

void CCanvasWorker::RequestMovieImage(long long pos, ImageDone done)
{
    ImageDone replaced;
    const uint64_t after = PostedGeneration();
    {
        std::lock_guard<std::mutex> lock(m_grabMutex);
        replaced.swap(m_requestDone);
        m_requestDone = std::move(done);
        m_requestPos = pos;
        m_requestAfter = after;
    }
    if (replaced)
        replaced(nullptr, 0, 0);
}

void CCanvasWorker::ServeImageRequest()
{
    ImageDone done;
    long long pos = -1;
    {
        std::lock_guard<std::mutex> lock(m_grabMutex);
        if (!m_requestDone || m_appliedGeneration.load() < m_requestAfter)
            return;
        done.swap(m_requestDone);
        pos = m_requestPos;
    }
    int w = 0;
    int h = 0;
    uint8_t* image = DoGetImage(pos, &w, &h);
    done(image, image ? w : 0, image ? h : 0);
}

uint8_t* CCanvasWorker::DoGetImage(long long pos, int* width, int* height)
{
    qmaEngineTable* t = m_table.load();
    if (!t) {
        return nullptr;
    }
    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    GLenum err = gl->glGetError();
    if (err != GL_NO_ERROR) {
        KLOG_INFO("CWidgetRender::rendData fail, GL_ERR_CODE:{}", err);
        return nullptr;
    }
    if (pos < 0) {
        pos = t->qma_GetMoviePos(t->hEngine);
    }
    m_grabData->llTime = pos;
    m_grabData->nMode = kKindStill;
    if (t->qma_FillVideoData(t->hEngine, m_grabData) != 0) {
        return nullptr;
    }
    const int w = m_grabData->nWidth;
    const int h = m_grabData->nHeight;
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    auto* buffer = new uint8_t[static_cast<size_t>(w) * h * 4];
    ReadBack(m_grabData->nTexture, w, h, GL_BGRA, buffer);
    *width = w;
    *height = h;
    return buffer;
}

// ---------------------------------------------------------------- stopping

void CCanvasWorker::Stop()
{
    AssertNoTextureHeld();
    m_stopRequested.store(true);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    DropPostedPlay();
    qmaEngineTable* t = m_table.load();
    if (m_state == StateMake) {
        m_makeCode = kMakeCodeStopped;
        FinishMake();
    } else if (m_state == StatePlay) {
        if (t) {
            t->qma_Stop(t->hEngine);
        }
        m_playing.store(false);
    }
    m_state = StateEdit;
    m_stopRequested.store(false);
}

void CCanvasWorker::StopPlay()
{
    // Called on the worker between passes (end of a play range); the state
    // lock is free then. A request in flight gets the new state on restore.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    qmaEngineTable* t = m_table.load();
    if (t) {
        t->qma_Stop(t->hEngine);
    }
    SetStateLocked(StateEdit);
    m_playing.store(false);
}

void CCanvasWorker::StopMake()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    FinishMake();
}

void CCanvasWorker::SetMakePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_makePath = path;
}

// ---------------------------------------------------------------- CMutexLock

CMutexLock::CMutexLock() = default;
CMutexLock::~CMutexLock() = default;

void CMutexLock::Lock()
{
    const auto self = static_cast<uint32_t>(pthread_self());
    m_mutex.lock();
    if (m_depth.fetch_add(1) == 0) {
        m_owner.store(self);
    }
}

void CMutexLock::Unlock()
{
    if (m_depth.fetch_sub(1) == 1) {
        m_owner.store(0);
    }
    m_mutex.unlock();
}

bool CMutexLock::IsLock() const { return m_depth.load() != 0; }

// ---------------------------------------------------------------- proxy

qmaEngineProxy::qmaEngineProxy(ICanvasOwner* owner) : m_owner(owner), m_worker(new CCanvasWorker(owner))
{
    m_worker->start(QThread::InheritPriority);
}

qmaEngineProxy::~qmaEngineProxy()
{
    m_worker->DetachOwner();
    delete m_worker;
}

bool qmaEngineProxy::Init() { return m_worker->Init(); }
void qmaEngineProxy::SetNotify(void* user, qmaNotifyCallback notify, qmaFileCallback file)
{
    m_worker->SetNotify(user, notify, file);
}
bool qmaEngineProxy::RequestUpdateView() { return m_worker->RequestUpdateView(); }
void qmaEngineProxy::SetState(int state) { m_worker->SetState(static_cast<CCanvasWorker::WorkerState>(state)); }
void qmaEngineProxy::StartPlay() { m_worker->PostPlay(); }
void qmaEngineProxy::StartPostedPlay() { m_worker->StartPostedPlay(); }
void qmaEngineProxy::StartMake(const std::string& path)
{
    m_worker->SetMakePath(path);
    m_worker->SetState(CCanvasWorker::StateMake);
}
void qmaEngineProxy::StopPlay() { m_worker->StopPlay(); }
void qmaEngineProxy::StopMake() { m_worker->StopMake(); }
void qmaEngineProxy::Stop() { m_worker->Stop(); }
bool qmaEngineProxy::RequestNewTexture() { return m_worker->RequestNewTexture(); }
CanvasTexture qmaEngineProxy::TakeTexture() { return m_worker->TakeTexture(); }
void qmaEngineProxy::ReleaseTexture() { m_worker->ReleaseTexture(); }
int qmaEngineProxy::LastError() const { return m_worker->LastError(); }
int qmaEngineProxy::SetMovieParam(int id, int value, long long llValue, void* data, bool onWorker)
{
    return m_worker->SetMovieParam(id, value, llValue, data, onWorker);
}
int qmaEngineProxy::SetMediaParam(void* item, int id, int value, long long llValue, void* data, bool onWorker)
{
    return m_worker->SetMediaParam(item, id, value, llValue, data, onWorker);
}
int qmaEngineProxy::GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker)
{
    return m_worker->GetMediaParam(item, id, value, llValue, data, onWorker);
}
void qmaEngineProxy::PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size)
{
    m_worker->PostMediaParam(item, id, value, llValue, data, size);
}
void qmaEngineProxy::FlushPostedWrites() { m_worker->FlushPostedWrites(); }
int qmaEngineProxy::GetMovieParam(int id, int* value, long long* llValue, void* data)
{
    return m_worker->GetMovieParam(id, value, llValue, data);
}
long long qmaEngineProxy::SetMoviePos(long long pos) { return m_worker->SetMoviePos(pos); }
long long qmaEngineProxy::GetMoviePos() { return m_worker->GetMoviePos(); }
long long qmaEngineProxy::GetMovieDur() { return m_worker->GetMovieDur(); }
void* qmaEngineProxy::CreateTrack(int trackNum) { return m_worker->CreateTrack(trackNum); }
int qmaEngineProxy::RemoveTrack(void* track) { return m_worker->RemoveTrack(track); }
void* qmaEngineProxy::AddMedia(void* track, const char* path, QMA_ITEM type, long long pos)
{
    return m_worker->AddMedia(track, path, type, pos);
}
int qmaEngineProxy::RemoveMedia(void* item) { return m_worker->RemoveMedia(item); }
int qmaEngineProxy::MovMovieItem(void* item, void* track, long long pos)
{
    return m_worker->MovMovieItem(item, track, pos);
}
int qmaEngineProxy::MoveMedias(qmaItemMoving* moves, int count, int flag)
{
    return m_worker->MoveMedias(moves, count, flag);
}
int qmaEngineProxy::CutMovieItem(void* item, long long pos, int flag, void** newItem)
{
    return m_worker->CutMovieItem(item, pos, flag, newItem);
}
int qmaEngineProxy::FillThumbData(void* item, long long start, long long end, int step, qmaVideoData* data)
{
    return m_worker->FillThumbData(item, start, end, step, data);
}
int qmaEngineProxy::SetPreviewSize(float ratio, int height) { return m_worker->SetPreviewSize(ratio, height); }
void qmaEngineProxy::PostPreviewSize(float ratio, int height) { m_worker->PostPreviewSize(ratio, height); }
uint8_t* qmaEngineProxy::GetMovieImage(long long pos, int* width, int* height)
{
    return m_worker->GetMovieImage(pos, width, height);
}

void qmaEngineProxy::RequestMovieImage(long long pos, CCanvasWorker::ImageDone done)
{
    m_worker->RequestMovieImage(pos, std::move(done));
}
void qmaEngineProxy::RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long pos,
                                     CCanvasWorker::AddDone done)
{
    m_worker->RequestAddMedia(track, path, type, pos, std::move(done));
}

}  // namespace qma
