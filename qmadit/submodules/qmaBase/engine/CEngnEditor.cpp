#include "engine/CEngnEditor.h"
#include "engine/CEngnMaker.h"
#include "engine/CEngnPreview.h"
#include "engine/CEngnUpend.h"

#include <GL/glew.h>

#include <cstring>
#include <mutex>

#include "base/CBaseInst.h"
#include "engine/qmaEngineList.h"
#include "gl/COpenGLObject.h"
#include "log/qmaLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieCanvas.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "os/qmaOS.h"

namespace {
std::once_flag g_logLevelOnce;
}

CEngnEditor::CEngnEditor() : CBaseObject(nullptr)
{
    SetObjectName("CEngnEditor");
    m_nCreateThread = qmaThreadGetCurrentID();
    m_nSearchID = 0;
    m_pBaseInst = new CBaseInst();
    m_pBaseInst->CreateInst();
    m_pMovieMng = m_pBaseInst->m_pMovieMng;
    m_pMediaMng = m_pBaseInst->m_pMediaMng;
    m_pBaseInst->m_pEditor = this;
    m_pBaseInst->m_pEnsureGL = [](void* editor) { return static_cast<CEngnEditor*>(editor)->EnsureOpenGL(); };
    m_pBaseInst->m_pEnsureGLUser = this;
    m_pCanvas = new CMovieCanvas(m_pBaseInst);
    m_pOpenGL = new COpenGLObject(m_pBaseInst);
    // The first engine of the process sets the engine log level, once.
    std::call_once(g_logLevelOnce, [] { qmaSetLogLevel(3); });
}

CEngnEditor::~CEngnEditor()
{
    m_pBaseInst->m_nEngnState.store(QMA_STATE_DESTROYING);
    delete m_pPreview;
    m_pPreview = nullptr;
    delete m_pMaker;
    m_pMaker = nullptr;
    delete m_pUpend;  // stops a running job first
    m_pUpend = nullptr;
    m_pBaseInst->m_nEngnState.store(QMA_STATE_EDIT);
    delete m_pCanvas;
    m_pCanvas = nullptr;
    ClearMovie();
    delete m_pBaseInst;
    m_pBaseInst = nullptr;
    m_pMovieMng = nullptr;
    delete m_pOpenGL;
    m_pOpenGL = nullptr;
}

int CEngnEditor::OpenFile(const char* pPath)
{
    if (!pPath)
        return QMA_ERR_POINTER;
    // The project reader is not part of this build.
    return QMA_ERR_NOTIMPL;
}

int CEngnEditor::SaveFile(const char* pPath)
{
    if (m_pBaseInst->m_nEngnState.load() != QMA_STATE_EDIT)
        return QMA_ERR_STATUS;
    if (!pPath)
        return QMA_ERR_POINTER;
    return QMA_ERR_NOTIMPL;
}

int CEngnEditor::Play()
{
    if (m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING)
        return QMA_ERR_STATUS;
    if (!m_pPreview)
        m_pPreview = new CEngnPreview(m_pBaseInst);
    m_pBaseInst->m_nEngnState.store(QMA_STATE_PLAYING);
    int r = m_pPreview->Play();
    if (r != 0)
        m_pBaseInst->m_nEngnState.store(QMA_STATE_EDIT);
    return r;
}

int CEngnEditor::Make(const char* pOutPath)
{
    if (!pOutPath)
        return QMA_ERR_POINTER;
    if (m_pBaseInst->m_nEngnState.load() != QMA_STATE_EDIT)
        return QMA_ERR_STATUS;
    if (!m_pMaker)
        m_pMaker = new CEngnMaker(m_pBaseInst, m_pCanvas);
    m_pBaseInst->m_nEngnState.store(QMA_STATE_MAKING);
    int r = m_pMaker->Make(pOutPath);
    if (r != 0)
        m_pBaseInst->m_nEngnState.store(QMA_STATE_EDIT);
    return r;
}

