#include "engine/qmaParam.h"

#include <cstring>

#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "engine/qmaEngineList.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

// Longest folder text that parameters 48 and 49 accept.
const size_t kMaxFolderText = 1023;

// Plain settings of the instance that a parameter id reads and writes as
// they come.
struct IntField {
    int id;
    int CBaseInst::*field;
};
const IntField kIntFields[] = {
    {QMA_MPARAM_BITRATE_LEVEL, &CBaseInst::m_nBitrateLevel},
    {QMA_MPARAM_SAMPLE_RATE, &CBaseInst::m_nSampleRate},
    {QMA_MPARAM_CHANNELS, &CBaseInst::m_nChannels},
    {QMA_MPARAM_THUMB_WIDTH, &CBaseInst::m_nThumbWidth},
    {QMA_MPARAM_THUMB_HEIGHT, &CBaseInst::m_nThumbHeight},
    {QMA_MPARAM_PREVW_WIDTH, &CBaseInst::m_nPrevwWidth},
    {QMA_MPARAM_PREVW_HEIGHT, &CBaseInst::m_nPrevwHeight},
    {QMA_MPARAM_HOST_FLAG, &CBaseInst::m_nHostFlag},
    {QMA_MPARAM_CODEC, &CBaseInst::m_nCodec},
    {QMA_MPARAM_QUICK_MODE, &CBaseInst::m_nQuickMode},
    {QMA_MPARAM_POS_SWITCH, &CBaseInst::m_nPosSwitch},
};

struct LongField {
    int id;
    long long CBaseInst::*field;
};
const LongField kLongFields[] = {
    {QMA_MPARAM_CANVAS_COLOR, &CBaseInst::m_llCanvasColor},
    {QMA_MPARAM_BOARD_START, &CBaseInst::m_llBoardStart},
    {QMA_MPARAM_BOARD_END, &CBaseInst::m_llBoardEnd},
    {QMA_MPARAM_MAKE_START, &CBaseInst::m_llMakeStart},
    {QMA_MPARAM_MAKE_END, &CBaseInst::m_llMakeEnd},
};

const IntField* findInt(int id)
{
    for (const IntField& f : kIntFields)
        if (f.id == id)
            return &f;
    return nullptr;
}

const LongField* findLong(int id)
{
    for (const LongField& f : kLongFields)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Copies a folder text into a 1024-byte field; null and over-long texts are
// refused and leave the field as it was.
int setFolder(char* pField, const void* pData)
{
    const char* text = static_cast<const char*>(pData);
    if (!text || std::strlen(text) > kMaxFolderText)
        return QMA_ERR_POINTER;
    std::memset(pField, 0, kMaxFolderText + 1);
    std::memcpy(pField, text, std::strlen(text));
    return 0;
}

// Runs a track parameter on a track given as data, which must be held by
// some live engine; that engine's movie lock is held meanwhile so that the
// track cannot be freed in between.
template <class F>
int onLiveTrack(void* pTrack, F&& body)
{
    CEngnEditor* owner = pTrack ? qmaEngnListTrackOwner(pTrack) : nullptr;
    CMovieMng* movie = owner ? owner->GetMovieMng() : nullptr;
    if (!movie)
        return QMA_ERR_POINTER;
    CAutoLock lock(movie->GetLock());
    auto* track = static_cast<CMovieTrack*>(pTrack);
    if (!movie->HasTrack(track))
        return QMA_ERR_POINTER;
    return body(track);
}

}  // namespace

int qmaRoundEven(int nValue) { return (nValue + (nValue < 0 ? 1 : 0)) & ~1; }

int qmaSetClockRate(CBaseInst* pInst, int nNum, long long llDen)
{
    if (!pInst || llDen == 0)
        return QMA_ERR_POINTER;
    pInst->m_fClockRate = (float)((long long)nNum / llDen);
    return 0;
}

int qmaSetMovieParam(CEngnEditor* pEngn, int nId, int nValue, long long llValue, void* pData)
{
    if (!pEngn)
        return QMA_ERR_POINTER;
    CBaseInst* inst = pEngn->GetInst();
    CMovieMng* movie = pEngn->GetMovieMng();
    if (const IntField* f = findInt(nId)) {
        inst->*(f->field) = nValue;
        return 0;
    }
    if (const LongField* f = findLong(nId)) {
        if (nId == QMA_MPARAM_CANVAS_COLOR)
            pEngn->SetCanvasColor(llValue);
        else
            inst->*(f->field) = llValue;
        return 0;
    }
    switch (nId) {
    case QMA_MPARAM_WIDTH:
        inst->m_nMovieWidth = qmaRoundEven(nValue);
        return 0;
    case QMA_MPARAM_HEIGHT:
        inst->m_nMovieHeight = qmaRoundEven(nValue);
        return 0;
    case QMA_MPARAM_FRAME_DUR:
        // n is the frame rate's numerator: zero would divide by zero.
        if (nValue == 0)
            return QMA_ERR_POINTER;
        inst->m_nFrameDuration = (int)(llValue / (long long)nValue);
        return 0;
    case QMA_MPARAM_MOVIE_SIZE:
        pEngn->SetMovieSize(qmaRoundEven(nValue), qmaRoundEven((int)(llValue & 0xffffffffLL)));
        return 0;
    case QMA_MPARAM_PREVW_SIZE:
        pEngn->SetPrevwSize(nValue, (int)(llValue & 0xffffffffLL));
        return 0;
    case QMA_MPARAM_PLAY_SPEED:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_dPlaySpeed = *static_cast<const double*>(pData);
        return 0;
    case QMA_MPARAM_HW_DECODE:
        inst->m_bHwDecode = nValue != 0;
        return 0;
    case QMA_MPARAM_HW_ENCODE:
        inst->m_bHwEncode = nValue != 0;
        return 0;
    case QMA_MPARAM_BOARD_SCALE:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_dBoardScale = *static_cast<const double*>(pData);
        return 0;
    case QMA_MPARAM_MEDIA_ROOT:
        return setFolder(inst->m_szMediaRoot, pData);
    case QMA_MPARAM_DRAFT_FOLDER:
        return setFolder(inst->m_szDraftFolder, pData);
    case QMA_MPARAM_DEFAULT_FONT:
        if (pData)
            inst->m_strDefaultFont = static_cast<const char*>(pData);
        return 0;
    case QMA_MPARAM_SDK_RES_FOLDER:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_strSdkResFolder = static_cast<const char*>(pData);
        return 0;
    case QMA_MPARAM_MAKE_STEP:
        // No export runs without an export controller (qma_Make).
        return QMA_ERR_STATUS;
    case QMA_MPARAM_RELEASE:
        // The media manager's list goes with the movie; there is none yet.
        return movie ? movie->Release(true) : QMA_ERR_STATUS;
    case QMA_MPARAM_RESET:
        return pEngn->ResetMovie();
    case QMA_MPARAM_TRACK_AUDIO:
    case QMA_MPARAM_TRACK_VIDEO:
        return onLiveTrack(pData, [&](CMovieTrack* track) { return track->SetParam(nId, nValue, llValue, pData); });
    default:
        return pEngn->SetParam(nId, nValue, llValue, pData);
    }
}

