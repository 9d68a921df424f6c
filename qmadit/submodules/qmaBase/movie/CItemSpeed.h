// Playback speed of an item: normal, a constant factor or a curve through a
// few control points, and reversed playback. One table holds a segment per
// source frame (its start and length on the item's media axis, its start in
// the source); the mappings between movie, media and source time search it in
// O(log n). The table is rebuilt aside and published whole (copy-on-write),
// so decoder threads may map times while the editor changes the speed.
#pragma once

#include <memory>
#include <vector>

#include "movie/CItemProp.h"

struct SpeedTable {
    std::vector<qmaSpdTime> segments;
    bool srcAscending = true;  // false only after switchSpeedList
};

class CItemSpeed : public CItemProp {
public:
    explicit CItemSpeed(CBaseInst* inst);
    ~CItemSpeed() override;

    int CloneData(CItemProp* other) override;
    int64_t GetVideoTime(int64_t t) override;
    int64_t GetSpdTime(int64_t s) override;
    int SetMediaPos(int64_t t) override;
    int SetMediaEnd(int64_t t) override;
    int GetMediaDur() override;
    int64_t GetMediaPos() override;
    int64_t GetMediaEnd() override;
    int SetParam(int id, int value, int64_t time, void* data) override;
    int GetParam(int id, int* value, int64_t* time, void* data) override;
    void freeListSpdTime() override;

    virtual int64_t GetMovieTime(int64_t s);
    // type 0 normal, 1 constant (data: double*), 2 curve (data: vector<qmaPoint*>*);
    // range: start in the upper and length in the lower 32 bits, 0 for the in/out window.
    virtual int createSpeedTime(int type, int64_t range, void* data);
    virtual int createSpeedList();
    virtual int switchSpeedList();
    virtual void createSpeed(qmaPoint* prev, qmaPoint* cur, qmaPoint* next);
    virtual void createCurve(const qmaPoint* points);
    virtual void updateSpeed(qmaPoint* prev, qmaPoint* cur, qmaPoint* next);
    virtual int sortDotItems();
    // Opens the item's media again (reversal); items with media override it.
    virtual int OpenFile(const char* path, int flags);

    // The current table (never null; empty before the first speed change).
    std::shared_ptr<const SpeedTable> Table() const { return std::atomic_load(&m_table); }

    std::atomic<int32_t> speedType{0};
    std::vector<qmaPoint> curvePoints;
    double curveStep = 0.001;
    std::vector<qmaPoint> curveDots;
    int64_t rangeStart = 0;
    int32_t rangeLength = 0;
    CItemSpeed* itemPrev = nullptr;
    CItemSpeed* itemNext = nullptr;
    CItemSpeed* audioItem = nullptr;
    std::atomic<bool> rangeChanged{false};

protected:
    void publish(std::vector<qmaSpdTime> segments, bool srcAscending = true);
    // Tells the movie that durations changed; inside a parameter call the
    // notice waits until the item's lock is released (see CItemBase::SetParam).
    void durationsChanged();
    int m_paramDepth = 0;
    bool m_durationsDirty = false;

private:
    int64_t frameStep() const { return frameTime.load() / 1000; }
    int reverse(int value, const char* path);

    std::shared_ptr<const SpeedTable> m_table = std::make_shared<const SpeedTable>();
    std::shared_ptr<const SpeedTable> m_handedOut;  // kept alive for GetParam QMA_IPARAM_SPEED_CURVE
    std::vector<qmaSpdTime>* m_work = nullptr;      // segments being rebuilt
};
