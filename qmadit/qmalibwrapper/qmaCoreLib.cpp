// C entry points of libqmaCore: creation and destruction of engines and the
// 31 entry points of the engine table. Every entry point proves its handles
// against the list of live engines before it uses them and refuses times
// outside +/-QMA_TIME_LIMIT before anything changes, and no C++ exception
// crosses this boundary: an entry that catches one answers QMA_ERR_FAILED
// (null for handles, -1 for positions).
#include <GL/glew.h>

#include <clocale>
#include <cstring>

#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "engine/qmaEngineList.h"
#include "engine/qmaParam.h"
#include "log/qmaLog.h"
#include "movie/CMediaMng.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

namespace {

CEngnEditor* engine(QMA_ENGINE h) { return qmaEngnListFind(h); }

CMovieTrack* track(QMA_TRACK h) { return static_cast<CMovieTrack*>(h); }

CItemBase* item(QMA_MEDIA h) { return static_cast<CItemBase*>(h); }

// True when the engine's movie holds the track (null excluded).
bool ownsTrack(CEngnEditor* engn, QMA_TRACK h) { return h && engn->CheckMovieTrack(track(h)) == 0; }

bool ownsItem(CEngnEditor* engn, QMA_MEDIA h) { return h && engn->CheckMovieMedia(item(h)) == 0; }

// The movie lock of an engine, held while a track or item handle is proved
// and used, so that no other thread frees it in between.
CMutexLock* movieLock(CEngnEditor* engn)
{
    CMovieMng* movie = engn ? engn->GetMovieMng() : nullptr;
    return movie ? movie->GetLock() : nullptr;
}

// Neither of the instance's rebuild flags is set.
bool notRebuilding(CEngnEditor* engn)
{
    CBaseInst* inst = engn->GetInst();
    return !inst->m_bRebuild1.load() && !inst->m_bRebuild2.load();
}

// Runs an entry's body, turning an escaping exception into the entry's
// failure answer.
template <class R, class F>
R guarded(R failure, const char* name, F&& body)
{
    try {
        return body();
    } catch (...) {
        QMA_LOGE("qmaCore", "%s: unexpected exception", name);
        return failure;
    }
}

int qma_SetNotify(QMA_ENGINE h, void* pUser, qmaNotifyCallback fNotify, qmaFileCallback fFile)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        CBaseInst* inst = engn->GetInst();
        inst->m_pUserData.store(pUser);
        inst->m_fNotify.store(fNotify);
        inst->m_fFile = fFile;
        return 0;
    });
}

int qma_SetRender(QMA_ENGINE h, void* pUser, qmaVideoCallback fVideo, qmaAudioCallback fAudio)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        CBaseInst* inst = engn->GetInst();
        // The same user-data slot as qma_SetNotify: the later call wins.
        inst->m_pUserData.store(pUser);
        inst->m_fVideo = fVideo;
        inst->m_fAudio = fAudio;
        return 0;
    });
}

int qma_OpenFile(QMA_ENGINE h, const char* pPath)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        return engn ? engn->OpenFile(pPath) : QMA_ERR_POINTER;
    });
}

int qma_SaveFile(QMA_ENGINE h, const char* pPath)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        return engn ? engn->SaveFile(pPath) : QMA_ERR_POINTER;
    });
}

QMA_TRACK qma_CreateTrack(QMA_ENGINE h, int nTrackNum)
{
    return guarded<QMA_TRACK>(nullptr, __func__, [&]() -> QMA_TRACK {
        CEngnEditor* engn = engine(h);
        return engn ? engn->CreateMovieTrack(nTrackNum) : nullptr;
    });
}

int qma_RemoveTrack(QMA_ENGINE h, QMA_TRACK hTrack)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        // Only a track of this engine: another engine's track would be parked
        // and later freed by the wrong movie.
        if (!engn || !ownsTrack(engn, hTrack))
            return QMA_ERR_POINTER;
        return engn->RemoveMovieTrack(track(hTrack));
    });
}

QMA_MEDIA qma_AddMedia(QMA_ENGINE h, QMA_TRACK hTrack, const char* pPathOrJson, QMA_ITEM nKind, long long llPos)
{
    return guarded<QMA_MEDIA>(nullptr, __func__, [&]() -> QMA_MEDIA {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        // A null track asks for the preview track.
        if (!engn || (hTrack && !ownsTrack(engn, hTrack)) || !qmaTimeInRange(llPos))
            return nullptr;
        return engn->AddMovieItem(track(hTrack), pPathOrJson, nKind, llPos);
    });
}

