#include "movie/CMovieTrackMedia.h"

#include <algorithm>
#include <chrono>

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
}  // namespace

CMediaFrame::~CMediaFrame() { av_frame_free(&frame); }

CMovieTrackMedia::CMovieTrackMedia(CBaseInst* pInst, CMovieTrack* pTrack)
    : CBaseObject(pInst), m_pTrack(pTrack)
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
    case QMA_STATE_EDIT:
        r = onWorkEdit();
        break;
    case QMA_STATE_PLAYING:
    case QMA_STATE_MAKING:
        r = onWorkPlay();
        break;
    default:
        break;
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
    m_llPlayPos = llPos;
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
    int limit = engineState() == QMA_STATE_MAKING ? 4 : 5;
    std::lock_guard<std::mutex> lock(m_frameLock);
    int n = 0;
    for (CMediaFrame* f : m_frameQueue)
        n += f->item == pItem;
    return n < limit;
}

bool CMovieTrackMedia::isReferenceFrame(const uint8_t* pData, int nSize)
{
    if (!pData || nSize < 8)
        return true;
    uint8_t nal = pData[4];
    return !((nal & 0x0f) == 1 && (nal & 0x60) == 0);
}

// ---- Records --------------------------------------------------------------

int CMovieTrackMedia::startMediaRes(CMovieMediaRes* res, CItemBase* pItem, long long llPos)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    res->item = pItem;
    if (!res->resource && pItem->IsVideo() && !pItem->isPicture && m_pVideoRes)
        res->resource = m_pVideoRes->FindVideoRes(pItem);
    long long start = std::max<long long>(llPos, pItem->GetMoviePos());
    res->nextPos = start;
    res->sourcePos = pItem->GetVideoTime(start);
    if (res->resource) {
        res->resource->Source()->SetPos(res->sourcePos);
        res->resource->CreateDecoder();
        if (res->resource->Decoder())
            res->resource->Decoder()->Flush();
    }
    return 0;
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
    }
    editFill(readyPos);
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (running() && m_llEditPos == readyPos) {
        m_llServedPos = readyPos;
        m_nServedType = readyMode;
    }
    m_frameCond.notify_all();
    return QMA_ERR_RETRY;
}

void CMovieTrackMedia::editFill(long long pos)
{
    bool any = false;
    m_pTrack->ForEachItem([&](CItemBase* item) { any = any || inMovieItem(pos, item); });
    if (!any)
        return;

    CMovieMediaRes* first = &m_mediaRes[0];
    if (first->item && !inMovieItem(pos, first->item))
        resetMediaRes(first);
    if (first->item && first->resource) {
        const char* path = first->item->GetSrcFileName();
        if (!path || first->resource->FileName() != path) {
            resetMediaRes(first);
            releaseFrames();
        }
    }
    if (!first->item) {
        if (CItemBase* item = findVideoItem(pos))
            first->item = item;
    }
    if (first->item) {
        if (!isPlayedItem(first->item))
            m_playedItems.push_back(first->item);
        startMediaRes(first, first->item, pos);
        fillEditList(first);
    }

    CMovieMediaRes* second = &m_mediaRes[1];
    if (second->item && (isPlayedItem(second->item) || !inMovieItem(pos, second->item)))
        resetMediaRes(second);
    if (!second->item) {
        CItemBase* item = findVideoItem(pos);
        if (!item)
            return;
        second->item = item;
    }
    if (!isPlayedItem(second->item))
        m_playedItems.push_back(second->item);
    startMediaRes(second, second->item, pos);
    fillEditList(second);
}

int CMovieTrackMedia::fillEditList(CMovieMediaRes* res)
{
    if (!res->item)
        return QMA_ERR_POINTER;
    if (res->item->isPicture)
        return addPictureFrame(res->item, res->nextPos);
    if (!res->resource || !res->resource->Decoder())
        return QMA_ERR_POINTER;
    CBaseVideoDec* dec = res->resource->Decoder();
    dec->ClearEOFStatus();
    const int posType = m_nEditPosType;
    const long long editPos = m_llEditPos;
    const long long target = res->sourcePos;
    const long long frameMs = sourceFrameUs(res) / 1000;
    const bool h264 = res->resource->CodecId() == AV_CODEC_ID_H264;
    const bool keyOnly = m_pBaseInst && m_pBaseInst->m_nQuickMode == 1;
    AVFrame* accepted = nullptr;
    AVFrame* lastSeen = nullptr;
    for (;;) {
        AVPacket* pkt = readPacket(res);
        if (pkt && h264 && posType > 2 && pkt->pts < target - 100 && !isReferenceFrame(pkt->data, pkt->size))
            continue;
        AVFrame* f = dec->GetVideo(pkt, posType == 3 ? target : 0);
        bool eos = dec->GetEOFStatus();
        if (f && !eos) {
            av_frame_free(&lastSeen);
            lastSeen = av_frame_clone(f);
            bool ok = true;
            if (posType > 2) {
                if (keyOnly)
                    ok = f->key_frame != 0;
                else
                    // A frame covers [pts, pts + frame time): the frame shown at
                    // a target is the one whose span holds it.
                    ok = f->pts + (posType == 3 ? frameMs : 0) > target;
            }
            if (ok) {
                accepted = av_frame_clone(f);
                break;
            }
        }
        if (!pkt && (!f || eos))
            break;
        if (!running()) {
            av_frame_free(&lastSeen);
            return QMA_ERR_RETRY;
        }
    }
    if (accepted) {
        av_frame_free(&lastSeen);
        CMediaFrame* mf = makeFrame(accepted, res->item, editPos, frameMs);
        av_frame_free(&accepted);
        addVideoFrame(mf);
        return 0;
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
            drop = m_frameQueue.empty() || engineState() == QMA_STATE_MAKING ||
                   m_frameQueue.front()->start > playPos || m_frameQueue.front()->end <= playPos;
        }
        if (drop) {
            releaseFrames();
            resetMediaRes(&m_mediaRes[0]);
            resetMediaRes(&m_mediaRes[1]);
            m_playedItems.clear();
        }
        long long s = scale();
        m_pTrack->ForEachItem([&](CItemBase* item) {
            if (item->GetMovieEnd() * s <= playPos && !isPlayedItem(item))
                m_playedItems.push_back(item);
        });
        m_llPlayPos = -1;
    }
    long long cur = m_pBaseInst ? m_pBaseInst->m_llCurPos.load() : 0;
    int a = onPlayMediaRes(&m_mediaRes[0], cur);
    int b = onPlayMediaRes(&m_mediaRes[1], cur);
    return (a == QMA_ERR_RETRY && b == QMA_ERR_RETRY) ? QMA_ERR_RETRY : 0;
}

int CMovieTrackMedia::onPlayMediaRes(CMovieMediaRes* res, long long llCurPos)
{
    if (!res->item) {
        CItemBase* item = findVideoItem(-1);
        if (!item)
            return QMA_ERR_RETRY;
        m_playedItems.push_back(item);
        startMediaRes(res, item, std::max<long long>(llCurPos, item->GetMoviePos()));
    }
    if (!needFillVideo(res->item))
        return QMA_ERR_RETRY;
    int r;
    do {
        r = fillPlayList(res);
    } while (r == QMA_ERR_NEEDMORE && running() &&
             (engineState() == QMA_STATE_MAKING || inMovieItem(llCurPos, res->item) || llCurPos < res->item->GetMoviePos()));
    bool covers = inMovieItem(llCurPos, res->item);
    if (r == QMA_ERR_END)
        resetMediaRes(res);
    return covers || r == 0 ? 0 : QMA_ERR_RETRY;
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
