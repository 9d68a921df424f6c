#include "BKeyframeManager.h"

#include <algorithm>
#include <vector>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BTimeline.h"
#include "KivoLog.h"

using qma::MediaParam;
using qma::ParamId;

const std::map<int32_t, int32_t> g_keyParamMap = [] {
    const std::pair<MediaParam, MediaParam> pairs[] = {
        {MediaParam::Position, MediaParam::KeyPosition},
        {MediaParam::Scale, MediaParam::KeyScale},
        {MediaParam::Rotation, MediaParam::KeyAngle},
        {MediaParam::Opacity, MediaParam::KeyAlpha},
        {MediaParam::ColorTemp, MediaParam::KeyColorTemp},
        {MediaParam::ColorHue, MediaParam::KeyColorHue},
        {MediaParam::ColorBright, MediaParam::KeyColorBright},
        {MediaParam::ColorContrast, MediaParam::KeyColorContrast},
        {MediaParam::ColorHighlight, MediaParam::KeyColorHighlight},
        {MediaParam::ColorShadow, MediaParam::KeyColorShadow},
        {MediaParam::ColorSaturation, MediaParam::KeyColorSaturation},
        {MediaParam::ColorSharpness, MediaParam::KeyColorSharpness},
        {MediaParam::ColorVignette, MediaParam::KeyColorVignette},
        {MediaParam::Volume, MediaParam::KeyVolume},
        {MediaParam::FilterIntensity, MediaParam::KeyFilterIntensity},
        {MediaParam::EffectIntensity, MediaParam::KeyEffectIntensity},
    };
    std::map<int32_t, int32_t> map;
    for (const auto& pair : pairs) {
        map.emplace(ParamId(pair.first), ParamId(pair.second));
    }
    return map;
}();

namespace {

// The value that asks the engine to remove the key frame at a time.
constexpr int kRemoveKey = 0x7FFFFFFF;

bool KeyIdOf(int paramId, int& keyId)
{
    auto it = g_keyParamMap.find(paramId);
    if (it == g_keyParamMap.end()) {
        return false;
    }
    keyId = it->second;
    return true;
}

long long Snap(long long time) { return BFrameGrid::SnapMs(static_cast<double>(time)); }

}  // namespace

BKeyframeManager::BKeyframeManager(BClip* clip)
{
    if (clip == nullptr || clip->GetClipType() == 0) {
        KLOG_ERROR("unexpected clip");
        return;
    }
    m_clip = clip;
}

BKeyframeManager::~BKeyframeManager() = default;

void BKeyframeManager::RegisterCallback(const BKeyframeCallback& callback) { m_callback = callback; }

BKeyframeManager& BKeyframeManager::operator=(const BKeyframeManager& other)
{
    if (this != &other) {
        m_timeMap = other.m_timeMap;
        m_paramMap = other.m_paramMap;
    }
    return *this;
}

void BKeyframeManager::NotifyKeyframe(long long time, bool removed)
{
    if (m_callback.updateKeyframe) {
        m_callback.updateKeyframe(time, removed);
    }
}

void BKeyframeManager::NotifyButtons(bool reset)
{
    if (m_callback.updateButtonStatus) {
        m_callback.updateButtonStatus(reset);
    }
}

// ---------------------------------------------------------------- engine

bool BKeyframeManager::EngineOffsets(int paramId, QList<long long>& offsets)
{
    offsets.clear();
    int keyId = 0;
    std::vector<long long> times;
    if (m_clip == nullptr || !KeyIdOf(paramId, keyId) || !m_clip->GetKeyTimes(keyId, times)) {
        return false;
    }
    const long long trimIn = m_clip->GetTrimIn();
    for (long long t : times) {
        offsets.append(t - trimIn);
    }
    return true;
}

