// Thumbnails of the movie's video files. One CMediaVideo per source file,
// shared by every video item of that file, keeps a cache of small pictures:
// a first pass over key frames spread across a long file, then every key
// frame, and afterwards, on request, every frame of a time range. FillThumb
// paints a strip of thumbnails for a range of an item from that cache and
// asks for more frames when the cache is too thin there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/CBaseObject.h"
#include "qmaCoreApi.h"

struct AVFrame;
class CItemBase;
class CFFMpegSource;
class CFFMpegVideoDec;

// The thumbnail cache of one video file.
class CMediaVideo : public CBaseObject {
public:
    CMediaVideo(CBaseInst* pInst);
    ~CMediaVideo() override;

    // Opens the item's file, fills in the item's media facts and starts the
    // worker. 0, QMA_ERR_FAILED or the source's error.
    int OpenMedia(CItemBase* pItem);
    // Another item of the same file.
    int FillMedia(CItemBase* pItem);
    bool HasMedia(CItemBase* pItem);
    int DelMedia(CItemBase* pItem);
    int GetItemSize();
    int GetFrameTime() const { return m_nFrameTime; }

    // A copy (the caller's) of the cached picture at or before the source
    // time, else the first one; null with an empty cache.
    AVFrame* GetVideo(long long llTime);
    // Cached pictures in [start, end]; the largest int during the key passes.
    int GetVSize(long long llStart, long long llEnd);
    // Asks for every frame of the range; QMA_ERR_STATUS when the range is the
    // pending or the last accepted one.
    int ReqVideo(long long llStart, long long llEnd);
    bool InKeyPass() const { return m_bKeyPass.load(); }
    long long KeyStep() const { return m_llKeyStepFirst; }

private:
    void workerLoop();
    // Decodes one packet of the current pass; QMA_ERR_END at its end,
    // QMA_ERR_RETRY with nothing to do.
    int onDecVideo();
    void onAddVideo(const AVFrame* pFrame);
    int onCreateDec();
    void notifyItems();
    void stopThread();

    std::string m_strFile;
    CFFMpegSource* m_pSource = nullptr;
    CFFMpegVideoDec* m_pDecoder = nullptr;
    std::mutex m_itemLock;
    std::vector<CItemBase*> m_items;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nFrameTime = 40000;
    long long m_llDuration = 0;
    long long m_llKeyStep = 0;
    long long m_llKeyStepFirst = 0;
    long long m_llKeyCursor = 0;
    std::atomic<bool> m_bKeyPass{true};

    // Cache and request, under m_thumbLock.
    std::mutex m_thumbLock;
    std::map<long long, AVFrame*> m_thumbs;
    static constexpr long long kNone = INT64_MAX;
    long long m_llReqStart = kNone, m_llReqEnd = kNone;
    long long m_llDoneStart = kNone, m_llDoneEnd = kNone;
    long long m_llSeekPos = kNone, m_llStopPos = kNone;

    std::thread m_worker;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::atomic<bool> m_bStop{false};
};

class CMediaMng : public CBaseObject {
public:
    explicit CMediaMng(CBaseInst* pInst);
    ~CMediaMng() override;

    // Video items only; others are ignored. 0, QMA_ERR_POINTER, or the
    // opening error (event 0x20000004 with value 0).
    int AddMedia(CItemBase* pItem);
    int RemMedia(CItemBase* pItem);
    // Paints thumbnails of the item's movie range [start, end) every step
    // ms into the strip, one column of thumbWidth pixels each (the strip's
    // fSrcRight, else the engine's thumbnail width), never past the strip's
    // width. QMA_ERR_POINTER for bad arguments (a step of 0 or less
    // included), QMA_ERR_STATUS without media or picture.
    int FillThumb(CItemBase* pItem, long long llStart, long long llEnd, int nStep, qmaVideoData* pStrip);
    int GetFrameTime(CItemBase* pItem);
    CMediaVideo* findMedia(CItemBase* pItem);
    int MediaCount();

private:
    std::recursive_mutex m_lock;
    std::vector<CMediaVideo*> m_media;
    std::vector<uint8_t> m_turned;  // a thumbnail before its quarter turn
};
