#include "engine/qmaParam.h"

#include <climits>
#include <cstring>
#include <utility>

#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "engine/qmaEngineList.h"
#include "movie/CItemBase.h"
#include "movie/CItemSpeed.h"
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
    {QMA_MPARAM_CANVAS_COLOR, &CBaseInst::m_llCanvasColor}, {QMA_MPARAM_BOARD_START, &CBaseInst::m_llBoardStart},
    {QMA_MPARAM_BOARD_END, &CBaseInst::m_llBoardEnd},       {QMA_MPARAM_MAKE_START, &CBaseInst::m_llMakeStart},
    {QMA_MPARAM_MAKE_END, &CBaseInst::m_llMakeEnd},
};

// Movie parameters whose long long is a time.
const int kTimeMovieParams[] = {
    QMA_MPARAM_BOARD_START, QMA_MPARAM_BOARD_END, QMA_MPARAM_MAKE_START, QMA_MPARAM_MAKE_END, QMA_MPARAM_COPY_ITEM,
};

// Media parameters whose long long is not a time when set: a rate's divisor,
// packed ranges, key and mouse codes, a chroma colour, a text length.
const int kUntimedMediaSets[] = {
    QMA_IPARAM_CLOCK_RATE, QMA_IPARAM_THUMBS,    QMA_IPARAM_SPEED_CURVE,  QMA_IPARAM_SEND_KEY,
    QMA_IPARAM_MOUSE_DOWN, QMA_IPARAM_SEND_CHAR, QMA_IPARAM_CHROMA_COLOR, QMA_IPARAM_CAPTION_TEXT,
};

// Media parameters whose long long, when read, goes in as a time: the time
// mappings and the values that follow key frames.
bool takesTimeIn(int id)
{
    switch (id) {
    case QMA_IPARAM_VIDEO_TIME:
    case QMA_IPARAM_SPEED_TIME:
    case QMA_IPARAM_VIDEO_RECT:
    case QMA_IPARAM_POSITION:
    case QMA_IPARAM_SCALE:
    case QMA_IPARAM_ROTATION:
    case QMA_IPARAM_OPACITY:
    case QMA_IPARAM_VALUE:
    case QMA_IPARAM_FILTER_INTENSITY:
    case QMA_IPARAM_EFFECT_INTENSITY:
    case QMA_IPARAM_VOLUME: return true;
    default:
        return (id >= QMA_IPARAM_COLOR_TEMP && id <= QMA_IPARAM_COLOR_VIGNETTE) ||
               (id >= QMA_IPARAM_KEY_VIDEO_RECT && id <= QMA_IPARAM_KEY_POSITION) ||
               (id >= QMA_IPARAM_KEY_COLOR_TEMP && id <= QMA_IPARAM_KEY_COLOR_VIGNETTE);
    }
}

