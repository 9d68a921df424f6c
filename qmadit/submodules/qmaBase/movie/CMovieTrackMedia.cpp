#include "movie/CMovieTrackMedia.h"

#include <algorithm>
#include <chrono>
#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "base/CBaseInst.h"
#include "codec/CBaseCodec.h"
#include "codec/CFFMpegSource.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieVideoRes.h"
#include "movie/CVideoRes.h"
#include "movie/ItemHost.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

namespace {
using Clock = std::chrono::steady_clock;
long long elapsedMs(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}
// Upper bound on how long an idle worker sleeps before it looks again; any
// request, queue change or pause wakes it earlier.
constexpr auto kIdleWait = std::chrono::milliseconds(5);
// An edit request whose render request was replaced by a newer one.
constexpr int kSuperseded = 1;

long long pictureBytes(const AVFrame* f)
{
    long long n = 0;
    for (int i = 0; f && i < AV_NUM_DATA_POINTERS && f->buf[i]; ++i)
        n += static_cast<long long>(f->buf[i]->size);
    return n;
}

long long floorMs(long long us) { return us >= 0 ? us / 1000 : -((-us + 999) / 1000); }
}  // namespace

CMediaFrame::~CMediaFrame() { av_frame_free(&frame); }

CCachedFrame::~CCachedFrame() { av_frame_free(&frame); }

CMovieTrackMedia::CMovieTrackMedia(CBaseInst* pInst, CMovieTrack* pTrack) : CBaseObject(pInst), m_pTrack(pTrack)
{
    SetObjectName("CMovieTrackMedia");
    m_pMovie = pInst ? pInst->m_pMovieMng : nullptr;
    if (!m_pMovie && pInst)
        m_pMovie = dynamic_cast<CMovieMng*>(qmaItemHostOf(pInst));
    m_pVideoRes = m_pMovie ? m_pMovie->GetVideoRes() : nullptr;
    resetParam();
    m_worker = std::thread([this] { workerLoop(); });
}

CMovieTrackMedia::~CMovieTrackMedia()
{
    {
        std::lock_guard<std::mutex> lock(m_cycleLock);
        m_bStop = true;
    }
    m_wakeCond.notify_all();
    m_frameCond.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    resetMediaRes(&m_mediaRes[0]);
    resetMediaRes(&m_mediaRes[1]);
    releaseFrames();
    releaseCache();
    delete m_pHandedFrame;
}

// ---- Worker ---------------------------------------------------------------

void CMovieTrackMedia::workerLoop()
{
    qmaThreadSetName(nullptr, GetObjectName());
    std::unique_lock<std::mutex> lock(m_cycleLock);
    while (!m_bStop) {
        if (m_bPaused) {
            m_wakeCond.wait(lock, [this] { return !m_bPaused || m_bStop; });
            continue;
        }
        if (OnWorkItem() == QMA_ERR_RETRY) {
            m_wakeCond.wait_for(lock, kIdleWait, [this] { return m_bKick || m_bPaused || m_bStop; });
            m_bKick = false;
        }
    }
}

void CMovieTrackMedia::pause()
{
    m_bPaused = true;
    m_wakeCond.notify_all();
    m_frameCond.notify_all();
    m_cycleLock.lock();
}

void CMovieTrackMedia::resume()
{
    m_bPaused = false;
    m_cycleLock.unlock();
    m_wakeCond.notify_all();
}

void CMovieTrackMedia::Kick()
{
    m_bKick = true;
    m_wakeCond.notify_all();
}

int CMovieTrackMedia::engineState() const { return m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT; }

long long CMovieTrackMedia::scale() const { return engineState() == QMA_STATE_MAKING ? 1000 : 1; }

int CMovieTrackMedia::movieFrameMs() const
{
    int us = m_pBaseInst ? m_pBaseInst->m_nFrameDuration : 40000;
    return std::max(1, us / 1000);
}

int CMovieTrackMedia::sourceFrameUs(CMovieMediaRes* res) const
{
    if (res->item && res->item->frameTime.load() > 0)
        return res->item->frameTime.load();
    if (res->resource && res->resource->Stream()) {
        AVRational r = res->resource->Stream()->avg_frame_rate;
        if (r.num > 0 && r.den > 0)
            return static_cast<int>(1000000LL * r.den / r.num);
    }
    return m_pBaseInst && m_pBaseInst->m_nFrameDuration > 1 ? m_pBaseInst->m_nFrameDuration : 40000;
}

int CMovieTrackMedia::OnWorkItem()
{
    if (!m_pTrack || m_pTrack->GetItemCount() == 0)
        return QMA_ERR_RETRY;
    int r = QMA_ERR_RETRY;
    switch (engineState()) {
    case QMA_STATE_EDIT: r = onWorkEdit(); break;
    case QMA_STATE_PLAYING:
    case QMA_STATE_MAKING: r = onWorkPlay(); break;
    default: break;
    }
    return r == QMA_ERR_RETRY ? QMA_ERR_RETRY : 0;
}

// ---- Items and requests ---------------------------------------------------

