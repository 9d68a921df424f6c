#include "movie/CMovieTrack.h"

#include <cstdio>
#include <cstring>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"

// Items reach a track only through the item classes' placement, which this
// build does not have yet: the item list stays empty, so the per-item walks
// below reduce to their empty-track answers.

CMovieTrack::CMovieTrack(CBaseInst* pInst, int nIndex)
    : CBaseObject(pInst), m_trackLock(pInst), m_nTrackIndex(nIndex)
{
    SetObjectName("CMovieTrack");
    std::snprintf(m_szTrackName, sizeof(m_szTrackName), "Track_%02d", nIndex);
    m_itemArray.reserve(32);
}

CMovieTrack::~CMovieTrack() { release(); }

void CMovieTrack::SetIndex(int nIndex)
{
    m_nTrackIndex.store(nIndex);
    CAutoLock lock(&m_trackLock);
    std::snprintf(m_szTrackName, sizeof(m_szTrackName), "Track_%02d", nIndex);
}

int CMovieTrack::release()
{
    CAutoLock lock(&m_trackLock);
    m_trackItems.RemoveAll();
    m_itemArray.clear();
    return 0;
}

bool CMovieTrack::CheckStatus(long long llPos, int nPosType)
{
    // Only a video item with a decoder can be waiting for its frame; a
    // position without an item is ready at once.
    (void)nPosType;
    (void)GetItem(llPos, true);
    return true;
}

int CMovieTrack::SetMoviePosType(long long, int) { return 0; }

CItemBase* CMovieTrack::GetItem(long long, bool)
{
    CAutoLock lock(&m_trackLock);
    return nullptr;
}

long long CMovieTrack::GetDur()
{
    CAutoLock lock(&m_trackLock);
    return 0;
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

bool CMovieTrack::HasItem(const CItemBase* pItem)
{
    if (!pItem)
        return false;
    CAutoLock lock(&m_trackLock);
    return m_trackItems.Find(pItem) != nullptr;
}

int CMovieTrack::SetParam(int nId, int nValue, long long, void*)
{
    switch (nId) {
    case QMA_MPARAM_TRACK_AUDIO:
        m_nAudioBlockRule.store(nValue);
        return 0;
    case QMA_MPARAM_TRACK_VIDEO:
        m_nVideoBlockRule.store(nValue);
        return 0;
    default:
        return QMA_ERR_FAILED;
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
    case QMA_TPARAM_ITEMS: {
        if (!pData)
            return QMA_ERR_POINTER;
        CAutoLock lock(&m_trackLock);
        m_itemArray.clear();
        QMA_POSITION pos = m_trackItems.GetHeadPosition();
        while (pos)
            m_itemArray.push_back(m_trackItems.GetNext(pos));
        *static_cast<CItemBase***>(pData) = m_itemArray.empty() ? nullptr : m_itemArray.data();
        return 0;
    }
    default:
        return QMA_ERR_FAILED;
    }
}

bool CMovieTrack::isBlock(int nState) const
{
    switch (m_nVideoBlockRule.load()) {
    case 0:
        return false;
    case 2:
        return nState == QMA_STATE_MAKING;
    case 3:
        return nState != QMA_STATE_MAKING;
    default:
        return true;
    }
}

int CMovieTrack::FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd*)
{
    if (!pFrame || isBlock(m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT))
        return 0;
    // No item covers the frame's time.
    return GetItem(pFrame->llTime, true) ? QMA_ERR_NOTIMPL : 0;
}

int CMovieTrack::FillAudioData(qmaAudioData* pAudio)
{
    if (!pAudio || isBlock(m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT))
        return 0;
    CAutoLock lock(&m_trackLock);
    return 0;
}

int CMovieTrack::Play(long long) { return 0; }
int CMovieTrack::Stop() { return 0; }

int CMovieTrack::AdjustPos()
{
    if (m_pBaseInst && m_pBaseInst->m_nEngnState.load() == 1)
        return 0;
    CAutoLock lock(&m_trackLock);
    return 0;
}

int CMovieTrack::SortAllItems()
{
    if (m_pBaseInst && m_pBaseInst->m_nEngnState.load() == 1)
        return 0;
    CAutoLock lock(&m_trackLock);
    if (m_trackItems.GetCount() < 2)
        QMA_LOGI(GetObjectName(), "Sortitems - item count:%d", m_trackItems.GetCount());
    return 0;
}
