// One track of the movie: its items in movie-position order, the rules that
// keep them in order (transitions linked between two neighbouring video
// items, overlaps pushed apart, splits that leave two consistent items), its
// number (the place in the stacking order), the block rules that decide in
// which engine states it is drawn and heard, and a readiness flag for the
// movie's current render request.
//
// Locks: the movie manager calls in while holding its own locks; the track's
// lock guards the item list and is always taken after the manager's.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "qmaCoreApi.h"

class CBaseInst;
class CItemBase;
class CMovieRnd;
class CMovieTrackMedia;
struct CMediaFrame;

class CMovieTrack : public CBaseObject {
public:
    CMovieTrack(CBaseInst* pInst, int nIndex);
    // Frees every item still listed.
    ~CMovieTrack() override;

    CMovieTrack(const CMovieTrack&) = delete;
    CMovieTrack& operator=(const CMovieTrack&) = delete;

    int GetIndex() const { return m_nTrackIndex.load(); }
    // Changes the number only; the movie manager re-sorts its track list.
    void SetIndex(int nIndex);
    const char* GetName() const { return m_szTrackName; }

    // ---- Placing and removing items (the track owns what it lists) ----
    // Places a new item at the position: any item but a transition is
    // appended; a transition is linked between the video clip at the
    // position and its neighbour (before it when the position lies in the
    // clip's first half) and inserted between them. Then, while editing, the
    // items are sorted and laid out. 0; QMA_ERR_FAILED when a transition
    // cannot be placed (it is then not listed and stays the caller's).
    virtual int AddItem(CItemBase* pItem, long long llPos);
    // Appends without sorting, links or layout.
    virtual int AddItemBarely(CItemBase* pItem, long long llPos);
    // Takes the item off the list and unlinks it from its neighbours (an
    // overlapping transition's clips are laid out again). Not freed.
    virtual int DelItem(CItemBase* pItem);
    // Takes the item off the list; links untouched.
    virtual int DelItemBarely(CItemBase* pItem);
    // Takes the first item off the list (links untouched); null when empty.
    CItemBase* TakeHeadItem();
    // As DelItem, without the layout.
    virtual int DelItemDisconnectSibling(CItemBase* pItem);
    // Splits the item at the movie position: the item ends there and the
    // returned new item (placed right after it) goes on from there. Null when
    // the item's kind cannot be made.
    virtual CItemBase* CutItem(CItemBase* pItem, long long llPos, int nFlag);
    // Moves the sub-items of left that start at or after the position to right.
    virtual int cutSubItems(CItemBase* pLeft, CItemBase* pRight, long long llPos);

    // The first transition covering the position (when asked), else the first
    // other item covering it; null when none. An item covers [pos, end).
    CItemBase* GetItem(long long llPos, bool bTransitionsFirst);
    // Movie end of the last item; 0 when the track is empty.
    long long GetDur();
    int GetItemCount();
    // The item at the 0-based index from the head, or null.
    CItemBase* GetItemAt(int nIndex);
    // True when the track lists the item, or it is a sub-item of a listed one.
    bool HasItem(const CItemBase* pItem, bool bSubItems = false);
    // Calls the function for every listed item in order, under the lock.
    template <class F>
    void ForEachItem(F&& f);

    // Readiness for the movie manager's current render request.
    void SetReady(bool bReady) { m_bReady.store(bReady); }
    bool GetReady() const { return m_bReady.load(); }
    // True when the track holds the frame for the position, or has nothing to
    // show there.
    virtual bool CheckStatus(long long llPos, int nPosType);
    virtual int SetMoviePosType(long long llPos, int nPosType);
    // The item's media changed: its decoded frames are stale.
    virtual int OnItemChanged(CItemBase* pItem);

    // Parameters: QMA_MPARAM_TRACK_AUDIO and _TRACK_VIDEO, the block rules (set
    // and get); QMA_MPARAM_TRACK_ITEMS get: *(CItemBase***)data = the items in list order, or null
    // when the track is empty, and *value (when given) = how many there are.
    // Others: QMA_ERR_FAILED.
    virtual int SetParam(int nId, int nValue, long long llValue, void* pData);
    virtual int GetParam(int nId, int* pValue, long long* pllValue, void* pData);

    // True when the video block rule hides the track in the engine state.
    bool isBlock(int nState) const;

    // Draws the item covering the frame's time into the renderer's current
    // frame buffer (an item that processes the picture below reads the other
    // buffer). An item that fails leaves the picture below as it was; its
    // result is returned and logged once per item and result.
    virtual int FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd* pRnd);
    // Adds the sound of the audio and video items that sound during the
    // block, each from its first sample to its last, where it falls in the
    // block.
    virtual int FillAudioData(qmaAudioData* pAudio);

    virtual int Play(long long llPos);
    virtual int Stop();

    // The decoded frame of a video item of this track at the position, or
    // null without a decoder (see CMovieTrackMedia::GetVideoFrame).
    CMediaFrame* GetVideoFrame(CItemBase* pItem, long long llPos, int nPosType);
    // The track's video decoder; null until a video item is placed.
    CMovieTrackMedia* GetTrackMedia() { return m_pTrackMedia; }

    // Lays the items out: transitions between their clips, overlaps between
    // chains removed (gaps kept); then the movie's duration is updated.
    virtual int AdjustPos();
    // Sorts the items by movie position (greater id first at equal
    // positions) when they are out of order.
    virtual int SortAllItems();

    CMutexLock* GetLock() { return &m_trackLock; }

private:
    int release();
    // Hands a placed video item to the decoder (made when missing).
    void mediaAdd(CItemBase* pItem);
    // The decoder forgets the item; an empty track frees the decoder.
    void mediaDel(CItemBase* pItem);
    int delItem(CItemBase* pItem, bool bAdjust);
    void notifyDurations();
    // Adds the item's sound for frames nFirst to nLast of the block (which
    // starts at movie time llTime).
    void mixPart(CItemBase* pItem, qmaAudioData* pAudio, int nFirst, int nLast, long long llTime);

    CMutexLock m_trackLock;
    CMovieTrackMedia* m_pTrackMedia = nullptr;
    CObjectList<CItemBase> m_trackItems{10};
    std::vector<CItemBase*> m_itemArray;
    char m_szTrackName[64];
    std::atomic<int> m_nTrackIndex;
    std::atomic<bool> m_bReady{false};
    std::atomic<int> m_nAudioBlockRule{0};
    std::atomic<int> m_nVideoBlockRule{0};
    qmaVideoData m_trackCanvas;
    std::set<std::pair<uint32_t, int>> m_loggedFailures;
    std::vector<float> m_mixBuffer;
};

template <class F>
void CMovieTrack::ForEachItem(F&& f)
{
    CAutoLock lock(&m_trackLock);
    QMA_POSITION pos = m_trackItems.GetHeadPosition();
    while (pos)
        f(m_trackItems.GetNext(pos));
}
