#include "movie/CItemBase.h"

#include <cJSON.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/CBaseInst.h"
#include "movie/CItemVideoCutout.h"
#include "movie/CMovieMng.h"
#include "movie/ItemHost.h"

namespace {
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

char* copyText(const char* text, size_t extra = 0)
{
    const size_t n = strlen(text);
    char* out = new char[n + 1 + extra];
    memcpy(out, text, n + 1);
    return out;
}

float clampScale(float v) { return (v > 1e-4f) ? v : 1e-4f; }  // NaN fails the test too
}  // namespace

CItemBase::CItemBase(CMovieTrack* track, CBaseInst* inst) : CItemSpeed(inst)
{
    memcpy(transformMatrix, kIdentity, sizeof(transformMatrix));
    SetObjectName("CItemBase");
    if (IItemHost* h = host())
        movieTex = h->MovieTextures();
    ownerTrack = track;
    snprintf(itemName, sizeof(itemName), "none");
    memset(framePoints, 0, sizeof(framePoints));
    resetVertexParam();
}

namespace {
std::atomic<uint64_t> g_membershipCount{0};
}  // namespace

void qmaItemMembershipChanged() { g_membershipCount.fetch_add(1, std::memory_order_acq_rel); }

uint64_t qmaItemMembershipCount() { return g_membershipCount.load(std::memory_order_acquire); }

CItemBase::~CItemBase()
{
    if (subItems.GetCount() > 0)
        qmaItemMembershipChanged();
    while (CItemBase* sub = subItems.RemoveHead())
        releaseSubItem(sub);
    while (CItemBase* anim = anmtItems.RemoveHead())
        releaseSubItem(anim);
    if (maskItem)
        releaseSubItem(maskItem);
    if (mattingItem)
        releaseSubItem(mattingItem);
    if (audioItem)
        delete audioItem;
    if (cutoutItem)
        releaseSubItem(cutoutItem);
    maskItem = mattingItem = nullptr;
    cutoutItem = nullptr;
    audioItem = nullptr;
}

void CItemBase::ResetForReuse(CMovieTrack* track)
{
    while (CItemBase* sub = subItems.RemoveHead())
        releaseSubItem(sub);
    while (CItemBase* anim = anmtItems.RemoveHead())
        releaseSubItem(anim);
    inAnimation = outAnimation = comboAnimation = nullptr;
    if (mattingItem)
        releaseSubItem(mattingItem);
    mattingItem = nullptr;
    qmaItemMembershipChanged();

    // The settings of a new item of the kind, then the facts of the file.
    const bool picture = isPicture.load();
    const int64_t size = fileSize, fileLength = fileDur.load(), mediaLength = mediaDur.load();
    const int width = videoWidth, height = videoHeight, rate = sampleRate, channelCount = channels;
    const int frame = frameTime.load(), rotation = rotateAngle;
    const float ratio[2] = {videoRatio[0], videoRatio[1]};
    if (CItemBase* blank = CMovieMng::CreateNewItem(track, itemType)) {
        CloneData(blank);
        delete blank;
    }
    resetPropParam();
    isPicture = picture;
    fileSize = size;
    fileDur = fileLength;
    mediaDur = mediaLength;
    videoWidth = width, videoHeight = height;
    sampleRate = rate, channels = channelCount;
    frameTime = frame;
    rotateAngle = rotation;
    videoRatio[0] = ratio[0], videoRatio[1] = ratio[1];
    mediaPos = 0;
    mediaEnd = openedEnd;
    offsetPos = 0;
    cutPos = -1;
    ownerTrack = track;
    parentItem = nullptr;
    itemPrev = itemNext = nullptr;
    itemPrevId = itemNextId = 0;
}

int CItemBase::OpenFile(const char* path, int)
{
    if (path == nullptr)
        return QMA_ERR_POINTER;
    delete[] filePath;
    delete[] srcFileName;
    filePath = copyText(path);
    srcFileName = copyText(path, 1);
    const char* base = strrchr(path, '/');
    if (base == nullptr)
        base = strrchr(path, '\\');
    base = base ? base + 1 : path;
    snprintf(itemName, sizeof(itemName), "%s  %s", kindLabel, base);
    if (char* dot = strrchr(itemName, '.'))
        *dot = 0;
    return 0;
}