template <size_t N>
bool listed(const int (&ids)[N], int id)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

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
    if (listed(kTimeMovieParams, nId) && !qmaTimeInRange(llValue))
        return QMA_ERR_POINTER;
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
    case QMA_MPARAM_WIDTH: inst->m_nMovieWidth = qmaRoundEven(nValue); return 0;
    case QMA_MPARAM_HEIGHT: inst->m_nMovieHeight = qmaRoundEven(nValue); return 0;
    case QMA_MPARAM_FRAME_DUR: {
        // n is the frame rate's numerator and t its denominator in
        // microseconds; a duration that is not a positive int is refused.
        if (nValue <= 0 || llValue <= 0)
            return QMA_ERR_POINTER;
        const long long us = llValue / nValue;
        if (us < 1 || us > INT_MAX)
            return QMA_ERR_POINTER;
        inst->m_nFrameDuration = (int)us;
        return 0;
    }
    case QMA_MPARAM_MOVIE_SIZE:
        pEngn->SetMovieSize(qmaRoundEven(nValue), qmaRoundEven((int)(llValue & 0xffffffffLL)));
        return 0;
    case QMA_MPARAM_PREVW_SIZE: pEngn->SetPrevwSize(nValue, (int)(llValue & 0xffffffffLL)); return 0;
    case QMA_MPARAM_PLAY_SPEED:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_dPlaySpeed = *static_cast<const double*>(pData);
        return 0;
    case QMA_MPARAM_HW_DECODE: inst->m_bHwDecode = nValue != 0; return 0;
    case QMA_MPARAM_HW_ENCODE: inst->m_bHwEncode = nValue != 0; return 0;
    case QMA_MPARAM_BOARD_SCALE:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_dBoardScale = *static_cast<const double*>(pData);
        return 0;
    case QMA_MPARAM_MEDIA_ROOT: return setFolder(inst->m_szMediaRoot, pData);
    case QMA_MPARAM_DRAFT_FOLDER: return setFolder(inst->m_szDraftFolder, pData);
    case QMA_MPARAM_DEFAULT_FONT:
        if (pData)
            inst->m_strDefaultFont = static_cast<const char*>(pData);
        return 0;
    case QMA_MPARAM_SDK_RES_FOLDER:
        if (!pData)
            return QMA_ERR_POINTER;
        inst->m_strSdkResFolder = static_cast<const char*>(pData);
        return 0;
    case QMA_MPARAM_MAKE_STEP: return pEngn->MakeStep(static_cast<long long*>(pData));
    case QMA_MPARAM_RELEASE:
        // The media manager's list goes with the movie; there is none yet.
        return movie ? movie->Release(true) : QMA_ERR_STATUS;
    case QMA_MPARAM_RESET: return pEngn->ResetMovie();
    // An undo or redo rebuild: what the reset releases waits for its clip.
    case QMA_MPARAM_UNDO_BEGIN:
    case QMA_MPARAM_REDO_BEGIN:
        if (movie)
            movie->BeginItemReuse();
        return 0;
    case QMA_MPARAM_UNDO_END:
    case QMA_MPARAM_REDO_END:
        if (movie)
            movie->EndItemReuse();
        return 0;
    case QMA_MPARAM_TRACK_AUDIO:
    case QMA_MPARAM_TRACK_VIDEO:
        return onLiveTrack(pData, [&](CMovieTrack* track) { return track->SetParam(nId, nValue, llValue, pData); });
    default: return pEngn->SetParam(nId, nValue, llValue, pData);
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
            return track->GetParam(QMA_MPARAM_TRACK_ITEMS, pValue, pllValue, pData);
        });
    }
    case QMA_MPARAM_TRACK_AUDIO:
    case QMA_MPARAM_TRACK_VIDEO:
        return onLiveTrack(pData, [&](CMovieTrack* track) { return track->GetParam(nId, pValue, pllValue, pData); });
    default: return pEngn->GetParam(nId, pValue, pllValue, pData);
    }
}

namespace {

// Copies a fixed-size record of the item when it has one.
int copyRecord(void* pRecord, void* pData, size_t nSize, bool bToItem)
{
    if (!pData)
        return QMA_ERR_POINTER;
    if (pRecord) {
        if (bToItem)
            std::memcpy(pRecord, pData, nSize);
        else
            std::memcpy(pData, pRecord, nSize);
    }
    return 0;
}

// Copies the times of one key list into the host's record.
template <class K>
int copyKeyTimes(const KeyList<K>& list, qmaKeyTimes* rec)
{
    const auto keys = list.Get();
    const size_t n = keys->size();
    const size_t room = rec->nCapacity > 0 ? static_cast<size_t>(rec->nCapacity) : 0;
    if (rec->pTimes) {
        for (size_t i = 0; i < n && i < room; ++i)
            rec->pTimes[i] = (*keys)[i].time;
    }
    rec->nCount = static_cast<int32_t>(n);
    return 0;
}

int getKeyTimes(CItemBase* pItem, qmaKeyTimes* rec)
{
    if (!rec)
        return QMA_ERR_POINTER;
    rec->nCount = 0;
    const int id = rec->nKeyId;
    switch (id) {
    case QMA_IPARAM_KEY_VIDEO_RECT: return copyKeyTimes(pItem->videoRectKeys, rec);
    case QMA_IPARAM_KEY_ANGLE: return copyKeyTimes(pItem->angleKeys, rec);
    case QMA_IPARAM_KEY_ALPHA: return copyKeyTimes(pItem->alphaKeys, rec);
    case QMA_IPARAM_KEY_VALUE: return copyKeyTimes(pItem->valueKeys, rec);
    case QMA_IPARAM_KEY_SCALE: return copyKeyTimes(pItem->scaleKeys, rec);
    case QMA_IPARAM_KEY_POSITION: return copyKeyTimes(pItem->positionKeys, rec);
    case QMA_IPARAM_KEY_VOLUME: {
        // A video clip's sound and its volume keys live in its audio companion.
        CItemSpeed* speed = dynamic_cast<CItemSpeed*>(pItem);
        CItemBase* owner = speed && speed->audioItem ? static_cast<CItemBase*>(speed->audioItem) : pItem;
        return copyKeyTimes(owner->volumeKeys, rec);
    }
    default:
        if (id >= QMA_IPARAM_KEY_COLOR_TEMP && id <= QMA_IPARAM_KEY_COLOR_VIGNETTE)
            return copyKeyTimes(pItem->colorKeys[id - QMA_IPARAM_KEY_COLOR_TEMP], rec);
        return QMA_ERR_FAILED;
    }
}

const size_t kColorRecordSize = 44;
const size_t kFaceRecordSize = 20;

}  // namespace

