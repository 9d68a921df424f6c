// The video decoder of one movie track. A worker thread decodes the track's
// video items ahead of the movie position into a time-ordered frame queue;
// rendering only picks the frame of an item at a position.
//
// In the edit state the worker decodes exactly the frame of the movie
// manager's last render request (again whenever an item of the track
// changed); in the play and export states it decodes item after item ahead of
// the current movie position, at most 5 frames of an item ahead (4 while
// exporting, whose composing and encoding hold a few more in flight). Sources and decoders are borrowed from the movie's pool
// (CMovieVideoRes).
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
    AVFrame* frame = nullptr;  // owned reference
    int64_t start = 0;         // scaled movie start
    int64_t end = 0;           // scaled movie end (exclusive)
    int64_t duration = 0;      // scaled
    CItemBase* item = nullptr; // not owned
    // The RGBA texture the item converted the picture into (0: not yet).
    unsigned texture = 0;
    int texWidth = 0;
    int texHeight = 0;

    CMediaFrame() = default;
    ~CMediaFrame();
    CMediaFrame(const CMediaFrame&) = delete;
    CMediaFrame& operator=(const CMediaFrame&) = delete;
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

    static bool isReferenceFrame(const uint8_t* pData, int nSize);
    static bool isDiffFrame(long long a, long long b, long long llLimit) { return a - b > llLimit || b - a > llLimit; }

    int QueuedCount();

protected:
    int OnWorkItem();
    int onWorkEdit();
    void editFill(long long llPos);
    int fillEditList(CMovieMediaRes* res);
    int onWorkPlay();
    int onPlayMediaRes(CMovieMediaRes* res, long long llCurPos);
    int fillPlayList(CMovieMediaRes* res);
    int addPictureFrame(CItemBase* pItem, long long llPos);
    int addVideoFrame(CMediaFrame* pFrame);
    bool isPlayedItem(CItemBase* pItem);
    static bool inMovieItem(long long llPos, CItemBase* pItem);
    CItemBase* findVideoItem(long long llPos);
    int startMediaRes(CMovieMediaRes* res, CItemBase* pItem, long long llPos);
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
    CMediaFrame* makeFrame(AVFrame* src, CItemBase* pItem, int64_t start, int64_t duration);
    AVPacket* readPacket(CMovieMediaRes* res);

    CMovieTrack* m_pTrack;
    CMovieMng* m_pMovie;
    CMovieVideoRes* m_pVideoRes;
    std::atomic<long long> m_llEditPos{0};
    std::atomic<int> m_nEditPosType{2};
    std::atomic<bool> m_bItemChanged{false};
    std::atomic<long long> m_llPlayPos{-3};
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
