#include "movie/CMovieTrack.h"
#include "movie/CItemVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CItemTransition.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrackMedia.h"
#include "movie/CMovieRnd.h"
#include "movie/ItemHost.h"

namespace {

// Engine state while a project file loads: no sorting and no layout then.
const int kStateLoading = 1;

bool isTransition(const CItemBase* item) { return item && item->itemType == QMA_ITEM_TRANSITION; }
bool isVideo(const CItemBase* item) { return item && item->itemType == QMA_ITEM_VIDEO; }

CItemBase* prevOf(CItemBase* item) { return static_cast<CItemBase*>(item->itemPrev); }
CItemBase* nextOf(CItemBase* item) { return static_cast<CItemBase*>(item->itemNext); }

// Movie position order; at equal positions the greater id first.
bool comesFirst(CItemBase* a, CItemBase* b)
{
    const int diff = (int)(a->GetMoviePos() - b->GetMoviePos());
    if (diff != 0)
        return diff < 0;
    return a->itemID > b->itemID;
}

}  // namespace

CMovieTrack::CMovieTrack(CBaseInst* pInst, int nIndex) : CBaseObject(pInst), m_trackLock(pInst), m_nTrackIndex(nIndex)
{
    SetObjectName("CMovieTrack");
    std::snprintf(m_szTrackName, sizeof(m_szTrackName), "Track_%02d", nIndex);
    m_itemArray.reserve(32);
    std::memset(&m_trackCanvas, 0, sizeof(m_trackCanvas));
}

CMovieTrack::~CMovieTrack()
{
    // The decoder's worker walks the items: it goes first.
    delete m_pTrackMedia;
    m_pTrackMedia = nullptr;
    release();
}

void CMovieTrack::mediaAdd(CItemBase* pItem)
{
    if (!pItem || pItem->itemType != QMA_ITEM_VIDEO || !pItem->IsVideo())
        return;
    bool start = false;
    if (!m_pTrackMedia) {
        m_pTrackMedia = new CMovieTrackMedia(m_pBaseInst, this);
        // A track that gets its first clip while the movie plays or exports
        // decodes from where the movie stands, as the other tracks do;
        // otherwise every frame would wait for the decoder in vain.
        const int state = m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT;
        start = state == QMA_STATE_PLAYING || state == QMA_STATE_MAKING;
    }
    m_pTrackMedia->AddItem(pItem);
    if (start)
        m_pTrackMedia->Play(m_pBaseInst->m_llCurPos.load());
}

void CMovieTrack::mediaDel(CItemBase* pItem)
{
    if (!m_pTrackMedia)
        return;
    m_pTrackMedia->DelItem(pItem);
    if (GetItemCount() == 0) {
        delete m_pTrackMedia;
        m_pTrackMedia = nullptr;
    }
}

CMediaFrame* CMovieTrack::GetVideoFrame(CItemBase* pItem, long long llPos, int nPosType)
{
    return m_pTrackMedia ? m_pTrackMedia->GetVideoFrame(pItem, llPos, nPosType) : nullptr;
}

void CMovieTrack::SetIndex(int nIndex)
{
    m_nTrackIndex.store(nIndex);
    CAutoLock lock(&m_trackLock);
    std::snprintf(m_szTrackName, sizeof(m_szTrackName), "Track_%02d", nIndex);
}

int CMovieTrack::release()
{
    CAutoLock lock(&m_trackLock);
    while (CItemBase* item = m_trackItems.RemoveHead())
        delete item;
    m_itemArray.clear();
    qmaItemMembershipChanged();
    return 0;
}

// ---- Placing items ----------------------------------------------------------

