#include "movie/CItemProp.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/CBaseInst.h"
#include "movie/ItemHost.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

namespace {

// What the key algorithms need to know of each record kind.
template <class K>
struct KeyTraits;

template <>
struct KeyTraits<qmaKeyValue> {
    using Value = int;
    static Value get(const qmaKeyValue& k) { return k.value; }
    static void set(qmaKeyValue& k, const Value& v) { k.value = v; }
    static qmaKeyValue make(int64_t t, int64_t s, const Value& v) { return qmaKeyValue{t, s, v}; }
    // Integer interpolation at source time s between k and n (truncating).
    static Value between(const qmaKeyValue& k, const qmaKeyValue& n, int64_t s)
    {
        const int64_t span = n.srcTime - k.srcTime;
        if (span == 0)
            return k.value;
        return static_cast<int>(k.value + (s - k.srcTime) * (static_cast<int64_t>(n.value) - k.value) / span);
    }
};

float lerp(float a, float b, float f) { return a + (b - a) * f; }

template <>
struct KeyTraits<qmaKeyPoint> {
    struct Value {
        float x, y;
    };
    static Value get(const qmaKeyPoint& k) { return Value{k.x, k.y}; }
    static void set(qmaKeyPoint& k, const Value& v) { k.x = v.x, k.y = v.y; }
    static qmaKeyPoint make(int64_t t, int64_t s, const Value& v) { return qmaKeyPoint{t, s, v.x, v.y}; }
    static Value mix(const qmaKeyPoint& k, const qmaKeyPoint& n, float f)
    {
        return Value{lerp(k.x, n.x, f), lerp(k.y, n.y, f)};
    }
    static Value between(const qmaKeyPoint& k, const qmaKeyPoint& n, int64_t s)
    {
        const int64_t span = n.srcTime - k.srcTime;
        return span == 0 ? get(k) : mix(k, n, float(s - k.srcTime) / float(span));
    }
};

template <>
struct KeyTraits<qmaKeyRectf> {
    using Value = RECTF;
    static Value get(const qmaKeyRectf& k) { return k.rect; }
    static void set(qmaKeyRectf& k, const Value& v) { k.rect = v; }
    static qmaKeyRectf make(int64_t t, int64_t s, const Value& v) { return qmaKeyRectf{t, s, v}; }
    static Value mix(const qmaKeyRectf& k, const qmaKeyRectf& n, float f)
    {
        return RECTF{lerp(k.rect.left, n.rect.left, f), lerp(k.rect.top, n.rect.top, f),
                     lerp(k.rect.right, n.rect.right, f), lerp(k.rect.bottom, n.rect.bottom, f)};
    }
    static Value between(const qmaKeyRectf& k, const qmaKeyRectf& n, int64_t s)
    {
        const int64_t span = n.srcTime - k.srcTime;
        return span == 0 ? get(k) : mix(k, n, float(s - k.srcTime) / float(span));
    }
};

char* copyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = strlen(text);
    char* out = new char[n + 1];
    memcpy(out, text, n + 1);
    return out;
}

}  // namespace

CItemProp::CItemProp(CBaseInst* inst) : CBaseObject(inst)
{
    SetObjectName("CItemProp");
    ResetParam();
    rectMovie = rectVideo = cropRect = RECTF{0, 0, 1, 1};
    fileDur = 0x7fffffff;
    mediaDur = 0x7fffffff;
    mediaEnd = 33;
    drawDirect = true;
    isPicture = false;
    itemAnmt = 0;
    selected = false;

    uint32_t id = static_cast<uint32_t>(static_cast<int64_t>(time(nullptr)) + qmaGetSysTime());
    if (IItemHost* h = host())
        while (h->IsItemIdUsed(id))
            ++id;
    itemID = id;

    ValueKeys* lists[12] = {&alphaKeys, &angleKeys, &valueKeys};
    for (int i = 0; i < 9; ++i)
        lists[3 + i] = &colorKeys[i];
    memcpy(valueKeyLists, lists, sizeof(lists));
}

