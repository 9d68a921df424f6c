#include "BClipboard.h"

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTransitionClip.h"
#include "KivoLog.h"

namespace {

// The timeline whose engine holds the clip's item: the one of the clip's
// track, else the current timeline.
BTimeline* OwnerTimeline(BClip* clip)
{
    if (clip->Track() != nullptr) {
        if (auto* timeline = dynamic_cast<BTimeline*>(clip->Track()->Timeline())) {
            return timeline;
        }
    }
    BEngineManager* manager = BEngineManager::Inst();
    return manager ? manager->CurTimeline().data() : nullptr;
}

}  // namespace

BClipboard::BClipboard(QObject* parent) : QObject(parent) {}

BClipboard::~BClipboard()
{
    // The entries go with the clipboard through the object tree; the engine
    // lets go of their items here.
    while (!m_infos.isEmpty()) {
        Release(m_infos.takeFirst());
    }
}

void BClipboard::Release(BClipBoardInfo* info)
{
    // Callers take the entry out of the list first: what is left holds on.
    BTimeline* keeper = info->m_keeper.data();
    info->m_keeper.clear();
    if (keeper == nullptr || info->m_clipIndex == nullptr) {
        return;
    }
    // The engine keeps an item once however often it is asked to, so the
    // last entry that holds it lets it go.
    for (BClipBoardInfo* other : m_infos) {
        if (other != info && other->m_keeper.data() == keeper && other->m_clipIndex == info->m_clipIndex) {
            return;
        }
    }
    if (!keeper->FreeTimelineData(info->m_clipIndex)) {
        KLOG_WARN("engine did not release the clipboard item of clip {}", info->m_id);
    }
}

BClipBoardInfo* BClipboard::AddBoardInfo(BClip* clip, const BAssetInfo& asset, QSet<long long> marks, bool cloneId)
{
    if (clip == nullptr) {
        return nullptr;
    }
    auto* info = new BClipBoardInfo(this);
    info->m_clipType = clip->GetClipType();
    if (info->m_clipType != qma::ClipTransition) {
        info->m_keyFrames = clip->GetAllKeyframe();
    }
    info->m_clipIndex = clip->Item();
    info->m_trackIndex = clip->GetTrackIndex();
    info->m_assetInfo = asset;
    info->m_markSet = marks;
    info->m_pointIn = clip->GetInPoint();
    info->m_pointOut = clip->GetOutPoint();
    info->m_trimIn = clip->GetTrimIn();
    info->m_trimOut = clip->GetTrimOut();
    info->m_id = clip->GetId();
    info->m_cloneId = cloneId;
    info->m_speedInfo = clip->SpeedInfo();
    info->m_matting = clip->MattingInfo();
    info->m_freezeImage = clip->IsFreezeImage();
    info->m_srcClip = clip;
    info->m_fontId = clip->FontId();
    info->m_networkFontId = clip->NetworkFontId();
    info->m_clipJson = clip->toJson();

    BTimeline* keeper = OwnerTimeline(clip);
    if (keeper != nullptr && info->m_clipIndex != nullptr) {
        if (keeper->KeepTimelineData(info->m_clipIndex)) {
            info->m_keeper = keeper;
        } else {
            KLOG_WARN("engine did not keep the clipboard item of clip {}", info->m_id);
        }
    }
    m_infos.append(info);
    return info;
}

BClipBoardInfo* BClipboard::AddBoardInfo(BClip* clip, const BAssetInfo& asset, QSet<long long> marks, bool cloneId,
                                         const QJsonObject& json, BClip* before, BClip* after)
{
    if (qobject_cast<BTransitionClip*>(clip) == nullptr || before == nullptr || after == nullptr) {
        return nullptr;
    }
    BClipBoardInfo* info = AddBoardInfo(clip, asset, std::move(marks), cloneId);
    info->m_transitionJson = json;
    info->setProperty("preId", QVariant::fromValue<qint64>(before->GetId()));
    info->setProperty("backId", QVariant::fromValue<qint64>(after->GetId()));
    return info;
}

void BClipboard::ClearBoardInfo(bool remember)
{
    if (remember) {
        m_recovery.clear();
    }
    while (!m_infos.isEmpty()) {
        BClipBoardInfo* info = m_infos.takeFirst();
        Release(info);
        if (remember) {
            m_recovery.insert(qMakePair(info->m_id, info->m_cloneId));
        }
        // Later, so references held during the current event stay valid.
        info->deleteLater();
    }
}

void BClipboard::RemoveBoardInfoIndex(BClipBoardInfo* info)
{
    const int index = m_infos.indexOf(info);
    if (index < 0) {
        return;
    }
    m_infos.removeAt(index);
    Release(info);
    info->deleteLater();
}

BClipBoardInfo* BClipboard::GetBoardInfoIndex(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index) : nullptr;
}

QSet<long long> BClipboard::infoIdSet() const
{
    QSet<long long> ids;
    for (BClipBoardInfo* info : m_infos) {
        ids.insert(info->GetId());
    }
    return ids;
}
