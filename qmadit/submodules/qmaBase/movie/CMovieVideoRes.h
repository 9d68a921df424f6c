// The movie's pool of opened video sources, shared by the track decoders and
// the freeze-frame grab. Entries are keyed by file name; a file has one entry
// for every user that decodes it at the same moment. An entry is idle (free
// to be taken) or busy (taken until given back); the pool owns each entry
// through exactly one of its two lists.
#pragma once

#include "base/CBaseObject.h"
#include "base/CObjectList.h"

struct AVFrame;
class CItemBase;
class CFFMpegVideoDec;
class CMovieMng;
class CVideoRes;

class CMovieVideoRes : public CBaseObject {
public:
    CMovieVideoRes(CBaseInst* pInst, CMovieMng* pMovie);
    ~CMovieVideoRes() override;

    CMovieVideoRes(const CMovieVideoRes&) = delete;
    CMovieVideoRes& operator=(const CMovieVideoRes&) = delete;

    // Makes sure an idle entry exists for the item's file. QMA_ERR_POINTER
    // for null, non-video items or items without a source path.
    virtual int AddItem(CItemBase* pItem);
    // Forgets the item's files (source and reversed rendition): their idle
    // entries go when no item of the movie uses the file any more.
    virtual int DelItem(CItemBase* pItem);
    // Gives a taken entry back.
    virtual int FreeVideoRes(CVideoRes* pRes);
    // Destroys every entry, idle or busy.
    virtual int ReleaseList();
    // Playing starts: busy entries stay with their holders.
    virtual int Play(long long llPos);
    // Playing or an export ends: the decoder kept for the export's next
    // clip is freed.
    virtual int Stop();

    // Gives the taken entry its decoder (see CVideoRes::CreateDecoder).
    // During an export, a decoder given back with the clip before
    // (FreeVideoRes) is taken over when the entry's stream has the same
    // codec parameters: the next clip of a cut-together timeline starts
    // without new decoder threads and picture buffers to clear.
    int CreateDecoder(CVideoRes* pRes);
    // True while a decoder waits to be taken over.
    bool HasSpareDecoder();
    // How many decoders were taken over since the pool was made.
    int TakenOverCount();

    // Takes an idle entry for the item's current source path, creating one
    // when none is idle; null when the file cannot be opened.
    CVideoRes* FindVideoRes(CItemBase* pItem);
    // Takes an idle entry for the item's current source path, or null.
    CVideoRes* getVideoRes(CItemBase* pItem);
    // One decoded frame of the item at the movie position (the file's last
    // frame past its end), owned by the caller; null on any failure.
    AVFrame* GetVideoFrame(CItemBase* pItem, long long llPos);

    int IdleCount();
    int BusyCount();

protected:
    virtual int addVideoRes(CItemBase* pItem);
    virtual int delVideoRes(const char* pPath);
    // Items of kind video in the movie whose source path (or else reversed
    // rendition path) is the path.
    virtual int hasVideoRes(const char* pPath);

private:
    CVideoRes* takeIdle(const char* pPath);
    bool making() const;
    void dropSpare();  // under m_lock

    CMovieMng* m_pMovie;
    CMutexLock m_lock;
    CObjectList<CVideoRes> m_busyList;
    CObjectList<CVideoRes> m_idleList;
    CFFMpegVideoDec* m_pSpareDec = nullptr;  // under m_lock; export only
    int m_nTakenOver = 0;                    // under m_lock
};