int CEngnEditor::MakeStep(long long* pPos)
{
    if (!m_pMaker || m_pBaseInst->m_nEngnState.load() != QMA_STATE_MAKING)
        return QMA_ERR_STATUS;
    if (pPos)
        *pPos = m_pMaker->GetMakePos();
    return m_pMaker->EncVideo(-1);
}

int CEngnEditor::Upend(CItemBase* pItem, int nOn)
{
    if (!pItem)
        return QMA_ERR_POINTER;
    if (pItem->ownerTrack)
        pItem->ownerTrack->OnItemChanged(pItem);
    if (nOn == 0) {
        if (m_pUpend)
            m_pUpend->StopUpend();
        return pItem->SetParam(QMA_IPARAM_UPEND, 0, 0, nullptr);
    }
    if (pItem->upendFileName)
        return pItem->SetParam(QMA_IPARAM_UPEND, 1, 0, nullptr);
    if (!m_pUpend)
        m_pUpend = new CEngnUpend(m_pBaseInst);
    return m_pUpend->UpendFile(pItem);
}

int CEngnEditor::Stop()
{
    if (m_pPreview && m_pBaseInst->m_nEngnState.load() == QMA_STATE_PLAYING)
        m_pPreview->Stop();
    if (m_pMaker && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING)
        m_pMaker->Stop();
    if (m_pUpend)
        m_pUpend->StopUpend();
    m_pBaseInst->m_nEngnState.store(QMA_STATE_EDIT);
    return 0;
}

int CEngnEditor::GetTrackNum() { return m_pMovieMng ? m_pMovieMng->GetTrackCount() : 0; }

CMovieTrack* CEngnEditor::GetTrackObj(int nIndex, int* pNumber)
{
    if (!m_pMovieMng)
        return nullptr;
    CAutoLock lock(m_pMovieMng->GetLock());
    CMovieTrack* track = m_pMovieMng->GetTrackAt(nIndex);
    if (track && pNumber)
        *pNumber = track->GetIndex();
    return track;
}

int CEngnEditor::GetTrackItemNum(CMovieTrack* pTrack) { return pTrack ? pTrack->GetItemCount() : 0; }

CItemBase* CEngnEditor::GetTrackItemObj(CMovieTrack* pTrack, int nIndex)
{
    return pTrack ? pTrack->GetItemAt(nIndex) : nullptr;
}

CMovieTrack* CEngnEditor::CreateMovieTrack(int nNumber)
{
    // A deferred context is made by the first drawing, not by the timeline.
    if (!m_pMakeGLCurrent && !m_bOpenglChecked && CheckOpenglVer() != 0)
        return nullptr;
    if (!m_pMovieMng)
        return nullptr;
    // Under the movie lock, so that two callers asking for the same number
    // get the same track.
    CAutoLock lock(m_pMovieMng->GetLock());
    if (CMovieTrack* track = m_pMovieMng->GetTrack(nNumber))
        return track;
    auto* track = new CMovieTrack(m_pBaseInst, nNumber);
    m_pMovieMng->AddTrack(track);
    return track;
}

int CEngnEditor::RemoveMovieTrack(CMovieTrack* pTrack)
{
    if (!pTrack)
        return QMA_ERR_POINTER;
    if (!m_pMovieMng)
        return QMA_ERR_STATUS;
    return m_pMovieMng->DelTrack(pTrack);
}

CItemBase* CEngnEditor::AddMovieItem(CMovieTrack* pTrack, const char* pPath, QMA_ITEM nType, long long llPos)
{
    if (!m_pMovieMng)
        return nullptr;
    // The key handed over by movie parameter 336 serves this one insertion.
    m_pMovieMng->SetReuseKey(m_nSearchID.exchange(0));
    return m_pMovieMng->AddItem(pTrack, pPath, nType, llPos);
}

int CEngnEditor::DelMovieItem(CItemBase* pItem) { return m_pMovieMng ? m_pMovieMng->DelItem(pItem) : QMA_ERR_STATUS; }

