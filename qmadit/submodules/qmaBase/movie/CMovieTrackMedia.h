// The video decoder of one movie track. A worker thread decodes the track's
// video items ahead of the movie position into a time-ordered frame queue;
// rendering only picks the frame of an item at a position.
//
// In the edit state the worker decodes exactly the frame of the movie
// manager's last render request (again whenever an item of the track
// changed). Requests are served at editing speed:
// - a request at or after the picture the decoder last gave out, with no key
//   frame between (or within 2 s when the file has no index) or only a few
//   frames on, decodes on from there; only a request behind it, or past a
//   key frame further on, seeks;
// - every picture decoded is kept in a small cache keyed by file and source
//   time, so asking again for a frame, or stepping back a few, decodes
//   nothing;
// - only the newest request is served: a decode under way stops at its next
//   packet when a newer request came, and the newer one goes on from where
//   the decoder stands when it can.
// In the play and export states it decodes item after item ahead of the
// position the consumer asks for, at most 5 frames of an item ahead (4
// while exporting, whose composing and encoding hold a few more in flight).
// Sources and decoders are borrowed from the movie's pool
// (CMovieVideoRes).
//
// Memory: the cache, the play queue and the handed-out frame together hold
// at most kFrameBudget bytes of pictures (8 frames of 1920 x 1080 4:2:0)
// outside an export.
//
// Time units: movie positions and source positions are milliseconds. Queued
// frames are stamped in scaled movie time: milliseconds, or microseconds
// while exporting (the scale is then 1000, and the export asks for
// positions in microseconds).
//
// Locks: the track's lock is never held while m_frameLock is taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/CBaseObject.h"

struct AVFrame;
struct AVPacket;
class CItemBase;
class CMovieMng;
class CMovieTrack;
class CMovieVideoRes;
class CVideoRes;

// A decoded frame on its way from the track decoder to the item that shows
// it. The picture is a reference (av_frame_ref) to the decoder's buffers.
struct CMediaFrame {
    AVFrame* frame = nullptr;   // owned reference
    int64_t start = 0;          // scaled movie start
    int64_t end = 0;            // scaled movie end (exclusive)
    int64_t duration = 0;       // scaled
    CItemBase* item = nullptr;  // not owned
    // The RGBA texture the item converted the picture into (0: not yet).
    unsigned texture = 0;
    int texWidth = 0;
    int texHeight = 0;

    CMediaFrame() = default;
    ~CMediaFrame();
    CMediaFrame(const CMediaFrame&) = delete;
    CMediaFrame& operator=(const CMediaFrame&) = delete;
};

// A decoded picture kept for edit requests, keyed by its file and its
// source time.
struct CCachedFrame {
    AVFrame* frame = nullptr;  // owned reference
    std::string file;
    long long startUs = 0;  // source stamp
    long long endUs = 0;    // start + nominal duration, cut at the next picture out
    bool last = false;      // the file's last picture: it holds every later time
    unsigned long long used = 0;

    CCachedFrame() = default;
    ~CCachedFrame();
    CCachedFrame(const CCachedFrame&) = delete;
    CCachedFrame& operator=(const CCachedFrame&) = delete;
};

// What the edit-state decoding did, for tests and benchmarks.
struct CTrackMediaStats {
    long long requests = 0;       // edit requests taken up
    long long served = 0;         // edit requests answered (the others were superseded)
    long long seeks = 0;          // decoder restarts at a key frame
    long long decoded = 0;        // pictures decoded
    long long cacheHits = 0;      // requests answered from the cache
    long long passSeeks = 0;      // decoder restarts in play and export passes (one per item taken up)
    long long peakHeldBytes = 0;  // most picture memory held at once (cache, queue, handed-out frame)
};

// One item being decoded.
struct CMovieMediaRes {
    CItemBase* item = nullptr;
    CVideoRes* resource = nullptr;
    int64_t sourcePos = 0;  // source time (ms) of the start position
    int64_t nextPos = 0;    // movie position (ms) where the next frame is expected
};

class CMovieTrackMedia : public CBaseObject {
public:
    CMovieTrackMedia(CBaseInst* pInst, CMovieTrack* pTrack);
    // Stops the worker and frees every frame.
    ~CMovieTrackMedia() override;

    CMovieTrackMedia(const CMovieTrackMedia&) = delete;
    CMovieTrackMedia& operator=(const CMovieTrackMedia&) = delete;

    // QMA_ERR_POINTER for null, non-video items or items without a path.
    virtual int AddItem(CItemBase* pItem);
    virtual int DelItem(CItemBase* pItem);
    virtual int SetMoviePosType(long long llPos, int nPosType);
    virtual int Play(long long llPos);
    virtual int Stop();
    // The track's item changed: decode the current edit position again.
    void SetItemChanged();
    // Wakes the worker (a new render request was armed).
    void Kick();

    // The decoded frame of the item at the position (scaled while
    // exporting), or null. Waits at most 200 ms (edit) or 300 ms (play); an
    // export waits in 500 ms steps up to the export bound. The frame belongs
    // to this object until the next call.
    CMediaFrame* GetVideoFrame(CItemBase* pItem, long long llPos, int nPosType);
    // True without waiting when the frame GetVideoFrame would hand out in the
    // edit state is queued.
    bool HasEditFrame(CItemBase* pItem, long long llPos, int nPosType);

    // Longest total wait of an export for a frame that never comes (ms);
    // after it the last handed-out frame is repeated (with a warning), or
    // null when there is none.
    void SetExportWaitLimit(int nMs) { m_nExportWaitLimit = nMs; }