int CMovieTrackMedia::AddItem(CItemBase* pItem)
{
    if (!pItem || !pItem->IsVideo() || !pItem->GetSrcFileName())
        return QMA_ERR_POINTER;
    pause();
    if (m_pVideoRes)
        m_pVideoRes->AddItem(pItem);
    resume();
    return 0;
}

int CMovieTrackMedia::DelItem(CItemBase* pItem)
{
    if (!pItem || !pItem->GetSrcFileName())
        return 0;
    pause();
    releaseFrames();
    releaseCache();
    for (CMovieMediaRes& res : m_mediaRes) {
        if (res.item == pItem)
            resetMediaRes(&res);
    }
    m_playedItems.erase(std::remove(m_playedItems.begin(), m_playedItems.end(), pItem), m_playedItems.end());
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (m_pHandedFrame && m_pHandedFrame->item == pItem) {
            delete m_pHandedFrame;
            m_pHandedFrame = nullptr;
        }
    }
    if (m_pVideoRes)
        m_pVideoRes->DelItem(pItem);
    resume();
    return 0;
}

int CMovieTrackMedia::SetMoviePosType(long long llPos, int nPosType)
{
    if (llPos == m_llEditPos && !m_bItemChanged && (nPosType == m_nEditPosType || (nPosType > 2 && m_nEditPosType > 2)))
        return 0;
    if (engineState() == QMA_STATE_EDIT && llPos != 0) {
        if (isDiffFrame(llPos, m_llLastSeekPos, 5LL * movieFrameMs()))
            releaseFrames();
        m_llLastSeekPos = llPos;
    }
    Kick();
    return 0;
}

int CMovieTrackMedia::Play(long long llPos)
{
    long long last = -1;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        empty = m_frameQueue.empty();
        if (!empty)
            last = m_frameQueue.back()->start;
    }
    if (empty || isDiffFrame(last, llPos, 5LL * movieFrameMs()))
        releaseFrames();
    pause();
    // The play queue gets the picture memory the cache held (emptied with the
    // worker paused, so that no edit decode refills it).
    releaseCache();
    m_llPlayPos = llPos;
    m_llAskedPos = llPos;
    m_llEditPos = llPos;
    resume();
    return 0;
}

int CMovieTrackMedia::Stop()
{
    m_llPlayPos = -2;
    m_llEditPos = -1;
    Kick();
    return 0;
}

void CMovieTrackMedia::SetItemChanged()
{
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_bItemChanged = true;
        m_llServedPos = -2;
    }
    Kick();
}

void CMovieTrackMedia::resetParam()
{
    m_llEditPos = 0;
    m_nEditPosType = 2;
    m_bItemChanged = false;
    m_llPlayPos = -3;
    resetMediaRes(&m_mediaRes[0]);
    resetMediaRes(&m_mediaRes[1]);
    m_playedItems.clear();
}

bool CMovieTrackMedia::inMovieItem(long long llPos, CItemBase* pItem)
{
    return pItem && pItem->GetMoviePos() <= llPos && llPos < pItem->GetMovieEnd();
}

bool CMovieTrackMedia::isPlayedItem(CItemBase* pItem)
{
    return std::find(m_playedItems.begin(), m_playedItems.end(), pItem) != m_playedItems.end();
}

CItemBase* CMovieTrackMedia::findVideoItem(long long llPos)
{
    CItemBase* found = nullptr;
    m_pTrack->ForEachItem([&](CItemBase* item) {
        if (found || item->itemType != QMA_ITEM_VIDEO || isPlayedItem(item))
            return;
        if (llPos < 0 || inMovieItem(llPos, item))
            found = item;
    });
    return found;
}

bool CMovieTrackMedia::needFillVideo(CItemBase* pItem)
{
    // An export's consumer takes the frames in order and the decoder keeps
    // well ahead of the encoder: two frames per clip are enough, and each
    // one more keeps a decoder picture alive.
    const bool making = engineState() == QMA_STATE_MAKING;
    const int limit = making ? 2 : 5;
    std::lock_guard<std::mutex> lock(m_frameLock);
    int n = 0;
    for (CMediaFrame* f : m_frameQueue)
        n += f->item == pItem;
    if (n >= limit)
        return false;
    // Two overlapping items share the budget; each keeps two frames ahead.
    return making || n < 2 || heldBytesLocked() < kFrameBudget;
}

bool CMovieTrackMedia::isReferenceFrame(const uint8_t* pData, int nSize)
{
    if (!pData || nSize < 8)
        return true;
    uint8_t nal = pData[4];
    return !((nal & 0x0f) == 1 && (nal & 0x60) == 0);
}

// ---- Records --------------------------------------------------------------

int CMovieTrackMedia::startMediaRes(CMovieMediaRes* res, CItemBase* pItem, long long llPos, bool bSeek)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    res->item = pItem;
    if (!res->resource && pItem->IsVideo() && !pItem->isPicture && m_pVideoRes)
        res->resource = m_pVideoRes->FindVideoRes(pItem);
    long long start = std::max<long long>(llPos, pItem->GetMoviePos());
    res->nextPos = start;
    res->sourcePos = pItem->GetVideoTime(start);
    if (res->resource) {
        if (m_pVideoRes)
            m_pVideoRes->CreateDecoder(res->resource);
        else
            res->resource->CreateDecoder();
        if (bSeek) {
            ++m_stats.passSeeks;
            seekMediaRes(res);
            // Play and export decoding does not keep the run's account.
            res->resource->Run().valid = false;
        }
    }
    return 0;
}

