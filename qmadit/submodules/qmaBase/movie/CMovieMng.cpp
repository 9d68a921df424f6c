#include "movie/CMovieMng.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>
#include <vector>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CItemAudio.h"
#include "movie/CItemColorPellux.h"
#include "movie/CItemTransition.h"
#include "movie/CItemVideo.h"
#include "movie/CMovieRnd.h"
#include "movie/CMovieTex.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackPreview.h"
#include "movie/CMovieVideoRes.h"
#include "os/qmaOS.h"

namespace {

// Headroom an edit needs: 300 MiB for a video item, 200 MiB for any other.
const long long kVideoHeadroom = 0x12c00000LL;
const long long kItemHeadroom = 0xc800000LL;

// True when the system can still hand out the bytes; an unknown amount
// allows the edit.
bool enoughMemory(long long llNeeded)
{
    const long long avail = qmaMemAvailable();
    return avail < 0 || avail >= llNeeded;
}

// Engine state while a project file loads.
const int kStateLoading = 1;

}  // namespace

long long qmaMemAvailable(const char* pMeminfoPath)
{
    FILE* f = std::fopen(pMeminfoPath ? pMeminfoPath : "/proc/meminfo", "r");
    if (!f)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof(line), f)) {
        long long v = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &v) == 1) {
            kib = v;
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

CMovieMng::CMovieMng(CBaseInst* pInst) : CBaseObject(pInst), m_movieLock(pInst), m_editLock(pInst)
{
    SetObjectName("CMovieMng");
    m_nOwnerThread = qmaThreadGetCurrentID();
    m_pMovieTex = new CMovieTex(pInst);
    m_pVideoRes = new CMovieVideoRes(pInst, this);
    m_worker = std::thread([this] { workerLoop(); });
    qmaSetItemHost(pInst, this);
}

CMovieMng::~CMovieMng()
{
    StopThread();
    EndItemReuse();
    Release(true);
    if (qmaItemHostOf(m_pBaseInst) == this)
        qmaSetItemHost(m_pBaseInst, nullptr);
    delete m_pMovieRnd;
    delete m_pMovieTex;
    // The tracks' decoders borrowed entries of the pool; they are gone now.
    delete m_pVideoRes;
}

int CMovieMng::StopThread()
{
    {
        std::lock_guard<std::mutex> lock(m_readyLock);
        m_bStopWorker = true;
    }
    m_readyCond.notify_all();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
    return 0;
}

// ---- Tracks -----------------------------------------------------------------

int CMovieMng::AddTrack(CMovieTrack* pTrack)
{
    if (!pTrack)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    m_trackList.AddTail(pTrack);
    sortTrackByIndex();
    qmaItemMembershipChanged();
    return 0;
}

int CMovieMng::DelTrack(CMovieTrack* pTrack)
{
    if (!pTrack)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    if (m_removedTracks.Find(pTrack))
        return QMA_ERR_FAILED;
    if (!m_trackList.RemoveObject(pTrack))
        return QMA_ERR_FAILED;
    m_removedTracks.AddTail(pTrack);
    qmaItemMembershipChanged();
    UpdateDur();
    return 0;
}

CMovieTrack* CMovieMng::GetTrack(int nIndex)
{
    CAutoLock movie(&m_movieLock);
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos) {
        CMovieTrack* track = m_trackList.GetPrev(pos);
        if (track->GetIndex() == nIndex)
            return track;
    }
    return nullptr;
}

int CMovieMng::GetTrackCount()
{
    CAutoLock movie(&m_movieLock);
    return m_trackList.GetCount();
}

CMovieTrack* CMovieMng::GetTrackAt(int nIndex)
{
    CAutoLock movie(&m_movieLock);
    return m_trackList.Get(m_trackList.GetPosition(nIndex));
}

bool CMovieMng::HasTrack(const CMovieTrack* pTrack)
{
    if (!pTrack)
        return false;
    CAutoLock movie(&m_movieLock);
    return m_trackList.Find(pTrack) != nullptr;
}

int CMovieMng::SetTrackIndex(CMovieTrack* pTrack, int nIndex)
{
    if (!pTrack)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    // Only a track of this movie: the list is then re-sorted by number.
    if (!m_trackList.Find(pTrack))
        return QMA_ERR_POINTER;
    pTrack->SetIndex(nIndex);
    sortTrackByIndex();
    return 0;
}

int CMovieMng::sortTrackByIndex()
{
    CAutoLock movie(&m_movieLock);
    std::vector<CMovieTrack*> tracks;
    tracks.reserve(m_trackList.GetCount());
    while (CMovieTrack* track = m_trackList.RemoveHead())
        tracks.push_back(track);
    // Stable, so tracks of equal number keep their order of addition.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](CMovieTrack* a, CMovieTrack* b) { return a->GetIndex() < b->GetIndex(); });
    for (CMovieTrack* track : tracks)
        m_trackList.AddTail(track);
    return 0;
}