int CMovieTrack::AddItem(CItemBase* pItem, long long llPos)
{
    if (!pItem)
        return 0;
    {
        CAutoLock lock(&m_trackLock);
        if (!isTransition(pItem)) {
            pItem->LoadResource();
            m_trackItems.AddTail(pItem);
            pItem->SetMoviePos(llPos);
        } else {
            CItemBase* target = GetItem(llPos, true);
            if (!isVideo(target))
                return QMA_ERR_FAILED;
            const int d = (int)target->GetMediaDur();
            const bool before = llPos < target->GetMoviePos() + d / 2;
            QMA_POSITION at = m_trackItems.Find(target);
            CItemBase* clipBefore = nullptr;
            CItemBase* clipAfter = nullptr;
            if (before) {
                QMA_POSITION p = at;
                m_trackItems.GetPrev(p);
                CItemBase* neighbour = m_trackItems.Get(p);
                if (!isVideo(neighbour) || target->itemPrev || neighbour->itemNext)
                    return QMA_ERR_FAILED;
                clipBefore = neighbour;
                clipAfter = target;
            } else {
                QMA_POSITION p = at;
                m_trackItems.GetNext(p);
                CItemBase* neighbour = m_trackItems.Get(p);
                if (!isVideo(neighbour) || target->itemNext || neighbour->itemPrev)
                    return QMA_ERR_FAILED;
                clipBefore = target;
                clipAfter = neighbour;
            }
            clipBefore->itemNext = pItem;
            pItem->itemPrev = clipBefore;
            pItem->itemNext = clipAfter;
            clipAfter->itemPrev = pItem;
            pItem->LoadResource();
            m_trackItems.AddAfter(m_trackItems.Find(clipBefore), pItem);
            // The transition is as long as the shortest of the three.
            const int g =
                std::min({(int)clipBefore->GetMediaDur(), (int)pItem->GetMediaDur(), (int)clipAfter->GetMediaDur()});
            const long long end = clipBefore->GetMovieEnd();
            const long long start = pItem->IsOverlay() ? end - g : end - g / 2;
            pItem->SetMediaEnd(pItem->GetMediaPos() + g);
            pItem->SetMoviePos(start);
        }
    }
    if (GetItemCount() >= 2 && m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_EDIT) {
        SortAllItems();
        AdjustPos();
    }
    qmaItemMembershipChanged();
    mediaAdd(pItem);
    return 0;
}

int CMovieTrack::AddItemBarely(CItemBase* pItem, long long llPos)
{
    if (!pItem)
        return 0;
    {
        CAutoLock lock(&m_trackLock);
        m_trackItems.AddTail(pItem);
        pItem->SetMoviePosBarely(llPos);
    }
    qmaItemMembershipChanged();
    mediaAdd(pItem);
    return 0;
}

int CMovieTrack::delItem(CItemBase* pItem, bool bAdjust)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    {
        CAutoLock lock(&m_trackLock);
        if (!m_trackItems.RemoveObject(pItem))
            return QMA_ERR_FAILED;
    }
    qmaItemMembershipChanged();
    if (isTransition(pItem)) {
        // The clips lose their links to it; it keeps its own two.
        if (CItemBase* prev = prevOf(pItem); prev && prev->itemNext == pItem)
            prev->itemNext = nullptr;
        if (CItemBase* next = nextOf(pItem); next && next->itemPrev == pItem)
            next->itemPrev = nullptr;
        if (bAdjust && pItem->IsOverlay())
            AdjustPos();
    } else {
        if (CItemBase* prev = prevOf(pItem); prev && prev->itemNext == pItem)
            prev->itemNext = nullptr;
        if (CItemBase* next = nextOf(pItem); next && next->itemPrev == pItem)
            next->itemPrev = nullptr;
        pItem->itemPrev = nullptr;
        pItem->itemNext = nullptr;
    }
    mediaDel(pItem);
    return 0;
}

int CMovieTrack::DelItem(CItemBase* pItem) { return delItem(pItem, true); }

int CMovieTrack::DelItemDisconnectSibling(CItemBase* pItem) { return delItem(pItem, false); }

CItemBase* CMovieTrack::TakeHeadItem()
{
    CAutoLock lock(&m_trackLock);
    CItemBase* item = m_trackItems.RemoveHead();
    if (item)
        qmaItemMembershipChanged();
    return item;
}

int CMovieTrack::DelItemBarely(CItemBase* pItem)
{
    {
        CAutoLock lock(&m_trackLock);
        if (!pItem || !m_trackItems.RemoveObject(pItem))
            return QMA_ERR_FAILED;
    }
    qmaItemMembershipChanged();
    mediaDel(pItem);
    return 0;
}

// ---- Splitting --------------------------------------------------------------