void CMovieTrackMedia::seekMediaRes(CMovieMediaRes* res)
{
    CVideoRes* vr = res->resource;
    if (!vr)
        return;
    vr->Source()->SetPos(res->sourcePos);
    if (vr->Decoder()) {
        vr->Decoder()->Flush();
        vr->Decoder()->ClearEOFStatus();
    }
    CDecodeRun& run = vr->Run();
    run = CDecodeRun();
    run.valid = vr->Decoder() != nullptr;
    run.seekMs = res->sourcePos;
}

bool CMovieTrackMedia::canContinue(CMovieMediaRes* res, long long llTargetUs)
{
    CVideoRes* vr = res->resource;
    if (!vr || !vr->Decoder() || !vr->Run().valid)
        return false;
    const CDecodeRun& run = vr->Run();
    const long long fromUs = run.lastOutUs != LLONG_MIN ? run.lastOutUs : run.seekMs * 1000;
    if (llTargetUs < fromUs)
        return false;
    // The picture that holds the target must not be one the run dropped.
    if (run.skipBelowUs != LLONG_MIN && llTargetUs < run.skipBelowUs + sourceFrameUs(res))
        return false;
    const long long fromMs = floorMs(fromUs);
    const long long targetMs = floorMs(llTargetUs);
    // A few frames on: decoding them costs less than refilling the
    // decoder's pipeline after a seek, even across a key frame.
    if (targetMs - fromMs <= kStepOnMs)
        return true;
    long long keyFrom = 0, keyTo = 0;
    if (vr->Source()->KeyFrameAt(fromMs, &keyFrom) && vr->Source()->KeyFrameAt(targetMs, &keyTo))
        return keyTo <= keyFrom;  // no key frame between: a seek would land behind the decoder
    return targetMs - fromMs <= kContinueMs;
}

void CMovieTrackMedia::clearMediaResEOFStatus(CMovieMediaRes* res)
{
    if (res->resource && res->resource->Decoder())
        res->resource->Decoder()->ClearEOFStatus();
}

void CMovieTrackMedia::resetMediaRes(CMovieMediaRes* res)
{
    clearMediaResEOFStatus(res);
    if (res->resource && m_pVideoRes)
        m_pVideoRes->FreeVideoRes(res->resource);
    *res = CMovieMediaRes();
}

// ---- Queue ----------------------------------------------------------------

void CMovieTrackMedia::releaseFrames()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    for (CMediaFrame* f : m_frameQueue)
        delete f;
    m_frameQueue.clear();
    m_frameCond.notify_all();
}

int CMovieTrackMedia::QueuedCount()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return static_cast<int>(m_frameQueue.size());
}

int CMovieTrackMedia::CachedCount()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return static_cast<int>(m_cache.size());
}

CTrackMediaStats CMovieTrackMedia::Stats()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_stats;
}

long long CMovieTrackMedia::heldBytesLocked() const
{
    // Queued and handed-out frames are references to the cache's pictures
    // (in the edit state) or to the decoder's: count each picture once.
    std::vector<const uint8_t*> seen;
    long long total = 0;
    auto add = [&](const AVFrame* f) {
        for (int i = 0; f && i < AV_NUM_DATA_POINTERS && f->buf[i]; ++i) {
            const uint8_t* d = f->buf[i]->data;
            if (std::find(seen.begin(), seen.end(), d) == seen.end()) {
                seen.push_back(d);
                total += static_cast<long long>(f->buf[i]->size);
            }
        }
    };
    for (const CCachedFrame* c : m_cache)
        add(c->frame);
    for (const CMediaFrame* f : m_frameQueue)
        add(f->frame);
    if (m_pHandedFrame)
        add(m_pHandedFrame->frame);
    return total;
}

void CMovieTrackMedia::noteHeldLocked() { m_stats.peakHeldBytes = std::max(m_stats.peakHeldBytes, heldBytesLocked()); }

void CMovieTrackMedia::releaseCache(const std::string* pFile)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    auto keep = m_cache.begin();
    for (CCachedFrame* c : m_cache) {
        if (!pFile || c->file == *pFile)
            delete c;
        else
            *keep++ = c;
    }
    m_cache.erase(keep, m_cache.end());
}