int qma_DelMovieItem(QMA_ENGINE h, QMA_MEDIA hItem)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        if (!engn || !ownsItem(engn, hItem))
            return QMA_ERR_POINTER;
        return engn->DelMovieItem(item(hItem));
    });
}

int qma_MovMovieItem(QMA_ENGINE h, QMA_MEDIA hItem, QMA_TRACK hTrack, long long llPos)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        if (!engn || !ownsTrack(engn, hTrack) || !ownsItem(engn, hItem) || !qmaTimeInRange(llPos))
            return QMA_ERR_POINTER;
        return engn->MovMovieItem(item(hItem), track(hTrack), llPos);
    });
}

int qma_CutMovieItem(QMA_ENGINE h, QMA_MEDIA hItem, long long llPos, int nMode, void** ppNewItem)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        if (!engn || !ownsItem(engn, hItem) || !qmaTimeInRange(llPos))
            return QMA_ERR_POINTER;
        CItemBase* right = engn->CutMovieItem(item(hItem), llPos, nMode);
        if (!right)
            return QMA_ERR_FAILED;
        if (ppNewItem)
            *ppNewItem = right;
        return 0;
    });
}

int qma_MovMovieItems(QMA_ENGINE h, qmaItemMoving* pItems, int nCount, int nOption)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn || nCount < 0 || (nCount > 0 && !pItems))
            return QMA_ERR_POINTER;
        for (int i = 0; i < nCount; ++i)
            if (!qmaTimeInRange(pItems[i].llPos))
                return QMA_ERR_POINTER;
        // The movie manager accepts only its own items and tracks.
        return engn->MovMovieItems(pItems, nCount, nOption);
    });
}

long long qma_GetMoviePos(QMA_ENGINE h)
{
    return guarded(-1LL, __func__, [&]() -> long long {
        CEngnEditor* engn = engine(h);
        return engn ? engn->GetMoviePos() : -1;
    });
}

long long qma_SetMoviePos(QMA_ENGINE h, long long llPos)
{
    return guarded(-1LL, __func__, [&]() -> long long {
        CEngnEditor* engn = engine(h);
        if (!engn || !qmaTimeInRange(llPos))
            return -1;
        engn->SetMoviePos(llPos);
        return llPos;
    });
}

long long qma_GetMovieDur(QMA_ENGINE h)
{
    return guarded(-1LL, __func__, [&]() -> long long {
        CEngnEditor* engn = engine(h);
        return engn ? engn->GetMovieDur() : -1;
    });
}

int qma_GetVideoData(QMA_ENGINE, long long, QMA_VIDEO) { return 0; }

int qma_GetAudioData(QMA_ENGINE, long long, int) { return 0; }

int qma_RendVideoData(QMA_ENGINE h, long long llPos, int nOpt1, int nOpt2, int nOpt3)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        if (!qmaTimeInRange(llPos))
            return QMA_ERR_POINTER;
        if (!notRebuilding(engn))
            return QMA_ERR_STATUS;
        engn->GetInst()->m_llCurPos.store(llPos);
        CMovieMng* movie = engn->GetMovieMng();
        return movie ? movie->RendVideoData(llPos, nOpt1, nOpt2, nOpt3) : QMA_ERR_STATUS;
    });
}

int qma_FillVideoData(QMA_ENGINE h, qmaVideoData* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        if (pData && !qmaTimeInRange(pData->llTime))
            return QMA_ERR_POINTER;
        if (!notRebuilding(engn))
            return QMA_ERR_STATUS;
        return engn->FillVideoData(pData);
    });
}

int qma_FillAudioData(QMA_ENGINE h, qmaAudioData* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        // The block is filled into the caller's buffer: none is no block.
        if (!engn || !pData || !pData->pBuff || !qmaTimeInRange(pData->llTime))
            return QMA_ERR_POINTER;
        CMovieMng* movie = engn->GetMovieMng();
        return movie ? movie->FillAudioData(pData) : QMA_ERR_STATUS;
    });
}

int qma_Play(QMA_ENGINE h)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        return engn ? engn->Play() : QMA_ERR_POINTER;
    });
}

int qma_Make(QMA_ENGINE h, const char* pOutPath)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        return engn ? engn->Make(pOutPath) : QMA_ERR_POINTER;
    });
}

int qma_Stop(QMA_ENGINE h)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        engn->Stop();
        return 0;
    });
}

int qma_GetTrackNum(QMA_ENGINE h)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        return engn ? engn->GetTrackNum() : QMA_ERR_POINTER;
    });
}

