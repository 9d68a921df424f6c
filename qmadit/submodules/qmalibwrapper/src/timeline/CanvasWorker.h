// The editor's engine thread. CCanvasWorker loads the engine library, owns
// an off-screen OpenGL context shared with the preview, binds the engine on
// its own thread and runs a loop that renders the preview canvas, drives
// playback and export, and executes the structural edits other threads post
// to it. qmaEngineProxy is the only way the engine facade reaches it.
//
// Threads and locks
// - One thread at a time posts requests, grabs still images, stops or changes
//   the state (the main thread). The worker thread runs the passes.
// - The loop holds m_stateMutex for a whole pass. Worker lock order:
//   m_stateMutex, then m_opMutex, m_grabMutex or m_textureMutex.
// - The consumer of the canvas texture (between TakeTexture and
//   ReleaseTexture) must not post a request, grab, stop or change the state
//   until it released the texture: the worker may be waiting for the texture
//   lock inside a pass while it holds the state lock. Debug builds assert it.
// - A request or grab in flight saves the interrupted state; a worker-side
//   state change made meanwhile (end of a play range) goes into the saved
//   state, so the restore never brings back a state that has ended.
#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qmaCoreApi.h"

class dylib;
struct AVFrame;

namespace qma {

class IEngineEventSink;
class BGLContext;

// Export result (engine codes map to it in ReviewMakeRes).
enum QmMakeRes : int32_t {
    MakeFailed = 0,
    MakeSucceeded = 1,
    MakeQuit = 2,
    MakeFileError = 3,
    MakeVideoEncodeError = 4,
    MakeHardwareEncodeError = 5,
    MakeEncodeStuck = 6,
    MakeEncodeCrash = 7,
    MakeNoVideo = 8,
};

// Engine code that ends an export stopped by Stop().
constexpr int32_t kMakeCodeStopped = static_cast<int32_t>(0x88888888u);
// Event queued when an export finishes: the engine's export-failure event,
// with int -1 and long long = QmMakeRes.
constexpr int32_t kEventMakeDone = QMA_EVENT_MAKE_FAILED;

// What the worker calls back on its owner (the engine facade), on the worker
// thread. None of these may post to the worker, grab or stop; only
// RequestNewTexture is allowed from NotifyTextureReady.
class ICanvasOwner {
public:
    virtual ~ICanvasOwner() = default;
    // A play or export position, after the pass that read it. May call
    // CCanvasWorker::StopPlay and SetMoviePos.
    virtual void UpdatePlayPos(long long pos) = 0;
    // A new canvas frame is ready; called holding the state and texture locks.
    virtual void NotifyTextureReady() = 0;
    // The receiver of queued engine events (user pointer of the queue).
    virtual IEngineEventSink* EventSink() = 0;
};

// What the preview takes from the worker: valid until ReleaseTexture.
struct CanvasTexture {
    uint32_t texture = 0;
    const uint8_t* pixels = nullptr;  // RGBA rows of exactly 4 * width bytes
    int32_t width = 0;
    int32_t height = 0;
};

namespace EX {
// The engine version the editor reports.
const char* SDKVersion();
}  // namespace EX

class CCanvasWorker : public QThread {
public:
    enum WorkerState : int32_t {
        StateEdit = 0,
        StatePlay = 1,
        StateMake = 2,
        StatePending = 3,
        StateGetImage = 4,
        StateIdle = 5,
    };
    enum WorkerOp : int32_t {
        OpNone = 0,
        OpSetMovieParam = 1,
        OpSetMediaParam = 2,
        OpGetMediaParam = 3,
        OpCreateTrack = 5,
        OpAddMedia = 6,
        OpRemoveTrack = 7,
        OpRemoveMedia = 8,
        OpMovMovieItem = 9,
        OpMoveMedias = 10,
        OpCutMovieItem = 11,
        OpUpdateView = 12,
        OpFlushWrites = 13,
    };

    explicit CCanvasWorker(ICanvasOwner* owner, QObject* parent = nullptr);
    ~CCanvasWorker() override;

    // How long Init waits for the binding, in ms (default 3000). llvmpipe on
    // a small machine may need longer.
    static void SetBindTimeoutMs(int ms);
    static int BindTimeoutMs();
    // How long a posted request may wait for the worker, in ms (default 2000).
    static void SetOpTimeoutMs(int ms);