CItemBase* CMovieTrack::CutItem(CItemBase* pItem, long long llPos, int)
{
    if (!pItem)
        return nullptr;
    CItemBase* right = CMovieMng::CreateNewItem(this, pItem->itemType);
    if (!right)
        return nullptr;
    right->isPicture = pItem->isPicture.load();
    if (pItem->filePath)
        right->OpenFile(pItem->filePath, 1);
    right->CloneData(pItem);
    right->itemPrev = nullptr;
    right->itemNext = nullptr;
    right->cutPos = llPos;
    if (!right->HasMediaPos())
        right->MoveKeyParamPos(llPos - pItem->GetMoviePos());
    if ((pItem->itemType == QMA_ITEM_VIDEO || pItem->itemType == QMA_ITEM_AUDIO) && pItem->audioItem &&
        right->audioItem) {
        if (right->upend.load() && right->upendFileName)
            right->audioItem->OpenFile(right->upendFileName, 0);
        right->audioItem->CloneData(pItem->audioItem);
    }
    cutSubItems(pItem, right, llPos);

    // An outgoing transition now hangs on the right-hand part.
    if (CItemBase* out = nextOf(pItem)) {
        right->itemNext = out;
        out->itemPrev = right;
        pItem->itemNext = nullptr;
    }
    pItem->SetMediaEnd(llPos - pItem->GetMoviePos() + pItem->GetMediaPos());
    const bool media = pItem->IsVideo() || pItem->itemType == QMA_ITEM_AUDIO;
    if (media && pItem->GetMediaEnd() > pItem->fileDur.load()) {
        QMA_LOGW(GetObjectName(), "The old media dur pos is wrong. % 8lld  % 8lld  % 8lld",
                 (long long)pItem->fileDur.load(), (long long)pItem->GetMediaEnd(),
                 m_pBaseInst ? m_pBaseInst->m_llCurPos.load() : 0LL);
        pItem->SetMediaEnd(pItem->fileDur.load());
    }
    if (media) {
        right->SetMediaPos(pItem->GetMediaEnd());
    } else {
        const long long m = pItem->GetMediaEnd();
        const long long rightEnd = m + right->GetMediaDur() - pItem->GetMediaDur();
        right->SetMediaPos(m);
        right->SetMediaEnd(rightEnd);
    }
    right->SetMoviePos(llPos);
    const long long now = m_pBaseInst ? m_pBaseInst->m_llCurPos.load() : 0;
    if (right->GetMediaEnd() <= right->GetMediaPos()) {
        right->SetMediaEnd(right->GetMediaPos() + 500);
        QMA_LOGW(GetObjectName(), "The new media end pos is wrong. % 8lld  % 8lld  % 8lld",
                 (long long)right->GetMediaPos(), (long long)right->GetMediaEnd(), now);
    }
    if (pItem->GetMediaEnd() <= pItem->GetMediaPos()) {
        pItem->SetMediaEnd(pItem->GetMediaPos() + 500);
        QMA_LOGW(GetObjectName(), "The old media end pos is wrong. % 8lld  % 8lld  % 8lld",
                 (long long)pItem->GetMediaPos(), (long long)pItem->GetMediaEnd(), now);
    }
    {
        CAutoLock lock(&m_trackLock);
        m_trackItems.AddAfter(m_trackItems.Find(pItem), right);
    }
    AdjustPos();
    pItem->SyncKeyParamPos();
    right->SyncKeyParamPos();
    return right;
}

int CMovieTrack::cutSubItems(CItemBase* pLeft, CItemBase* pRight, long long llPos)
{
    // The right part gets copies of the mask, the colour cutout and the
    // chroma key; the plain sub-items that start at or after the cut move to it.
    if (auto* video = dynamic_cast<CItemVideo*>(pRight))
        video->CopyMaskAndKeys(pLeft);
    CAutoLock lock(&m_trackLock);
    QMA_POSITION pos = pLeft->subItems.GetHeadPosition();
    while (pos) {
        QMA_POSITION at = pos;
        CItemBase* sub = pLeft->subItems.GetNext(pos);
        if (sub->GetMoviePos() >= llPos) {
            pLeft->subItems.Remove(at);
            pRight->subItems.AddTail(sub);
            sub->parentItem = pRight;
        }
    }
    qmaItemMembershipChanged();
    return 0;
}

// ---- Queries ----------------------------------------------------------------

CItemBase* CMovieTrack::GetItem(long long llPos, bool bTransitionsFirst)
{
    CAutoLock lock(&m_trackLock);
    if (bTransitionsFirst) {
        QMA_POSITION pos = m_trackItems.GetHeadPosition();
        while (pos) {
            CItemBase* item = m_trackItems.GetNext(pos);
            // The stand-in transition draws a plain cut: the clips show.
            if (isTransition(item) && !dynamic_cast<CItemTransition*>(item) && item->GetMoviePos() <= llPos &&
                llPos < item->GetMovieEnd())
                return item;
        }
    }
    QMA_POSITION pos = m_trackItems.GetHeadPosition();
    while (pos) {
        CItemBase* item = m_trackItems.GetNext(pos);
        if (!isTransition(item) && item->GetMoviePos() <= llPos && llPos < item->GetMovieEnd())
            return item;
    }
    return nullptr;
}