int CMovieMng::SortAndAdjust(int, CMovieTrack**)
{
    CAutoLock movie(&m_movieLock);
    // Transitions that no longer join their clips leave their tracks first.
    std::vector<CItemBase*> items;
    QMA_POSITION pos = m_trackList.GetHeadPosition();
    while (pos)
        m_trackList.GetNext(pos)->ForEachItem([&](CItemBase* item) { items.push_back(item); });
    for (CItemBase* item : items)
        ValidateItem(item);
    pos = m_trackList.GetHeadPosition();
    while (pos) {
        CMovieTrack* track = m_trackList.GetNext(pos);
        track->SortAllItems();
        track->AdjustPos();
    }
    UpdateDur();
    return 0;
}

void CMovieMng::DetachTracks(CObjectList<CMovieTrack>* pTracks)
{
    if (!pTracks)
        return;
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    // The caller owns them from now on, the removed ones included.
    while (CMovieTrack* track = m_trackList.RemoveHead())
        pTracks->AddTail(track);
    while (CMovieTrack* track = m_removedTracks.RemoveHead())
        pTracks->AddTail(track);
    qmaItemMembershipChanged();
    UpdateDur();
}

// ---- Items ------------------------------------------------------------------

namespace {

std::mutex g_makerLock;

// The item classes by kind; kinds the engine draws itself start filled in.
struct MakerTable {
    QMA_ITEM_MAKER makers[256] = {};
    MakerTable() { makers[QMA_ITEM_COLOR] = CItemColorPellux::Make; }
};
QMA_ITEM_MAKER* makerTable()
{
    static MakerTable table;
    return table.makers;
}

bool isTransition(const CItemBase* item) { return item && item->itemType == QMA_ITEM_TRANSITION; }

// Headroom that an item of the kind needs.
long long headroomFor(int nType) { return nType == QMA_ITEM_VIDEO ? kVideoHeadroom : kItemHeadroom; }

}  // namespace

QMA_ITEM_MAKER qmaRegisterItemClass(int nKind, QMA_ITEM_MAKER fMaker)
{
    if (nKind < 0 || nKind >= 256)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_makerLock);
    QMA_ITEM_MAKER old = makerTable()[nKind];
    makerTable()[nKind] = fMaker;
    return old;
}

CItemBase* CMovieMng::CreateNewItem(CMovieTrack* pTrack, int nType)
{
    QMA_ITEM_MAKER maker = nullptr;
    if (nType >= 0 && nType < 256) {
        std::lock_guard<std::mutex> lock(g_makerLock);
        maker = makerTable()[nType];
    }
    CBaseInst* inst = pTrack ? pTrack->GetBaseInst() : nullptr;
    if (!maker && nType == QMA_ITEM_VIDEO)
        return new CItemVideo(pTrack, inst);
    if (!maker && nType == QMA_ITEM_AUDIO)
        return new CItemAudio(pTrack, inst);
    if (!maker && nType == QMA_ITEM_TRANSITION)
        return new CItemTransition(pTrack, inst);
    if (!maker) {
        QMA_LOGW("CMovieMng", "no item class for kind %d", nType);
        return nullptr;
    }
    return maker(pTrack, inst);
}

CItemBase* CMovieMng::AddItem(CMovieTrack* pTrack, const char* pPath, QMA_ITEM nType, long long llPos)
{
    if (!pPath)
        return nullptr;
    if (!enoughMemory(headroomFor(nType))) {
        QMA_LOGW(GetObjectName(), "too little free memory to add an item of kind %d", nType);
        return nullptr;
    }
    CAutoLock movie(&m_movieLock);
    if (!pTrack) {
        // A preview: the preview track is made on first use.
        if (!m_pPreviewTrack)
            m_pPreviewTrack = new CMovieTrackPreview(m_pBaseInst);
        return m_pPreviewTrack->AddItem(pPath, nType, llPos);
    }
    CAutoLock edit(&m_editLock);
    const int reuseKey = std::exchange(m_reuseKey, 0);
    if (!m_trackList.Find(pTrack))
        return nullptr;
    if (nType == QMA_ITEM_JSON) {
        AddItemByJson(pPath);
        return nullptr;
    }
    CItemBase* item = reuseKey ? takeReusable(pTrack, reuseKey, nType, pPath) : nullptr;
    if (!item) {
        item = CreateNewItem(pTrack, nType);
        if (!item)
            return nullptr;
        item->OpenFile(pPath, 0);
        item->openedEnd = item->mediaEnd.load();
    }
    if (pTrack->AddItem(item, llPos) != 0) {
        delete item;
        return nullptr;
    }
    if (m_pBaseInst && m_pBaseInst->m_nFrameDuration <= 999)
        m_pBaseInst->m_nFrameDuration = 40000;
    UpdateDur();
    return item;
}

CItemBase* CMovieMng::AddItemByJson(const char*) { return nullptr; }

void CMovieMng::BeginItemReuse()
{
    CAutoLock movie(&m_movieLock);
    m_reuseOpen = true;
}

void CMovieMng::EndItemReuse()
{
    CAutoLock movie(&m_movieLock);
    m_reuseOpen = false;
    m_reuseKey = 0;
    while (CItemBase* item = m_reuseItems.RemoveHead())
        freeItem(item);
}

