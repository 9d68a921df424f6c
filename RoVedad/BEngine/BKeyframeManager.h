#pragma once
// Which animatable properties of one clip have key frames, and at which
// times. The values live in the engine item behind the clip; this keeps the
// editor's index of times and parameters, adds and removes engine key frames
// through the clip's media-parameter calls and re-reads the engine's key
// lists when the clip's timing changes. Times are milliseconds from the
// clip's start on the 30 fps grid. An add or removal the engine refuses
// changes no table and answers false. Main thread only.

#include <QList>
#include <QMap>
#include <QPair>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <variant>

class BClip;

// A key-frame value: an integer (0 on an add stands for the property's
// current value), a float, or a pair of floats (x, y).
using BKeyValue = std::variant<int32_t, float, std::pair<float, float>>;
// Key-frame time -> (parameter id, value) pairs.
using BKeyValueMap = QMap<long long, QList<QPair<int, BKeyValue>>>;

// Editor media-parameter id -> engine key-frame parameter id (16 pairs,
// constant after start-up).
extern const std::map<int32_t, int32_t> g_keyParamMap;

// Callbacks of a manager; an empty one is skipped.
struct BKeyframeCallback {
    // A time gained its first (remove false) or lost its last (true) key frame.
    std::function<void(long long timestamp, bool remove)> updateKeyframe;
    // The key-frame buttons must refresh; reset tells that all were reset.
    std::function<void(bool reset)> updateButtonStatus;
};

class BKeyframeManager {
public:
    // Binds to clip when it is given and of a known kind; otherwise logs an
    // error and stays without a clip.
    explicit BKeyframeManager(BClip* clip);
    virtual ~BKeyframeManager();

    void RegisterCallback(const BKeyframeCallback& callback);
    // Copies the time and parameter tables only.
    BKeyframeManager& operator=(const BKeyframeManager& other);

    bool AddKeyframe(long long time, int paramId, const BKeyValue& value, bool atGivenTime);
    bool IsKeyframe(int paramId, long long time) const;
    bool UpdateToEngine(long long time, int paramId, bool remove, const BKeyValue& value, bool atGivenTime);
    bool DeleteKeyframe(long long time, int paramId);
    bool DeleteKeyframeByTimestamp(long long time);
    bool DeleteKeyframeByParam(int paramId);
    bool DeleteAllKeyframe();
    bool HasKeyframe(int paramId) const;
    bool HasKeyframe(const QList<int>& paramIds) const;
    long long GetParamPreTimestamp(int paramId, long long time) const;
    long long GetParamNextTimestamp(int paramId, long long time) const;
    QList<long long> GetParamTimestamp(int paramId) const;
    QList<int> GetParamIDByTime(long long time) const;
    QList<int> GetAllParams() const;
    QList<long long> GetAllTimestamp() const;
    QMap<long long, QList<int>> GetAllKeyframe() const;
    BKeyValueMap GetAllKeyframeInternal();
    void ResetAllKeyframeInternal(const BKeyValueMap& frames);
    void ResetAllUIKeyframe(const QMap<long long, QList<int>>& times, const QMap<int, QList<long long>>& params);
    void OnInOutPointChanged();
    void RefreshAllKeyframe();
    void RefreshTimeStmpByID(int paramId);

private:
    void NotifyKeyframe(long long time, bool removed);
    void NotifyButtons(bool reset);
    // The parameter's engine key times as offsets into the clip (engine key
    // time less trim-in). False when there is no clip, the parameter has no
    // key-frame id or the engine gives no list.
    bool EngineOffsets(int paramId, QList<long long>& offsets);
    // Whether an engine key frame of another grid frame lies close enough
    // to offset that the engine would overwrite it instead of adding one.
    bool MergesWithNeighbour(int paramId, long long offset);
    // Removes the parameter's engine key frames whose snapped offset matches.
    bool RemoveEngineKeys(int paramId, const std::function<bool(long long)>& which);
    // The parameter's engine key frames, snapped, ascending, once each.
    bool ReadTimes(int paramId, QList<long long>& times);
    void RebuildTimeMap();

    BClip* m_clip = nullptr;
    BKeyframeCallback m_callback;
    // Time -> parameters with a key frame there, in the order of adding.
    QMap<long long, QList<int>> m_timeMap;
    // Parameter -> its key-frame times, ascending.
    QMap<int, QList<long long>> m_paramMap;
};