long long CMovieTrack::GetDur()
{
    CAutoLock lock(&m_trackLock);
    CItemBase* last = m_trackItems.GetTail();
    return last ? last->GetMovieEnd() : 0;
}

int CMovieTrack::GetItemCount()
{
    CAutoLock lock(&m_trackLock);
    return m_trackItems.GetCount();
}

CItemBase* CMovieTrack::GetItemAt(int nIndex)
{
    CAutoLock lock(&m_trackLock);
    return m_trackItems.Get(m_trackItems.GetPosition(nIndex));
}

bool CMovieTrack::HasItem(const CItemBase* pItem, bool bSubItems)
{
    if (!pItem)
        return false;
    CAutoLock lock(&m_trackLock);
    if (m_trackItems.Find(pItem))
        return true;
    if (!bSubItems)
        return false;
    QMA_POSITION pos = m_trackItems.GetHeadPosition();
    while (pos) {
        CItemBase* item = m_trackItems.GetNext(pos);
        if (item->subItems.Find(pItem))
            return true;
    }
    return false;
}

bool CMovieTrack::CheckStatus(long long llPos, int nPosType)
{
    // Only a video item served by the track decoder can be waiting for its
    // frame. The check does not wait and does not touch the frame (this runs
    // on the readiness worker, which has no GL context).
    CItemBase* item = GetItem(llPos, true);
    if (!m_pTrackMedia || !item || item->itemType != QMA_ITEM_VIDEO)
        return true;
    if (!m_pBaseInst || m_pBaseInst->m_nEngnState.load() != QMA_STATE_EDIT)
        return true;
    m_pTrackMedia->Kick();
    return m_pTrackMedia->HasEditFrame(item, llPos, nPosType);
}

int CMovieTrack::SetMoviePosType(long long llPos, int nPosType)
{
    if (m_pTrackMedia)
        m_pTrackMedia->SetMoviePosType(llPos, nPosType);
    return 0;
}

int CMovieTrack::OnItemChanged(CItemBase*)
{
    if (m_pTrackMedia)
        m_pTrackMedia->SetItemChanged();
    return 0;
}

// ---- Parameters -------------------------------------------------------------

int CMovieTrack::SetParam(int nId, int nValue, long long, void*)
{
    switch (nId) {
    case QMA_MPARAM_TRACK_AUDIO: m_nAudioBlockRule.store(nValue); return 0;
    case QMA_MPARAM_TRACK_VIDEO: m_nVideoBlockRule.store(nValue); return 0;
    default: return QMA_ERR_FAILED;
    }
}

int CMovieTrack::GetParam(int nId, int* pValue, long long*, void* pData)
{
    switch (nId) {
    case QMA_MPARAM_TRACK_AUDIO:
        if (pValue)
            *pValue = m_nAudioBlockRule.load();
        return 0;
    case QMA_MPARAM_TRACK_VIDEO:
        if (pValue)
            *pValue = m_nVideoBlockRule.load();
        return 0;
    case QMA_MPARAM_TRACK_ITEMS: {
        if (!pData)
            return QMA_ERR_POINTER;
        CAutoLock lock(&m_trackLock);
        m_itemArray.clear();
        QMA_POSITION pos = m_trackItems.GetHeadPosition();
        while (pos)
            m_itemArray.push_back(m_trackItems.GetNext(pos));
        *static_cast<CItemBase***>(pData) = m_itemArray.empty() ? nullptr : m_itemArray.data();
        if (pValue)
            *pValue = static_cast<int>(m_itemArray.size());
        return 0;
    }
    default: return QMA_ERR_FAILED;
    }
}

bool CMovieTrack::isBlock(int nState) const
{
    switch (m_nVideoBlockRule.load()) {
    case 0: return false;
    case 2: return nState == QMA_STATE_MAKING;
    case 3: return nState != QMA_STATE_MAKING;
    default: return true;
    }
}

// ---- Drawing ----------------------------------------------------------------