CItemProp::~CItemProp()
{
    freeSubText();
    freeListSpdTime();
    delete[] filePath;
    delete[] srcFileName;
    delete[] upendFileName;
}

IItemHost* CItemProp::host() { return qmaItemHostOf(GetBaseInst()); }

bool CItemProp::keySyncHeld()
{
    IItemHost* h = host();
    return h != nullptr && h->KeySyncHold();
}

void CItemProp::ResetParam()
{
    itemType = 0;
    audioDetached = 0;
    itemName[0] = 0;
    filePath = srcFileName = upendFileName = nullptr;
    fileSize = 0;
    fileDur = 0;
    videoWidth = videoHeight = 0;
    frameTime = 0;
    rotateAngle = 0;
    videoRatio[0] = videoRatio[1] = 1;
    mediaPos = 0, mediaEnd = 0, mediaDur = 0, offsetPos = 0, moviePos = 0;
    position = {0, 0};
    scale = fitScale = contentRatio = {1, 1};
    anchor = {0, 0};
    rectMovie = RECTF{0, 0, 1, 1};
    rectVideo = RECTF{0, 0, 0, 0};
    cropRect.right = cropRect.bottom = 1;
    angle = flipX = flipY = 0;
    alpha = 100;
    speed = 1.0;
    upend = 0;
    value = 100;
    mute = 0;
    volume = 0;
    fadeIn = fadeOut = repeat = 0;
    colorProp = nullptr;
    faceProp = nullptr;
    for (auto& r : classRecords)
        r = nullptr;
}

const char* CItemProp::GetSrcFileName() { return upend > 0 ? upendFileName : srcFileName; }

bool CItemProp::HasMediaPos()
{
    if (isPicture)
        return false;
    return itemType == QMA_ITEM_VIDEO || itemType == QMA_ITEM_AUDIO;
}

// ---- key setters ----

template <class K, class V>
int CItemProp::setKey(bool remove, int64_t t, const V& v, KeyList<K>* list, V* property)
{
    using T = KeyTraits<K>;
    if (list == nullptr)
        return QMA_ERR_POINTER;
    const int64_t rel = t - GetMoviePos();
    const int64_t base = GetMediaPos();
    const int64_t src = GetVideoTime(t);
    const int64_t keyTime = base + rel;
    const int64_t tol = keyTolerance();
    std::vector<K> keys = list->Copy();
    // The key nearest to the time within the tolerance: two keys may lie
    // closer than that (a split leaves one at its edge), and a removal at one
    // of them must not take the other.
    auto near = keys.end();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const int64_t d = it->time > keyTime ? it->time - keyTime : keyTime - it->time;
        if (d <= tol &&
            (near == keys.end() || d < (near->time > keyTime ? near->time - keyTime : keyTime - near->time)))
            near = it;
    }
    if (remove) {
        // A removal maps t as the setter does and never adds a key.
        if (near == keys.end())
            return QMA_ERR_POINTER;
        if (keys.size() == 1 && property != nullptr)
            *property = T::get(*near);
        keys.erase(near);
        list->Set(std::move(keys));
        return 0;
    }
    if (near != keys.end()) {
        T::set(*near, v);
    } else {
        keys.push_back(T::make(keyTime, src, v));
        std::sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
    }
    list->Set(std::move(keys));
    return 0;
}

int CItemProp::SetKeyValue(int v, int64_t t, ValueKeys* list, int* property)
{
    return setKey<qmaKeyValue, int>(v == kKeyRemove, t, v, list, property);
}

int CItemProp::SetKeyPoint(int mode, int64_t t, float* point, PointKeys* list)
{
    using V = KeyTraits<qmaKeyPoint>::Value;
    V v{0, 0};
    if (point)
        v = V{point[0], point[1]};
    V* property = point ? &v : nullptr;
    const int r = setKey<qmaKeyPoint, V>(mode == kKeyRemove, t, v, list, property);
    if (point)
        point[0] = v.x, point[1] = v.y;
    return r;
}

