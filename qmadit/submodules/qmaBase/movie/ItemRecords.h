// Records shared by the timeline items: rectangles, key frames, speed
// segments and curve points.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#ifndef QMA_RECT_TYPES_DEFINED
#define QMA_RECT_TYPES_DEFINED
struct RECTF {
    float left, top, right, bottom;
};
struct tagRECT {
    int32_t left, top, right, bottom;
};
#endif

void qmaResetRectF(RECTF* rect);
void qmaSetRectInt(int left, int top, int right, int bottom, tagRECT* rect);

// Key frames: `time` on the item's media axis, `srcTime` the same instant in the source.
struct qmaKeyValue {
    int64_t time;
    int64_t srcTime;
    int32_t value;
};
struct qmaKeyPoint {
    int64_t time;
    int64_t srcTime;
    float x, y;
};
struct qmaKeyRectf {
    int64_t time;
    int64_t srcTime;
    RECTF rect;
};

bool qmaCompKeyFrameValue(qmaKeyValue a, qmaKeyValue b);
bool qmaCompKeyFramePoint(qmaKeyPoint a, qmaKeyPoint b);
bool qmaCompKeyFrameRectf(qmaKeyRectf a, qmaKeyRectf b);

// One source frame of the speed table: where it starts on the media axis,
// how long it lasts there, and where it starts in the source (ms).
struct qmaSpdTime {
    int64_t spdTime;
    int64_t step;
    int64_t srcTime;
};

// A curve point: x along the range (0..1), y the speed code, isCtrl 1 for a
// caller's control point.
struct qmaPoint {
    float x, y;
    uint8_t isCtrl;
};

// The colour-adjustment record; values 1 to 9 are key-framed.
struct qmaColorProp {
    int32_t values[11];
};

// A key list that the editor's thread edits while render and decoder threads
// read it: readers take a snapshot; every change publishes a new vector.
template <class T>
class KeyList {
public:
    using Vector = std::vector<T>;
    std::shared_ptr<const Vector> Get() const { return std::atomic_load(&m_keys); }
    void Set(Vector keys) { std::atomic_store(&m_keys, std::make_shared<const Vector>(std::move(keys))); }
    Vector Copy() const { return *Get(); }
    bool Empty() const { return Get()->empty(); }
    size_t Size() const { return Get()->size(); }
    void Clear() { Set(Vector()); }

private:
    std::shared_ptr<const Vector> m_keys = std::make_shared<const Vector>();
};

using ValueKeys = KeyList<qmaKeyValue>;
using PointKeys = KeyList<qmaKeyPoint>;
using RectKeys = KeyList<qmaKeyRectf>;
