// The engine's movie: the ordered track list (ascending track number, so the
// head is track 0, composed last and on top), the lists of tracks and items
// taken out while the host may still hold them, and the readiness worker
// that tells the host when every track has the frame of the requested
// position (event 0x12000003, or 0x12000004 while playing).
//
// Locks: m_movieLock, then m_editLock, then a track's lock; m_movieLock, then
// m_readyLock. All are recursive.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "movie/ItemHost.h"
#include "qmaCoreApi.h"

class CBaseInst;
class CItemBase;
class CMovieRnd;
class CMovieTex;
class CMovieTrack;
class CMovieTrackPreview;
class CMovieVideoRes;
struct qmaFrameTarget;

// Memory the system can still hand out, in bytes, read from the
// "MemAvailable" line of a meminfo file (null: /proc/meminfo); -1 when it
// cannot be read.
long long qmaMemAvailable(const char* pMeminfoPath = nullptr);

// The classes that CMovieMng::CreateNewItem builds, one maker per item kind
// (QMA_ITEM). Each item class registers its maker; a kind without one cannot
// be made (video and audio items fall back to the engine's own classes). Returns the maker registered before (null for
// none); a null maker removes the kind.
typedef CItemBase* (*QMA_ITEM_MAKER)(CMovieTrack* pTrack, CBaseInst* pInst);
QMA_ITEM_MAKER qmaRegisterItemClass(int nKind, QMA_ITEM_MAKER fMaker);

// The manager is its items' host (IItemHost): they ask it about ids,
// durations, key synchronisation and the render thread.
class CMovieMng : public CBaseObject, public IItemHost {
public:
    explicit CMovieMng(CBaseInst* pInst);
    ~CMovieMng() override;

    CMovieMng(const CMovieMng&) = delete;
    CMovieMng& operator=(const CMovieMng&) = delete;

    // ---- Tracks ----
    // Appends the track and re-sorts the list by track number. 0.
    virtual int AddTrack(CMovieTrack* pTrack);
    // Takes the track out of the list into the removed tracks (freed by
    // Release). QMA_ERR_POINTER for null, QMA_ERR_FAILED when already removed.
    virtual int DelTrack(CMovieTrack* pTrack);
    // The track of that number (the last in list order), or null.
    CMovieTrack* GetTrack(int nIndex);
    int GetTrackCount();
    // The track at the 0-based index in list order, or null.
    CMovieTrack* GetTrackAt(int nIndex);
    // True when the track is in the track list.
    bool HasTrack(const CMovieTrack* pTrack);
    // Gives a track of this movie a new number and re-sorts the list;
    // QMA_ERR_POINTER for any other track.
    int SetTrackIndex(CMovieTrack* pTrack, int nIndex);
    virtual int sortTrackByIndex();
    // Re-sorts every track's items, lays them out and updates the duration.
    int SortAndAdjust(int nIgnored = 0, CMovieTrack** ppIgnored = nullptr);