void CMovieTrackMedia::cacheFrame(CMovieMediaRes* res, AVFrame* f, long long llStartUs, long long llDurUs)
{
    AVFrame* ref = av_frame_clone(f);
    std::lock_guard<std::mutex> lock(m_frameLock);
    ++m_stats.decoded;
    if (!ref)
        return;
    const std::string& file = res->resource->FileName();
    CCachedFrame* same = nullptr;
    for (CCachedFrame* c : m_cache) {
        if (c->file != file)
            continue;
        // A picture ends where the next one starts.
        if (c->startUs < llStartUs && c->endUs > llStartUs)
            c->endUs = llStartUs;
        if (c->startUs == llStartUs)
            same = c;
    }
    if (same) {
        same->used = ++m_cacheTick;
        av_frame_free(&ref);
        return;
    }
    const long long bytes = pictureBytes(ref);
    while (!m_cache.empty() &&
           (static_cast<int>(m_cache.size()) >= kCacheFrames || heldBytesLocked() + bytes > kFrameBudget)) {
        auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
                                       [](const CCachedFrame* a, const CCachedFrame* b) { return a->used < b->used; });
        delete *oldest;
        m_cache.erase(oldest);
    }
    auto* c = new CCachedFrame;
    c->frame = ref;
    c->file = file;
    c->startUs = llStartUs;
    c->endUs = llStartUs + llDurUs;
    c->used = ++m_cacheTick;
    m_cache.push_back(c);
    noteHeldLocked();
}

void CMovieTrackMedia::cacheMarkLast(CMovieMediaRes* res)
{
    const long long lastUs = res->resource->Run().lastOutUs;
    std::lock_guard<std::mutex> lock(m_frameLock);
    for (CCachedFrame* c : m_cache) {
        if (c->file == res->resource->FileName() && c->startUs == lastUs)
            c->last = true;
    }
}

CMediaFrame* CMovieTrackMedia::cachedFrame(CMovieMediaRes* res, long long llTargetUs)
{
    if (!res->resource)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_frameLock);
    CCachedFrame* best = nullptr;
    for (CCachedFrame* c : m_cache) {
        if (c->file == res->resource->FileName() && c->startUs <= llTargetUs && (!best || c->startUs > best->startUs))
            best = c;
    }
    if (!best || !(best->last || llTargetUs < best->endUs))
        return nullptr;
    best->used = ++m_cacheTick;
    ++m_stats.cacheHits;
    const long long editPos = m_llEditPos;
    const long long dur = best->last ? std::max<long long>(1, res->item->GetMovieEnd() - editPos)
                                     : std::max<long long>(1, sourceFrameUs(res) / 1000);
    return makeFrame(best->frame, res->item, editPos, dur);
}

CMediaFrame* CMovieTrackMedia::makeFrame(AVFrame* src, CItemBase* pItem, int64_t start, int64_t duration)
{
    AVFrame* ref = src ? av_frame_clone(src) : nullptr;
    if (!ref)
        return nullptr;
    auto* f = new CMediaFrame;
    f->frame = ref;
    f->item = pItem;
    f->start = start;
    f->duration = duration;
    f->end = start + duration;
    return f;
}

int CMovieTrackMedia::addVideoFrame(CMediaFrame* pFrame)
{
    if (!pFrame || !pFrame->item) {
        delete pFrame;
        return QMA_ERR_POINTER;
    }
    std::lock_guard<std::mutex> lock(m_frameLock);
    pFrame->texture = 0;
    if (m_frameQueue.empty() || pFrame->start >= m_frameQueue.back()->start) {
        m_frameQueue.push_back(pFrame);
    } else {
        auto it = m_frameQueue.end();
        while (it != m_frameQueue.begin()) {
            auto prev = it - 1;
            if ((*prev)->end <= pFrame->start)
                break;
            it = prev;
        }
        m_frameQueue.insert(it, pFrame);
    }
    noteHeldLocked();
    m_frameCond.notify_all();
    return 0;
}

int CMovieTrackMedia::addPictureFrame(CItemBase* pItem, long long llPos)
{
    auto* pic = static_cast<AVFrame*>(pItem->GetPictureFrame());
    if (!pic)
        return QMA_ERR_FAILED;
    long long s = scale();
    return addVideoFrame(makeFrame(pic, pItem, llPos * s, s * movieFrameMs()));
}

AVPacket* CMovieTrackMedia::readPacket(CMovieMediaRes* res)
{
    AVPacket* pkt = res->resource->Source()->ReadPacket(AVMEDIA_TYPE_VIDEO);
    if (pkt && pkt->pts == AV_NOPTS_VALUE)
        pkt->pts = pkt->dts;
    return pkt;
}

// ---- Edit state -----------------------------------------------------------

bool CMovieTrackMedia::superseded(long long llPos, int nPosType)
{
    if (!running() || m_bItemChanged)
        return true;
    return m_pMovie && (m_pMovie->GetReadyPos() != llPos || m_pMovie->GetReadyMode() != nPosType);
}

int CMovieTrackMedia::onWorkEdit()
{
    if (!m_pMovie)
        return QMA_ERR_RETRY;
    long long readyPos = m_pMovie->GetReadyPos();
    int readyMode = m_pMovie->GetReadyMode();
    if (m_llEditPos == readyPos && m_nEditPosType == readyMode && !m_bItemChanged)
        return QMA_ERR_RETRY;
    releaseFrames();
    m_playedItems.clear();
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_llEditPos = readyPos;
        m_nEditPosType = readyMode;
        m_bItemChanged = false;
        m_llServedPos = -2;
        ++m_stats.requests;
    }
    const bool replaced = editFill(readyPos) == kSuperseded || superseded(readyPos, readyMode);
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (!replaced) {
            m_llServedPos = readyPos;
            m_nServedType = readyMode;
            ++m_stats.served;
        } else {
            // Taken up again in the next cycle, even when the request that
            // stopped it (a pause, an item change) left the position as it was.
            m_llEditPos = LLONG_MIN;
        }
        m_frameCond.notify_all();
    }
    if (replaced)
        return 0;  // the newer request is taken up at once
    m_pMovie->WakeReadiness();
    return QMA_ERR_RETRY;
}