QMA_TRACK qma_GetTrackObj(QMA_ENGINE h, int nIndex, int* pTrackNum)
{
    return guarded<QMA_TRACK>(nullptr, __func__, [&]() -> QMA_TRACK {
        CEngnEditor* engn = engine(h);
        return engn ? engn->GetTrackObj(nIndex, pTrackNum) : nullptr;
    });
}

int qma_GetTrackItemNum(QMA_ENGINE h, QMA_TRACK hTrack)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        // The track is proved too: a stale track would be read after free.
        if (!engn || !ownsTrack(engn, hTrack))
            return QMA_ERR_POINTER;
        return engn->GetTrackItemNum(track(hTrack));
    });
}

QMA_MEDIA qma_GetTrackItemObj(QMA_ENGINE h, QMA_TRACK hTrack, int nIndex)
{
    return guarded<QMA_MEDIA>(nullptr, __func__, [&]() -> QMA_MEDIA {
        CEngnEditor* engn = engine(h);
        CAutoLock lock(movieLock(engn));
        if (!engn || !ownsTrack(engn, hTrack))
            return nullptr;
        return engn->GetTrackItemObj(track(hTrack), nIndex);
    });
}

int qma_SetMovieParam(QMA_ENGINE h, int nId, int nValue, long long llValue, void* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        if (!h)
            return QMA_ERR_POINTER;
        CEngnEditor* engn = engine(h);
        if (nId == QMA_MPARAM_SEARCH_ID) {
            if (!engn)
                return QMA_ERR_POINTER;
            engn->m_nSearchID = nValue;
            return 0;
        }
        if (nId == QMA_MPARAM_THREAD) {
            if (!engn)
                return QMA_ERR_STATUS;
            engn->m_nCreateThread = qmaThreadGetCurrentID();
            return 0;
        }
        if (!engn)
            return QMA_ERR_POINTER;
        return qmaSetMovieParam(engn, nId, nValue, llValue, pData);
    });
}

int qma_GetMovieParam(QMA_ENGINE h, int nId, int* pValue, long long* pllValue, void* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(h);
        if (!engn)
            return QMA_ERR_POINTER;
        return qmaGetMovieParam(engn, nId, pValue, pllValue, pData);
    });
}

int qma_FillThumbData(QMA_MEDIA hItem, long long llStart, long long llEnd, int nStep, qmaVideoData* pStrip)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = hItem ? qmaEngnListItemOwner(hItem) : nullptr;
        if (!engn || !qmaTimeInRange(llStart) || !qmaTimeInRange(llEnd))
            return QMA_ERR_POINTER;
        CMediaMng* media = engn->GetBaseInst() ? engn->GetBaseInst()->m_pMediaMng : nullptr;
        if (!media)
            return QMA_ERR_STATUS;
        // The item stays alive while the strip is painted.
        CAutoLock lock(movieLock(engn));
        if (!ownsItem(engn, hItem))
            return QMA_ERR_POINTER;
        return media->FillThumb(item(hItem), llStart, llEnd, nStep, pStrip);
    });
}

int qma_SetMediaParam(QMA_MEDIA hItem, int nId, int nValue, long long llValue, void* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = hItem ? qmaEngnListItemOwner(hItem) : nullptr;
        if (!engn)
            return QMA_ERR_POINTER;
        if (nId == QMA_IPARAM_MOVE_TO_TRACK) {
            // Two movies: both locks as a pair, in the one global order, and
            // the target's owner found before either is held. Holding the
            // item's own movie first would let two opposite moves wait for
            // each other.
            return qmaMoveToTrack(engn, pData ? qmaEngnListTrackOwner(pData) : nullptr, item(hItem), pData);
        }
        CAutoLock lock(movieLock(engn));
        if (!ownsItem(engn, hItem))
            return QMA_ERR_POINTER;
        return qmaSetMediaParam(engn, item(hItem), nId, nValue, llValue, pData);
    });
}

int qma_GetMediaParam(QMA_MEDIA hItem, int nId, int* pValue, long long* pllValue, void* pData)
{
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = hItem ? qmaEngnListItemOwner(hItem) : nullptr;
        if (!engn)
            return QMA_ERR_POINTER;
        CAutoLock lock(movieLock(engn));
        if (!ownsItem(engn, hItem))
            return QMA_ERR_POINTER;
        return qmaGetMediaParam(engn, item(hItem), nId, pValue, pllValue, pData);
    });
}

