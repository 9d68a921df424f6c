#include "movie/CMovieTrackPreview.h"

#include "base/CBaseInst.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"

// ---- Preview video item -------------------------------------------------------

int CItemVideoPreview::Play(int64_t pos)
{
    pendingAudioPos.store(pos);
    return CItemVideo::Play(pos);
}

int CItemVideoPreview::Stop()
{
    pendingAudioPos.store(-1);
    return CItemVideo::Stop();
}

int CItemVideoPreview::GetFrmAudio(qmaAudioData* audio)
{
    if (!audio)
        return 0;
    const long long pending = pendingAudioPos.exchange(-1);
    if (pending >= 0) {
        // The sound seeks to the play position before the first block.
        audio->llTime = pending;
        const int size = audio->nSize;
        audio->nSize = -1;
        CItemVideo::GetFrmAudio(audio);
        audio->nSize = size;
    }
    return CItemVideo::GetFrmAudio(audio);
}

// ---- Preview track ------------------------------------------------------------

namespace {

// Preview lengths of the kinds that have none of their own.
const long long kStillPreviewMs = 5000;
const long long kStickerPreviewMs = 2000;

}  // namespace

CMovieTrackPreview::CMovieTrackPreview(CBaseInst* pInst, int nIndex) : CMovieTrack(pInst, nIndex), m_previewLock(pInst)
{
    SetObjectName("CMovieTrackPreview");
}

CMovieTrackPreview::~CMovieTrackPreview()
{
    CAutoLock lock(&m_previewLock);
    dropPreview();
}

void CMovieTrackPreview::dropPreview()
{
    if (!m_pPreviewItem)
        return;
    m_pPreviewItem->Stop();
    // Off the list first: the decoder forgets it (and goes when the list is empty).
    DelItemBarely(m_pPreviewItem);
    delete m_pPreviewItem;
    m_pPreviewItem = nullptr;
}

CItemBase* CMovieTrackPreview::AddItem(const char* pPath, QMA_ITEM nType, long long llPos)
{
    if (!pPath)
        return nullptr;
    CAutoLock lock(&m_previewLock);
    if (m_pBaseInst) {
        // A preview in an empty movie still needs a frame size.
        if (m_pBaseInst->m_nPrevwWidth < 1 || m_pBaseInst->m_nPrevwHeight < 1) {
            m_pBaseInst->m_nPrevwWidth = 1280;
            m_pBaseInst->m_nPrevwHeight = 720;
        }
        if (m_pBaseInst->m_nMovieWidth < 1 || m_pBaseInst->m_nMovieHeight < 1) {
            m_pBaseInst->m_nMovieWidth = 1920;
            m_pBaseInst->m_nMovieHeight = 1080;
        }
    }
    Stop();
    dropPreview();
    if (nType == QMA_ITEM_TRANSITION) {
        QMA_LOGW(GetObjectName(), "transitions are not previewed");
        return nullptr;
    }
    CItemBase* item =
        nType == QMA_ITEM_VIDEO ? new CItemVideoPreview(this, m_pBaseInst) : CMovieMng::CreateNewItem(this, nType);
    if (!item)
        return nullptr;
    const int opened = item->OpenFile(pPath, 0);
    if (opened != 0) {
        // Nothing to show: the client gets no item, so none stays behind to
        // be drawn or heard.
        QMA_LOGW(GetObjectName(), "preview of kind %d not opened: 0x%x", nType, (unsigned)opened);
        delete item;
        return nullptr;
    }
    item->LoadResource();
    item->SetMoviePos(llPos);
    if ((nType == QMA_ITEM_VIDEO && item->isPicture.load()) || nType == QMA_ITEM_FILTER || nType == QMA_ITEM_EFFECT)
        item->SetMediaEnd(item->GetMediaPos() + kStillPreviewMs);
    else if (nType == QMA_ITEM_IMAGE)
        item->SetMediaEnd(item->GetMediaPos() + kStickerPreviewMs);
    m_pPreviewItem = item;
    // Listed (and a video handed to the decoder) like a track's item.
    AddItemBarely(item, llPos);
    item->Play(llPos);
    return item;
}

int CMovieTrackPreview::DelItem(CItemBase* pItem)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    CAutoLock lock(&m_previewLock);
    if (pItem != m_pPreviewItem)
        return QMA_ERR_STATUS;
    CMovieTrack::Stop();
    dropPreview();
    return 0;
}

CItemBase* CMovieTrackPreview::GetPreviewItem()
{
    CAutoLock lock(&m_previewLock);
    return m_pPreviewItem;
}

int CMovieTrackPreview::GetPreviewType()
{
    CAutoLock lock(&m_previewLock);
    return m_pPreviewItem ? m_pPreviewItem->itemType : 0;
}

long long CMovieTrackPreview::GetPreviewDur()
{
    CAutoLock lock(&m_previewLock);
    return m_pPreviewItem ? m_pPreviewItem->GetMediaDur() : 0;
}

void CMovieTrackPreview::notifyOutside(long long llTime)
{
    if (m_pBaseInst)
        m_pBaseInst->NotifyEvent(QMA_EVENT_PREVIEW_FILL, 0, llTime - m_pPreviewItem->GetMoviePos(), this, 0);
}

int CMovieTrackPreview::FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd* pRnd)
{
    if (!pFrame || !pRnd)
        return QMA_ERR_POINTER;
    CAutoLock lock(&m_previewLock);
    if (!m_pPreviewItem)
        return 0;
    if (pFrame->llTime < m_pPreviewItem->GetMoviePos()) {
        notifyOutside(pFrame->llTime);
        return 0;
    }
    if (pFrame->llTime > m_pPreviewItem->GetMovieEnd()) {
        notifyOutside(pFrame->llTime);
        return QMA_ERR_END;
    }
    // The only listed item: drawn as a track draws the item at the time.
    return CMovieTrack::FillMovieCanvas(pFrame, pRnd);
}

int CMovieTrackPreview::FillAudioData(qmaAudioData* pAudio)
{
    if (!pAudio)
        return 0;
    CAutoLock lock(&m_previewLock);
    if (!m_pPreviewItem)
        return 0;
    if (m_pPreviewItem->GetMoviePos() <= pAudio->llTime && pAudio->llTime <= m_pPreviewItem->GetMovieEnd())
        m_pPreviewItem->GetFrmAudio(pAudio);
    else if (m_pPreviewItem->itemType == QMA_ITEM_AUDIO)
        notifyOutside(pAudio->llTime);
    return 0;
}

int CMovieTrackPreview::Play(long long llPos)
{
    CAutoLock lock(&m_previewLock);
    if (m_pPreviewItem)
        m_pPreviewItem->Play(llPos);
    return CMovieTrack::Play(llPos);
}

int CMovieTrackPreview::Stop()
{
    CAutoLock lock(&m_previewLock);
    if (m_pPreviewItem)
        m_pPreviewItem->Stop();
    return CMovieTrack::Stop();
}

int CMovieTrackPreview::SetParam(int, int, long long, void*) { return QMA_ERR_FAILED; }

int CMovieTrackPreview::GetParam(int, int*, long long*, void*) { return QMA_ERR_FAILED; }