int CMovieMng::GetReusableCount()
{
    CAutoLock movie(&m_movieLock);
    return m_reuseItems.GetCount();
}

bool CMovieMng::parkItem(CItemBase* pItem)
{
    // Only clips that open a file are worth keeping; a transition belongs to
    // its two neighbours, and an item the host holds stays as it is.
    const bool opensFile = pItem->itemType == QMA_ITEM_VIDEO || pItem->itemType == QMA_ITEM_AUDIO;
    if (!m_reuseOpen || !opensFile || pItem->itemID == 0 || !pItem->filePath || m_heldItems.Find(pItem))
        return false;
    pItem->itemPrev = pItem->itemNext = nullptr;
    m_reuseItems.AddTail(pItem);
    return true;
}

void CMovieMng::parkItems(CMovieTrack* pTrack)
{
    while (CItemBase* item = pTrack->TakeHeadItem()) {
        if (!parkItem(item))
            freeItem(item);
    }
}

CItemBase* CMovieMng::takeReusable(CMovieTrack* pTrack, int nKey, int nType, const char* pPath)
{
    QMA_POSITION pos = m_reuseItems.GetHeadPosition();
    while (pos) {
        QMA_POSITION at = pos;
        CItemBase* item = m_reuseItems.GetNext(pos);
        if (item->itemID == static_cast<uint32_t>(nKey) && item->itemType == nType && item->filePath &&
            std::strcmp(item->filePath, pPath) == 0) {
            m_reuseItems.Remove(at);
            item->ResetForReuse(pTrack);
            return item;
        }
    }
    return nullptr;
}

int CMovieMng::ModItemByJson(const char*) { return QMA_ERR_FAILED; }

CMovieTrack* CMovieMng::trackOfItem(const CItemBase* pItem)
{
    if (!pItem)
        return nullptr;
    CAutoLock movie(&m_movieLock);
    QMA_POSITION pos = m_trackList.GetHeadPosition();
    while (pos) {
        CMovieTrack* track = m_trackList.GetNext(pos);
        if (track->HasItem(pItem))
            return track;
    }
    return nullptr;
}

bool CMovieMng::HasItem(const CItemBase* pItem, bool bSubItems)
{
    if (!pItem)
        return false;
    // Every call through the engine's entry points proves its item this way,
    // a walk over all items: answers are kept while the movies' items stay
    // where they are, so reading a clip's hundred parameters walks once.
    const uint64_t count = qmaItemMembershipCount();
    if (bSubItems) {
        std::lock_guard<std::mutex> lock(m_ownedLock);
        if (m_ownedCount == count) {
            auto it = m_owned.find(pItem);
            if (it != m_owned.end())
                return it->second;
        }
    }
    CAutoLock movie(&m_movieLock);
    bool found = false;
    QMA_POSITION pos = m_trackList.GetHeadPosition();
    while (pos && !found)
        found = m_trackList.GetNext(pos)->HasItem(pItem, bSubItems);
    if (bSubItems && qmaItemMembershipCount() == count) {
        std::lock_guard<std::mutex> lock(m_ownedLock);
        if (m_ownedCount != count || m_owned.size() >= kOwnedAnswers) {
            m_owned.clear();
            m_ownedCount = count;
        }
        m_owned.emplace(pItem, found);
    }
    return found;
}

void CMovieMng::freeItem(CItemBase* pItem)
{
    // An item the host still holds waits until the host lets go of it.
    if (m_heldItems.Find(pItem))
        m_deletedItems.AddTail(pItem);
    else
        delete pItem;
}

int CMovieMng::DelItem(CItemBase* pItem)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    if (m_deletedItems.Find(pItem))
        return QMA_ERR_STATUS;
    if (m_pPreviewTrack && m_pPreviewTrack->GetPreviewItem() == pItem) {
        const int rc = m_pPreviewTrack->DelItem(pItem);
        // The default size set for the preview must not stick to an empty movie.
        if (rc == 0 && m_trackList.GetCount() == 0 && m_pBaseInst) {
            m_pBaseInst->m_nMovieWidth = 0;
            m_pBaseInst->m_nMovieHeight = 0;
        }
        return rc;
    }
    CMovieTrack* track = trackOfItem(pItem);
    if (!track)
        return QMA_ERR_POINTER;
    track->DelItem(pItem);
    UpdateDur();
    if (!parkItem(pItem))
        freeItem(pItem);
    return 0;
}