    bool Init();
    int SetNotify(void* user, qmaNotifyCallback notify, qmaFileCallback file);
    bool RequestUpdateView();
    // Sets the state at once, waiting for the pass in progress; drops a
    // play posted before and not yet started.
    WorkerState SetState(WorkerState state);
    // Starts playing from the movie's position at the start of the worker's
    // next pass (after the queued writes and added media) without waiting
    // for the pass in progress, which on a long file being opened takes a
    // while. A later SetState or Stop drops it if it has not started yet.
    // Any thread.
    void PostPlay();
    // Waits until a posted play has started on the worker (no wait when none
    // is posted; at most the op time-out), so that a pause that follows
    // finds it playing.
    void StartPostedPlay();
    WorkerState State();

    int SetMovieParam(int id, int value, long long llValue, void* data, bool onWorker);
    int SetMediaParam(void* item, int id, int value, long long llValue, void* data, bool onWorker);
    int GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker);
    // Queues a media parameter write and returns at once: the worker makes it
    // at the start of its next pass, before any request posted later. A
    // queued write of the same item and id is replaced (only the newest value
    // counts); size bytes of data are copied. Any thread.
    void PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size);
    // Waits until the worker has made every queued write (no wait when none is).
    void FlushPostedWrites();
    // Every queued write (and posted size) takes the next generation; the
    // worker's applied generation is that of the newest one it has made. A
    // still image always comes from a pass whose applied generation is at
    // least the one queued when it was asked for. Any thread.
    uint64_t PostedGeneration();
    uint64_t AppliedGeneration() const { return m_appliedGeneration.load(); }
    int GetMovieParam(int id, int* value, long long* llValue, void* data);
    long long SetMoviePos(long long pos);
    long long GetMoviePos();
    long long GetMovieDur();

    void* CreateTrack(int trackNum);
    int RemoveTrack(void* track);
    void* AddMedia(void* track, const char* path, QMA_ITEM type, long long pos);
    int RemoveMedia(void* item);
    int MovMovieItem(void* item, void* track, long long pos);
    int MoveMedias(qmaItemMoving* moves, int count, int flag);
    int CutMovieItem(void* item, long long pos, int flag, void** newItem);

    int FillThumbData(void* item, long long start, long long end, int step, qmaVideoData* data);
    int SetPreviewSize(float ratio, int height);
    // The same size, and the movie size that goes with it
    // (QMA_MPARAM_MOVIE_SIZE), made at the start of the worker's next pass
    // (before any request posted later) without waiting for the pass in
    // progress, which during an export is a whole encoded frame; an export
    // running by then keeps its own movie size. A later SetPreviewSize or
    // PostPreviewSize replaces one not yet made. Any thread.
    void PostPreviewSize(float ratio, int height);
    // A still image (BGRA, preview size) at pos, or null after 1 s, drawn
    // after every write queued before the call. The caller frees it with
    // delete[].
    uint8_t* GetMovieImage(long long pos, int* width, int* height);
    // The same image (also drawn after the writes queued before the call)
    // without waiting: done gets it (new[], the callee frees
    // it; null when it could not be made) on the worker thread, from its next
    // edit pass. A newer request replaces one not yet served, whose done
    // gets null; so does every request left when the worker ends.
    using ImageDone = std::function<void(uint8_t* image, int width, int height)>;
    void RequestMovieImage(long long pos, ImageDone done);
    // Adds a media without waiting for it (opening a long file takes a
    // while): the worker adds it at the start of its next pass, after the
    // queued writes, and done gets the new item (null when the engine
    // refused it) on the worker thread. Every request left when the worker
    // ends gets null. Any thread.
    using AddDone = std::function<void(void* item)>;
    void RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long pos, AddDone done);
    bool RequestNewTexture();
    CanvasTexture TakeTexture();
    void ReleaseTexture();
    // How long the worker waited for the frame lock before each read-back
    // (the preview holds it while it draws). Any thread.
    struct TextureWaitStats {
        uint64_t count = 0;
        uint64_t totalNs = 0;
        uint64_t maxNs = 0;
    };
    TextureWaitStats TextureWait() const;

    void Stop();
    void StopPlay();
    void StopMake();
    void SetMakePath(const std::string& path);

    int LastError() const { return m_engineStatus; }
    int MakeRes() const { return m_makeRes; }
    bool IsBound() const { return m_table.load() != nullptr; }
    // Clears the owner before the worker is destroyed.
    void DetachOwner() { m_engine.store(nullptr); }

    static QmMakeRes MapMakeCode(int32_t code);