int CMovieTrackMedia::editFill(long long pos)
{
    bool any = false;
    m_pTrack->ForEachItem([&](CItemBase* item) { any = any || inMovieItem(pos, item); });
    if (!any)
        return 0;

    CMovieMediaRes* first = &m_mediaRes[0];
    if (first->item && !inMovieItem(pos, first->item))
        resetMediaRes(first);
    if (first->item && first->resource) {
        const char* path = first->item->GetSrcFileName();
        if (!path || first->resource->FileName() != path) {
            // The item switched files (reversed or back): the old file's
            // pictures are of no more use.
            const std::string old = first->resource->FileName();
            resetMediaRes(first);
            releaseFrames();
            releaseCache(&old);
        }
    }
    if (!first->item) {
        if (CItemBase* item = findVideoItem(pos))
            first->item = item;
    }
    if (first->item) {
        if (!isPlayedItem(first->item))
            m_playedItems.push_back(first->item);
        startMediaRes(first, first->item, pos, false);
        if (fillEditList(first) == kSuperseded)
            return kSuperseded;
    }

    CMovieMediaRes* second = &m_mediaRes[1];
    if (second->item && (isPlayedItem(second->item) || !inMovieItem(pos, second->item)))
        resetMediaRes(second);
    if (!second->item) {
        CItemBase* item = findVideoItem(pos);
        if (!item)
            return 0;
        second->item = item;
    }
    if (!isPlayedItem(second->item))
        m_playedItems.push_back(second->item);
    startMediaRes(second, second->item, pos, false);
    return fillEditList(second) == kSuperseded ? kSuperseded : 0;
}

int CMovieTrackMedia::fillEditList(CMovieMediaRes* res)
{
    if (!res->item)
        return QMA_ERR_POINTER;
    if (res->item->isPicture)
        return addPictureFrame(res->item, res->nextPos);
    if (!res->resource || !res->resource->Decoder())
        return QMA_ERR_POINTER;
    CVideoRes* vr = res->resource;
    CBaseVideoDec* dec = vr->Decoder();
    const int posType = m_nEditPosType;
    const long long editPos = m_llEditPos;
    const long long targetUs = res->sourcePos * 1000;
    const long long frameUs = sourceFrameUs(res);
    const long long frameMs = frameUs / 1000;
    const bool keyOnly = m_pBaseInst && m_pBaseInst->m_nQuickMode == 1;
    // Exact requests (types above 2) show the picture whose span holds the
    // target: [start, start + frame time). The others show the first picture
    // after a seek (the key frame at or before the target).
    const bool exact = posType > 2 && !keyOnly;
    if (exact) {
        if (CMediaFrame* hit = cachedFrame(res, targetUs)) {
            addVideoFrame(hit);
            return 0;
        }
    }
    if (!exact || !canContinue(res, targetUs)) {
        seekMediaRes(res);
        std::lock_guard<std::mutex> lock(m_frameLock);
        ++m_stats.seeks;
    }
    CDecodeRun& run = vr->Run();
    // Far from the target, H.264 pictures nothing refers to are not decoded.
    const bool skipping = vr->CodecId() == AV_CODEC_ID_H264 && posType > 2;
    if (skipping)
        run.skipBelowUs = std::max(run.skipBelowUs, targetUs - 100000);
    dec->ClearEOFStatus();
    AVFrame* accepted = nullptr;
    AVFrame* lastSeen = nullptr;
    for (;;) {
        AVPacket* pkt = readPacket(res);
        if (pkt && skipping && pkt->pts * 1000 < run.skipBelowUs && !isReferenceFrame(pkt->data, pkt->size))
            continue;
        AVFrame* f = dec->GetVideo(pkt, posType == 3 ? res->sourcePos : 0);
        const bool eos = dec->GetEOFStatus();
        if (f && !eos) {
            const long long startUs = sourceStamp(res, f, 1000);
            run.lastOutUs = startUs;
            cacheFrame(res, f, startUs, frameUs);
            av_frame_free(&lastSeen);
            lastSeen = av_frame_clone(f);
            bool ok = true;
            if (posType > 2)
                ok = keyOnly ? f->key_frame != 0 : startUs + frameUs > targetUs;
            if (ok) {
                accepted = av_frame_clone(f);
                break;
            }
        }
        if (!pkt && (!f || eos))
            break;
        if (superseded(editPos, posType)) {
            // The decoder keeps its place: the newer request may go on from it.
            av_frame_free(&lastSeen);
            return kSuperseded;
        }
    }
    if (accepted) {
        av_frame_free(&lastSeen);
        CMediaFrame* mf = makeFrame(accepted, res->item, editPos, frameMs);
        av_frame_free(&accepted);
        addVideoFrame(mf);
        return 0;
    }
    // The stream ended before the target: its last picture stands for every
    // later time. The decoder is drained; the next request seeks.
    cacheMarkLast(res);
    run.valid = false;
    if (exact) {
        if (CMediaFrame* hit = cachedFrame(res, targetUs)) {
            av_frame_free(&lastSeen);
            addVideoFrame(hit);
            return 0;
        }
    }
    if (!lastSeen)
        return QMA_ERR_RETRY;
    long long end = res->item->GetMovieEnd();
    addVideoFrame(makeFrame(lastSeen, res->item, editPos, std::max<long long>(1, end - editPos)));
    av_frame_free(&lastSeen);
    return 0;
}