int CEngnEditor::MovMovieItem(CItemBase* pItem, CMovieTrack* pTrack, long long llPos)
{
    return m_pMovieMng ? m_pMovieMng->MovItem(pItem, pTrack, llPos) : QMA_ERR_STATUS;
}

CItemBase* CEngnEditor::CutMovieItem(CItemBase* pItem, long long llPos, int nMode)
{
    return m_pMovieMng ? m_pMovieMng->CutItem(pItem, llPos, nMode) : nullptr;
}

int CEngnEditor::MovMovieItems(qmaItemMoving* pMoves, int nCount, int nOption)
{
    return m_pMovieMng ? m_pMovieMng->MovItems(pMoves, nCount, nOption) : QMA_ERR_STATUS;
}

void CEngnEditor::SetMoviePos(long long llPos)
{
    // While playing, the playback controller moves there (and resumes).
    if (m_pBaseInst->m_nEngnState.load() <= QMA_STATE_EDIT)
        m_pBaseInst->m_llCurPos.store(llPos);
    else if (m_pPreview && m_pBaseInst->m_nEngnState.load() == QMA_STATE_PLAYING)
        m_pPreview->Seek(llPos);
}

long long CEngnEditor::GetMoviePos() { return m_pBaseInst->m_llCurPos.load(); }

long long CEngnEditor::GetMovieDur() { return m_pBaseInst->m_llMovieDur.load(); }

void CEngnEditor::SetBoardPos(double dScale, long long llStart, long long llEnd)
{
    m_pBaseInst->m_dBoardScale = dScale;
    m_pBaseInst->m_llBoardStart = llStart;
    m_pBaseInst->m_llBoardEnd = llEnd;
}

void CEngnEditor::SetThumbSize(int nWidth, int nHeight)
{
    m_pBaseInst->m_nThumbWidth = nWidth;
    m_pBaseInst->m_nThumbHeight = nHeight;
}

void CEngnEditor::SetPrevwSize(int nWidth, int nHeight)
{
    m_pBaseInst->m_nPrevwWidth = nWidth;
    m_pBaseInst->m_nPrevwHeight = nHeight;
}

void CEngnEditor::SetMovieSize(int nWidth, int nHeight)
{
    m_pBaseInst->m_nMovieWidth = nWidth;
    m_pBaseInst->m_nMovieHeight = nHeight;
    if (m_pMovieMng)
        m_pMovieMng->SetMovieSize(nWidth, nHeight);
}

void CEngnEditor::SetMovieProp(int nFrameDuration, int nBitrateLevel)
{
    m_pBaseInst->m_nFrameDuration = nFrameDuration;
    m_pBaseInst->m_nBitrateLevel = nBitrateLevel;
}

void CEngnEditor::SetCanvasColor(long long llColor) { m_pBaseInst->m_llCanvasColor = llColor; }

long long CEngnEditor::GetCanvasColor() { return m_pBaseInst->m_llCanvasColor; }

int CEngnEditor::FillVideoData(qmaVideoData* pData)
{
    return m_pCanvas ? m_pCanvas->UpdateBuffer(pData) : QMA_ERR_STATUS;
}

int CEngnEditor::CheckMovieTrack(CMovieTrack* pTrack)
{
    if (!m_pMovieMng)
        return QMA_ERR_STATUS;
    if (!pTrack)
        return 0;
    return m_pMovieMng->HasTrack(pTrack) ? 0 : QMA_ERR_FAILED;
}

int CEngnEditor::CheckMovieMedia(CItemBase* pItem)
{
    if (!m_pMovieMng)
        return QMA_ERR_STATUS;
    // The preview item is the movie's too: the client sets, reads and deletes it.
    if (pItem && m_pMovieMng->GetPreviewItem() == pItem)
        return 0;
    return m_pMovieMng->HasItem(pItem, true) ? 0 : QMA_ERR_FAILED;
}