    // Picture memory the cache, the play queue and the handed-out frame may
    // hold together outside an export (bytes), and the most pictures the
    // cache keeps.
    static constexpr long long kFrameBudget = 8LL * 1920 * 1080 * 3 / 2;
    static constexpr int kCacheFrames = 8;
    // Without a key-frame index, the furthest an edit request decodes on
    // instead of seeking (ms).
    static constexpr long long kContinueMs = 2000;
    // A request this close ahead of the decoder (ms) decodes on even across
    // a key frame.
    static constexpr long long kStepOnMs = 250;

    CTrackMediaStats Stats();
    int CachedCount();

    static bool isReferenceFrame(const uint8_t* pData, int nSize);
    static bool isDiffFrame(long long a, long long b, long long llLimit) { return a - b > llLimit || b - a > llLimit; }

    int QueuedCount();

protected:
    int OnWorkItem();
    int onWorkEdit();
    // 0, or QMA_ERR_RETRY when a newer request came meanwhile.
    int editFill(long long llPos);
    int fillEditList(CMovieMediaRes* res);
    int onWorkPlay();
    int onPlayMediaRes(CMovieMediaRes* res, long long llCurPos);
    bool waitsForOtherClip(const CMovieMediaRes* res, CItemBase* next) const;
    int fillPlayList(CMovieMediaRes* res);
    int addPictureFrame(CItemBase* pItem, long long llPos);
    int addVideoFrame(CMediaFrame* pFrame);
    bool isPlayedItem(CItemBase* pItem);
    static bool inMovieItem(long long llPos, CItemBase* pItem);
    CItemBase* findVideoItem(long long llPos);
    // Takes the item up at the position; with bSeek the source seeks there
    // and the decoder is flushed.
    int startMediaRes(CMovieMediaRes* res, CItemBase* pItem, long long llPos, bool bSeek = true);
    void resetMediaRes(CMovieMediaRes* res);
    void clearMediaResEOFStatus(CMovieMediaRes* res);
    bool needFillVideo(CItemBase* pItem);
    int onWaitVideo(int nTimeoutMs, int nMinCount, CItemBase* pItem);
    void resetParam();
    void releaseFrames();

private:
    void workerLoop();
    void pause();
    void resume();
    bool running() const { return !m_bPaused.load() && !m_bStop.load(); }
    long long scale() const;
    int movieFrameMs() const;
    int sourceFrameUs(CMovieMediaRes* res) const;
    // A decoded frame's source stamp scaled by s (microseconds in the export).
    long long sourceStamp(CMovieMediaRes* res, const AVFrame* f, long long s);
    int engineState() const;
    CMediaFrame* handOut(CMediaFrame* found, CItemBase* pItem);
    // Seeks the record's source to its source position and flushes the
    // decoder; a new forward run starts there.
    void seekMediaRes(CMovieMediaRes* res);
    // True when the decoder of the record reaches the target (us) by
    // decoding on, and that costs less than a seek.
    bool canContinue(CMovieMediaRes* res, long long llTargetUs);
    // True when the request being served is no longer the newest.
    bool superseded(long long llPos, int nPosType);
    // The position the play or export consumer stands at (ms).
    long long passPos();
    // Cache: a copy stamped for the edit position of the picture that holds
    // the target, or null; keeping a decoded picture; dropping a file's.
    CMediaFrame* cachedFrame(CMovieMediaRes* res, long long llTargetUs);
    void cacheFrame(CMovieMediaRes* res, AVFrame* f, long long llStartUs, long long llDurUs);
    void cacheMarkLast(CMovieMediaRes* res);
    void releaseCache(const std::string* pFile = nullptr);
    // With m_frameLock held: bytes of the distinct pictures held.
    long long heldBytesLocked() const;
    void noteHeldLocked();
    CMediaFrame* makeFrame(AVFrame* src, CItemBase* pItem, int64_t start, int64_t duration);
    AVPacket* readPacket(CMovieMediaRes* res);

    CMovieTrack* m_pTrack;
    CMovieMng* m_pMovie;
    CMovieVideoRes* m_pVideoRes;
    std::atomic<long long> m_llEditPos{0};
    std::atomic<int> m_nEditPosType{2};
    std::atomic<bool> m_bItemChanged{false};
    std::atomic<long long> m_llPlayPos{-3};
    // The last position a play or export consumer asked for (ms); the pass
    // start until it asks.
    std::atomic<long long> m_llAskedPos{0};
    // The edit request whose frames are all queued (under m_frameLock);
    // -2 while none is.
    long long m_llServedPos = -2;
    int m_nServedType = 0;
    std::atomic<long long> m_llLastSeekPos{0};
    CMovieMediaRes m_mediaRes[2];
    std::vector<CItemBase*> m_playedItems;

    // Queue, hand-out and record start-up.
    std::mutex m_frameLock;
    std::condition_variable m_frameCond;  // the queue or the edit state changed
    std::deque<CMediaFrame*> m_frameQueue;
    CMediaFrame* m_pHandedFrame = nullptr;
    std::vector<CCachedFrame*> m_cache;
    unsigned long long m_cacheTick = 0;
    CTrackMediaStats m_stats;
    int m_nExportWaitLimit = 10000;
    bool m_bExportWarned = false;

    // Worker: m_cycleLock is held for a whole cycle, so pause() returns
    // once the running cycle ended.
    std::mutex m_cycleLock;
    std::condition_variable m_wakeCond;
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bKick{false};
    std::thread m_worker;
};
