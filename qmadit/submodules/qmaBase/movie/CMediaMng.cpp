#include "movie/CMediaMng.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}
#include <libyuv.h>

#include "base/CBaseInst.h"
#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "os/qmaOS.h"

namespace {
bool sameFile(CItemBase* item, const std::string& file)
{
    const char* p = item ? item->GetSrcFileName() : nullptr;
    return p && file == p;
}
}  // namespace

// ---- CMediaVideo --------------------------------------------------------------

CMediaVideo::CMediaVideo(CBaseInst* pInst) : CBaseObject(pInst) { SetObjectName("CMediaVideo"); }

CMediaVideo::~CMediaVideo()
{
    stopThread();
    delete m_pDecoder;
    if (m_pSource)
        m_pSource->CloseSource();
    delete m_pSource;
    for (auto& t : m_thumbs)
        av_frame_free(&t.second);
}

void CMediaVideo::stopThread()
{
    m_bStop = true;
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

int CMediaVideo::OpenMedia(CItemBase* pItem)
{
    const char* path = pItem ? pItem->GetSrcFileName() : nullptr;
    if (!path)
        return QMA_ERR_POINTER;
    long long size = pItem->fileSize > 0 ? pItem->fileSize : qmaGetFileSize(path);
    if (size <= 0)
        return QMA_ERR_FAILED;
    const long long t0 = qmaGetSysTime();
    m_strFile = path;
    m_pSource = new CFFMpegSource(m_pBaseInst);
    int r = m_pSource->OpenSource(path, size, QMA_SOURCE_VIDEO, true);
    if (r != 0)
        return r;
    QMA_LOGI(GetObjectName(), "The open time: %d", (int)(qmaGetSysTime() - t0));
    AVCodecContext* ctx = m_pSource->GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    if (!ctx)
        return QMA_ERR_FAILED;
    m_nWidth = ctx->width;
    m_nHeight = ctx->height;
    m_llDuration = m_pSource->GetDuration();
    if (m_pSource->GetFrameTime() > 0)
        m_nFrameTime = m_pSource->GetFrameTime();
    if (m_pBaseInst && m_pBaseInst->m_nFrameDuration == 1)
        m_pBaseInst->m_nFrameDuration = m_nFrameTime;
    if (m_pBaseInst && m_pBaseInst->m_nMovieWidth == 0) {
        m_pBaseInst->m_nMovieWidth = m_nWidth;
        m_pBaseInst->m_nMovieHeight = m_nHeight;
    }
    if (pItem->rotateAngle == 0)
        pItem->rotateAngle = (m_pSource->GetRotateAng() + 45) / 90 % 4 * 90;
    if (pItem->fileDur.load() == 0 || pItem->fileDur.load() == 0x7fffffff) {
        pItem->fileDur = m_llDuration;
        pItem->mediaDur = m_llDuration;
        pItem->frameTime = m_nFrameTime;
    }
    // The first key pass samples about 60 key frames of a file over a minute.
    long long fileDur = pItem->fileDur.load();
    if (fileDur > 60000) {
        m_llKeyStep = fileDur / 60;
        int keys = m_pSource->GetKeyFrames();
        m_llKeyStep = keys > 0 ? std::max(m_llKeyStep, m_llDuration / keys) : 0;
    }
    m_llKeyStepFirst = m_llKeyStep;
    if (m_llDuration < 1)
        return QMA_ERR_FAILED;
    {
        std::lock_guard<std::mutex> lock(m_itemLock);
        m_items.push_back(pItem);
    }
    m_worker = std::thread([this] { workerLoop(); });
    return 0;
}

int CMediaVideo::FillMedia(CItemBase* pItem)
{
    if (pItem->fileDur.load() == 0) {
        pItem->fileDur = m_llDuration;
        pItem->mediaDur = m_llDuration;
        pItem->frameTime = m_nFrameTime;
    }
    std::lock_guard<std::mutex> lock(m_itemLock);
    if (std::find(m_items.begin(), m_items.end(), pItem) == m_items.end())
        m_items.push_back(pItem);
    return 0;
}

bool CMediaVideo::HasMedia(CItemBase* pItem)
{
    if (!m_pSource || !pItem || !pItem->GetSrcFileName())
        return false;
    return sameFile(pItem, m_strFile);
}

int CMediaVideo::DelMedia(CItemBase* pItem)
{
    std::lock_guard<std::mutex> lock(m_itemLock);
    auto it = std::find(m_items.begin(), m_items.end(), pItem);
    if (it == m_items.end())
        return QMA_ERR_FAILED;
    m_items.erase(it);
    return 0;
}

int CMediaVideo::GetItemSize()
{
    std::lock_guard<std::mutex> lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

AVFrame* CMediaVideo::GetVideo(long long llTime)
{
    std::lock_guard<std::mutex> lock(m_thumbLock);
    if (m_thumbs.empty())
        return nullptr;
    auto it = m_thumbs.upper_bound(llTime);
    if (it != m_thumbs.begin())
        --it;
    return av_frame_clone(it->second);
}

int CMediaVideo::GetVSize(long long llStart, long long llEnd)
{
    if (m_bKeyPass)
        return INT_MAX;
    std::lock_guard<std::mutex> lock(m_thumbLock);
    int n = 0;
    for (auto it = m_thumbs.lower_bound(llStart); it != m_thumbs.end() && it->first <= llEnd; ++it)
        ++n;
    return n;
}

int CMediaVideo::ReqVideo(long long llStart, long long llEnd)
{
    {
        std::lock_guard<std::mutex> lock(m_thumbLock);
        if ((llStart == m_llReqStart && llEnd == m_llReqEnd) || (llStart == m_llDoneStart && llEnd == m_llDoneEnd))
            return QMA_ERR_STATUS;
        m_llReqStart = m_llDoneStart = llStart;
        m_llReqEnd = m_llDoneEnd = llEnd;
        m_llSeekPos = llStart;
        m_llStopPos = llEnd;
    }
    m_wake.notify_all();
    return 0;
}

int CMediaVideo::onCreateDec()
{
    if (!m_pSource)
        return QMA_ERR_STATUS;
    if (m_pDecoder)
        return 0;
    AVCodecContext* ctx = m_pSource->GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    if (!ctx)
        return QMA_ERR_FAILED;
    m_pDecoder = new CFFMpegVideoDec(m_pBaseInst);
    int r = m_pDecoder->Init(ctx);
    if (r != 0) {
        delete m_pDecoder;
        m_pDecoder = nullptr;
        return r;
    }
    if (AVCodecContext* dec = m_pDecoder->GetContext()) {
        dec->skip_loop_filter = AVDISCARD_ALL;
        if (m_bKeyPass)
            dec->skip_frame = AVDISCARD_NONREF;
    }
    return 0;
}

void CMediaVideo::notifyItems()
{
    if (!m_pBaseInst)
        return;
    std::vector<CItemBase*> items;
    {
        std::lock_guard<std::mutex> lock(m_itemLock);
        items = m_items;
    }
    for (CItemBase* item : items)
        m_pBaseInst->NotifyEvent(QMA_EVENT_MEDIA_READY, m_bKeyPass ? 1 : 0, 0, item, 0);
}

void CMediaVideo::onAddVideo(const AVFrame* pFrame)
{
    int w = m_pBaseInst && m_pBaseInst->m_nThumbWidth > 0 ? m_pBaseInst->m_nThumbWidth : 48;
    int h = m_pBaseInst && m_pBaseInst->m_nThumbHeight > 0 ? m_pBaseInst->m_nThumbHeight : 36;
    AVFrame* thumb = av_frame_alloc();
    if (!thumb)
        return;
    thumb->format = AV_PIX_FMT_YUV420P;
    thumb->width = w;
    thumb->height = h;
    if (av_frame_get_buffer(thumb, 32) < 0) {
        av_frame_free(&thumb);
        return;
    }
    // An upright file is cut to the thumbnail's shape around its centre, as
    // the strip shows it; a turned one is cut later, once turned.
    AVFrame* src = av_frame_clone(pFrame);
    if (!src) {
        av_frame_free(&thumb);
        return;
    }
    if (m_pSource && (m_pSource->GetRotateAng() + 45) / 90 % 2 == 0) {
        const int fw = src->width, fh = src->height;
        if ((long long)fw * h > (long long)w * fh) {
            const int cw = static_cast<int>((long long)w * fh / h);
            src->crop_left = static_cast<size_t>((fw - cw) / 2);
            src->crop_right = static_cast<size_t>(fw - cw) - src->crop_left;
        } else {
            const int ch = static_cast<int>((long long)h * fw / w);
            src->crop_top = static_cast<size_t>((fh - ch) / 2);
            src->crop_bottom = static_cast<size_t>(fh - ch) - src->crop_top;
        }
        if (av_frame_apply_cropping(src, AV_FRAME_CROP_UNALIGNED) < 0) {
            src->crop_left = src->crop_right = src->crop_top = src->crop_bottom = 0;
        }
    }
    // Area averaging: thumbnails are much smaller than their source, and a
    // plain bilinear pick aliases fine detail.
    SwsContext* sws = sws_getContext(src->width, src->height, static_cast<AVPixelFormat>(src->format), w, h,
                                     AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
    if (!sws || sws_scale(sws, src->data, src->linesize, 0, src->height, thumb->data, thumb->linesize) <= 0) {
        sws_freeContext(sws);
        av_frame_free(&src);
        av_frame_free(&thumb);
        return;
    }
    sws_freeContext(sws);
    av_frame_free(&src);
    thumb->pts = pFrame->pts;
    std::lock_guard<std::mutex> lock(m_thumbLock);
    if (!m_thumbs.emplace(pFrame->pts, thumb).second)
        av_frame_free(&thumb);
}

int CMediaVideo::onDecVideo()
{
    AVPacket* pkt = nullptr;
    bool request = false;
    if (m_bKeyPass) {
        if (m_llKeyStep > 0) {
            pkt = m_pSource->ReadKeyPacket(m_llKeyCursor);
            m_llKeyCursor += m_llKeyStep;
        } else {
            pkt = m_pSource->ReadKeyPacket(0);
        }
        if (pkt && m_pDecoder)
            m_pDecoder->Flush();
    } else {
        long long seek;
        {
            std::lock_guard<std::mutex> lock(m_thumbLock);
            seek = m_llSeekPos;
            request = m_llStopPos != kNone;
            m_llSeekPos = kNone;
        }
        if (!request)
            return QMA_ERR_RETRY;
        if (onCreateDec() != 0)
            return QMA_ERR_RETRY;
        if (seek != kNone) {
            m_pSource->SetPos(seek);
            m_pDecoder->Flush();
            m_pDecoder->ClearEOFStatus();
        }
        pkt = m_pSource->ReadPacket(AVMEDIA_TYPE_VIDEO);
    }
    if (onCreateDec() != 0)
        return QMA_ERR_RETRY;
    AVFrame* f = m_pDecoder->GetFrame(pkt);
    if (m_bKeyPass && pkt && !f)
        f = m_pDecoder->GetFrame(nullptr);  // a key frame alone: take it out now
    if (!pkt && (!f || m_pDecoder->GetEOFStatus())) {
        if (m_bKeyPass) {
            if (m_llKeyStep > 0) {
                m_llKeyStep = 0;
                QMA_LOGI(GetObjectName(), "It decode key00 video finished!");
            } else {
                m_bKeyPass = false;
                QMA_LOGI(GetObjectName(), "It decode key01 video finished!");
            }
            delete m_pDecoder;
            m_pDecoder = nullptr;
            bool any;
            {
                std::lock_guard<std::mutex> lock(m_thumbLock);
                any = !m_thumbs.empty();
            }
            if (any)
                notifyItems();
            m_pSource->SetPos(0);
        } else {
            std::lock_guard<std::mutex> lock(m_thumbLock);
            m_llReqStart = m_llReqEnd = m_llSeekPos = m_llStopPos = kNone;
        }
        if (!m_bKeyPass && request)
            notifyItems();
        return QMA_ERR_END;
    }
    if (!f)
        return 0;
    if (m_bKeyPass && !f->key_frame)
        return 0;
    onAddVideo(f);
    if (m_bKeyPass && m_pDecoder) {
        // Key frames are decoded one by one: start clean for the next one.
        delete m_pDecoder;
        m_pDecoder = nullptr;
    }
    if (!m_bKeyPass) {
        bool served = false;
        {
            std::lock_guard<std::mutex> lock(m_thumbLock);
            if (m_llStopPos != kNone && f->pts >= m_llStopPos) {
                m_llReqStart = m_llReqEnd = m_llSeekPos = m_llStopPos = kNone;
                served = true;
            }
        }
        if (served)
            notifyItems();
    }
    return 0;
}

void CMediaVideo::workerLoop()
{
    qmaThreadSetName(nullptr, "CMediaVideo");
    while (!m_bStop) {
        CBaseInst* inst = m_pBaseInst;
        const int state = inst ? inst->m_nEngnState.load() : QMA_STATE_EDIT;
        bool gate = !inst || inst->m_nPrevwWidth <= 0 || inst->m_nPrevwHeight <= 0 || state != QMA_STATE_EDIT ||
                    GetItemSize() == 0;
        bool pending;
        {
            std::lock_guard<std::mutex> lock(m_thumbLock);
            pending = m_llStopPos != kNone;
        }
        if (!gate && (m_bKeyPass || pending) && onDecVideo() == 0)
            continue;
        if (!m_bKeyPass && !pending) {
            delete m_pDecoder;
            m_pDecoder = nullptr;
        }
        std::unique_lock<std::mutex> lock(m_wakeLock);
        m_wake.wait_for(lock, std::chrono::milliseconds(gate ? 2 : 20));
    }
}

// ---- CMediaMng ----------------------------------------------------------------

CMediaMng::CMediaMng(CBaseInst* pInst) : CBaseObject(pInst) { SetObjectName("CMediaMng"); }

CMediaMng::~CMediaMng()
{
    for (CMediaVideo* m : m_media)
        delete m;
}

CMediaVideo* CMediaMng::findMedia(CItemBase* pItem)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (CMediaVideo* m : m_media)
        if (m->HasMedia(pItem))
            return m;
    return nullptr;
}

int CMediaMng::MediaCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return static_cast<int>(m_media.size());
}

int CMediaMng::AddMedia(CItemBase* pItem)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    if (pItem->itemType != QMA_ITEM_VIDEO)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (CMediaVideo* m = findMedia(pItem)) {
        m->FillMedia(pItem);
        if (m_pBaseInst)
            m_pBaseInst->NotifyEvent(QMA_EVENT_MEDIA_READY, 0, 0, pItem, 0);
        return 0;
    }
    auto* m = new CMediaVideo(m_pBaseInst);
    int r = m->OpenMedia(pItem);
    if (r != 0) {
        delete m;
        if (m_pBaseInst)
            m_pBaseInst->NotifyEvent(QMA_EVENT_MEDIA_STATE, 0, 0, pItem, 0);
        return r;
    }
    m_media.push_back(m);
    return 0;
}