int CItemProp::SetKeyRectf(int mode, int64_t t, RECTF* rect, RectKeys* list)
{
    RECTF v = rect ? *rect : RECTF{0, 0, 1, 1};
    const int r = setKey<qmaKeyRectf, RECTF>(mode == kKeyRemove, t, v, list, rect ? &v : nullptr);
    if (rect)
        *rect = v;
    return r;
}

int CItemProp::GetKeyValue(int* v, int64_t* t, void** listOut, ValueKeys* list)
{
    if (listOut)
        *listOut = list;
    if (t && v)
        *v = getKeyValue(list, *t, *v);
    return 0;
}

int CItemProp::GetKeyPoint(int64_t t, float* point, void** listOut, PointKeys* list)
{
    if (listOut)
        *listOut = list;
    return getKeyPoint(list, t, point);
}

int CItemProp::GetKeyRectf(int64_t t, RECTF* rect, void** listOut, RectKeys* list)
{
    if (listOut)
        *listOut = list;
    return getKeyRectf(list, t, rect);
}

// ---- interpolation ----

int CItemProp::getKeyValue(const ValueKeys* list, int64_t t, int def)
{
    if (list == nullptr || t < GetMoviePos())
        return def;
    const auto keys = list->Get();
    if (keys->empty())
        return def;
    if (keys->size() == 1)
        return keys->front().value;
    const int64_t m = GetMediaPos() + (t - GetMoviePos());
    if (m <= keys->front().time)
        return keys->front().value;
    for (size_t i = 0; i + 1 < keys->size(); ++i) {
        const auto& k = (*keys)[i];
        const auto& n = (*keys)[i + 1];
        if (k.time <= m && m < n.time)
            return static_cast<int>(k.value +
                                    (m - k.time) * (static_cast<int64_t>(n.value) - k.value) / (n.time - k.time));
    }
    return keys->back().value;
}

float CItemProp::getKeyValueFloat(const ValueKeys* list, int64_t t, int def)
{
    if (list == nullptr || t < GetMoviePos())
        return float(def);
    const auto keys = list->Get();
    if (keys->empty())
        return float(def);
    if (keys->size() == 1)
        return float(keys->front().value);
    const int64_t m = GetMediaPos() + (t - GetMoviePos());
    if (m <= keys->front().time)
        return float(keys->front().value);
    for (size_t i = 0; i + 1 < keys->size(); ++i) {
        const auto& k = (*keys)[i];
        const auto& n = (*keys)[i + 1];
        if (k.time <= m && m < n.time)
            return float((m - k.time) * (static_cast<int64_t>(n.value) - k.value)) / float(n.time - k.time) +
                   float(k.value);
    }
    return float(keys->back().value);
}

namespace {
template <class K, class Out>
int interpolate(CItemProp* item, const KeyList<K>* list, int64_t t, Out* out)
{
    using T = KeyTraits<K>;
    if (list == nullptr || out == nullptr)
        return QMA_ERR_POINTER;
    const auto keys = list->Get();
    if (t < item->GetMoviePos() || t > item->GetMovieEnd() || keys->empty())
        return QMA_ERR_STATUS;
    const int64_t m = item->GetMediaPos() + (t - item->GetMoviePos());
    if (keys->size() == 1 || m <= keys->front().time) {
        *out = T::get(keys->front());
        return 0;
    }
    for (size_t i = 0; i + 1 < keys->size(); ++i) {
        const auto& k = (*keys)[i];
        const auto& n = (*keys)[i + 1];
        if (k.time <= m && m < n.time) {
            *out = T::mix(k, n, float(m - k.time) / float(n.time - k.time));
            return 0;
        }
    }
    *out = T::get(keys->back());
    return 0;
}
}  // namespace