    // ---- Items ----
    // Places a new item of the kind made from the path (or JSON text) at the
    // movie position; null on failure (bad argument, too little memory, an
    // item kind this build cannot make). A null track means the preview
    // track.
    virtual CItemBase* AddItem(CMovieTrack* pTrack, const char* pPath, QMA_ITEM nType, long long llPos);
    // A snapshot rebuild: from Begin to End, the items that a reset releases
    // wait, and the next AddItem after SetReuseKey(k) takes back the waiting
    // item with id k when it is of the same kind and file, instead of opening
    // the file again. End frees the items nobody took.
    void BeginItemReuse();
    void EndItemReuse();
    void SetReuseKey(int nKey) { m_reuseKey = nKey; }
    int GetReusableCount();
    // Builds the item class of a kind for the track (owned by the caller
    // until placed), or null for a kind without a class.
    static CItemBase* CreateNewItem(CMovieTrack* pTrack, int nType);
    virtual CItemBase* AddItemByJson(const char* pJson);
    virtual int ModItemByJson(const char* pJson);
    // Structural edits of placed items. Items that no track of this movie
    // holds are refused with QMA_ERR_POINTER (null for CutItem / CpyItem).
    virtual int DelItem(CItemBase* pItem);
    virtual int MovItem(CItemBase* pItem, CMovieTrack* pTrack, long long llPos);
    virtual CItemBase* CutItem(CItemBase* pItem, long long llPos, int nFlag);
    virtual CItemBase* CpyItem(CItemBase* pItem, long long llPos, int nTrackIndex);
    virtual int MovItems(qmaItemMoving* pMoves, int nCount, int nMode);
    virtual CItemBase* FindItemByID(int nId);
    // Keeps a transition only where it still joins its two clips (within
    // 33 ms); otherwise takes it out of its track, parks it with the deleted
    // items and tells the host (event 0x12000003 with the item). True when
    // it was dropped.
    bool ValidateItem(CItemBase* pItem);
    // True when a track of the movie lists the item, or (with bSubItems) the
    // item is a sub-item of a listed one.
    bool HasItem(const CItemBase* pItem, bool bSubItems = false);
    // The item on the preview track (added with a null track), or null.
    CItemBase* GetPreviewItem();
    // The preview track; null until the first preview.
    CMovieTrackPreview* GetPreviewTrack();

    // Items the host holds a handle to (parameters 97 and 98). An item
    // deleted while held waits with the deleted items until let go.
    int HoldItem(CItemBase* pItem);
    int ReleaseHeldItem(CItemBase* pItem);
    int GetDeletedCount();
    bool IsHeld(const CItemBase* pItem);
    // An item taken off its track that the host holds stays (detached)
    // until the host lets go of it; true when it was kept that way.
    bool KeepIfHeld(CItemBase* pItem);

    // Movie duration = the largest track duration (unchanged while a project
    // loads). 0.
    virtual int UpdateDur();
    virtual int GetMediaDur(long long* pVideoEnd, long long* pAudioEnd);
    virtual int SetMovieSize(int nWidth, int nHeight);

    // ---- Rendering and playback ----
    // Arms the readiness check for the position. 0.
    virtual int RendVideoData(long long llPos, int nOpt1, int nOpt2, int nPosType);
    // Composes the movie at the frame's time (track 0 on top) into the
    // renderer's frame buffers and hands back the texture in the record
    // (nTexture, nCanvasTex, nCanvasFbo). Canvas thread only, with the
    // engine's GL context current. An item that fails is passed through and
    // the tracks above it are still drawn. QMA_ERR_POINTER for a missing or
    // empty frame, QMA_ERR_FAILED when the frame buffers cannot be made.
    // An export's frames (mode QMA_VIDEO_MODE_EXPORT) leave the preview out.
    int FillVideoData(qmaVideoData* frame, struct AVFrame* background) override;
    // The export frame at llTime as one decoded picture, when exactly one
    // item draws at that time on the tracks an export shows and it shows its
    // picture unchanged (CItemBase::DirectFrame): a new reference the caller
    // frees. Null when the frame has to be composed (FillVideoData). Either
    // way the tracks are told the position, as FillVideoData tells them.
    // Canvas thread.
    struct AVFrame* DirectFrame(long long llTime, const qmaFrameTarget& target);
    // Fills the audio block with the movie's sound at its time (silence where
    // no item sounds). While exporting, the preview is not heard. 0.
    virtual int FillAudioData(qmaAudioData* pAudio);
    virtual int Play(long long llPos);
    virtual int Stop();

    // Stops the readiness worker (waits for it). 0.
    virtual int StopThread();
    // Frees every track, removed track and deleted item; with bResetMovie also
    // resets the movie size, frame duration, channel count and readiness. 0.
    virtual int Release(bool bResetMovie);

    // ---- IItemHost ----
    bool IsItemIdUsed(uint32_t id) override;
    void DurationsChanged() override;
    int MediaFrameTime(CItemProp* item) override;
    bool KeySyncHold() override;
    bool IsInMovie(CItemProp* item) override;
    void OnItemChanged(CMovieTrack* track, CItemBase* item) override;
    void OnItemMoved(CMovieTrack* track, CItemBase* item) override;
    CMovieTex* MovieTextures() override;
    bool VertexUpdate() override;
    bool IsOwnerThread() override;
    int RendItem(CItemBase* item, qmaVideoData* frame) override;