int CMovieMng::MovItem(CItemBase* pItem, CMovieTrack* pTrack, long long llPos)
{
    if (!pItem || !pItem->ownerTrack)
        return QMA_ERR_POINTER;
    if (pItem->itemType == QMA_ITEM_VIDEO && !enoughMemory(kVideoHeadroom))
        return QMA_ERR_THREAD;
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    CMovieTrack* from = trackOfItem(pItem);
    if (!from || !pTrack || !m_trackList.Find(pTrack))
        return QMA_ERR_POINTER;
    const long long oldPos = pItem->GetMoviePos();
    CItemBase* oldPrev = static_cast<CItemBase*>(pItem->itemPrev);
    CItemBase* oldNext = static_cast<CItemBase*>(pItem->itemNext);
    from->DelItem(pItem);
    pItem->ownerTrack = pTrack;
    if (llPos < 0)
        llPos = oldPos;
    int rc = pTrack->AddItem(pItem, llPos);
    if (rc != 0) {
        // A transition that finds no place there goes back where it was.
        pItem->ownerTrack = from;
        pItem->itemPrev = nullptr;
        pItem->itemNext = nullptr;
        if (from->AddItem(pItem, oldPos) != 0) {
            // Its clips moved meanwhile: restore the links and the place by hand.
            pItem->itemPrev = oldPrev;
            pItem->itemNext = oldNext;
            if (oldPrev)
                oldPrev->itemNext = pItem;
            if (oldNext)
                oldNext->itemPrev = pItem;
            from->AddItemBarely(pItem, oldPos);
            from->SortAllItems();
            from->AdjustPos();
        }
    }
    UpdateDur();
    return rc;
}

CItemBase* CMovieMng::CutItem(CItemBase* pItem, long long llPos, int nFlag)
{
    if (!pItem || !pItem->ownerTrack || isTransition(pItem))
        return nullptr;
    CAutoLock movie(&m_movieLock);
    CMovieTrack* track = trackOfItem(pItem);
    if (!track)
        return nullptr;
    // A cut inside a transition's span would tear it apart.
    auto* in = static_cast<CItemBase*>(pItem->itemPrev);
    auto* out = static_cast<CItemBase*>(pItem->itemNext);
    if ((in && in->GetMovieEnd() >= llPos) || (out && out->GetMoviePos() <= llPos))
        return nullptr;
    CAutoLock edit(&m_editLock);
    CItemBase* right = track->CutItem(pItem, llPos, nFlag);
    UpdateDur();
    return right;
}

CItemBase* CMovieMng::CpyItem(CItemBase* pItem, long long llPos, int nTrackIndex)
{
    if (!pItem || isTransition(pItem) || !pItem->filePath)
        return nullptr;
    CAutoLock movie(&m_movieLock);
    CMovieTrack* track = GetTrack(nTrackIndex);
    if (!track)
        return nullptr;
    CItemBase* copy = CreateNewItem(track, pItem->itemType);
    if (!copy)
        return nullptr;
    copy->isPicture = pItem->isPicture.load();
    copy->OpenFile(pItem->filePath, 1);
    copy->CloneData(pItem);
    if (pItem->itemType == QMA_ITEM_VIDEO && copy->audioItem && pItem->audioItem) {
        if (copy->upend.load() && copy->upendFileName)
            copy->audioItem->OpenFile(copy->upendFileName, 0);
        copy->audioItem->CloneData(pItem->audioItem);
    }
    copySubItems(pItem, copy);
    if (track->AddItem(copy, llPos) != 0) {
        delete copy;
        return nullptr;
    }
    UpdateDur();
    if (m_pBaseInst)
        m_pBaseInst->NotifyEvent(QMA_EVENT_LOAD_ITEM, track->GetIndex(), 0, copy, 0);
    return copy;
}

int CMovieMng::copySubItems(CItemBase* pFrom, CItemBase* pTo)
{
    // The mask, the colour cutout and the chroma key first.
    if (auto* video = dynamic_cast<CItemVideo*>(pTo))
        video->CopyMaskAndKeys(pFrom);
    QMA_POSITION pos = pFrom->subItems.GetHeadPosition();
    while (pos) {
        CItemBase* sub = pFrom->subItems.GetNext(pos);
        CItemBase* copy = CreateNewItem(pTo->ownerTrack, sub->itemType);
        if (!copy)
            return QMA_ERR_THREAD;
        copy->parentItem = pTo;
        if (copy->OpenFile(sub->filePath, 1) != 0) {
            delete copy;
            continue;
        }
        copy->CloneData(sub);
        pTo->subItems.AddTail(copy);
        qmaItemMembershipChanged();
    }
    return 0;
}

int CMovieMng::MovItems(qmaItemMoving* pMoves, int nCount, int nMode)
{
    if (!pMoves)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    // Every entry is checked before anything moves: only this movie's items
    // and tracks.
    for (int i = 0; i < nCount; ++i) {
        if (!pMoves[i].pItem || !pMoves[i].pTrack)
            return QMA_ERR_POINTER;
        if (!trackOfItem(static_cast<CItemBase*>(pMoves[i].pItem)) ||
            !m_trackList.Find(static_cast<CMovieTrack*>(pMoves[i].pTrack)))
            return QMA_ERR_POINTER;
    }
    std::vector<CMovieTrack*> targets;
    for (int i = 0; i < nCount; ++i) {
        auto* item = static_cast<CItemBase*>(pMoves[i].pItem);
        auto* to = static_cast<CMovieTrack*>(pMoves[i].pTrack);
        CMovieTrack* from = trackOfItem(item);
        const long long pos = pMoves[i].llPos < 0 ? item->GetMoviePos() : pMoves[i].llPos;
        if (from != to) {
            from->DelItemBarely(item);
            item->ownerTrack = to;
            to->AddItemBarely(item, pos);
        } else {
            item->SetMoviePosBarely(pos);
        }
        if (item->audioItem)
            item->audioItem->SetMoviePos(pos);
        if (std::find(targets.begin(), targets.end(), to) == targets.end())
            targets.push_back(to);
        from->OnItemChanged(item);
        to->OnItemChanged(item);
    }
    if (nMode == 1 || nMode == 3)
        for (int i = 0; i < nCount; ++i)
            ValidateItem(static_cast<CItemBase*>(pMoves[i].pItem));
    if (nMode == 2 || nMode == 3)
        for (CMovieTrack* track : targets) {
            track->SortAllItems();
            track->AdjustPos();
        }
    UpdateDur();
    return 0;
}