int CItemProp::getKeyPoint(const PointKeys* list, int64_t t, float* out)
{
    if (out == nullptr)
        return QMA_ERR_POINTER;
    KeyTraits<qmaKeyPoint>::Value v{out[0], out[1]};
    const int r = interpolate(this, list, t, &v);
    if (r == 0)
        out[0] = v.x, out[1] = v.y;
    return r;
}

int CItemProp::getKeyRectf(const RectKeys* list, int64_t t, RECTF* out) { return interpolate(this, list, t, out); }

float CItemProp::GetAngle(int64_t t) { return getKeyValueFloat(&angleKeys, t, angle); }
int CItemProp::GetAlpha(int64_t t) { return getKeyValue(&alphaKeys, t, alpha); }
int CItemProp::GetValue(int64_t t) { return getKeyValue(&valueKeys, t, value); }
int CItemProp::FillVtxPos(int64_t t) { return getKeyPoint(&positionKeys, t, &position.x); }

int CItemProp::FillVtxScl(int64_t t)
{
    getKeyPoint(&scaleKeys, t, &scale.x);
    if (itemType != QMA_ITEM_VIDEO && itemType != QMA_ITEM_IMAGE && itemType != QMA_ITEM_CAPTION && itemType != 100)
        scale.y = scale.x;
    return 0;
}

int CItemProp::FillVideoRect(int64_t t) { return getKeyRectf(&videoRectKeys, t, &rectVideo); }

int CItemProp::FillPropColor(int64_t t)
{
    if (colorProp == nullptr)
        return 0;
    bool any = false;
    for (int i = 1; i <= 9; ++i) {
        colorProp->values[i] = getKeyValue(&colorKeys[i - 1], t, colorProp->values[i]);
        any = any || colorProp->values[i] != 0;
    }
    return any ? 0 : QMA_ERR_STATUS;
}

// ---- synchronising keys with the item's window ----

template <class K, class V>
void CItemProp::syncKeys(KeyList<K>* list, V* property)
{
    using T = KeyTraits<K>;
    std::vector<K> keys = list->Copy();
    if (keys.empty())
        return;
    const int64_t lo = GetVideoTime(GetMoviePos());
    const int64_t hi = GetVideoTime(GetMoviePos() + GetMediaEnd() - GetMediaPos());
    if (keys.front().srcTime > hi) {
        if (property)
            *property = T::get(keys.front());
        list->Clear();
        return;
    }
    if (keys.back().srcTime < lo) {
        if (property)
            *property = T::get(keys.back());
        list->Clear();
        return;
    }
    size_t i = 0;
    while (i < keys.size()) {
        K& k = keys[i];
        const bool hasNext = i + 1 < keys.size();
        if (k.srcTime < lo) {
            if (hasNext && lo < keys[i + 1].srcTime && keys[i + 1].srcTime <= hi) {
                T::set(k, T::between(k, keys[i + 1], lo));
                k.srcTime = lo;
                k.time = GetSpdTime(lo);
                ++i;
            } else {
                keys.erase(keys.begin() + i);
            }
        } else if (k.srcTime <= hi) {
            if (hasNext && keys[i + 1].srcTime > hi) {
                K& n = keys[i + 1];
                T::set(n, T::between(k, n, hi));
                n.srcTime = hi;
                n.time = GetSpdTime(hi);
                k.time = GetSpdTime(k.srcTime);
                i += 2;
            } else {
                k.time = GetSpdTime(k.srcTime);
                ++i;
            }
        } else {
            keys.erase(keys.begin() + i);
        }
    }
    list->Set(std::move(keys));
}

void CItemProp::syncKeyValue(ValueKeys* list, int* property) { syncKeys<qmaKeyValue, int>(list, property); }

void CItemProp::syncKeyPoint(PointKeys* list, float* property)
{
    KeyTraits<qmaKeyPoint>::Value v{0, 0};
    if (property)
        v = {property[0], property[1]};
    syncKeys<qmaKeyPoint>(list, property ? &v : nullptr);
    if (property)
        property[0] = v.x, property[1] = v.y;
}