int CMovieTrack::FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd* pRnd)
{
    if (!pFrame || !pRnd)
        return QMA_ERR_POINTER;
    if (isBlock(m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT))
        return 0;
    CItemBase* item = GetItem(pFrame->llTime, true);
    if (!item || item->itemType == QMA_ITEM_AUDIO)
        return 0;
    qmaVideoData& c = m_trackCanvas;
    c.nTexture = 0;
    c.llTime = pFrame->llTime;
    c.llRendData = pFrame->llRendData;
    item->FillVideoRect(pFrame->llTime);
    c.fSrcLeft = item->rectVideo.left;
    c.fSrcTop = item->rectVideo.top;
    c.fSrcRight = item->rectVideo.right;
    c.fSrcBottom = item->rectVideo.bottom;
    c.fDrwLeft = item->rectMovie.left;
    c.fDrwTop = item->rectMovie.top;
    c.fDrwRight = item->rectMovie.right;
    c.fDrwBottom = item->rectMovie.bottom;
    c.nPosX = pFrame->nPosX;
    c.nPosY = pFrame->nPosY;
    c.nPosW = pFrame->nPosW;
    c.nPosH = pFrame->nPosH;
    bool switched = false;
    if (item->drawDirect) {
        c.nWidth = item->videoWidth;
        c.nHeight = item->videoHeight;
    } else {
        // The item works on what lies below it: the composition so far.
        pRnd->SwitchFbo(0, 0, false);
        switched = true;
        c.nTexture = pRnd->GetTexData();
        c.nPixFmt = 26;
        c.nWidth = pFrame->nWidth;
        c.nHeight = pFrame->nHeight;
        c.fSrcLeft = item->rectMovie.left;
        c.fSrcTop = item->rectMovie.top;
        c.fSrcRight = item->rectMovie.right;
        c.fSrcBottom = item->rectMovie.bottom;
    }
    c.nCanvasTex = pRnd->GetTexRend();
    c.nCanvasFbo = pRnd->GetFboRend();
    c.nMode = pFrame->nMode;
    // An item that paints the whole canvas makes its clear needless.
    const bool skippedClear =
        !switched && pRnd->PrepareTarget(item->CoversCanvas(pFrame->llTime, pFrame->nWidth, pFrame->nHeight));
    const int rc = item->FillItemCanvas(&c);
    if (rc != 0 && skippedClear)
        pRnd->ClearTarget();
    if (rc == QMA_ERR_NODATA)
        return 0;  // nothing to show yet
    if (rc != 0) {
        // The picture below goes on unchanged.
        if (switched)
            pRnd->SwitchFbo(0, 0, false);
        if (m_loggedFailures.insert({item->itemID, rc}).second)
            QMA_LOGW(GetObjectName(), "item %u (%s) failed to draw at %lld: 0x%x; passed through", item->itemID,
                     item->GetName(), (long long)pFrame->llTime, (unsigned)rc);
    }
    return rc;
}

// ---- Sound and playback -----------------------------------------------------

int CMovieTrack::FillAudioData(qmaAudioData* pAudio)
{
    const int state = m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT;
    if (!pAudio || isBlock(state))
        return 0;
    // The block's span in movie time: playback at another speed moves
    // through the movie faster or slower than the samples.
    const int channels = pAudio->nChannels == 1 ? 1 : 2;
    const int frames = pAudio->nSize > 0 ? pAudio->nSize / 4 / channels : 0;
    const int rate = pAudio->nSampleRate > 0 ? pAudio->nSampleRate : 44100;
    const double speed =
        state == QMA_STATE_PLAYING && m_pBaseInst && m_pBaseInst->m_dPlaySpeed > 0 ? m_pBaseInst->m_dPlaySpeed : 1.0;
    const double msPerFrame = 1000.0 * speed / rate;
    const long long t = pAudio->llTime;
    CAutoLock lock(&m_trackLock);
    QMA_POSITION pos = m_trackItems.GetHeadPosition();
    while (pos) {
        CItemBase* item = m_trackItems.GetNext(pos);
        if (item->itemType != QMA_ITEM_VIDEO && item->itemType != QMA_ITEM_AUDIO)
            continue;
        const long long start = item->GetMoviePos(), end = item->GetMovieEnd();
        if (frames <= 0 || !pAudio->pBuff) {
            if (start <= t && t <= end)
                item->GetFrmAudio(pAudio);
            continue;
        }
        if (end <= t || start >= t + frames * msPerFrame)
            continue;
        // A clip that starts or ends inside the block sounds from its first
        // sample to its last, not from the next block on or past its end.
        const int first = start > t ? (int)std::min<long long>(frames, std::llround((start - t) / msPerFrame)) : 0;
        const int last = (int)std::min<long long>(frames, std::llround((end - t) / msPerFrame));
        if (first == 0 && last == frames)
            item->GetFrmAudio(pAudio);
        else if (first < last)
            mixPart(item, pAudio, first, last, start > t ? start : t);
    }
    return 0;
}