bool BKeyframeManager::RemoveEngineKeys(int paramId, const std::function<bool(long long)>& which)
{
    int keyId = 0;
    QList<long long> offsets;
    if (!KeyIdOf(paramId, keyId) || !EngineOffsets(paramId, offsets)) {
        return false;
    }
    for (long long offset : offsets) {
        if (!which(Snap(offset))) {
            continue;
        }
        // The engine places a removal the way it places a key: at the
        // movie time of the clip's in point plus the offset into the clip.
        const long long at = m_clip->GetInPoint() + offset;
        const int rc = m_clip->SetMediaParam(keyId, kRemoveKey, at, nullptr, true);
        if (rc != 0) {
            KLOG_WARN("engine refused to remove key frame {:#x} at {}: {:#x}", paramId, at, static_cast<unsigned>(rc));
            return false;
        }
    }
    return true;
}

bool BKeyframeManager::MergesWithNeighbour(const QList<long long>& offsets, long long offset)
{
    // The engine replaces a key frame that lies within one of the clip's own
    // frames of a new one; on a clip of 30 fps or less that is the key frame
    // of a neighbouring frame of the grid.
    int frameMicros = 0;  // the item's frame duration
    long long unit = 0;
    if (m_clip->GetMediaParam(MediaParam::FrameRate, &frameMicros, &unit, nullptr) != 0) {
        return false;
    }
    const long long tolerance = frameMicros / 1000;
    const long long frame = Snap(offset);
    return std::any_of(offsets.begin(), offsets.end(), [&](long long o) {
        return Snap(o) != frame && o - tolerance <= offset && offset <= o + tolerance;
    });
}