void CItemProp::syncKeyRectf(RectKeys* list, RECTF* property) { syncKeys<qmaKeyRectf, RECTF>(list, property); }

int CItemProp::SyncKeyParamPos()
{
    syncKeyRectf(&videoRectKeys, nullptr);
    syncKeyPoint(&scaleKeys, &scale.x);
    syncKeyPoint(&positionKeys, &position.x);
    float vol[2] = {volume, 0};
    syncKeyPoint(&volumeKeys, vol);
    volume = vol[0];
    syncKeyValue(&alphaKeys, &alpha);
    syncKeyValue(&angleKeys, &angle);
    syncKeyValue(&valueKeys, &value);
    for (int i = 0; i < 9; ++i)
        syncKeyValue(&colorKeys[i], colorProp ? &colorProp->values[i + 1] : nullptr);
    return 0;
}

int CItemProp::MoveKeyParamPos(int64_t delta)
{
    if (delta != 0) {
        auto shift = [delta](auto* list) {
            auto keys = list->Copy();
            for (auto& k : keys)
                k.time -= delta, k.srcTime -= delta;
            list->Set(std::move(keys));
        };
        shift(&videoRectKeys);
        shift(&scaleKeys);
        shift(&positionKeys);
        for (ValueKeys* l : valueKeyLists)
            shift(l);
    }
    SyncKeyParamPos();
    return 0;
}

void CItemProp::emptyKeyList()
{
    videoRectKeys.Clear();
    alphaKeys.Clear();
    angleKeys.Clear();
    valueKeys.Clear();
    scaleKeys.Clear();
    positionKeys.Clear();
    for (auto& l : colorKeys)
        l.Clear();
}

void CItemProp::freeSubText()
{
    // Caption lines belong to the caption items, which release them first.
    subTextList.RemoveAll();
}

void CItemProp::freeListSpdTime() {}

// ---- plain accessors ----

int CItemProp::SetMovieRect(const RECTF* r)
{
    if (r)
        rectMovie = *r;
    return 0;
}
int CItemProp::SetVideoRect(const RECTF* r)
{
    if (r)
        rectVideo = *r;
    return 0;
}
int CItemProp::SetCropRect(const RECTF* r)
{
    if (r == nullptr)
        return QMA_ERR_POINTER;
    cropRect = *r;
    return SetAnchor((r->left + r->right - 1) * fitScale.x, (r->top + r->bottom - 1) * fitScale.y);
}
int CItemProp::SetAnchor(float x, float y)
{
    anchor = {x, y};
    return 0;
}
int CItemProp::SetVideoSize(int w, int h)
{
    if (w > 0 && h > 0)
        videoWidth = w, videoHeight = h;
    return 0;
}
int CItemProp::SetVideoRatio(int num, int den)
{
    if (num > 0 && den > 0)
        videoRatio[0] = num, videoRatio[1] = den;
    return 0;
}
int CItemProp::GetMovieRect(RECTF* r)
{
    if (r)
        *r = rectMovie;
    return 0;
}
int CItemProp::GetVideoRect(RECTF* r)
{
    if (r)
        *r = rectVideo;
    return 0;
}
int CItemProp::GetCropRect(RECTF* r)
{
    if (r)
        *r = cropRect;
    return 0;
}
int CItemProp::SetSelect(bool s)
{
    selected = s;
    return 0;
}
static bool isFull(const RECTF& r) { return r.left == 0 && r.top == 0 && r.right == 1 && r.bottom == 1; }
bool CItemProp::MovieResized() { return !isFull(rectMovie); }
bool CItemProp::VideoResized() { return !isFull(rectVideo); }
int CItemProp::GetVideoWidth() { return int(videoWidth * (rectVideo.right - rectVideo.left)); }
int CItemProp::GetVideoHeigh() { return int(videoHeight * (rectVideo.bottom - rectVideo.top)); }
int CItemProp::GetMovieWidth()
{
    CBaseInst* inst = GetBaseInst();
    return inst ? int(inst->m_nMovieWidth * (rectMovie.right - rectMovie.left)) : 0;
}
int CItemProp::GetMovieHeigh()
{
    CBaseInst* inst = GetBaseInst();
    return inst ? int(inst->m_nMovieHeight * (rectMovie.bottom - rectMovie.top)) : 0;
}