int CMediaMng::RemMedia(CItemBase* pItem)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (auto it = m_media.begin(); it != m_media.end();) {
        (*it)->DelMedia(pItem);
        if ((*it)->GetItemSize() == 0) {
            delete *it;
            it = m_media.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

int CMediaMng::GetFrameTime(CItemBase* pItem)
{
    CMediaVideo* m = pItem ? findMedia(pItem) : nullptr;
    return m ? m->GetFrameTime() : 0;
}

int CMediaMng::FillThumb(CItemBase* pItem, long long llStart, long long llEnd, int nStep, qmaVideoData* pStrip)
{
    if (!pItem || !pStrip || !pStrip->pData[0] || nStep <= 0 || pStrip->nWidth <= 0 || pStrip->nHeight <= 0)
        return QMA_ERR_POINTER;
    int thumbW = pStrip->fSrcRight >= 1.0f ? static_cast<int>(pStrip->fSrcRight)
                                           : (m_pBaseInst ? m_pBaseInst->m_nThumbWidth : 0);
    if (thumbW <= 0)
        return QMA_ERR_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CMediaVideo* media = findMedia(pItem);
    if (!media && pItem->IsVideo()) {
        AddMedia(pItem);
        media = findMedia(pItem);
    }
    if (!media)
        return QMA_ERR_STATUS;
    auto sourceTime = [&](long long t) {
        long long s = pItem->GetVideoTime(pItem->GetMoviePos() + t - pItem->GetMediaPos());
        return pItem->upend.load() > 0 ? pItem->fileDur.load() - s : s;
    };
    // The strip as one packed picture; each thumbnail goes into a column.
    AVFrame column{};
    column.format = AV_PIX_FMT_BGRA;
    column.width = thumbW;
    column.height = pStrip->nHeight;
    column.linesize[0] = pStrip->nStride[0] > 0 ? pStrip->nStride[0] : pStrip->nWidth * 4;
    int needed = 0;
    for (long long t = llStart; t < llEnd; t += nStep) {
        // Never past the caller's strip.
        if ((needed + 1) * thumbW > pStrip->nWidth)
            break;
        // An item without a picture of its own (sound only) has no thumbnail.
        const AVFrame* still = static_cast<const AVFrame*>(pItem->GetPictureFrame());
        AVFrame* pic = pItem->IsVideo() ? media->GetVideo(sourceTime(t)) : still ? av_frame_clone(still) : nullptr;
        if (!pic)
            return QMA_ERR_STATUS;
        column.data[0] = pStrip->pData[0] + static_cast<size_t>(needed) * thumbW * 4;
        // A file whose display matrix turns the picture: the thumbnail is
        // cut and scaled in the stored orientation, then turned upright.
        const int r = ((pItem->rotateAngle % 360) + 360) % 360;
        const int turn = r == 90 || r == 180 || r == 270 ? r : 0;
        const bool swap = turn == 90 || turn == 270;
        const int W = swap ? pStrip->nHeight : thumbW, H = swap ? thumbW : pStrip->nHeight;
        // A centred crop with the (unturned) column's aspect ratio.
        const int w = pic->width, h = pic->height;
        int cw = w, ch = h;
        if ((long long)H * w < (long long)W * h)
            ch = static_cast<int>((long long)H * w / W);
        else
            cw = static_cast<int>((long long)W * h / H);
        AVFrame crop = *pic;
        crop.width = std::max(2, cw & ~1);
        crop.height = std::max(2, ch & ~1);
        const int dy = (h - ch) / 2, dx = (w - cw) / 2;
        crop.data[0] = pic->data[0] + (size_t)dy * pic->linesize[0] + dx;
        crop.data[1] = pic->data[1] + (size_t)(dy / 2) * pic->linesize[1] + dx / 2;
        crop.data[2] = pic->data[2] + (size_t)(dy / 2) * pic->linesize[2] + dx / 2;
        crop.buf[0] = nullptr;
        uint8_t* dst[4] = {column.data[0], nullptr, nullptr, nullptr};
        int dstStride[4] = {column.linesize[0], 0, 0, 0};
        if (turn != 0) {
            m_turned.resize((size_t)W * H * 4);
            dst[0] = m_turned.data();
            dstStride[0] = W * 4;
        }
        SwsContext* sws = sws_getContext(crop.width, crop.height, static_cast<AVPixelFormat>(crop.format), W, H,
                                         AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (sws)
            sws_scale(sws, crop.data, crop.linesize, 0, crop.height, dst, dstStride);
        sws_freeContext(sws);
        if (turn != 0)
            libyuv::ARGBRotate(m_turned.data(), W * 4, column.data[0], column.linesize[0], W, H,
                               turn == 90    ? libyuv::kRotate90
                               : turn == 270 ? libyuv::kRotate270
                                             : libyuv::kRotate180);
        av_frame_free(&pic);
        ++needed;
    }
    if (pItem->IsVideo()) {
        long long s0 = sourceTime(llStart), s1 = sourceTime(llEnd);
        if (s0 > s1)
            std::swap(s0, s1);
        int have = media->GetVSize(s0, s1);
        if (have < 2 * needed / 3) {
            QMA_LOGI(GetObjectName(), "There are %d thumb between (%lld, %lld), and thumb needed is %d, request thumb",
                     have, s0, s1, needed);
            media->ReqVideo(s0, s1);
        }
    }
    return 0;
}