int CItemBase::fillItemProp()
{
    if (srcFileName == nullptr)
        return QMA_ERR_STATUS;
    std::ifstream in(std::string(srcFileName) + "/config.json", std::ios::binary);
    if (!in)
        return QMA_ERR_FAILED;
    std::stringstream text;
    text << in.rdbuf();
    cJSON* root = cJSON_Parse(text.str().c_str());
    if (root == nullptr)
        return QMA_ERR_FAILED;
    const cJSON* title = cJSON_GetObjectItemCaseSensitive(root, "title");
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(root, "name");
    if (cJSON_IsString(title) && strlen(title->valuestring) < 255)
        snprintf(itemName, sizeof(itemName), "%s", title->valuestring);
    else if (cJSON_IsString(name) && strlen(name->valuestring) <= 254)
        snprintf(itemName, sizeof(itemName), "%s", name->valuestring);
    cJSON_Delete(root);
    return 0;
}

int CItemBase::FillItemCanvas(qmaVideoData* frame)
{
    if (frame == nullptr)
        return QMA_ERR_POINTER;
    if ((frame->nTexture == 0 && !drawDirect) || frame->llTime < 0)
        return QMA_ERR_POINTER;
    if (frame->llTime < GetMoviePos() || frame->llTime > GetMovieEnd())
        return 0;
    const int r = fillItemCanvas(frame);
    if (r != 0)
        return r;
    ++drawCount;
    return 0;
}

int CItemBase::SetMoviePos(int64_t t)
{
    if (parentItem != nullptr) {
        const int64_t s0 = parentItem->GetMoviePos() - parentItem->GetMediaPos();
        const int64_t s1 = s0 + parentItem->fileDur.load();
        if (t > s1 || t + GetMediaDur() < s0)
            return QMA_ERR_FAILED;
        offsetPos += t - GetMoviePos();
    }
    const bool hold = keySyncHeld();
    if (!hold && rangeChanged && !HasMediaPos()) {
        rangeChanged = false;
        const int64_t delta = std::max<int64_t>(t, 0) - cutPos;
        cutPos = -1;
        MoveKeyParamPos(delta);
    }
    moviePos = t < 0 ? 0 : t;
    if (!hold)
        cutPos = moviePos.load();
    return 0;
}

int CItemBase::SetMoviePosBarely(int64_t t)
{
    moviePos = t < 0 ? 0 : t;
    cutPos = moviePos.load();
    return 0;
}

int CItemBase::GetMovieRectIn(RECTF* out)
{
    if (out == nullptr)
        return QMA_ERR_POINTER;
    if (parentItem == nullptr) {
        *out = rectMovie;
        return 0;
    }
    const RECTF p = parentItem->rectMovie;
    const float pw = p.right - p.left, ph = p.bottom - p.top;
    out->left = p.left + pw * rectMovie.left;
    out->top = p.top + ph * rectMovie.top;
    out->right = out->left + pw * (rectMovie.right - rectMovie.left);
    out->bottom = out->top + ph * (rectMovie.bottom - rectMovie.top);
    return 0;
}

void CItemBase::fillVertexPos()
{
    const RECTF r = rectMovie;
    framePoints[0][0] = 2 * r.left - 1, framePoints[0][1] = 2 * r.top - 1;
    framePoints[1][0] = 2 * r.right - 1, framePoints[1][1] = 2 * r.top - 1;
    framePoints[2][0] = 2 * r.right - 1, framePoints[2][1] = 2 * r.bottom - 1;
    framePoints[3][0] = 2 * r.left - 1, framePoints[3][1] = 2 * r.bottom - 1;
    framePoints[4][0] = r.left + r.right - 1;
    framePoints[4][1] = static_cast<float>(2.0 * r.bottom - 1 + 0.1);
    framePoints[5][0] = 0, framePoints[5][1] = 0;
}