int CItemProp::SetMoviePos(int64_t t)
{
    moviePos = t < 0 ? 0 : t;
    return 0;
}
int CItemProp::SetMediaPos(int64_t t)
{
    mediaPos = t < 0 ? 0 : t;
    if (!keySyncHeld())
        SyncKeyParamPos();
    return 0;
}
int CItemProp::SetMediaEnd(int64_t t)
{
    mediaEnd = std::min<int64_t>(t, mediaDur.load());
    if (!keySyncHeld())
        SyncKeyParamPos();
    return 0;
}
int CItemProp::GetMediaDur() { return static_cast<int>(mediaEnd.load() - mediaPos.load()); }

// ---- copying and parameters ----

int CItemProp::CloneData(CItemProp* o)
{
    if (o == nullptr)
        return QMA_ERR_POINTER;
    itemType = o->itemType;
    isPicture = o->isPicture.load();
    fileSize = o->fileSize;
    fileDur = o->fileDur.load();
    videoWidth = o->videoWidth, videoHeight = o->videoHeight;
    sampleRate = o->sampleRate, channels = o->channels;
    frameTime = o->frameTime.load();
    rotateAngle = o->rotateAngle;
    videoRatio[0] = o->videoRatio[0], videoRatio[1] = o->videoRatio[1];
    if (o != this && o->upendFileName) {
        delete[] upendFileName;
        upendFileName = copyText(o->upendFileName);
    }
    offsetPos = o->offsetPos;
    moviePos = o->moviePos.load();
    mediaPos = o->mediaPos.load();
    mediaEnd = o->mediaEnd.load();
    mediaDur = o->mediaDur.load();
    audioDetached = o->audioDetached;
    position = o->position, scale = o->scale, fitScale = o->fitScale;
    contentRatio = o->contentRatio, anchor = o->anchor;
    rectMovie = o->rectMovie, rectVideo = o->rectVideo, cropRect = o->cropRect;
    angle = o->angle, flipX = o->flipX, flipY = o->flipY, alpha = o->alpha;
    speed = o->speed.load();
    upend = o->upend.load();
    value = o->value, mute = o->mute, volume = o->volume;
    fadeIn = o->fadeIn, fadeOut = o->fadeOut, repeat = o->repeat;
    if (o != this) {
        videoRectKeys.Set(o->videoRectKeys.Copy());
        alphaKeys.Set(o->alphaKeys.Copy());
        angleKeys.Set(o->angleKeys.Copy());
        valueKeys.Set(o->valueKeys.Copy());
        scaleKeys.Set(o->scaleKeys.Copy());
        positionKeys.Set(o->positionKeys.Copy());
        volumeKeys.Set(o->volumeKeys.Copy());
        for (int i = 0; i < 9; ++i)
            colorKeys[i].Set(o->colorKeys[i].Copy());
    }
    if (colorProp && o->colorProp && o != this)
        *colorProp = *o->colorProp;
    if (faceProp && o->faceProp && o != this)
        memcpy(faceProp, o->faceProp, 5 * sizeof(int32_t));
    return 0;
}

int CItemProp::SetParam(int id, int v, int64_t, void*)
{
    if (id == QMA_IPARAM_UPEND)
        upend = v;
    return 0;
}

int CItemProp::GetParam(int id, int* v, int64_t*, void*)
{
    if (id == QMA_IPARAM_UPEND && v)
        *v = upend;
    return 0;
}