    // Movie parameter 0x146: while non-zero, trims and moves leave the items'
    // key frames where they are.
    void SetKeySyncHold(int nHold) { m_nKeySyncHold.store(nHold); }
    int GetKeySyncHold() const { return m_nKeySyncHold.load(); }

    CMutexLock* GetLock() { return &m_movieLock; }
    long long GetReadyPos();
    // Position type of the last render request.
    int GetReadyMode();
    // The pool of opened video sources shared by the track decoders.
    CMovieVideoRes* GetVideoRes() { return m_pVideoRes; }
    bool IsAllReady();
    // A track's frame for the current request arrived: the readiness worker
    // looks again at once instead of at its next 2 ms round.
    void WakeReadiness();

    // Moves every track and every removed track (not freed) into the given
    // list, whose owner then frees them; used to park the movie while its
    // threads still use it.
    void DetachTracks(CObjectList<CMovieTrack>* pTracks);

private:
    // Tells every track (and the preview) the position and mode of a render.
    void tellTracks(long long llTime, int nMode);
    // tellTracks, and the position and mode become the readiness request's.
    void armRender(long long llTime, int nMode);
    void workerLoop();
    // While exporting: closes the sound sources of items that ended before
    // llTime or start well after it; they reopen when heard.
    void parkFarSounds(long long llTime);
    int checkDataReady();
    CMovieTrack* trackOfItem(const CItemBase* pItem);
    void freeItem(CItemBase* pItem);
    int copySubItems(CItemBase* pFrom, CItemBase* pTo);

    CMutexLock m_movieLock;
    CMutexLock m_editLock;
    CObjectList<CMovieTrack> m_trackList{10};
    CObjectList<CMovieTrack> m_removedTracks{10};
    CObjectList<CItemBase> m_deletedItems{10};
    CObjectList<CItemBase> m_heldItems{10};

    // Items released while the host rebuilds the movie from a snapshot
    // (between BeginItemReuse and EndItemReuse), waiting to be taken back by
    // the clip they belonged to.
    bool m_reuseOpen = false;
    int m_reuseKey = 0;
    CItemBase* takeReusable(CMovieTrack* pTrack, int nKey, int nType, const char* pPath);
    // Keeps a released item for the rebuild; false when it is not kept.
    bool parkItem(CItemBase* pItem);
    void parkItems(CMovieTrack* pTrack);
    CObjectList<CItemBase> m_reuseItems{10};

    // HasItem's answers with sub-items, valid while qmaItemMembershipCount()
    // equals m_ownedCount.
    static constexpr size_t kOwnedAnswers = 65536;
    std::mutex m_ownedLock;
    std::unordered_map<const CItemBase*, bool> m_owned;
    uint64_t m_ownedCount = ~0ULL;

    // Readiness, guarded by m_readyLock (the condition variable wakes the
    // worker when a request is armed or the worker must stop).
    std::mutex m_readyLock;
    std::condition_variable m_readyCond;
    long long m_llReadyPos = -1;
    int m_nReadyMode = 0;
    bool m_bAllReady = true;
    bool m_bStopWorker = false;
    bool m_bReadyKick = false;
    std::thread m_worker;
    int m_nOwnerThread = 0;
    std::atomic<int> m_nKeySyncHold{0};
    CMovieRnd* m_pMovieRnd = nullptr;
    CMovieTex* m_pMovieTex = nullptr;
    CMovieTrackPreview* m_pPreviewTrack = nullptr;
    CMovieVideoRes* m_pVideoRes = nullptr;
    // Binds the renderer's target at the size; a lazy clear leaves the canvas
    // colour to the first item that does not cover the whole canvas.
    int prepareRenderer(int nWidth, int nHeight, bool bLazyClear = false);
    std::atomic<bool> m_bVertexUpdate{true};
};
