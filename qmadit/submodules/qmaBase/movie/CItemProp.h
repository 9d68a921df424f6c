// Root of every timeline item: identity, source file, placement on the movie
// and in the media, the geometric and visual properties and the key frames
// that animate them.
//
// Threads: the editor's thread sets parameters; the canvas thread renders;
// the track decoder reads the timing (GetVideoTime, GetSpdTime, GetMediaPos,
// GetMediaEnd, GetMoviePos, GetMovieEnd). The timing fields are atomics and
// key lists are swapped copy-on-write (KeyList), so readers never see a list
// being changed.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "movie/ItemRecords.h"

class CBaseInst;
class IItemHost;

constexpr int kKeyRemove = 0x7fffffff;

struct ItemVec2 {
    float x, y;
};

class CItemProp : public CBaseObject {
public:
    explicit CItemProp(CBaseInst* inst);
    ~CItemProp() override;
    CItemProp(const CItemProp&) = delete;
    CItemProp& operator=(const CItemProp&) = delete;

    // Key setters: add, replace (within keyTolerance of the mapped media time)
    // or, with the value / mode kKeyRemove, remove the key at movie time t.
    virtual int SetKeyValue(int value, int64_t t, ValueKeys* list, int* property);
    virtual int GetKeyValue(int* value, int64_t* t, void** listOut, ValueKeys* list);
    virtual int SetKeyPoint(int mode, int64_t t, float* point, PointKeys* list);
    virtual int GetKeyPoint(int64_t t, float* point, void** listOut, PointKeys* list);
    virtual int SetKeyRectf(int mode, int64_t t, RECTF* rect, RectKeys* list);
    virtual int GetKeyRectf(int64_t t, RECTF* rect, void** listOut, RectKeys* list);
    virtual int CloneData(CItemProp* other);
    virtual void ResetParam();
    virtual const char* GetName() { return itemName; }
    virtual const char* GetSrcFileName();
    virtual int64_t GetVideoTime(int64_t t) { return t; }
    virtual int64_t GetSpdTime(int64_t t) { return t; }
    virtual bool HasMediaPos();
    virtual int MoveKeyParamPos(int64_t delta);
    virtual int SyncKeyParamPos();
    virtual int SetMovieRect(const RECTF* r);
    virtual int SetVideoRect(const RECTF* r);
    virtual int SetCropRect(const RECTF* r);
    virtual int SetAnchor(float x, float y);
    virtual int SetVideoSize(int w, int h);
    virtual int SetVideoRatio(int num, int den);
    virtual int GetMovieRect(RECTF* r);
    virtual int GetVideoRect(RECTF* r);
    virtual int GetCropRect(RECTF* r);
    virtual int SetSelect(bool s);
    virtual bool GetSelect() { return selected; }
    virtual bool MovieResized();
    virtual bool VideoResized();
    virtual int GetVideoWidth();
    virtual int GetVideoHeigh();
    virtual int GetMovieWidth();
    virtual int GetMovieHeigh();
    virtual int SetMoviePos(int64_t t);
    virtual int SetMediaPos(int64_t t);
    virtual int SetMediaEnd(int64_t t);
    virtual int GetMediaDur();
    virtual int64_t GetMediaPos() { return mediaPos.load(); }
    virtual int64_t GetMediaEnd() { return mediaEnd.load(); }
    virtual int64_t GetMoviePos() { return moviePos.load(); }
    virtual int64_t GetMovieEnd() { return GetMoviePos() + static_cast<int64_t>(GetMediaDur()); }
    virtual float GetAngle(int64_t t);
    virtual int GetAlpha(int64_t t);
    virtual int GetValue(int64_t t);
    virtual int FillVtxPos(int64_t t);
    virtual int FillVtxScl(int64_t t);
    virtual int FillVideoRect(int64_t t);
    virtual int FillPropColor(int64_t t);
    virtual int SetParam(int id, int value, int64_t time, void* data);
    virtual int GetParam(int id, int* value, int64_t* time, void* data);
    virtual int getKeyValue(const ValueKeys* list, int64_t t, int def);
    virtual int getKeyPoint(const PointKeys* list, int64_t t, float* out);
    virtual int getKeyRectf(const RectKeys* list, int64_t t, RECTF* out);
    virtual void syncKeyValue(ValueKeys* list, int* property);
    virtual void syncKeyPoint(PointKeys* list, float* property);
    virtual void syncKeyRectf(RectKeys* list, RECTF* property);
    virtual void freeSubText();
    virtual void freeListSpdTime();
    virtual void emptyKeyList();
    float getKeyValueFloat(const ValueKeys* list, int64_t t, int def);

    int keyTolerance() const { return frameTime.load() / 1000; }
    bool keySyncHeld();
    IItemHost* host();

    // ---- Fields ----
    int32_t itemType = 0;
    bool drawDirect = true;
    std::atomic<bool> isPicture{false};
    int32_t itemAnmt = 0;
    uint32_t itemID = 0;
    char kindLabel[32] = {0};
    char itemName[1024] = {0};
    char* filePath = nullptr;
    char* srcFileName = nullptr;
    char* upendFileName = nullptr;
    int64_t fileSize = 0;
    std::atomic<int64_t> fileDur{0x7fffffff};
    int32_t videoWidth = 0, videoHeight = 0;
    std::atomic<int32_t> frameTime{0};
    int32_t rotateAngle = 0;
    int32_t videoRatio[2] = {1, 1};
    int32_t sampleRate = 0, channels = 0;
    bool selected = false;
    std::atomic<int64_t> mediaPos{0};
    std::atomic<int64_t> mediaEnd{33};
    std::atomic<int64_t> mediaDur{0x7fffffff};
    int64_t offsetPos = 0;
    std::atomic<int64_t> moviePos{0};
    int32_t audioDetached = 0;
    ItemVec2 position{0, 0};
    ItemVec2 scale{1, 1};
    ItemVec2 fitScale{1, 1};
    ItemVec2 contentRatio{1, 1};
    ItemVec2 anchor{0, 0};
    RECTF rectMovie{0, 0, 1, 1};
    RECTF rectVideo{0, 0, 1, 1};
    RECTF cropRect{0, 0, 1, 1};
    int32_t angle = 0;
    int32_t flipX = 0, flipY = 0;
    int32_t alpha = 100;
    std::atomic<double> speed{1.0};
    std::atomic<int32_t> upend{0};
    int32_t value = 100;
    int32_t mute = 0;
    float volume = 0;
    int32_t fadeIn = 0, fadeOut = 0, repeat = 0;
    qmaColorProp* colorProp = nullptr;
    int32_t* faceProp = nullptr;  // five values
    void* classRecords[10] = {nullptr};
    CObjectList<void> subTextList{10};
    RectKeys videoRectKeys;
    ValueKeys alphaKeys, angleKeys, valueKeys;
    PointKeys scaleKeys, positionKeys;
    PointKeys volumeKeys;
    ValueKeys colorKeys[9];
    int32_t valueKeyCount = 12;
    ValueKeys* valueKeyLists[12];

protected:
    template <class K, class V>
    int setKey(bool remove, int64_t t, const V& v, KeyList<K>* list, V* property);
    template <class K, class V>
    void syncKeys(KeyList<K>* list, V* property);
};