bool CMovieMng::ValidateItem(CItemBase* pItem)
{
    if (!isTransition(pItem))
        return false;
    CAutoLock movie(&m_movieLock);
    CMovieTrack* track = trackOfItem(pItem);
    if (!track)
        return false;
    auto* prev = static_cast<CItemBase*>(pItem->itemPrev);
    auto* next = static_cast<CItemBase*>(pItem->itemNext);
    bool keep = prev && next && prev->ownerTrack == pItem->ownerTrack && next->ownerTrack == pItem->ownerTrack &&
                track->HasItem(prev) && track->HasItem(next);
    if (keep) {
        const long long pos = pItem->GetMoviePos(), end = pItem->GetMovieEnd();
        if (pItem->IsOverlay()) {
            keep = std::llabs(prev->GetMovieEnd() - end) <= 33 && std::llabs(next->GetMoviePos() - pos) <= 33;
        } else {
            const long long mid = (long long)std::floor((end + pos) / 2.0);
            keep = std::llabs(prev->GetMovieEnd() - mid) <= 33 && std::llabs(next->GetMoviePos() - mid) <= 33;
        }
    }
    if (keep)
        return false;
    track->DelItemDisconnectSibling(pItem);
    // The host may still hold it: it waits with the deleted items.
    m_deletedItems.AddTail(pItem);
    QMA_LOGI(GetObjectName(), "transition %u no longer joins its clips: taken out of %s", pItem->itemID,
             track->GetName());
    if (m_pBaseInst)
        m_pBaseInst->NotifyEvent(QMA_EVENT_ITEM_CHANGED, 0, 0, pItem, 0);
    return true;
}

CItemBase* CMovieMng::FindItemByID(int nId)
{
    CAutoLock movie(&m_movieLock);
    CItemBase* found = nullptr;
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos && !found) {
        m_trackList.GetPrev(pos)->ForEachItem([&](CItemBase* item) {
            if (!found && item->itemID == (uint32_t)nId)
                found = item;
        });
    }
    return found;
}

CItemBase* CMovieMng::GetPreviewItem()
{
    CAutoLock movie(&m_movieLock);
    return m_pPreviewTrack ? m_pPreviewTrack->GetPreviewItem() : nullptr;
}

CMovieTrackPreview* CMovieMng::GetPreviewTrack()
{
    CAutoLock movie(&m_movieLock);
    return m_pPreviewTrack;
}

int CMovieMng::HoldItem(CItemBase* pItem)
{
    CAutoLock movie(&m_movieLock);
    if (!trackOfItem(pItem))
        return QMA_ERR_FAILED;
    if (!m_heldItems.Find(pItem))
        m_heldItems.AddTail(pItem);
    return 0;
}

int CMovieMng::ReleaseHeldItem(CItemBase* pItem)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    m_heldItems.RemoveObject(pItem);
    if (m_deletedItems.RemoveObject(pItem))
        delete pItem;
    return 0;
}

bool CMovieMng::KeepIfHeld(CItemBase* pItem)
{
    CAutoLock movie(&m_movieLock);
    if (!pItem || !m_heldItems.Find(pItem))
        return false;
    pItem->itemPrev = pItem->itemNext = nullptr;
    if (!m_deletedItems.Find(pItem))
        m_deletedItems.AddTail(pItem);
    return true;
}

bool CMovieMng::IsHeld(const CItemBase* pItem)
{
    CAutoLock movie(&m_movieLock);
    return pItem && (m_heldItems.Find(pItem) || m_deletedItems.Find(pItem));
}

int CMovieMng::GetDeletedCount()
{
    CAutoLock movie(&m_movieLock);
    return m_deletedItems.GetCount();
}

int CMovieMng::UpdateDur()
{
    if (!m_pBaseInst || m_pBaseInst->m_nEngnState.load() == kStateLoading)
        return 0;
    CAutoLock movie(&m_movieLock);
    long long dur = 0;
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        dur = std::max(dur, m_trackList.GetPrev(pos)->GetDur());
    m_pBaseInst->m_llMovieDur.store(dur);
    return 0;
}

