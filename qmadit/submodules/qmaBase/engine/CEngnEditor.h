// The object behind an engine handle. It creates and owns the engine
// instance (with its movie manager) and the engine's OpenGL object, checks the
// OpenGL version of the host's context, turns the entry points into calls on
// the movie manager, tells whether a track or item belongs to its movie, and
// parks tracks and items when the movie must be emptied while its threads
// still use it.
//
// Every operation runs on the host's calling thread; the movie manager and
// the tracks guard their own state. Construction and destruction need the
// engine's OpenGL context current on the calling thread.
#pragma once

#include <atomic>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "qmaCoreApi.h"

class CBaseInst;
class CEngnPreview;
class CEngnMaker;
class CEngnUpend;
class CItemBase;
class CMovieCanvas;
class CMovieMng;
class CMediaMng;
class CMovieTrack;
class COpenGLObject;

class CEngnEditor : public CBaseObject {
public:
    CEngnEditor();
    ~CEngnEditor() override;

    CEngnEditor(const CEngnEditor&) = delete;
    CEngnEditor& operator=(const CEngnEditor&) = delete;

    CBaseInst* GetInst() const { return m_pBaseInst; }
    CMovieMng* GetMovieMng() const { return m_pMovieMng; }

    // Project files, playback, export and reversed clips come with their
    // controllers; until then they answer QMA_ERR_NOTIMPL.
    virtual int OpenFile(const char* pPath);
    // QMA_ERR_STATUS unless the engine is editing.
    virtual int SaveFile(const char* pPath);
    // Plays the movie from the current position (state 3). QMA_ERR_STATUS
    // while exporting; QMA_ERR_FAILED when the audio output refuses the
    // movie's format.
    virtual int Play();
    // Starts an export into pOutPath (state 4) and renders its first frame;
    // movie parameter 257 steps it. QMA_ERR_STATUS while playing or
    // exporting; otherwise CEngnMaker::Make's result.
    virtual int Make(const char* pOutPath);
    // One export step (movie parameter 257): the position through pPos,
    // then CEngnMaker::EncVideo(-1). QMA_ERR_STATUS when no export runs.
    virtual int MakeStep(long long* pPos);
    virtual int Upend(CItemBase* pItem, int nOn);
    // Stops whatever plays or exports; the engine is editing afterwards. 0.
    virtual int Stop();

    virtual int GetTrackNum();
    // The track at the index in track order (null past the end); its number
    // through pNumber when given.
    virtual CMovieTrack* GetTrackObj(int nIndex, int* pNumber);
    virtual int GetTrackItemNum(CMovieTrack* pTrack);
    virtual CItemBase* GetTrackItemObj(CMovieTrack* pTrack, int nIndex);
    // The track of that number, made and added when missing; null when the
    // OpenGL check fails.
    virtual CMovieTrack* CreateMovieTrack(int nNumber);
    virtual int RemoveMovieTrack(CMovieTrack* pTrack);
    virtual CItemBase* AddMovieItem(CMovieTrack* pTrack, const char* pPath, QMA_ITEM nType, long long llPos);
    virtual int DelMovieItem(CItemBase* pItem);
    virtual int MovMovieItem(CItemBase* pItem, CMovieTrack* pTrack, long long llPos);
    virtual CItemBase* CutMovieItem(CItemBase* pItem, long long llPos, int nMode);
    virtual int MovMovieItems(qmaItemMoving* pMoves, int nCount, int nOption);

    virtual void SetMoviePos(long long llPos);
    virtual long long GetMoviePos();
    virtual long long GetMovieDur();
    virtual void SetBoardPos(double dScale, long long llStart, long long llEnd);
    virtual void SetThumbSize(int nWidth, int nHeight);
    virtual void SetPrevwSize(int nWidth, int nHeight);
    virtual void SetMovieSize(int nWidth, int nHeight);
    virtual void SetMovieProp(int nFrameDuration, int nBitrateLevel);
    virtual void SetCanvasColor(long long llColor);
    virtual long long GetCanvasColor();
    // The movie canvas composes the frame at the record's time; QMA_ERR_STATUS
    // without a canvas. Needs the engine's GL context on the calling thread.
    virtual int FillVideoData(qmaVideoData* pData);

    // 0 for a track of this movie and for null; QMA_ERR_FAILED otherwise.
    virtual int CheckMovieTrack(CMovieTrack* pTrack);
    // 0 for an item on a track of this movie; QMA_ERR_FAILED otherwise.
    virtual int CheckMovieMedia(CItemBase* pItem);
    // 0 when the current context is OpenGL 3.3 or later and GLEW started on
    // it; QMA_ERR_FAILED otherwise (logged).
    virtual int CheckOpenglVer();
    // The version rule alone: a GL_VERSION text of at least 4 characters
    // whose first character is above '3', or is '3' with a third character
    // of '3' or above. 0 or QMA_ERR_FAILED.
    static int CheckVersionText(const char* pVersion);
    // A host that makes its context only when the engine first draws hands
    // over the call that makes it current here; EnsureOpenGL calls it (once,
    // on the GL thread) before the first drawing and checks the version.
    void SetGLMaker(int (*pMakeCurrent)(void*), void* pUser);
    // 0 when the engine's context is current and checked (made now through
    // the host's call when it was deferred); QMA_ERR_OPENGL otherwise.
    int EnsureOpenGL();
    bool HasOpenGL() const { return m_bOpenglChecked && m_bOpenglGood; }

    // Movie parameters that reach the editor (track index, item copy, hold
    // and release, play time, pause, sort, the JSON items, the loader; every
    // other id: nothing, 0).
    virtual int SetParam(int nId, int nValue, long long llValue, void* pData);
    virtual int GetParam(int nId, int* pValue, long long* pllValue, void* pData);

    // Empties the movie (parameter 289): released at once, or parked in the
    // deferred lists while a rebuild flag says the movie's threads use it.
    virtual int ResetMovie();
    // Frees what ResetMovie parked.
    virtual int ClearMovie();

    int GetDeferredTrackCount() const { return m_deferredTracks.GetCount(); }
    int GetDeferredItemCount() const { return m_deferredItems.GetCount(); }

    int m_nCreateThread = 0;          // movie parameter 15; stored only
    std::atomic<int> m_nSearchID{0};  // movie parameter 336: the item key the next insertion takes back

private:
    CMovieMng* m_pMovieMng = nullptr;
    CMediaMng* m_pMediaMng = nullptr;
    CMovieCanvas* m_pCanvas = nullptr;
    bool m_bOpenglChecked = false;
    bool m_bOpenglGood = false;
    int (*m_pMakeGLCurrent)(void*) = nullptr;
    void* m_pMakeGLUser = nullptr;
    CObjectList<CItemBase> m_deferredItems{10};
    CObjectList<CMovieTrack> m_deferredTracks{10};
    COpenGLObject* m_pOpenGL = nullptr;
    CEngnPreview* m_pPreview = nullptr;  // made by the first Play
    CEngnMaker* m_pMaker = nullptr;      // made by the first Make
    CEngnUpend* m_pUpend = nullptr;      // made by the first reversal

public:
    CEngnPreview* GetPreview() const { return m_pPreview; }
    CEngnMaker* GetMaker() const { return m_pMaker; }
};