void CMovieTrack::mixPart(CItemBase* pItem, qmaAudioData* pAudio, int nFirst, int nLast, long long llTime)
{
    const int channels = pAudio->nChannels == 1 ? 1 : 2;
    const int frames = pAudio->nSize / 4 / channels;
    const int n = nLast - nFirst;
    m_mixBuffer.assign((size_t)n * channels, 0.0f);
    qmaAudioData part = *pAudio;
    part.pBuff = m_mixBuffer.data();
    part.nSize = n * channels * 4;
    part.llTime = llTime;
    pItem->GetFrmAudio(&part);
    float* out = static_cast<float*>(pAudio->pBuff);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            out[c * frames + nFirst + i] += m_mixBuffer[(size_t)c * n + i];
}

int CMovieTrack::Play(long long llPos)
{
    if (m_pTrackMedia)
        m_pTrackMedia->Play(llPos);
    return 0;
}

int CMovieTrack::Stop()
{
    if (m_pTrackMedia)
        m_pTrackMedia->Stop();
    return 0;
}

// ---- Layout -----------------------------------------------------------------

void CMovieTrack::notifyDurations()
{
    if (IItemHost* host = qmaItemHostOf(m_pBaseInst))
        host->DurationsChanged();
}

int CMovieTrack::AdjustPos()
{
    if (m_pBaseInst && m_pBaseInst->m_nEngnState.load() == kStateLoading)
        return 0;
    {
        CAutoLock lock(&m_trackLock);
        // Transitions sit on the cut between their clips (centred) or cover
        // the clips' overlap.
        QMA_POSITION pos = m_trackItems.GetHeadPosition();
        while (pos) {
            CItemBase* t = m_trackItems.GetNext(pos);
            if (!isTransition(t) || !t->itemPrev || !t->itemNext)
                continue;
            const long long e = prevOf(t)->GetMovieEnd();
            const int g = (int)t->GetMediaDur();
            if (t->IsOverlay()) {
                t->moviePos = e - g;
                nextOf(t)->SetMoviePos(e - g + 10);
            } else {
                t->moviePos = e - g / 2;
                nextOf(t)->SetMoviePos(e);
            }
        }
        // Overlaps between chains: each chain moves right as a whole.
        long long prevEnd = -1;
        pos = m_trackItems.GetHeadPosition();
        while (pos) {
            CItemBase* x = m_trackItems.GetNext(pos);
            const long long diff = prevEnd - x->GetMoviePos();
            if (prevEnd > 0 && diff > 0) {
                for (CItemBase* m = x; m; m = nextOf(m)) {
                    if (m->itemNext && isTransition(m))
                        m->moviePos = m->GetMoviePos() + diff;
                    else
                        m->SetMoviePos(m->GetMoviePos() + diff);
                }
            }
            CItemBase* last = x;
            while (last->itemNext && pos && m_trackItems.Get(pos) == last->itemNext)
                last = m_trackItems.GetNext(pos);
            prevEnd = last->GetMovieEnd();
        }
    }
    notifyDurations();
    return 0;
}

int CMovieTrack::SortAllItems()
{
    if (m_pBaseInst && m_pBaseInst->m_nEngnState.load() == kStateLoading)
        return 0;
    CAutoLock lock(&m_trackLock);
    if (m_trackItems.GetCount() < 2) {
        QMA_LOGI(GetObjectName(), "Sortitems - item count:%d", m_trackItems.GetCount());
        return 0;
    }
    bool ordered = true;
    long long prevEnd = 0;
    QMA_POSITION pos = m_trackItems.GetHeadPosition();
    while (pos) {
        CItemBase* item = m_trackItems.GetNext(pos);
        if (item->GetMoviePos() < prevEnd) {
            ordered = false;
            break;
        }
        prevEnd = item->GetMovieEnd();
    }
    if (ordered)
        return 0;
    std::vector<CItemBase*> items;
    items.reserve(m_trackItems.GetCount());
    while (CItemBase* item = m_trackItems.RemoveHead())
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(), comesFirst);
    for (CItemBase* item : items)
        m_trackItems.AddTail(item);
    return 0;
}