int CMovieMng::GetMediaDur(long long* pVideoEnd, long long* pAudioEnd)
{
    if (!pVideoEnd || !pAudioEnd)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->ForEachItem([&](CItemBase* item) {
            long long* end = item->itemType == QMA_ITEM_AUDIO ? pAudioEnd : pVideoEnd;
            *end = std::max(*end, (long long)item->GetMovieEnd());
        });
    return 0;
}

int CMovieMng::SetMovieSize(int, int)
{
    CAutoLock movie(&m_movieLock);
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->ForEachItem([](CItemBase* item) {
            if (item->itemType == QMA_ITEM_VIDEO || item->itemType == QMA_ITEM_IMAGE)
                item->SetVideoSize(0, 0);
        });
    return 0;
}

// ---- Items' host ------------------------------------------------------------

bool CMovieMng::IsItemIdUsed(uint32_t id) { return FindItemByID((int)id) != nullptr; }

void CMovieMng::DurationsChanged() { UpdateDur(); }

int CMovieMng::MediaFrameTime(CItemProp*)
{
    // Media frame times come from the media manager, not part of this build.
    return 0;
}

bool CMovieMng::KeySyncHold() { return m_nKeySyncHold.load() != 0; }

bool CMovieMng::IsInMovie(CItemProp* item)
{
    auto* base = dynamic_cast<CItemBase*>(item);
    return base && HasItem(base);
}

void CMovieMng::OnItemChanged(CMovieTrack* track, CItemBase* item)
{
    if (track)
        track->OnItemChanged(item);
}

void CMovieMng::OnItemMoved(CMovieTrack* track, CItemBase*)
{
    CAutoLock movie(&m_movieLock);
    if (!track || !m_trackList.Find(track))
        return;
    track->SortAllItems();
    track->AdjustPos();
}

CMovieTex* CMovieMng::MovieTextures() { return m_pMovieTex; }

bool CMovieMng::VertexUpdate() { return m_bVertexUpdate.load(); }

bool CMovieMng::IsOwnerThread() { return qmaThreadGetCurrentID() == m_nOwnerThread; }

int CMovieMng::prepareRenderer(int nWidth, int nHeight, bool bLazyClear)
{
    if (nWidth <= 0 || nHeight <= 0)
        return QMA_ERR_POINTER;
    if (!m_pMovieRnd) {
        m_pMovieRnd = new CMovieRnd(m_pBaseInst);
        m_pMovieRnd->SetRndSize(nWidth, nHeight, 1.0f, 1.0f);
        m_pMovieRnd->Init(0, 0, nullptr);
    }
    m_pMovieTex->Reset();
    const int rc =
        bLazyClear ? m_pMovieRnd->BeginFrame(nWidth, nHeight) : m_pMovieRnd->SwitchFbo(nWidth, nHeight, true);
    if (rc != 0)
        return rc;
    glViewport(0, 0, nWidth, nHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return 0;
}

int CMovieMng::RendItem(CItemBase* item, qmaVideoData* frame)
{
    if (!item || !frame)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    frame->nTexture = 0;
    const int rc = prepareRenderer(frame->nWidth, frame->nHeight);
    if (rc != 0)
        return rc;
    frame->nCanvasTex = m_pMovieRnd->GetTexRend();
    frame->nCanvasFbo = m_pMovieRnd->GetFboRend();
    item->FillItemCanvas(frame);
    glFinish();
    return 0;
}

int CMovieMng::FillVideoData(qmaVideoData* frame, struct AVFrame*)
{
    if (!frame)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    armRender(frame->llTime, frame->nMode);
    const bool exporting = frame->nMode == QMA_VIDEO_MODE_EXPORT;
    frame->nTexture = 0;
    const int rc = prepareRenderer(frame->nWidth, frame->nHeight, true);
    if (rc != 0)
        return rc;
    // From the highest track number to the lowest: track 0 lies on top. A
    // track whose item fails leaves the picture below unchanged (the track
    // logs it) and the tracks above are still drawn.
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->FillMovieCanvas(frame, m_pMovieRnd);
    m_pMovieRnd->FinishFrame();
    // The preview lies over the whole movie; past its end it reports
    // QMA_ERR_END, which goes back to the client with the frame. It is the
    // editor's, never part of an exported file.
    int result = 0;
    if (m_pPreviewTrack && !exporting)
        result = m_pPreviewTrack->FillMovieCanvas(frame, m_pMovieRnd);
    // The host reads the texture on another context; an export reads it back
    // on this one, in order, and waits only when it collects the pixels.
    if (!exporting)
        glFinish();
    frame->nTexture = m_pMovieRnd->GetTexRend();
    frame->nCanvasTex = m_pMovieRnd->GetTexRend();
    frame->nCanvasFbo = m_pMovieRnd->GetFboRend();
    if (result == 0 && m_pBaseInst && m_pBaseInst->m_nEngnState.load() >= QMA_STATE_PLAYING)
        m_pBaseInst->m_nRenderedFrames++;
    return result;
}

void CMovieMng::tellTracks(long long llTime, int nMode)
{
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->SetMoviePosType(llTime, nMode);
    if (m_pPreviewTrack)
        m_pPreviewTrack->SetMoviePosType(llTime, nMode);
}

void CMovieMng::armRender(long long llTime, int nMode)
{
    m_bVertexUpdate.store(nMode != QMA_VIDEO_MODE_EXPORT);
    tellTracks(llTime, nMode);
    std::lock_guard<std::mutex> lock(m_readyLock);
    m_llReadyPos = llTime;
    m_nReadyMode = nMode;
}

AVFrame* CMovieMng::DirectFrame(long long llTime, const qmaFrameTarget& target)
{
    CAutoLock movie(&m_movieLock);
    armRender(llTime, QMA_VIDEO_MODE_EXPORT);
    const int state = m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT;
    CItemBase* only = nullptr;
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos) {
        CMovieTrack* track = m_trackList.GetPrev(pos);
        if (track->isBlock(state))
            continue;
        CItemBase* item = track->GetItem(llTime, true);
        if (!item || item->itemType == QMA_ITEM_AUDIO)
            continue;
        if (only)
            return nullptr;  // two items draw: composed
        only = item;
    }
    return only ? only->DirectFrame(llTime, target) : nullptr;
}