void CItemBase::fillMovieRectPos(int64_t t)
{
    FillVtxPos(t);
    FillVtxScl(t);
    const float cx = 0.5f + position.x * 0.5f, cy = 0.5f + position.y * 0.5f;
    const float w = rectMovie.right - rectMovie.left, h = rectMovie.bottom - rectMovie.top;
    rectMovie = RECTF{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

void CItemBase::fillMovieRectScl(int64_t t)
{
    FillVtxPos(t);
    FillVtxScl(t);
    const float cx = 0.5f + position.x * 0.5f, cy = 0.5f + position.y * 0.5f;
    const float s = scale.x;
    rectMovie = RECTF{cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2};
}

void CItemBase::updateVertex()
{
    IItemHost* h = host();
    if (parentItem == nullptr || (h != nullptr && !h->VertexUpdate()))
        return;
    float m[16];
    memcpy(m, parentItem->transformMatrix, sizeof(m));
    const float w = parentItem->rectVideo.right - parentItem->rectVideo.left;
    const float hh = parentItem->rectVideo.bottom - parentItem->rectVideo.top;
    if ((w < 1 || hh < 1) && w > 0 && hh > 0) {
        for (int i = 0; i < 4; ++i)
            m[i] /= w, m[4 + i] /= hh;
    }
    for (auto& p : framePoints) {
        const float x = p[0], y = p[1];
        p[0] = m[0] * x + m[4] * y + m[12];
        p[1] = m[1] * x + m[5] * y + m[13];
    }
}

void CItemBase::resetVertexParam()
{
    position = {0, 0};
    scale = {1, 1};
    fitScale = {1, 1};
    rectMovie = rectVideo = cropRect = RECTF{0, 0, 1, 1};
    angle = 0;
    const float pts[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 1.1f}, {0, 0}};
    memcpy(framePoints, pts, sizeof(pts));
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    memcpy(cornerPoints, corners, sizeof(corners));
    memcpy(transformMatrix, kIdentity, sizeof(transformMatrix));
}

void CItemBase::resetPropParam()
{
    angle = flipX = flipY = 0;
    resetVertexParam();
    emptyKeyList();
    if (maskItem)
        releaseSubItem(maskItem);
    if (cutoutItem)
        releaseSubItem(cutoutItem);
    maskItem = nullptr;
    cutoutItem = nullptr;
}

int CItemBase::fillItemRender()
{
    IItemHost* h = host();
    if (h == nullptr || !h->IsOwnerThread())
        return QMA_ERR_STATUS;
    CBaseInst* inst = GetBaseInst();
    qmaVideoData vd{};
    vd.nWidth = inst ? inst->m_nMovieWidth : 0;
    vd.nHeight = inst ? inst->m_nMovieHeight : 0;
    vd.llTime = GetMoviePos();
    vd.fSrcLeft = vd.fSrcTop = vd.fDrwLeft = vd.fDrwTop = 0;
    vd.fSrcRight = vd.fSrcBottom = vd.fDrwRight = vd.fDrwBottom = 1;
    vd.nPosX = vd.nPosY = 0;
    vd.nPosW = vd.nWidth, vd.nPosH = vd.nHeight;
    h->RendItem(this, &vd);
    return 0;
}

int CItemBase::updateKeyPos(int id, int64_t t, void* data)
{
    if (data == nullptr)
        return 0;
    const int64_t oldSrc = static_cast<const int64_t*>(data)[1];
    const int64_t keyTime = GetMovieTime(t) - GetMoviePos() + GetMediaPos();
    auto retime = [&](auto* list) {
        auto keys = list->Copy();
        for (auto& k : keys)
            if (k.srcTime == oldSrc) {
                k.srcTime = t;
                k.time = keyTime;
                break;
            }
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        list->Set(std::move(keys));
    };
    if (id == QMA_IPARAM_KEY_ANGLE)
        retime(&angleKeys);
    else if (id == QMA_IPARAM_KEY_ALPHA)
        retime(&alphaKeys);
    else if (id == QMA_IPARAM_KEY_VALUE)
        retime(&valueKeys);
    else if (id == QMA_IPARAM_KEY_SCALE)
        retime(&scaleKeys);
    else if (id == QMA_IPARAM_KEY_POSITION)
        retime(&positionKeys);
    else if (id >= QMA_IPARAM_KEY_COLOR_TEMP && id <= QMA_IPARAM_KEY_COLOR_VIGNETTE)
        retime(&colorKeys[id - QMA_IPARAM_KEY_COLOR_TEMP]);
    else if (id == QMA_IPARAM_KEY_VOLUME)
        retime(&volumeKeys);
    return 0;
}

// ---- media parameters ----

int CItemBase::SetParam(int id, int v, int64_t time, void* data)
{
    IItemHost* h = host();
    if ((id == QMA_IPARAM_SPEED || id == QMA_IPARAM_UPEND || id == QMA_IPARAM_SPEED_CURVE) && ownerTrack != nullptr &&
        h != nullptr)
        h->OnItemChanged(ownerTrack, this);
    int result;
    bool durations;
    {
        std::lock_guard<std::recursive_mutex> lock(propLock);
        ++m_paramDepth;
        result = SetParamLocked(id, v, time, data);
        --m_paramDepth;
        durations = m_durationsDirty && m_paramDepth == 0;
        if (durations)
            m_durationsDirty = false;
    }
    if (h != nullptr) {
        if (durations)
            h->DurationsChanged();
        if (id == QMA_IPARAM_MOVIE_POS && ownerTrack != nullptr)
            h->OnItemMoved(ownerTrack, this);
    }
    return result;
}

int CItemBase::GetParam(int id, int* v, int64_t* time, void* data)
{
    std::lock_guard<std::recursive_mutex> lock(propLock);
    return GetParamLocked(id, v, time, data);
}

int CItemBase::SetParamLocked(int id, int v, int64_t time, void* data)
{
    auto keyed = [&](ValueKeys* list, int* property) -> int {
        if (list->Empty()) {
            *property = v;
            return 0;
        }
        return SetKeyValue(v, time, list, property);
    };
    switch (id) {
    case QMA_IPARAM_VIDEO_RECT:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        rectVideo = *static_cast<RECTF*>(data);
        if (!videoRectKeys.Empty())
            SetKeyRectf(1, time, &rectVideo, &videoRectKeys);
        return 0;
    case QMA_IPARAM_POSITION: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        const float* p = static_cast<float*>(data);
        position = {p[0] - anchor.x, p[1] + anchor.y};
        if (!positionKeys.Empty())
            SetKeyPoint(1, time, &position.x, &positionKeys);
        fillVertexPos();
        return 0;
    }
    case QMA_IPARAM_SCALE: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        const float* p = static_cast<float*>(data);
        scale = {clampScale(p[0]), clampScale(p[1])};
        if (!scaleKeys.Empty())
            SetKeyPoint(1, time, &scale.x, &scaleKeys);
        return 0;
    }
    case QMA_IPARAM_CONTENT_RATIO: return QMA_ERR_FAILED;
    case QMA_IPARAM_ROTATION: return keyed(&angleKeys, &angle);
    case QMA_IPARAM_OPACITY: return keyed(&alphaKeys, &alpha);
    case QMA_IPARAM_VALUE: return keyed(&valueKeys, &value);
    case QMA_IPARAM_FILTER_INTENSITY:
    case QMA_IPARAM_EFFECT_INTENSITY:
        // A filter's or an effect's strength in percent is the item's value.
        if (v < 0 || v > 100)
            return QMA_ERR_FAILED;
        return keyed(&valueKeys, &value);
    case QMA_IPARAM_SPEED:
    case QMA_IPARAM_UPEND:
    case QMA_IPARAM_SPEED_CURVE: return CItemSpeed::SetParam(id, v, time, data);
    case QMA_IPARAM_ANCHOR: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        const float* p = static_cast<float*>(data);
        return SetAnchor(p[0], p[1]);
    }
    case QMA_IPARAM_RESET_PROP: resetPropParam(); return 0;
    case QMA_IPARAM_PREV_ITEM:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        itemPrev = static_cast<CItemSpeed*>(data);
        return 0;
    case QMA_IPARAM_NEXT_ITEM:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        itemNext = static_cast<CItemSpeed*>(data);
        return 0;
    case QMA_IPARAM_VOLUME: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        const float f = *static_cast<float*>(data);
        if (volumeKeys.Empty()) {
            volume = f;
            return 0;
        }
        float p[2] = {f, 0};
        return SetKeyPoint(1, time, p, &volumeKeys);
    }
    case QMA_IPARAM_KEY_VIDEO_RECT: return SetKeyRectf(v, time, &rectVideo, &videoRectKeys);
    case QMA_IPARAM_KEY_ANGLE: return SetKeyValue(v, time, &angleKeys, &angle);
    case QMA_IPARAM_KEY_ALPHA: return SetKeyValue(v, time, &alphaKeys, &alpha);
    case QMA_IPARAM_KEY_VALUE: return SetKeyValue(v, time, &valueKeys, &value);
    case QMA_IPARAM_KEY_SCALE:
        if (data) {
            const float* p = static_cast<float*>(data);
            scale = {p[0], p[1]};
        }
        return SetKeyPoint(v, time, &scale.x, &scaleKeys);
    case QMA_IPARAM_KEY_POSITION:
        if (data) {
            const float* p = static_cast<float*>(data);
            position = {p[0] - anchor.x, p[1] + anchor.y};
        }
        return SetKeyPoint(v, time, &position.x, &positionKeys);
    case QMA_IPARAM_KEY_VOLUME: {
        float p[2] = {data ? *static_cast<float*>(data) : volume, 0};
        const bool last = v == kKeyRemove && volumeKeys.Size() == 1;
        const int r = SetKeyPoint(v, time, p, &volumeKeys);
        if (r == 0 && last)
            volume = p[0];
        return r;
    }
    case QMA_IPARAM_KEY_RETIME: return updateKeyPos(v, time, data);
    case QMA_IPARAM_MEDIA_POS: return SetMediaPos(time);
    case QMA_IPARAM_MEDIA_END: {
        const int r = SetMediaEnd(time);
        durationsChanged();
        return r;
    }
    case QMA_IPARAM_MOVIE_POS: SetMoviePos(time); return 0;
    default: break;
    }
    if (id >= QMA_IPARAM_COLOR_TEMP && id <= QMA_IPARAM_COLOR_VIGNETTE) {
        if (colorProp == nullptr)
            return QMA_ERR_STATUS;
        // Colour value k (0 temperature ... 8 vignette) is values[k + 1] of the record.
        const int k = id - QMA_IPARAM_COLOR_TEMP;
        return keyed(&colorKeys[k], &colorProp->values[k + 1]);
    }
    if (id >= QMA_IPARAM_KEY_COLOR_TEMP && id <= QMA_IPARAM_KEY_COLOR_VIGNETTE) {
        if (colorProp == nullptr)
            return QMA_ERR_STATUS;
        const int k = id - QMA_IPARAM_KEY_COLOR_TEMP;
        return SetKeyValue(v, time, &colorKeys[k], &colorProp->values[k + 1]);
    }
    return CItemSpeed::SetParam(id, v, time, data);
}