int CEngnEditor::CheckVersionText(const char* pVersion)
{
    if (!pVersion || std::strlen(pVersion) < 4)
        return QMA_ERR_FAILED;
    if (pVersion[0] > '3' && pVersion[0] <= '9')
        return 0;
    if (pVersion[0] == '3' && pVersion[2] >= '3' && pVersion[2] <= '9')
        return 0;
    return QMA_ERR_FAILED;
}

void CEngnEditor::SetGLMaker(int (*pMakeCurrent)(void*), void* pUser)
{
    m_pMakeGLCurrent = pMakeCurrent;
    m_pMakeGLUser = pUser;
}

int CEngnEditor::EnsureOpenGL()
{
    if (m_bOpenglChecked)
        return m_bOpenglGood ? 0 : QMA_ERR_OPENGL;
    if (m_pMakeGLCurrent && m_pMakeGLCurrent(m_pMakeGLUser) != 0) {
        m_bOpenglChecked = true;
        QMA_LOGI(GetObjectName(), "The host could not make its OpenGL context");
        return QMA_ERR_OPENGL;
    }
    return CheckOpenglVer() == 0 ? 0 : QMA_ERR_OPENGL;
}

int CEngnEditor::CheckOpenglVer()
{
    m_bOpenglChecked = true;
    m_bOpenglGood = false;
    glewExperimental = GL_TRUE;
    const GLenum rc = glewInit();
    // GLEW built for GLX reports a missing GLX display under an EGL context
    // after it has loaded the entry points: that counts as a start.
    if (rc != GLEW_OK && rc != GLEW_ERROR_NO_GLX_DISPLAY) {
        const GLenum err = glGetError();
        QMA_LOGI(GetObjectName(), "Init glew error, ret:%d. GL_ERR_CODE:%d, %s", (int)rc, (int)err,
                 reinterpret_cast<const char*>(glewGetErrorString(rc)));
        return QMA_ERR_FAILED;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strlen(version) < 4)
        return QMA_ERR_FAILED;
    QMA_LOGI(GetObjectName(), "The opengl version: %s", version);
    m_bOpenglGood = CheckVersionText(version) == 0;
    return m_bOpenglGood ? 0 : QMA_ERR_FAILED;
}

int CEngnEditor::SetParam(int nId, int nValue, long long llValue, void* pData)
{
    (void)llValue;
    switch (nId) {
    case QMA_MPARAM_TRACK_INDEX: {
        if (!pData || !m_pMovieMng)
            return QMA_ERR_POINTER;
        return m_pMovieMng->SetTrackIndex(static_cast<CMovieTrack*>(pData), nValue);
    }
    case QMA_MPARAM_COPY_ITEM: {
        auto** slot = static_cast<CItemBase**>(pData);
        if (!slot || !m_pMovieMng)
            return QMA_ERR_POINTER;
        CItemBase* copy = nullptr;
        if (CheckMovieMedia(*slot) == 0 || m_pMovieMng->IsHeld(*slot))
            copy = m_pMovieMng->CpyItem(*slot, llValue, nValue);
        // The slot never hands the original back as if it were the copy.
        *slot = copy;
        return copy ? 0 : QMA_ERR_FAILED;
    }
    case QMA_MPARAM_HOLD_ITEM:
        if (!pData || !m_pMovieMng)
            return QMA_ERR_POINTER;
        return m_pMovieMng->HoldItem(static_cast<CItemBase*>(pData));
    case QMA_MPARAM_RELEASE_ITEM:
        if (!pData || !m_pMovieMng)
            return QMA_ERR_POINTER;
        return m_pMovieMng->ReleaseHeldItem(static_cast<CItemBase*>(pData));
    case QMA_MPARAM_PAUSE:
        if (m_pPreview)
            return m_pPreview->SetParam(nId, nValue, llValue, pData);
        // No playback controller: nothing plays.
        if (pData)
            *static_cast<int*>(pData) = 0;
        return 0;
    case QMA_MPARAM_SORT_ADJUST:
        return m_pMovieMng ? m_pMovieMng->SortAndAdjust(nValue, static_cast<CMovieTrack**>(pData)) : QMA_ERR_STATUS;
    case QMA_MPARAM_ITEM_JSON:
        return m_pMovieMng && m_pMovieMng->AddItemByJson(static_cast<const char*>(pData)) ? 0 : QMA_ERR_FAILED;
    case QMA_MPARAM_MOD_JSON:
        return m_pMovieMng ? m_pMovieMng->ModItemByJson(static_cast<const char*>(pData)) : QMA_ERR_STATUS;
    case QMA_MPARAM_POS_SWITCH:
        // The movie manager's key-sync hold has this number too; through the
        // entry point the position switch is stored instead.
        if (m_pMovieMng)
            m_pMovieMng->SetKeySyncHold(nValue);
        return 0;
    case QMA_MPARAM_LOAD_NEXT:
        // Resources of an item of this movie load now; there is no project
        // loader in this build to go on with.
        if (pData && CheckMovieMedia(static_cast<CItemBase*>(pData)) == 0)
            static_cast<CItemBase*>(pData)->LoadResource();
        return 0;
    case QMA_MPARAM_LOAD_DONE: return 0;
    default: return 0;
    }
}