protected:
    void run() override;

private:
    bool InitEngine();
    void UninitEngine();
    void OnEdit(qmaEngineTable* t);
    void OnPlay(qmaEngineTable* t);
    void OnMake(qmaEngineTable* t);
    void OnPending(qmaEngineTable* t);
    void OnGetImage(qmaEngineTable* t);
    // Serves the image request of RequestMovieImage, if one waits.
    void ServeImageRequest();
    void ExecuteOp(qmaEngineTable* t);
    // Makes the queued writes; worker thread, holding m_stateMutex.
    void ApplyPostedWrites(qmaEngineTable* t);
    // Serves the requests of RequestAddMedia; worker thread, holding m_stateMutex.
    void ServeAddRequests(qmaEngineTable* t);
    // Starts a play posted by PostPlay; worker thread, holding m_stateMutex.
    void ServePostedPlay();
    // Starts the engine's play if it is not running; false when the engine
    // refused (the state is then edit). Caller holds m_stateMutex.
    bool StartEnginePlay(qmaEngineTable* t);
    // Drops a play posted and not yet started; caller holds m_stateMutex.
    void DropPostedPlay();
    int FillCanvas(long long pos, uint32_t* texture, int* width, int* height);
    // Sets the canvas and grab sizes and the engine's preview size; caller
    // holds m_stateMutex.
    int ApplyPreviewSize(qmaEngineTable* t, float ratio, int height);
    void GenAndUpdateCanvas(long long pos);
    uint8_t* DoGetImage(long long pos, int* width, int* height);
    bool ReadBack(uint32_t texture, int width, int height, unsigned format, void* dst);
    void FinishMake();
    void ReviewMakeRes();
    // Sets the state; while a request or grab is in flight the change goes to
    // the state that will be restored. Caller holds m_stateMutex.
    void SetStateLocked(WorkerState state);
    void AssertNoTextureHeld() const;

    std::atomic<ICanvasOwner*> m_engine;
    std::mutex m_textureMutex;
    std::mutex m_stateMutex;
    WorkerState m_state = StateEdit;
    WorkerState m_savedState = StateEdit;
    int m_inFlight = 0;  // requests or grabs that saved the state (0 or 1)
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_newTexture{false};
    long long m_lastCanvasPos = -1;

    std::mutex m_opMutex;
    std::condition_variable m_opCond;
    std::atomic<bool> m_opDone{false};
    bool m_opPosted = false;

    struct PostedWrite {
        void* item;
        int id;
        int value;
        long long llValue;
        std::vector<uint8_t> data;
    };
    std::mutex m_postedMutex;
    std::vector<PostedWrite> m_posted;
    struct AddRequest {
        void* track;
        std::string path;
        QMA_ITEM type;
        long long pos;
        AddDone done;
    };
    std::vector<AddRequest> m_addRequests;  // m_postedMutex
    bool m_sizePosted = false;  // PostPreviewSize (m_postedMutex)
    bool m_playPosted = false;  // PostPlay (m_postedMutex)
    uint64_t m_postedGeneration = 0;  // m_postedMutex
    std::atomic<uint64_t> m_appliedGeneration{0};
    float m_postedRatio = 0.f;
    int m_postedHeight = 0;

    std::atomic<uint8_t*> m_grabImage{nullptr};
    long long m_grabPos = -1;
    uint64_t m_grabAfter = 0;  // the generation the grab must see made
    uint64_t m_grabTicket = 0;  // the grab being waited for
    uint64_t m_grabServed = 0;  // the grab whose image m_grabImage holds
    int m_grabWidth = 0;
    int m_grabHeight = 0;
    std::condition_variable m_grabCond;
    std::mutex m_grabMutex;
    long long m_requestPos = -1;  // the image request (m_grabMutex)
    uint64_t m_requestAfter = 0;
    ImageDone m_requestDone;

    uint32_t m_canvasTexture = 0;
    AVFrame* m_canvasFrame = nullptr;
    bool m_canvasValid = false;
    bool m_textureHeld = false;
    std::atomic<uint64_t> m_textureWaitCount{0};
    std::atomic<uint64_t> m_textureWaitNs{0};
    std::atomic<uint64_t> m_textureWaitMaxNs{0};
    std::atomic<bool> m_playing{false};
    std::condition_variable m_playStarted;  // with m_stateMutex
    long long m_playClock = -1;
    std::atomic<bool> m_makeStarted{false};
    std::atomic<bool> m_stopRequested{false};
    int32_t m_makeCode = 0;
    std::atomic<int32_t> m_makeRes{MakeFailed};
    std::string m_makePath;

    std::mutex m_initMutex;
    std::condition_variable m_initCond;
    std::atomic<bool> m_initDone{false};
    bool m_initOk = false;
    bool m_initAbandoned = false;
    std::atomic<qmaEngineTable*> m_table{nullptr};
    BGLContext* m_glContext = nullptr;
    std::unique_ptr<dylib> m_library;
    std::atomic<int> m_engineStatus{1};
    qmaVideoData* m_canvasData = nullptr;
    qmaVideoData* m_grabData = nullptr;
    unsigned m_readFbo = 0;

    WorkerOp m_op = OpNone;
    int m_opResult = 0;
    int m_opId = 0;
    int m_opInt = 0;
    int* m_opIntOut = nullptr;
    long long* m_opLongOut = nullptr;
    long long m_opLong = 0;
    void* m_opPtr = nullptr;
    void* m_opItem = nullptr;
    void** m_opItemOut = nullptr;
    long long m_opPos = 0;
    int m_opTrackId = 0;
    void* m_opTrack = nullptr;
    const char* m_opPath = nullptr;
    QMA_ITEM m_opItemType = 0;
    qmaItemMoving* m_opMoves = nullptr;
    int m_opCount = 0;
    int m_opFlag = 0;
};

