// The movie's preview track: one item at a time, tried by the user before it
// is placed (a video, a picture, a piece of music, a sticker, a caption, a
// filter...). It is not one of the movie's tracks: the manager draws it over
// all tracks, and an audio or video preview is heard instead of the movie.
// A new preview replaces the old one, which is freed.
//
// Locks: the manager calls in holding its movie lock; m_previewLock comes
// after it and before the inherited track lock.
#pragma once

#include <atomic>

#include "movie/CItemVideo.h"
#include "movie/CMovieTrack.h"

// Track number of the preview track (never in the manager's track list).
#define QMA_PREVIEW_TRACK_INDEX (-1001)

// The video item of a preview: its first sound after Play starts exactly at
// the play position.
class CItemVideoPreview : public CItemVideo {
public:
    CItemVideoPreview(CMovieTrack* track, CBaseInst* inst) : CItemVideo(track, inst) {}

    int Play(int64_t pos) override;
    int Stop() override;
    int GetFrmAudio(qmaAudioData* audio) override;

private:
    // Where the next sound fill must seek to first; -1 when none.
    std::atomic<long long> pendingAudioPos{-1};
};

class CMovieTrackPreview : public CMovieTrack {
public:
    explicit CMovieTrackPreview(CBaseInst* pInst, int nIndex = QMA_PREVIEW_TRACK_INDEX);
    // Frees the preview item.
    ~CMovieTrackPreview() override;

    // Replaces the preview with a new item of the kind opened from the path
    // at the movie position and starts it. Pictures, filters and effects
    // last 5000 ms, stickers 2000 ms, other kinds their own length. Null
    // (and no preview) when the kind cannot be made here or the file does
    // not open; transitions are not previewed.
    CItemBase* AddItem(const char* pPath, QMA_ITEM nType, long long llPos);
    // Ends the preview of the item: QMA_ERR_POINTER for null, QMA_ERR_STATUS
    // for any item but the preview item; 0.
    int DelItem(CItemBase* pItem) override;
    // The item being previewed, or null.
    CItemBase* GetPreviewItem();
    int GetPreviewType();
    // Movie length of the preview item; 0 without one.
    long long GetPreviewDur();

    // Draws the preview item over the frame when the frame's time lies in
    // it. Outside it, event 0x20000102 goes to the host with the offset from
    // the item's start (and this track); past its end the result is
    // QMA_ERR_END.
    int FillMovieCanvas(qmaVideoData* pFrame, CMovieRnd* pRnd) override;
    // The preview item's sound at the block's time; past a sound preview's
    // range the host gets event 0x20000102 as for frames. 0.
    int FillAudioData(qmaAudioData* pAudio) override;
    int Play(long long llPos) override;
    int Stop() override;
    // The preview track has no parameters: QMA_ERR_FAILED.
    int SetParam(int nId, int nValue, long long llValue, void* pData) override;
    int GetParam(int nId, int* pValue, long long* pllValue, void* pData) override;

private:
    // Takes the preview item off the list and frees it.
    void dropPreview();
    void notifyOutside(long long llTime);

    CMutexLock m_previewLock;
    CItemBase* m_pPreviewItem = nullptr;
};