int CItemBase::GetParamLocked(int id, int* v, int64_t* time, void* data)
{
    switch (id) {
    case QMA_IPARAM_VIDEO_RECT:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        *static_cast<RECTF*>(data) = rectVideo;
        if (time)
            GetKeyRectf(*time, static_cast<RECTF*>(data), nullptr, &videoRectKeys);
        return 0;
    case QMA_IPARAM_CORNERS: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        // Without a count the six outline points; a count copies at most the
        // 28 floats the outline holds.
        size_t n = 12;
        if (time) {
            const uint32_t count = static_cast<uint32_t>(*time);
            n = count >= 129 ? 12 : std::min<size_t>(count, 28);
        }
        memcpy(data, framePoints, n * sizeof(float));
        return 0;
    }
    case QMA_IPARAM_POSITION: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        float* p = static_cast<float*>(data);
        p[0] = position.x, p[1] = position.y;
        if (time)
            GetKeyPoint(*time, p, nullptr, &positionKeys);
        p[0] += anchor.x;
        p[1] -= anchor.y;
        return 0;
    }
    case QMA_IPARAM_SCALE: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        float* p = static_cast<float*>(data);
        p[0] = scale.x, p[1] = scale.y;
        if (time)
            GetKeyPoint(*time, p, nullptr, &scaleKeys);
        return 0;
    }
    case QMA_IPARAM_CONTENT_RATIO:
        if (data)
            memcpy(data, &contentRatio, sizeof(contentRatio));
        return QMA_ERR_FAILED;
    case QMA_IPARAM_TRANSFORM:
        if (data)
            memcpy(data, transformMatrix, sizeof(transformMatrix));
        return 0;
    case QMA_IPARAM_FIT_SCALE:
        if (data)
            memcpy(data, &fitScale, sizeof(fitScale));
        return 0;
    case QMA_IPARAM_UNCROPPED:
        if (data)
            memcpy(data, cornerPoints, sizeof(cornerPoints));
        return 0;
    case QMA_IPARAM_ROTATION:
        if (v && time)
            *v = getKeyValue(&angleKeys, *time, angle);
        return 0;
    case QMA_IPARAM_OPACITY:
        if (v && time)
            *v = getKeyValue(&alphaKeys, *time, alpha);
        return 0;
    case QMA_IPARAM_VALUE:
        if (v && time)
            *v = getKeyValue(&valueKeys, *time, value);
        return 0;
    case QMA_IPARAM_FILTER_INTENSITY:
    case QMA_IPARAM_EFFECT_INTENSITY:
        if (v == nullptr)
            return QMA_ERR_POINTER;
        *v = time ? getKeyValue(&valueKeys, *time, value) : value;
        return 0;
    case QMA_IPARAM_ANCHOR:
        if (data)
            memcpy(data, &anchor, sizeof(anchor));
        return 0;
    case QMA_IPARAM_PREV_ITEM:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        *static_cast<CItemSpeed**>(data) = itemPrev;
        return 0;
    case QMA_IPARAM_NEXT_ITEM:
        if (data == nullptr)
            return QMA_ERR_POINTER;
        *static_cast<CItemSpeed**>(data) = itemNext;
        return 0;
    case QMA_IPARAM_VOLUME: {
        if (data == nullptr)
            return QMA_ERR_POINTER;
        float* f = static_cast<float*>(data);
        *f = volume;
        if (time) {
            float p[2] = {volume, 0};
            if (getKeyPoint(&volumeKeys, *time, p) == 0)
                *f = p[0];
        }
        return 0;
    }
    case QMA_IPARAM_KEY_VIDEO_RECT:
        GetKeyRectf(time ? *time : 0, nullptr, static_cast<void**>(data), &videoRectKeys);
        return QMA_ERR_POINTER;
    case QMA_IPARAM_KEY_ANGLE: return GetKeyValue(v, time, static_cast<void**>(data), &angleKeys);
    case QMA_IPARAM_KEY_ALPHA: return GetKeyValue(v, time, static_cast<void**>(data), &alphaKeys);
    case QMA_IPARAM_KEY_VALUE: return GetKeyValue(v, time, static_cast<void**>(data), &valueKeys);
    case QMA_IPARAM_KEY_SCALE:
        GetKeyPoint(time ? *time : 0, nullptr, static_cast<void**>(data), &scaleKeys);
        return QMA_ERR_POINTER;
    case QMA_IPARAM_KEY_POSITION:
        GetKeyPoint(time ? *time : 0, nullptr, static_cast<void**>(data), &positionKeys);
        return QMA_ERR_POINTER;
    case QMA_IPARAM_KEY_VOLUME:
        if (data)
            *static_cast<void**>(data) = &volumeKeys;
        return 0;
    default: break;
    }
    if (id >= QMA_IPARAM_COLOR_TEMP && id <= QMA_IPARAM_COLOR_VIGNETTE) {
        const int k = id - QMA_IPARAM_COLOR_TEMP;
        if (v && time && colorProp)
            *v = getKeyValue(&colorKeys[k], *time, colorProp->values[k + 1]);
        return 0;
    }
    if (id >= QMA_IPARAM_KEY_COLOR_TEMP && id <= QMA_IPARAM_KEY_COLOR_VIGNETTE)
        return GetKeyValue(v, time, static_cast<void**>(data), &colorKeys[id - QMA_IPARAM_KEY_COLOR_TEMP]);
    return CItemSpeed::GetParam(id, v, time, data);
}