// Recursive lock that knows whether it is held.
class CMutexLock {
public:
    CMutexLock();
    virtual ~CMutexLock();
    void Lock();
    void Unlock();
    bool IsLock() const;

private:
    std::recursive_mutex m_mutex;
    std::atomic<uint32_t> m_owner{0};
    std::atomic<int32_t> m_depth{0};
};

// Thin facade through which the engine facade reaches its worker.
class qmaEngineProxy {
public:
    explicit qmaEngineProxy(ICanvasOwner* owner);
    ~qmaEngineProxy();
    qmaEngineProxy(const qmaEngineProxy&) = delete;
    qmaEngineProxy& operator=(const qmaEngineProxy&) = delete;

    CCanvasWorker* Worker() const { return m_worker; }

    bool Init();
    void SetNotify(void* user, qmaNotifyCallback notify, qmaFileCallback file);
    bool RequestUpdateView();
    void SetState(int state);
    // Posts the start of a play (see CCanvasWorker::PostPlay).
    void StartPlay();
    void StartPostedPlay();
    void StartMake(const std::string& path);
    void StopPlay();
    void StopMake();
    void Stop();
    bool RequestNewTexture();
    CanvasTexture TakeTexture();
    void ReleaseTexture();
    int LastError() const;
    int SetMovieParam(int id, int value, long long llValue, void* data, bool onWorker);
    int SetMediaParam(void* item, int id, int value, long long llValue, void* data, bool onWorker);
    int GetMediaParam(void* item, int id, int* value, long long* llValue, void* data, bool onWorker);
    void PostMediaParam(void* item, int id, int value, long long llValue, const void* data, size_t size);
    void FlushPostedWrites();
    int GetMovieParam(int id, int* value, long long* llValue, void* data);
    long long SetMoviePos(long long pos);
    long long GetMoviePos();
    long long GetMovieDur();
    void* CreateTrack(int trackNum);
    int RemoveTrack(void* track);
    void* AddMedia(void* track, const char* path, QMA_ITEM type, long long pos);
    int RemoveMedia(void* item);
    int MovMovieItem(void* item, void* track, long long pos);
    int MoveMedias(qmaItemMoving* moves, int count, int flag);
    int CutMovieItem(void* item, long long pos, int flag, void** newItem);
    int FillThumbData(void* item, long long start, long long end, int step, qmaVideoData* data);
    int SetPreviewSize(float ratio, int height);
    void PostPreviewSize(float ratio, int height);
    uint8_t* GetMovieImage(long long pos, int* width, int* height);
    void RequestMovieImage(long long pos, CCanvasWorker::ImageDone done);
    void RequestAddMedia(void* track, const char* path, QMA_ITEM type, long long pos, CCanvasWorker::AddDone done);

private:
    ICanvasOwner* m_owner;
    CCanvasWorker* m_worker;
};

}  // namespace qma
