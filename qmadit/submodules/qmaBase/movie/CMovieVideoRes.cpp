#include "movie/CMovieVideoRes.h"

#include <cstring>

#include "codec/CBaseCodec.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CVideoRes.h"
#include "qmaCoreApi.h"

namespace {
bool usable(CItemBase* item) { return item && item->IsVideo() && item->GetSrcFileName() && item->GetSrcFileName()[0]; }
bool samePath(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
}  // namespace

CMovieVideoRes::CMovieVideoRes(CBaseInst* pInst, CMovieMng* pMovie)
    : CBaseObject(pInst), m_pMovie(pMovie), m_lock(pInst)
{
    SetObjectName("CMovieVideoRes");
}

CMovieVideoRes::~CMovieVideoRes() { ReleaseList(); }

int CMovieVideoRes::AddItem(CItemBase* pItem)
{
    if (!usable(pItem))
        return QMA_ERR_POINTER;
    CAutoLock lock(&m_lock);
    QMA_POSITION pos = m_idleList.GetHeadPosition();
    while (pos) {
        if (samePath(m_idleList.GetNext(pos)->FileName().c_str(), pItem->GetSrcFileName()))
            return 0;
    }
    return addVideoRes(pItem);
}

int CMovieVideoRes::addVideoRes(CItemBase* pItem)
{
    if (!pItem || !pItem->GetSrcFileName() || !pItem->GetSrcFileName()[0])
        return QMA_ERR_FAILED;
    auto* res = new CVideoRes(m_pBaseInst, pItem->GetSrcFileName());
    int r = res->Open();
    if (r != 0) {
        delete res;
        return r;
    }
    CAutoLock lock(&m_lock);
    m_idleList.AddTail(res);
    return 0;
}

CVideoRes* CMovieVideoRes::takeIdle(const char* pPath)
{
    if (!pPath || !pPath[0])
        return nullptr;
    CAutoLock lock(&m_lock);
    QMA_POSITION pos = m_idleList.GetHeadPosition();
    while (pos) {
        QMA_POSITION at = pos;
        CVideoRes* res = m_idleList.GetNext(pos);
        if (samePath(res->FileName().c_str(), pPath)) {
            m_idleList.Remove(at);
            m_busyList.AddTail(res);
            return res;
        }
    }
    return nullptr;
}

CVideoRes* CMovieVideoRes::getVideoRes(CItemBase* pItem) { return pItem ? takeIdle(pItem->GetSrcFileName()) : nullptr; }

CVideoRes* CMovieVideoRes::FindVideoRes(CItemBase* pItem)
{
    if (!pItem)
        return nullptr;
    CAutoLock lock(&m_lock);
    CVideoRes* res = getVideoRes(pItem);
    if (!res && addVideoRes(pItem) == 0)
        res = getVideoRes(pItem);
    return res;
}

int CMovieVideoRes::FreeVideoRes(CVideoRes* pRes)
{
    if (!pRes)
        return QMA_ERR_POINTER;
    CFFMpegVideoDec* older = nullptr;
    {
        CAutoLock lock(&m_lock);
        QMA_POSITION at = m_busyList.Find(pRes);
        if (at) {
            m_busyList.Remove(at);
            m_idleList.AddTail(pRes);
            // An export goes through the movie once: a decoder that waits
            // for the next clip of its file would only hold its pictures
            // meanwhile. One is kept aside for the next clip that opens,
            // whatever its file; the newest replaces an older one.
            if (making()) {
                if (CFFMpegVideoDec* dec = pRes->TakeSoftDecoder()) {
                    older = m_pSpareDec;
                    m_pSpareDec = dec;
                }
                pRes->ReleaseDecoder();
            }
        }
    }
    delete older;
    return 0;
}

bool CMovieVideoRes::making() const { return m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING; }

int CMovieVideoRes::CreateDecoder(CVideoRes* pRes)
{
    if (!pRes)
        return QMA_ERR_POINTER;
    // The spare leaves the pool first: flushing it, or freeing it when it
    // does not fit, joins its threads, which the pool's users need not wait
    // for.
    CFFMpegVideoDec* spare = nullptr;
    if (!pRes->Decoder()) {
        CAutoLock lock(&m_lock);
        spare = m_pSpareDec;
        m_pSpareDec = nullptr;
    }
    if (spare && making() && pRes->AdoptDecoder(&spare)) {
        CAutoLock lock(&m_lock);
        ++m_nTakenOver;
    }
    delete spare;
    return pRes->CreateDecoder();
}

bool CMovieVideoRes::HasSpareDecoder()
{
    CAutoLock lock(&m_lock);
    return m_pSpareDec != nullptr;
}

int CMovieVideoRes::TakenOverCount()
{
    CAutoLock lock(&m_lock);
    return m_nTakenOver;
}

void CMovieVideoRes::dropSpare()
{
    delete m_pSpareDec;
    m_pSpareDec = nullptr;
}

int CMovieVideoRes::Stop()
{
    CAutoLock lock(&m_lock);
    dropSpare();
    return 0;
}

int CMovieVideoRes::DelItem(CItemBase* pItem)
{
    if (!pItem || !pItem->IsVideo())
        return QMA_ERR_POINTER;
    CAutoLock lock(&m_lock);
    delVideoRes(pItem->srcFileName);
    delVideoRes(pItem->upendFileName);
    return 0;
}

int CMovieVideoRes::delVideoRes(const char* pPath)
{
    if (!pPath || !pPath[0])
        return 0;
    CAutoLock lock(&m_lock);
    if (hasVideoRes(pPath) != 0)
        return 0;
    QMA_POSITION pos = m_idleList.GetHeadPosition();
    while (pos) {
        QMA_POSITION at = pos;
        CVideoRes* res = m_idleList.GetNext(pos);
        if (samePath(res->FileName().c_str(), pPath)) {
            m_idleList.Remove(at);
            delete res;
        }
    }
    return 0;
}

int CMovieVideoRes::hasVideoRes(const char* pPath)
{
    if (!m_pMovie || !pPath)
        return 0;
    CAutoLock lock(&m_lock);
    int count = 0;
    int tracks = m_pMovie->GetTrackCount();
    for (int i = 0; i < tracks; ++i) {
        CMovieTrack* track = m_pMovie->GetTrackAt(i);
        if (!track)
            continue;
        track->ForEachItem([&](CItemBase* item) {
            if (item->itemType != QMA_ITEM_VIDEO || !item->IsVideo())
                return;
            const char* path = item->srcFileName ? item->srcFileName : item->upendFileName;
            if (samePath(path, pPath) || samePath(item->upendFileName, pPath))
                ++count;
        });
    }
    return count;
}

int CMovieVideoRes::Play(long long)
{
    // A busy entry stays with the track that took it: that track still reads
    // from its demuxer and decoder and gives it back itself. Handing it to the
    // idle list here would let a second user take the same entry.
    return 0;
}

int CMovieVideoRes::ReleaseList()
{
    CAutoLock lock(&m_lock);
    dropSpare();
    while (CVideoRes* res = m_busyList.RemoveHead())
        delete res;
    while (CVideoRes* res = m_idleList.RemoveHead())
        delete res;
    return 0;
}

int CMovieVideoRes::IdleCount()
{
    CAutoLock lock(&m_lock);
    return m_idleList.GetCount();
}

int CMovieVideoRes::BusyCount()
{
    CAutoLock lock(&m_lock);
    return m_busyList.GetCount();
}

AVFrame* CMovieVideoRes::GetVideoFrame(CItemBase* pItem, long long llPos)
{
    CAutoLock lock(&m_lock);
    CVideoRes* res = FindVideoRes(pItem);
    if (!res)
        return nullptr;
    if (res->CreateDecoder() != 0 || !res->Decoder()) {
        FreeVideoRes(res);
        return nullptr;
    }
    CBaseVideoDec* dec = res->Decoder();
    CFFMpegSource* src = res->Source();
    long long t = pItem->GetVideoTime(llPos);
    res->Run() = CDecodeRun();
    src->SetPos(t);
    dec->Flush();
    dec->ClearEOFStatus();
    AVFrame* drained = nullptr;
    AVFrame* stop = nullptr;
    for (;;) {
        AVPacket* pkt = src->ReadPacket(AVMEDIA_TYPE_VIDEO);
        if (pkt) {
            AVFrame* f = dec->GetVideo(pkt, t);
            if (f && f->pts >= t) {
                stop = av_frame_clone(f);
                break;
            }
            continue;
        }
        AVFrame* f = dec->GetVideo(nullptr, t);
        if (!f || dec->GetEOFStatus())
            break;
        av_frame_free(&drained);
        drained = av_frame_clone(f);
        if (f->pts >= t)
            break;
    }
    FreeVideoRes(res);
    if (drained) {
        av_frame_free(&stop);
        return drained;
    }
    return stop;
}