int qmaGetMovieParam(CEngnEditor* pEngn, int nId, int* pValue, long long* pllValue, void* pData)
{
    if (!pEngn)
        return QMA_ERR_POINTER;
    CBaseInst* inst = pEngn->GetInst();
    CMovieMng* movie = pEngn->GetMovieMng();
    if (const IntField* f = findInt(nId); f && nId != QMA_MPARAM_POS_SWITCH) {
        if (!pValue)
            return QMA_ERR_POINTER;
        *pValue = inst->*(f->field);
        return 0;
    }
    switch (nId) {
    case QMA_MPARAM_WIDTH:
    case QMA_MPARAM_HEIGHT:
    case QMA_MPARAM_FRAME_DUR:
    case QMA_MPARAM_HW_DECODE:
    case QMA_MPARAM_HW_ENCODE:
        if (!pValue)
            return QMA_ERR_POINTER;
        if (nId == QMA_MPARAM_WIDTH)
            *pValue = inst->m_nMovieWidth;
        else if (nId == QMA_MPARAM_HEIGHT)
            *pValue = inst->m_nMovieHeight;
        else if (nId == QMA_MPARAM_FRAME_DUR)
            *pValue = inst->m_nFrameDuration;
        else if (nId == QMA_MPARAM_HW_DECODE)
            *pValue = inst->m_bHwDecode ? 1 : 0;
        else
            *pValue = inst->m_bHwEncode ? 1 : 0;
        if (nId == QMA_MPARAM_FRAME_DUR && pllValue)
            *pllValue = 1000000;
        return 0;
    case QMA_MPARAM_PLAY_SPEED:
    case QMA_MPARAM_BOARD_SCALE:
        if (!pData)
            return QMA_ERR_POINTER;
        *static_cast<double*>(pData) = nId == QMA_MPARAM_PLAY_SPEED ? inst->m_dPlaySpeed : inst->m_dBoardScale;
        return 0;
    case QMA_MPARAM_CANVAS_COLOR:
    case QMA_MPARAM_CUR_POS:
    case QMA_MPARAM_MOVIE_DUR:
        if (!pllValue)
            return QMA_ERR_POINTER;
        if (nId == QMA_MPARAM_CANVAS_COLOR) {
            *pllValue = pEngn->GetCanvasColor();
        } else if (nId == QMA_MPARAM_CUR_POS) {
            *pllValue = pEngn->GetMoviePos();
        } else {
            if (movie)
                movie->UpdateDur();
            *pllValue = pEngn->GetMovieDur();
        }
        return 0;
    case QMA_MPARAM_TRACK_ITEMS: {
        auto** slot = static_cast<CMovieTrack**>(pData);
        if (!slot)
            return QMA_ERR_POINTER;
        return onLiveTrack(*slot, [&](CMovieTrack* track) {
            return track->GetParam(QMA_TPARAM_ITEMS, pValue, pllValue, pData);
        });
    }
    case QMA_MPARAM_TRACK_AUDIO:
    case QMA_MPARAM_TRACK_VIDEO:
        return onLiveTrack(pData, [&](CMovieTrack* track) { return track->GetParam(nId, pValue, pllValue, pData); });
    default:
        return pEngn->GetParam(nId, pValue, pllValue, pData);
    }
}

int qmaSetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int nValue, long long llValue, void* pData)
{
    (void)pItem;
    (void)pData;
    if (!pEngn)
        return QMA_ERR_POINTER;
    if (nId == QMA_IPARAM_CLOCK_RATE)
        return qmaSetClockRate(pEngn->GetInst(), nValue, llValue);
    // The item classes that answer the rest are not part of this build.
    return QMA_ERR_NOTIMPL;
}

int qmaGetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int* pValue, long long* pllValue, void* pData)
{
    (void)pItem;
    (void)nId;
    (void)pValue;
    (void)pllValue;
    (void)pData;
    return pEngn ? QMA_ERR_NOTIMPL : QMA_ERR_POINTER;
}