// ---- Play and export ------------------------------------------------------

int CMovieTrackMedia::onWorkPlay()
{
    long long playPos = m_llPlayPos;
    if (playPos == -2) {
        resetParam();
        return QMA_ERR_RETRY;
    }
    if (playPos == -3)
        return QMA_ERR_RETRY;
    CMovieMediaRes* first = &m_mediaRes[0];
    if (first->item && first->resource) {
        const char* path = first->item->GetSrcFileName();
        if (!path || first->resource->FileName() != path) {
            resetMediaRes(first);
            releaseFrames();
        }
    }
    if (playPos >= 0) {
        clearMediaResEOFStatus(&m_mediaRes[0]);
        clearMediaResEOFStatus(&m_mediaRes[1]);
        bool drop;
        {
            std::lock_guard<std::mutex> lock(m_frameLock);
            drop = m_frameQueue.empty() || engineState() == QMA_STATE_MAKING || m_frameQueue.front()->start > playPos ||
                   m_frameQueue.front()->end <= playPos;
        }
        if (drop) {
            releaseFrames();
            resetMediaRes(&m_mediaRes[0]);
            resetMediaRes(&m_mediaRes[1]);
            m_playedItems.clear();
        }
        // The pass start is in ms, in the export too.
        m_pTrack->ForEachItem([&](CItemBase* item) {
            if (item->GetMovieEnd() <= playPos && !isPlayedItem(item))
                m_playedItems.push_back(item);
        });
        m_llPlayPos = -1;
    }
    const long long cur = passPos();
    int a = onPlayMediaRes(&m_mediaRes[0], cur);
    int b = onPlayMediaRes(&m_mediaRes[1], cur);
    return (a == QMA_ERR_RETRY && b == QMA_ERR_RETRY) ? QMA_ERR_RETRY : 0;
}

long long CMovieTrackMedia::passPos()
{
    // The engine's position is the consumer's only while playing: an export
    // sets it with its first frame, after the pass began, so until then it
    // may still hold an edit-state position (even one past the movie's end).
    const long long asked = m_llAskedPos;
    if (engineState() == QMA_STATE_PLAYING && m_pBaseInst)
        return std::max(asked, m_pBaseInst->m_llCurPos.load());
    return asked;
}

int CMovieTrackMedia::onPlayMediaRes(CMovieMediaRes* res, long long llCurPos)
{
    if (!res->item) {
        CItemBase* item = findVideoItem(-1);
        if (!item || waitsForOtherClip(res, item))
            return QMA_ERR_RETRY;
        m_playedItems.push_back(item);
        startMediaRes(res, item, std::max<long long>(llCurPos, item->GetMoviePos()));
    }
    if (!needFillVideo(res->item))
        return QMA_ERR_RETRY;
    int r;
    do {
        r = fillPlayList(res);
    } while (
        r == QMA_ERR_NEEDMORE && running() &&
        (engineState() == QMA_STATE_MAKING || inMovieItem(llCurPos, res->item) || llCurPos < res->item->GetMoviePos()));
    bool covers = inMovieItem(llCurPos, res->item);
    if (r == QMA_ERR_END)
        resetMediaRes(res);
    return covers || r == 0 ? 0 : QMA_ERR_RETRY;
}

bool CMovieTrackMedia::waitsForOtherClip(const CMovieMediaRes* res, CItemBase* next) const
{
    // An export reads the movie once, at the encoder's pace: the next clip's
    // decoder opens when the clip before it has given its last picture, not
    // a whole clip early, so that only one decoder and its frame threads hold
    // pictures at a time. Clips that overlap still decode side by side.
    if (engineState() != QMA_STATE_MAKING)
        return false;
    const CMovieMediaRes* other = res == &m_mediaRes[0] ? &m_mediaRes[1] : &m_mediaRes[0];
    return other->item && other->item->GetMovieEnd() <= next->GetMoviePos();
}