bool BKeyframeManager::UpdateToEngine(long long time, int paramId, bool remove, const BKeyValue& value,
                                      bool atGivenTime)
{
    int keyId = 0;
    if (!KeyIdOf(paramId, keyId) || m_clip == nullptr) {
        return false;
    }
    if (remove) {
        return RemoveEngineKeys(paramId, [time](long long t) { return t == time; });
    }

    long long at = time + m_clip->GetInPoint();
    if (!atGivenTime) {
        BEngineManager* manager = BEngineManager::Inst();
        QPointer<BTimeline> timeline = manager ? manager->CurTimeline() : QPointer<BTimeline>();
        if (timeline) {
            at = BFrameGrid::SnapMs(timeline->GetCurPos());
        }
    }
    QList<long long> offsets;
    if (!EngineOffsets(paramId, offsets)) {
        // The engine would take the value and keep no key frame for it.
        KLOG_WARN("engine keeps no key frames of {:#x} for this clip", paramId);
        return false;
    }
    if (MergesWithNeighbour(offsets, at - m_clip->GetInPoint())) {
        KLOG_WARN("key frame {:#x} at {} would overwrite the neighbouring one", paramId, at);
        return false;
    }
    int number = 0;
    float data[2] = {0.f, 0.f};
    if (const auto* pair = std::get_if<std::pair<float, float>>(&value)) {
        data[0] = pair->first;
        data[1] = pair->second;
    } else if (const auto* f = std::get_if<float>(&value)) {
        data[0] = *f;
    } else {
        number = std::get<int32_t>(value);
        if (number == 0) {
            // Unset: the key frame takes the property's value at that time.
            long long when = at;
            const int rc = m_clip->GetMediaParam(paramId, &number, &when, data);
            if (rc != 0) {
                KLOG_WARN("cannot read {:#x} at {} for a key frame: {:#x}", paramId, at, static_cast<unsigned>(rc));
                return false;
            }
        }
    }
    const int rc = m_clip->SetMediaParam(keyId, number, at, data, true);
    if (rc != 0) {
        KLOG_WARN("engine refused key frame {:#x} at {}: {:#x}", paramId, at, static_cast<unsigned>(rc));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- edits

bool BKeyframeManager::AddKeyframe(long long time, int paramId, const BKeyValue& value, bool atGivenTime)
{
    const long long t = Snap(time);
    if (IsKeyframe(paramId, t)) {
        return false;
    }
    if (!UpdateToEngine(t, paramId, false, value, atGivenTime)) {
        return false;
    }
    if (!m_timeMap.contains(t)) {
        NotifyKeyframe(t, false);
    }
    m_timeMap[t].append(paramId);
    QList<long long>& times = m_paramMap[paramId];
    times.append(t);
    std::sort(times.begin(), times.end());
    return true;
}

bool BKeyframeManager::IsKeyframe(int paramId, long long time) const
{
    auto it = m_paramMap.constFind(paramId);
    return it != m_paramMap.constEnd() && it->contains(time);
}

bool BKeyframeManager::DeleteKeyframe(long long time, int paramId)
{
    auto at = m_timeMap.find(time);
    if (at == m_timeMap.end() || !at->contains(paramId) || !m_paramMap.contains(paramId)) {
        return false;
    }
    if (!UpdateToEngine(time, paramId, true, BKeyValue(int32_t(0)), true)) {
        return false;
    }
    // Every engine key frame of the parameter at this time went.
    QList<long long>& times = m_paramMap[paramId];
    times.removeAll(time);
    if (times.isEmpty()) {
        m_paramMap.remove(paramId);
        NotifyKeyframe(time, true);
    }
    at->removeAll(paramId);
    if (at->isEmpty()) {
        m_timeMap.erase(at);
        NotifyKeyframe(time, true);
    }
    return true;
}

bool BKeyframeManager::DeleteKeyframeByTimestamp(long long time)
{
    auto at = m_timeMap.constFind(time);
    if (at == m_timeMap.constEnd()) {
        return true;
    }
    const QList<int> ids = *at;
    for (int id : ids) {
        if (!DeleteKeyframe(time, id)) {
            return false;
        }
    }
    NotifyButtons(false);
    return true;
}

bool BKeyframeManager::DeleteKeyframeByParam(int paramId)
{
    auto it = m_paramMap.constFind(paramId);
    if (it == m_paramMap.constEnd()) {
        return true;
    }
    const QList<long long> times = *it;
    for (long long t : times) {
        if (!DeleteKeyframe(t, paramId)) {
            return false;
        }
    }
    return true;
}

bool BKeyframeManager::DeleteAllKeyframe()
{
    for (auto it = m_timeMap.constBegin(); it != m_timeMap.constEnd(); ++it) {
        for (int id : *it) {
            if (!UpdateToEngine(it.key(), id, true, BKeyValue(int32_t(0)), true)) {
                return false;
            }
        }
        NotifyKeyframe(it.key(), true);
    }
    m_timeMap.clear();
    m_paramMap.clear();
    NotifyButtons(true);
    return true;
}

// ---------------------------------------------------------------- queries

bool BKeyframeManager::HasKeyframe(int paramId) const { return m_paramMap.contains(paramId); }

bool BKeyframeManager::HasKeyframe(const QList<int>& paramIds) const
{
    return std::any_of(paramIds.begin(), paramIds.end(), [this](int id) { return m_paramMap.contains(id); });
}

long long BKeyframeManager::GetParamPreTimestamp(int paramId, long long time) const
{
    auto it = m_paramMap.constFind(paramId);
    if (it == m_paramMap.constEnd() || it->isEmpty()) {
        return -1;
    }
    const QList<long long>& times = *it;
    const int same = times.indexOf(time);
    if (same >= 0) {
        return same == 0 ? -1 : times.at(same - 1);
    }
    for (int i = 0; i < times.size(); ++i) {
        if (times.at(i) > time) {
            return i == 0 ? -1 : times.at(i - 1);
        }
    }
    return times.last();
}

long long BKeyframeManager::GetParamNextTimestamp(int paramId, long long time) const
{
    auto it = m_paramMap.constFind(paramId);
    if (it == m_paramMap.constEnd()) {
        return -1;
    }
    const QList<long long>& times = *it;
    const int same = times.indexOf(time);
    if (same >= 0) {
        return same + 1 < times.size() ? times.at(same + 1) : -1;
    }
    for (long long t : times) {
        if (t > time) {
            return t;
        }
    }
    return -1;
}

QList<long long> BKeyframeManager::GetParamTimestamp(int paramId) const { return m_paramMap.value(paramId); }

QList<int> BKeyframeManager::GetParamIDByTime(long long time) const { return m_timeMap.value(time); }

QList<int> BKeyframeManager::GetAllParams() const { return m_paramMap.keys(); }

QList<long long> BKeyframeManager::GetAllTimestamp() const { return m_timeMap.keys(); }

QMap<long long, QList<int>> BKeyframeManager::GetAllKeyframe() const { return m_timeMap; }

// ---------------------------------------------------------------- values

BKeyValueMap BKeyframeManager::GetAllKeyframeInternal()
{
    BKeyValueMap values;
    if (m_clip == nullptr) {
        return values;
    }
    const long long in = m_clip->GetInPoint();
    for (auto it = m_timeMap.constBegin(); it != m_timeMap.constEnd(); ++it) {
        QList<QPair<int, BKeyValue>>& list = values[it.key()];
        const long long at = Snap(in + it.key());
        for (int id : *it) {
            int number = 0;
            long long when = at;
            float data[2] = {0.f, 0.f};
            m_clip->GetMediaParam(id, &number, &when, data);
            const auto param = static_cast<MediaParam>(id);
            if (param == MediaParam::Position || param == MediaParam::Scale) {
                list.append(qMakePair(id, BKeyValue(std::make_pair(data[0], data[1]))));
            } else if (param == MediaParam::Volume) {
                list.append(qMakePair(id, BKeyValue(data[0])));
            } else {
                list.append(qMakePair(id, BKeyValue(static_cast<int32_t>(number))));
            }
        }
    }
    return values;
}

void BKeyframeManager::ResetAllKeyframeInternal(const BKeyValueMap& frames)
{
    DeleteAllKeyframe();
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        for (const auto& key : *it) {
            AddKeyframe(it.key(), key.first, key.second, true);
        }
    }
    NotifyButtons(true);
}

void BKeyframeManager::ResetAllUIKeyframe(const QMap<long long, QList<int>>& times,
                                          const QMap<int, QList<long long>>& params)
{
    m_timeMap = times;
    if (!params.isEmpty()) {
        m_paramMap = params;
        return;
    }
    m_paramMap.clear();
    for (auto it = m_timeMap.constBegin(); it != m_timeMap.constEnd(); ++it) {
        for (int id : *it) {
            QList<long long>& list = m_paramMap[id];
            list.append(it.key());
            std::sort(list.begin(), list.end());
        }
    }
}

// ---------------------------------------------------------------- refresh

bool BKeyframeManager::ReadTimes(int paramId, QList<long long>& times)
{
    QList<long long> offsets;
    if (!EngineOffsets(paramId, offsets)) {
        return false;
    }
    // Two engine key frames within one frame are one key frame here; a
    // removal at that time removes both.
    std::vector<long long> snapped;
    for (long long offset : offsets) {
        snapped.push_back(Snap(offset));
    }
    std::sort(snapped.begin(), snapped.end());
    snapped.erase(std::unique(snapped.begin(), snapped.end()), snapped.end());
    times.clear();
    for (long long t : snapped) {
        times.append(t);
    }
    return true;
}

void BKeyframeManager::RebuildTimeMap()
{
    m_timeMap.clear();
    for (auto it = m_paramMap.constBegin(); it != m_paramMap.constEnd(); ++it) {
        for (long long t : *it) {
            m_timeMap[t].append(it.key());
        }
    }
}

void BKeyframeManager::RefreshAllKeyframe()
{
    if (m_clip == nullptr) {
        return;
    }
    for (auto it = m_paramMap.begin(); it != m_paramMap.end();) {
        QList<long long> times;
        if (!ReadTimes(it.key(), times)) {
            ++it;
        } else if (times.isEmpty()) {
            it = m_paramMap.erase(it);
        } else {
            *it = times;
            ++it;
        }
    }
    RebuildTimeMap();
}

void BKeyframeManager::RefreshTimeStmpByID(int paramId)
{
    QList<long long> times;
    if (m_clip == nullptr || !ReadTimes(paramId, times)) {
        return;
    }
    if (times.isEmpty()) {
        m_paramMap.remove(paramId);
    } else {
        m_paramMap[paramId] = times;
    }
}

void BKeyframeManager::OnInOutPointChanged()
{
    RefreshAllKeyframe();
    NotifyButtons(false);
}
