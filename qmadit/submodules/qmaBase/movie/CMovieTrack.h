// One track of the movie: its number (the place in the stacking order), the
// block rules that decide in which engine states it is drawn and heard, a
// readiness flag for the frame of the movie's current render request, and
// the list of items placed on it.
#pragma once

#include <atomic>
#include <vector>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "qmaCoreApi.h"

class CBaseInst;
class CItemBase;
class CMovieRnd;

// Track parameters (CMovieTrack::SetParam / GetParam).
#define QMA_TPARAM_ITEMS 0x63

class CMovieTrack : public CBaseObject {
public:
    CMovieTrack(CBaseInst* pInst, int nIndex);
    ~CMovieTrack() override;

    CMovieTrack(const CMovieTrack&) = delete;
    CMovieTrack& operator=(const CMovieTrack&) = delete;

    int GetIndex() const { return m_nTrackIndex.load(); }
    // Changes the number only; the movie manager re-sorts its track list.
    void SetIndex(int nIndex);
    const char* GetName() const { return m_szTrackName; }

    // Readiness for the movie manager's current render request.
    void SetReady(bool bReady) { m_bReady.store(bReady); }
    bool GetReady() const { return m_bReady.load(); }
    // True when the track holds the frame for the position, or has nothing to
    // show there.
    virtual bool CheckStatus(long long llPos, int nPosType);
    virtual int SetMoviePosType(long long llPos, int nPosType);

    // The first item covering the position (transitions first when asked);
    // null when none.
    CItemBase* GetItem(long long llPos, bool bTransitionsFirst);
    // Movie end of the last item; 0 when the track is empty.
    long long GetDur();
    int GetItemCount();
    // The item at the 0-based index from the head, or null.
    CItemBase* GetItemAt(int nIndex);
    // True when the track lists the item.
    bool HasItem(const CItemBase* pItem);

    // Parameters: 0x1001 audio block rule, 0x1002 video block rule (set and
    // get), 0x63 get: *(CItemBase***)data = the items in list order, or null
    // when the track is empty. Others: QMA_ERR_FAILED.
    virtual int SetParam(int nId, int nValue, long long llValue, void* pData);
    virtual int GetParam(int nId, int* pValue, long long* pllValue, void* pData);

    // True when the video block rule hides the track in the engine state.
    bool isBlock(int nState) const;

    // Draws the track's part of a frame / adds its sound to an audio block.
    virtual int FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd* pRnd);
    virtual int FillAudioData(qmaAudioData* pAudio);

    virtual int Play(long long llPos);
    virtual int Stop();

    // Re-computes the positions of the items and re-sorts them.
    virtual int AdjustPos();
    virtual int SortAllItems();

    CMutexLock* GetLock() { return &m_trackLock; }

private:
    int release();

    CMutexLock m_trackLock;
    CObjectList<CItemBase> m_trackItems{10};
    std::vector<CItemBase*> m_itemArray;
    char m_szTrackName[64];
    std::atomic<int> m_nTrackIndex;
    std::atomic<bool> m_bReady{false};
    std::atomic<int> m_nAudioBlockRule{0};
    std::atomic<int> m_nVideoBlockRule{0};
};