void fillTable(qmaEngineTable* t, CEngnEditor* engn)
{
    t->nVersion = QMA_ENGINE_VERSION;
    t->hEngine = engn;
    t->qma_SetNotify = qma_SetNotify;
    t->qma_SetRender = qma_SetRender;
    t->qma_OpenFile = qma_OpenFile;
    t->qma_SaveFile = qma_SaveFile;
    t->qma_CreateTrack = qma_CreateTrack;
    t->qma_RemoveTrack = qma_RemoveTrack;
    t->qma_AddMedia = qma_AddMedia;
    t->qma_DelMovieItem = qma_DelMovieItem;
    t->qma_MovMovieItem = qma_MovMovieItem;
    t->qma_CutMovieItem = qma_CutMovieItem;
    t->qma_MovMovieItems = qma_MovMovieItems;
    t->qma_GetMoviePos = qma_GetMoviePos;
    t->qma_SetMoviePos = qma_SetMoviePos;
    t->qma_GetMovieDur = qma_GetMovieDur;
    t->qma_GetVideoData = qma_GetVideoData;
    t->qma_GetAudioData = qma_GetAudioData;
    t->qma_RendVideoData = qma_RendVideoData;
    t->qma_FillVideoData = qma_FillVideoData;
    t->qma_FillAudioData = qma_FillAudioData;
    t->qma_Play = qma_Play;
    t->qma_Make = qma_Make;
    t->qma_Stop = qma_Stop;
    t->qma_GetTrackNum = qma_GetTrackNum;
    t->qma_GetTrackObj = qma_GetTrackObj;
    t->qma_GetTrackItemNum = qma_GetTrackItemNum;
    t->qma_GetTrackItemObj = qma_GetTrackItemObj;
    t->qma_SetMovieParam = qma_SetMovieParam;
    t->qma_GetMovieParam = qma_GetMovieParam;
    t->qma_FillThumbData = qma_FillThumbData;
    t->qma_SetMediaParam = qma_SetMediaParam;
    t->qma_GetMediaParam = qma_GetMediaParam;
}

}  // namespace

extern "C" {

QMA_API int qmaCreateEngine(qmaEngineTable* pTable)
{
    if (!pTable)
        return QMA_ERR_POINTER;
    std::memset(pTable, 0, sizeof(*pTable));
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        auto* engn = new CEngnEditor();
        if (engn->CheckOpenglVer() != 0) {
            delete engn;
            return QMA_ERR_OPENGL;
        }
        fillTable(pTable, engn);
        qmaEngnListAdd(engn);
        // Character conversions need UTF-8; numbers keep the C locale.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        return 0;
    });
}

QMA_API int qmaCreateEngineDeferredGL(qmaEngineTable* pTable, qmaMakeGLCurrent_t pMakeCurrent, void* pUser)
{
    if (!pTable || !pMakeCurrent)
        return QMA_ERR_POINTER;
    std::memset(pTable, 0, sizeof(*pTable));
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        auto* engn = new CEngnEditor();
        engn->SetGLMaker(pMakeCurrent, pUser);
        fillTable(pTable, engn);
        qmaEngnListAdd(engn);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        return 0;
    });
}

QMA_API int qmaInitEngine(qmaEngineTable* pTable)
{
    if (!pTable || !pTable->hEngine)
        return QMA_ERR_POINTER;
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        CEngnEditor* engn = engine(pTable->hEngine);
        if (!engn)
            return QMA_ERR_POINTER;
        glewExperimental = GL_TRUE;
        glewInit();
        return engn->GetInst()->GetPellux() ? 0 : QMA_ERR_FAILED;
    });
}

QMA_API int qmaDestroyEngine(qmaEngineTable* pTable)
{
    if (!pTable || !pTable->hEngine)
        return QMA_ERR_POINTER;
    return guarded(QMA_ERR_FAILED, __func__, [&] {
        auto* engn = static_cast<CEngnEditor*>(pTable->hEngine);
        // A handle that is no live engine (already destroyed, or foreign) is
        // refused instead of being freed a second time.
        if (!qmaEngnListRemove(engn))
            return QMA_ERR_POINTER;
        delete engn;
        pTable->hEngine = nullptr;
        return 0;
    });
}

QMA_API int qma_CheckEngn(void* hEngine, bool) { return qmaEngnListFind(hEngine) ? 0 : QMA_ERR_STATUS; }

QMA_API int qma_CheckTrack(void* hTrack, bool) { return qmaEngnListTrackOwner(hTrack) ? 0 : QMA_ERR_STATUS; }

QMA_API int qma_CheckItem(void* hItem, bool) { return qmaEngnListItemOwner(hItem) ? 0 : QMA_ERR_STATUS; }

QMA_API void qmaDebugCheckObjectLeak(void) {}

}  // extern "C"