int CEngnEditor::GetParam(int nId, int* pValue, long long* pllValue, void* pData)
{
    (void)pllValue;
    switch (nId) {
    case QMA_MPARAM_TRACK_INDEX: {
        auto* track = static_cast<CMovieTrack*>(pData);
        if (!track || !pValue || !m_pMovieMng)
            return QMA_ERR_POINTER;
        CAutoLock lock(m_pMovieMng->GetLock());
        if (!m_pMovieMng->HasTrack(track))
            return QMA_ERR_POINTER;
        *pValue = track->GetIndex();
        return 0;
    }
    case QMA_MPARAM_PLAY_TIME:
        // Before the first qma_Play there is no playback controller.
        if (!m_pPreview)
            return QMA_ERR_STATUS;
        if (pllValue)
            *pllValue = m_pPreview->GetPlayTime();
        return 0;
    case QMA_MPARAM_PAUSE:
        if (m_pPreview)
            return m_pPreview->GetParam(nId, pValue, pllValue, pData);
        return 0;
    case QMA_MPARAM_ITEM_JSON:
        if (!pValue || !pData)
            return QMA_ERR_POINTER;
        *static_cast<CItemBase**>(pData) = m_pMovieMng ? m_pMovieMng->FindItemByID(*pValue) : nullptr;
        return 0;
    default: return 0;
    }
}

int CEngnEditor::ResetMovie()
{
    if (!m_pMovieMng)
        return QMA_ERR_STATUS;
    if (!m_pBaseInst->m_bRebuild1.load() && !m_pBaseInst->m_bRebuild2.load())
        return m_pMovieMng->Release(false);
    // The movie's threads use the tracks: park the items and the tracks
    // (with the tracks removed earlier, which would otherwise be lost) until
    // ClearMovie.
    CAutoLock lock(m_pMovieMng->GetLock());
    for (int i = 0; i < m_pMovieMng->GetTrackCount(); ++i) {
        CMovieTrack* track = m_pMovieMng->GetTrackAt(i);
        while (CItemBase* item = track->TakeHeadItem()) {
            if (m_pMovieMng->KeepIfHeld(item))
                continue;
            item->EmptyKeyList();
            m_deferredItems.AddTail(item);
        }
    }
    m_pMovieMng->DetachTracks(&m_deferredTracks);
    return 0;
}

int CEngnEditor::ClearMovie()
{
    CAutoLock lock(m_pMovieMng ? m_pMovieMng->GetLock() : nullptr);
    while (CItemBase* item = m_deferredItems.RemoveHead())
        delete item;
    while (CMovieTrack* track = m_deferredTracks.RemoveHead())
        delete track;
    return 0;
}