// ---- Rendering and playback -------------------------------------------------

int CMovieMng::RendVideoData(long long llPos, int, int, int nPosType)
{
    CAutoLock movie(&m_movieLock);
    tellTracks(llPos, nPosType);
    {
        std::lock_guard<std::mutex> lock(m_readyLock);
        m_llReadyPos = llPos;
        m_nReadyMode = nPosType;
        m_bAllReady = false;
        QMA_POSITION pos = m_trackList.GetTailPosition();
        while (pos) {
            CMovieTrack* track = m_trackList.GetPrev(pos);
            track->SetReady(track->GetItem(llPos, true) == nullptr);
        }
        // The preview's frame is waited for like a track's.
        if (m_pPreviewTrack)
            m_pPreviewTrack->SetReady(m_pPreviewTrack->GetItem(llPos, true) == nullptr);
    }
    m_readyCond.notify_all();
    return 0;
}

int CMovieMng::checkDataReady()
{
    // Called with m_movieLock held: the track list cannot change meanwhile.
    bool allReady = true;
    long long readyPos;
    int readyMode;
    {
        std::lock_guard<std::mutex> lock(m_readyLock);
        readyPos = m_llReadyPos;
        readyMode = m_nReadyMode;
    }
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos) {
        CMovieTrack* track = m_trackList.GetPrev(pos);
        if (track->GetReady())
            continue;
        if (track->CheckStatus(readyPos, readyMode))
            track->SetReady(true);
        else
            allReady = false;
    }
    if (m_pPreviewTrack && !m_pPreviewTrack->GetReady()) {
        if (m_pPreviewTrack->CheckStatus(readyPos, readyMode))
            m_pPreviewTrack->SetReady(true);
        else
            allReady = false;
    }
    return allReady ? 0 : QMA_ERR_RETRY;
}

void CMovieMng::workerLoop()
{
    qmaThreadSetName(nullptr, "CMovieMng");
    std::unique_lock<std::mutex> lock(m_readyLock);
    for (;;) {
        m_readyCond.wait(lock, [this] { return m_bStopWorker || !m_bAllReady; });
        if (m_bStopWorker)
            return;
        lock.unlock();
        bool sendEvent = false;
        {
            // Lock order: the movie before the readiness state.
            CAutoLock movie(&m_movieLock);
            const int rc = checkDataReady();
            std::lock_guard<std::mutex> ready(m_readyLock);
            // A newer request armed meanwhile is checked on the next round.
            if (rc == 0 && !m_bAllReady) {
                m_bAllReady = true;
                sendEvent = true;
            }
        }
        if (sendEvent && m_pBaseInst) {
            if (m_pBaseInst->m_nEngnState.load() == QMA_STATE_PLAYING)
                m_pBaseInst->NotifyEvent(QMA_EVENT_PLAY_POS, 0, m_pBaseInst->m_llCurPos.load(), nullptr, 0);
            else
                m_pBaseInst->NotifyEvent(QMA_EVENT_ITEM_CHANGED, 0, 0, nullptr, 0);
        }
        lock.lock();
        // Frames not ready yet: look again when a track says its frame came,
        // or after 2 ms at most (sooner on a stop).
        if (!m_bAllReady && !m_bStopWorker)
            m_readyCond.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_bStopWorker || m_bReadyKick; });
        m_bReadyKick = false;
    }
}

long long CMovieMng::GetReadyPos()
{
    std::lock_guard<std::mutex> lock(m_readyLock);
    return m_llReadyPos;
}

int CMovieMng::GetReadyMode()
{
    std::lock_guard<std::mutex> lock(m_readyLock);
    return m_nReadyMode;
}

void CMovieMng::WakeReadiness()
{
    {
        std::lock_guard<std::mutex> lock(m_readyLock);
        m_bReadyKick = true;
    }
    m_readyCond.notify_all();
}

bool CMovieMng::IsAllReady()
{
    std::lock_guard<std::mutex> lock(m_readyLock);
    return m_bAllReady;
}