long long CMovieTrackMedia::sourceStamp(CMovieMediaRes* res, const AVFrame* f, long long s)
{
    // In the export the millisecond stamp gets back the part of a
    // millisecond the source dropped, from the packet's raw stamp that the
    // source kept (pkt_pos); other states stay on the millisecond axis.
    const long long ms = f->pts;
    AVStream* st = res->resource ? res->resource->Stream() : nullptr;
    if (s != 1000 || !st || st->time_base.num <= 0 || st->time_base.den <= 0 || f->pkt_pos == -1 ||
        f->pkt_pos == AV_NOPTS_VALUE)
        return ms * s;
    const __int128 raw = f->pkt_pos;
    const long long rawUs = static_cast<long long>(raw * st->time_base.num * 1000000 / st->time_base.den);
    const long long rawMs = static_cast<long long>(raw * st->time_base.num * 1000 / st->time_base.den);
    return ms * 1000 + (rawUs - rawMs * 1000);
}

int CMovieTrackMedia::fillPlayList(CMovieMediaRes* res)
{
    CItemBase* item = res->item;
    const long long s = scale();
    const long long movieEndScaled = item->GetMovieEnd() * s;
    if (item->isPicture) {
        int r = addPictureFrame(item, res->nextPos);
        res->nextPos += movieFrameMs();
        return res->nextPos >= item->GetMovieEnd() ? QMA_ERR_END : r;
    }
    if (!res->resource || !res->resource->Decoder())
        return QMA_ERR_END;
    // The edit state's account of where the decoder stands ends here.
    res->resource->Run().valid = false;
    CBaseVideoDec* dec = res->resource->Decoder();
    AVPacket* pkt = readPacket(res);
    if (pkt && engineState() != QMA_STATE_MAKING) {
        long long cur = m_pBaseInst ? m_pBaseInst->m_llCurPos.load() : 0;
        if (cur - res->nextPos > 300 && res->resource->CodecId() == AV_CODEC_ID_H264 &&
            !isReferenceFrame(pkt->data, pkt->size))
            return QMA_ERR_NEEDMORE;
    }
    AVFrame* f = dec->GetVideo(pkt, res->sourcePos);
    const bool eos = dec->GetEOFStatus();
    if (!pkt && (!f || eos)) {
        // The source ended before the item: stretch the item's last frame.
        std::lock_guard<std::mutex> lock(m_frameLock);
        for (auto it = m_frameQueue.rbegin(); it != m_frameQueue.rend(); ++it) {
            if ((*it)->item == item) {
                (*it)->end = std::max<int64_t>((*it)->end, movieEndScaled);
                (*it)->duration = (*it)->end - (*it)->start;
                break;
            }
        }
        res->nextPos = item->GetMovieEnd();
        m_frameCond.notify_all();
        return QMA_ERR_END;
    }
    if (!f)
        return QMA_ERR_NEEDMORE;
    // Frame pts are source milliseconds; in the export they are turned into
    // microseconds through the movie mapping below.
    long long t;
    const auto table = item->Table();
    if (table->segments.size() < 3 || item->speedType.load() == 0)
        t = s * (item->GetMoviePos() - item->GetMediaPos()) + sourceStamp(res, f, s);
    else
        t = s * item->GetMovieTime(f->pts);
    const long long d = s * sourceFrameUs(res) / 1000;
    if (!eos) {
        if (res->nextPos * s > t + d)
            return QMA_ERR_NEEDMORE;
        const long long expected = res->nextPos * s - d;
        const long long half = static_cast<long long>(m_pBaseInst ? m_pBaseInst->m_nFrameDuration : 40000) * s / 2000;
        if (t - expected > 0 && t - expected < half)
            return QMA_ERR_NEEDMORE;
        if (t >= movieEndScaled)
            return QMA_ERR_END;
        addVideoFrame(makeFrame(f, item, t, d));
        res->nextPos = (t + d) / s;
        return t < movieEndScaled ? 0 : QMA_ERR_END;
    }
    addVideoFrame(makeFrame(f, item, t, std::max<long long>(1, movieEndScaled - t)));
    res->nextPos = item->GetMovieEnd();
    return QMA_ERR_END;
}

// ---- Handing frames out ---------------------------------------------------

int CMovieTrackMedia::onWaitVideo(int nTimeoutMs, int nMinCount, CItemBase* pItem)
{
    const long long s = scale();
    auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    std::unique_lock<std::mutex> lock(m_frameLock);
    for (;;) {
        if (static_cast<int>(m_frameQueue.size()) > nMinCount)
            return 0;
        if (!m_frameQueue.empty() && m_frameQueue.back()->item == pItem &&
            m_frameQueue.back()->end == pItem->GetMovieEnd() * s)
            return 0;
        if (engineState() == QMA_STATE_DESTROYING)
            return 0;
        if (m_frameCond.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline)
            return QMA_ERR_FAILED;
    }
}

CMediaFrame* CMovieTrackMedia::handOut(CMediaFrame* found, CItemBase* pItem)
{
    // Called with m_frameLock held.
    (void)pItem;
    delete m_pHandedFrame;
    m_pHandedFrame = nullptr;
    if (!found)
        return nullptr;
    m_pHandedFrame = makeFrame(found->frame, found->item, found->start, found->duration);
    if (m_pHandedFrame)
        m_pHandedFrame->end = found->end;
    noteHeldLocked();
    return m_pHandedFrame;
}