CMutexLock* qmaMovieLock(CEngnEditor* pEngn)
{
    return pEngn && pEngn->GetMovieMng() ? pEngn->GetMovieMng()->GetLock() : nullptr;
}

int qmaMoveToTrack(CEngnEditor* pEngn, CEngnEditor* pTarget, CItemBase* pItem, void* pTrack)
{
    if (!pEngn || !pTarget || !pItem || !pTrack)
        return QMA_ERR_POINTER;
    CAutoLockPair locks(qmaMovieLock(pEngn), qmaMovieLock(pTarget));
    auto* to = static_cast<CMovieTrack*>(pTrack);
    if (!pTarget->GetMovieMng()->HasTrack(to) || !pEngn->GetMovieMng()->HasItem(pItem))
        return QMA_ERR_POINTER;
    if (CMovieTrack* from = pItem->ownerTrack)
        from->DelItemBarely(pItem);
    pItem->ownerTrack = to;
    to->AddItemBarely(pItem, pItem->GetMoviePos());
    // Both movies change length: the one the item left and the one it joined.
    pEngn->GetMovieMng()->UpdateDur();
    if (pTarget != pEngn)
        pTarget->GetMovieMng()->UpdateDur();
    return 0;
}

int qmaSetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int nValue, long long llValue, void* pData)
{
    if (!pEngn || !pItem)
        return QMA_ERR_POINTER;
    if (!listed(kUntimedMediaSets, nId) && !qmaTimeInRange(llValue))
        return QMA_ERR_POINTER;
    CMovieMng* movie = pEngn->GetMovieMng();
    switch (nId) {
    case QMA_IPARAM_CLOCK_RATE: return qmaSetClockRate(pEngn->GetInst(), nValue, llValue);
    case QMA_IPARAM_THUMBS:
        // Thumbnails come with the media manager.
        return QMA_ERR_NOTIMPL;
    case QMA_IPARAM_MOD_JSON: return movie ? movie->ModItemByJson(static_cast<const char*>(pData)) : QMA_ERR_STATUS;
    case QMA_IPARAM_MOVIE_RECT:
        if (!pData)
            return QMA_ERR_POINTER;
        pItem->SetMovieRect(static_cast<const RECTF*>(pData));
        return 0;
    case QMA_IPARAM_FLIP_X: pItem->flipX = nValue; return 0;
    case QMA_IPARAM_FLIP_Y: pItem->flipY = nValue; return 0;
    case QMA_IPARAM_UPEND: return pEngn->Upend(pItem, nValue);
    case QMA_IPARAM_MOVE_TO_TRACK:
        // Looked up with no movie lock held (see qmaMoveToTrack).
        return qmaMoveToTrack(pEngn, pData ? qmaEngnListTrackOwner(pData) : nullptr, pItem, pData);
    case QMA_IPARAM_COLOR_PROP: return copyRecord(pItem->colorProp, pData, kColorRecordSize, true);
    case QMA_IPARAM_FACE_PROP: return copyRecord(pItem->faceProp, pData, kFaceRecordSize, true);
    case QMA_IPARAM_CAPTION_LINES: {
        const int rc = pItem->SetParam(nId, nValue, llValue, pData);
        if (rc == 0 && movie)
            movie->UpdateDur();
        return rc;
    }
    case QMA_IPARAM_SELECT: pItem->SetSelect(nValue > 0); return 0;
    case QMA_IPARAM_SEND_KEY: return pItem->SendKey(nValue, llValue);
    case QMA_IPARAM_MOUSE_DOWN: return pItem->MouseDown(nValue, (int)(llValue & 0xffffffffLL));
    case QMA_IPARAM_SEND_CHAR: return pItem->SendChar(nValue, llValue);
    default: return pItem->SetParam(nId, nValue, llValue, pData);
    }
}

int qmaGetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int* pValue, long long* pllValue, void* pData)
{
    if (!pEngn || !pItem)
        return QMA_ERR_POINTER;
    if (takesTimeIn(nId) && pllValue && !qmaTimeInRange(*pllValue))
        return QMA_ERR_POINTER;
    // The identifiers answered here, by the output they write.
    switch (nId) {
    case QMA_IPARAM_KIND:
    case QMA_IPARAM_VIDEO_WIDTH:
    case QMA_IPARAM_VIDEO_HEIGHT:
    case QMA_IPARAM_FRAME_RATE:
    case QMA_IPARAM_ITEM_ID:
    case QMA_IPARAM_SAMPLE_RATE:
    case QMA_IPARAM_CHANNELS:
    case QMA_IPARAM_FLIP_X:
    case QMA_IPARAM_FLIP_Y: {
        if (!pValue)
            return QMA_ERR_POINTER;
        int v = 0;
        switch (nId) {
        case QMA_IPARAM_KIND: v = pItem->itemType; break;
        case QMA_IPARAM_VIDEO_WIDTH: v = pItem->videoWidth; break;
        case QMA_IPARAM_VIDEO_HEIGHT: v = pItem->videoHeight; break;
        case QMA_IPARAM_FRAME_RATE: v = pItem->frameTime.load(); break;
        case QMA_IPARAM_ITEM_ID: v = (int)pItem->itemID; break;
        case QMA_IPARAM_SAMPLE_RATE: v = pItem->GetSampleRate(); break;
        case QMA_IPARAM_CHANNELS: v = pItem->GetChannelNum(); break;
        case QMA_IPARAM_FLIP_X: v = pItem->flipX; break;
        default: v = pItem->flipY; break;
        }
        *pValue = v;
        if (nId == QMA_IPARAM_FRAME_RATE && pllValue)
            *pllValue = 1000;
        return 0;
    }
    case QMA_IPARAM_MEDIA_DUR:
    case QMA_IPARAM_MEDIA_POS:
    case QMA_IPARAM_MEDIA_END:
    case QMA_IPARAM_MOVIE_POS:
    case QMA_IPARAM_MOVIE_END:
    case QMA_IPARAM_VIDEO_TIME:
    case QMA_IPARAM_SPEED_TIME:
        if (!pllValue)
            return QMA_ERR_POINTER;
        switch (nId) {
        case QMA_IPARAM_MEDIA_DUR: *pllValue = pItem->mediaDur.load(); break;
        case QMA_IPARAM_MEDIA_POS: *pllValue = pItem->GetMediaPos(); break;
        case QMA_IPARAM_MEDIA_END: *pllValue = pItem->GetMediaEnd(); break;
        case QMA_IPARAM_MOVIE_POS: *pllValue = pItem->GetMoviePos(); break;
        case QMA_IPARAM_MOVIE_END: *pllValue = pItem->GetMovieEnd(); break;
        case QMA_IPARAM_VIDEO_TIME: *pllValue = pItem->GetVideoTime(*pllValue); break;
        default: *pllValue = pItem->GetSpdTime(*pllValue); break;
        }
        return 0;
    case QMA_IPARAM_NAME:
    case QMA_IPARAM_SRC_PATH:
        if (!pData)
            return QMA_ERR_POINTER;
        *static_cast<const char**>(pData) = nId == QMA_IPARAM_NAME ? pItem->GetName() : pItem->srcFileName;
        return 0;
    case QMA_IPARAM_SRC_AUDIO: return pData ? pItem->GetSrcAudio(static_cast<qmaAudioData*>(pData)) : 0;
    case QMA_IPARAM_MOVIE_RECT: return pData ? pItem->GetMovieRect(static_cast<RECTF*>(pData)) : QMA_ERR_POINTER;
    case QMA_IPARAM_MOVIE_RECT_IN: return pData ? pItem->GetMovieRectIn(static_cast<RECTF*>(pData)) : QMA_ERR_POINTER;
    case QMA_IPARAM_SPEED:
        if (!pData)
            return QMA_ERR_POINTER;
        *static_cast<double*>(pData) = pItem->speed.load();
        return 0;
    case QMA_IPARAM_COLOR_PROP: return copyRecord(pItem->colorProp, pData, kColorRecordSize, false);
    case QMA_IPARAM_FACE_PROP: return copyRecord(pItem->faceProp, pData, kFaceRecordSize, false);
    case QMA_IPARAM_PARENT:
        if (pData)
            *static_cast<void**>(pData) = pItem->parentItem;
        return 0;
    case QMA_IPARAM_SELECT: return pItem->GetSelect() ? 1 : 0;
    case QMA_IPARAM_KEY_TIMES: return getKeyTimes(pItem, static_cast<qmaKeyTimes*>(pData));
    default: return pItem->GetParam(nId, pValue, reinterpret_cast<int64_t*>(pllValue), pData);
    }
}
