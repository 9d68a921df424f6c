#include "BKeyframeManager.h"

#include "BClip.h"

const std::map<int32_t, int32_t> g_keyParamMap = {
    {0x10037, 0x21507}, {0x10038, 0x21506}, {0x10040, 0x21503}, {0x10043, 0x21504},
    {0x10051, 0x21550}, {0x10052, 0x21551}, {0x10053, 0x21552}, {0x10054, 0x21553},
    {0x10055, 0x21554}, {0x10056, 0x21555}, {0x10057, 0x21556}, {0x10058, 0x21557},
    {0x10059, 0x21558}, {0x10301, 0x21600}, {0x10400, 0x215a0}, {0x10501, 0x215b0},
};

BKeyframeManager::BKeyframeManager(BClip* clip)
{
    if (clip && clip->GetClipType() != 0) {
        m_clip = clip;
    }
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

bool BKeyframeManager::AddKeyframe(long long, int, const BKeyValue&, bool) { return false; }
bool BKeyframeManager::IsKeyframe(int paramId, long long time) const
{
    return m_paramMap.value(paramId).contains(time);
}
bool BKeyframeManager::UpdateToEngine(long long, int, bool, const BKeyValue&, bool) { return false; }
bool BKeyframeManager::DeleteKeyframe(long long, int) { return false; }
bool BKeyframeManager::DeleteKeyframeByTimestamp(long long) { return false; }
bool BKeyframeManager::DeleteKeyframeByParam(int) { return false; }
bool BKeyframeManager::DeleteAllKeyframe() { return false; }
bool BKeyframeManager::HasKeyframe(int paramId) const { return m_paramMap.contains(paramId); }
bool BKeyframeManager::HasKeyframe(const QList<int>& paramIds) const
{
    for (int id : paramIds) {
        if (m_paramMap.contains(id)) return true;
    }
    return false;
}
long long BKeyframeManager::GetParamPreTimestamp(int, long long) const { return -1; }
long long BKeyframeManager::GetParamNextTimestamp(int, long long) const { return -1; }
QList<long long> BKeyframeManager::GetParamTimestamp(int paramId) const { return m_paramMap.value(paramId); }
QList<int> BKeyframeManager::GetParamIDByTime(long long time) const { return m_timeMap.value(time); }
QList<int> BKeyframeManager::GetAllParams() const { return m_paramMap.keys(); }
QList<long long> BKeyframeManager::GetAllTimestamp() const { return m_timeMap.keys(); }
QMap<long long, QList<int>> BKeyframeManager::GetAllKeyframe() const { return m_timeMap; }
BKeyValueMap BKeyframeManager::GetAllKeyframeInternal() { return {}; }
void BKeyframeManager::ResetAllKeyframeInternal(const BKeyValueMap&) {}
void BKeyframeManager::ResetAllUIKeyframe(const QMap<long long, QList<int>>& times,
                                          const QMap<int, QList<long long>>& params)
{
    m_timeMap = times;
    m_paramMap = params;
}
void BKeyframeManager::OnInOutPointChanged() {}
void BKeyframeManager::RefreshAllKeyframe() {}
void BKeyframeManager::RefreshTimeStmpByID(int) {}