bool CMovieTrackMedia::HasEditFrame(CItemBase* pItem, long long llPos, int nPosType)
{
    (void)pItem;
    (void)llPos;
    if (!m_pMovie)
        return true;
    long long ready = m_pMovie->GetReadyPos();
    int mode = m_pMovie->GetReadyMode();
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_llServedPos == ready && (m_nServedType == mode || (m_nServedType >= 3 && nPosType >= 3));
}

CMediaFrame* CMovieTrackMedia::GetVideoFrame(CItemBase* pItem, long long llPos, int nPosType)
{
    if (!pItem)
        return nullptr;
    const int state = engineState();
    if (state == QMA_STATE_EDIT) {
        if (!m_pMovie)
            return nullptr;
        // Every covering item's frame is queued when the worker marks the
        // request served; a request without a frame is served empty.
        auto deadline = Clock::now() + std::chrono::milliseconds(200);
        std::unique_lock<std::mutex> lock(m_frameLock);
        for (;;) {
            long long ready = m_pMovie->GetReadyPos();
            int mode = m_pMovie->GetReadyMode();
            if (m_llServedPos == ready && (m_nServedType == mode || (m_nServedType >= 3 && nPosType >= 3)))
                break;
            if (engineState() == QMA_STATE_DESTROYING || Clock::now() >= deadline)
                return nullptr;
            m_bKick = true;
            m_wakeCond.notify_all();
            m_frameCond.wait_for(lock, std::chrono::milliseconds(2));
        }
        CMediaFrame* found = nullptr;
        for (CMediaFrame* f : m_frameQueue) {
            if (f->item == pItem && f->start >= llPos) {
                found = f;
                break;
            }
        }
        if (!found && !m_frameQueue.empty() && m_frameQueue.back()->item == pItem && m_frameQueue.back()->start != 0)
            found = m_frameQueue.back();
        return handOut(found, pItem);
    }
    if (state == QMA_STATE_PLAYING) {
        m_llAskedPos = llPos;
        const bool next = llPos + movieFrameMs() <= pItem->GetMovieEnd();
        if (onWaitVideo(300, next ? 1 : 0, pItem) != 0)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_frameLock);
        CMediaFrame* newest = nullptr;
        if (next) {
            for (auto it = m_frameQueue.rbegin(); it != m_frameQueue.rend(); ++it) {
                if ((*it)->item == pItem) {
                    newest = *it;
                    break;
                }
            }
        }
        const long long itemEnd = pItem->GetMovieEnd();
        for (auto it = m_frameQueue.begin(); it != m_frameQueue.end();) {
            CMediaFrame* f = *it;
            if (f->start < llPos && f->end < itemEnd && f->end <= llPos) {
                if (f == newest)
                    return handOut(f, pItem);
                delete f;
                it = m_frameQueue.erase(it);
                m_wakeCond.notify_all();
                continue;
            }
            if (f->item == pItem)
                return handOut(f, pItem);
            ++it;
        }
        return handOut(nullptr, pItem);
    }
    if (state == QMA_STATE_MAKING) {
        const long long s = 1000;
        m_llAskedPos = llPos / s;
        const bool next = llPos + s * movieFrameMs() <= pItem->GetMovieEnd() * s;
        auto start = Clock::now();
        while (engineState() == QMA_STATE_MAKING) {
            if (onWaitVideo(500, next ? 1 : 0, pItem) == 0) {
                std::lock_guard<std::mutex> lock(m_frameLock);
                for (auto it = m_frameQueue.begin(); it != m_frameQueue.end();) {
                    CMediaFrame* f = *it;
                    // Export positions are whole milliseconds while frames
                    // carry microsecond stamps: a frame that ends within half
                    // a millisecond after the position belongs to the frame
                    // before (29.97 fps frame k starts at k x 33366.7 us).
                    if (f->end <= llPos + 500) {
                        delete f;
                        it = m_frameQueue.erase(it);
                        continue;
                    }
                    if (f->item == pItem) {
                        m_wakeCond.notify_all();
                        return handOut(f, pItem);
                    }
                    ++it;
                }
                m_wakeCond.notify_all();
                Kick();
            }
            long long dur = m_pBaseInst ? m_pBaseInst->m_llMovieDur.load() * s : 0;
            bool tail = dur < llPos + 5 * s * movieFrameMs();
            if (elapsedMs(start) > m_nExportWaitLimit || (tail && elapsedMs(start) >= 500)) {
                // A source that stops yielding frames: show the last frame
                // again rather than stall the export.
                std::lock_guard<std::mutex> lock(m_frameLock);
                if (!tail && !m_bExportWarned) {
                    QMA_LOGW(GetObjectName(), "no frame of item %u at %lld us after %d ms; repeating the last frame",
                             pItem->itemID, llPos, m_nExportWaitLimit);
                    m_bExportWarned = true;
                }
                if (m_pHandedFrame && m_pHandedFrame->item == pItem) {
                    m_pHandedFrame->end = m_pHandedFrame->end - m_pHandedFrame->start + llPos;
                    m_pHandedFrame->start = llPos;
                    return m_pHandedFrame;
                }
                if (elapsedMs(start) > m_nExportWaitLimit)
                    return nullptr;
            }
        }
        return nullptr;
    }
    return nullptr;
}