int CMovieMng::FillAudioData(qmaAudioData* pAudio)
{
    if (!pAudio)
        return QMA_ERR_POINTER;
    CAutoLock movie(&m_movieLock);
    if (m_pBaseInst) {
        pAudio->nSampleRate = m_pBaseInst->m_nSampleRate;
        pAudio->nChannels = m_pBaseInst->m_nChannels;
    }
    // Items add their sound into the block: start from silence.
    if (pAudio->pBuff && pAudio->nSize > 0)
        std::memset(pAudio->pBuff, 0, (size_t)pAudio->nSize);
    // A sound or video preview is heard alone, but never in an export.
    const bool exporting = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
    if (m_pPreviewTrack && !exporting) {
        const int kind = m_pPreviewTrack->GetPreviewType();
        if (kind == QMA_ITEM_AUDIO || kind == QMA_ITEM_VIDEO)
            return m_pPreviewTrack->FillAudioData(pAudio);
    }
    if (exporting && pAudio->pBuff && pAudio->nSize > 0)
        parkFarSounds(pAudio->llTime);
    int rc = 0;
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        rc = m_trackList.GetPrev(pos)->FillAudioData(pAudio);
    return rc;
}

void CMovieMng::parkFarSounds(long long llTime)
{
    // A clip starting this soon keeps a source it has open, and one it had
    // closed is opened now: the clip's first block then only reads.
    constexpr long long kSoundAheadMs = 2000;
    int closed = 0;
    QMA_POSITION pos = m_trackList.GetHeadPosition();
    while (pos)
        m_trackList.GetNext(pos)->ForEachItem([&](CItemBase* item) {
            if (item->GetMovieEnd() <= llTime || item->GetMoviePos() > llTime + kSoundAheadMs)
                closed += item->ParkSound() ? 1 : 0;
            else if (item->GetMoviePos() > llTime)
                item->WakeSound();
        });
#ifdef __GLIBC__
    // Sources opened while the movie was built were allocated on another
    // thread; what they held would stay in that thread's heap, where the
    // export's threads never reuse it, unless it is handed back to the
    // system. That is worth it when many close at once (at the export's
    // start); handing back costs page faults later, so one clip closing as
    // the export passes it, whose source this thread opened, is left alone.
    if (closed > 1)
        malloc_trim(0);
#endif
}

int CMovieMng::Play(long long llPos)
{
    CAutoLock movie(&m_movieLock);
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->Play(llPos);
    if (m_pPreviewTrack)
        m_pPreviewTrack->Play(llPos);
    // Every item still to come seeks its sound to the position.
    pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->ForEachItem([&](CItemBase* item) {
            if (item->GetMovieEnd() > llPos) {
                qmaAudioData seek{};
                seek.nSize = -1;
                seek.llTime = llPos;
                item->GetFrmAudio(&seek);
            }
        });
    return 0;
}

int CMovieMng::Stop()
{
    CAutoLock movie(&m_movieLock);
    if (m_pPreviewTrack)
        m_pPreviewTrack->Stop();
    QMA_POSITION pos = m_trackList.GetTailPosition();
    while (pos)
        m_trackList.GetPrev(pos)->Stop();
    if (m_pVideoRes)
        m_pVideoRes->Stop();
    return 0;
}

int CMovieMng::Release(bool bResetMovie)
{
    // The movie lock as well as the edit lock: readers of the track list
    // (rendering, queries, the readiness worker) take only the movie lock.
    CAutoLock movie(&m_movieLock);
    CAutoLock edit(&m_editLock);
    delete m_pPreviewTrack;
    m_pPreviewTrack = nullptr;
    // Items the host holds (a clipboard's entries) outlive the reset: they
    // leave their tracks and wait, detached, until the host lets them go.
    while (CMovieTrack* track = m_trackList.RemoveHead()) {
        if (m_reuseOpen) {
            parkItems(track);
        } else {
            QMA_POSITION pos = m_heldItems.GetHeadPosition();
            while (pos) {
                CItemBase* item = m_heldItems.GetNext(pos);
                if (track->DelItemBarely(item) == 0)
                    KeepIfHeld(item);
            }
        }
        delete track;
    }
    while (CMovieTrack* track = m_removedTracks.RemoveHead())
        delete track;
    qmaItemMembershipChanged();
    CObjectList<CItemBase> held{10};
    while (CItemBase* item = m_deletedItems.RemoveHead()) {
        if (m_heldItems.Find(item))
            held.AddTail(item);
        else
            delete item;
    }
    while (CItemBase* item = held.RemoveHead())
        m_deletedItems.AddTail(item);
    if (bResetMovie && m_pBaseInst) {
        m_pBaseInst->m_nMovieWidth = 0;
        m_pBaseInst->m_nMovieHeight = 0;
        m_pBaseInst->m_nFrameDuration = 1;
        m_pBaseInst->m_nChannels = 2;
        std::lock_guard<std::mutex> lock(m_readyLock);
        m_llReadyPos = -1;
        m_nReadyMode = 0;
    }
    UpdateDur();
    return 0;
}
