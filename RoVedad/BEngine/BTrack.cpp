#include "BTrack.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "BCaptionClip.h"
#include "BClip.h"
#include "BClipboard.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BImageClip.h"
#include "BMissClip.h"
#include "BTimeline.h"
#include "BTransitionClip.h"
#include "KivoLog.h"

namespace {

// The track list appends this to the names of the transitions it re-creates
// from a draft's JSON.
const QString kFromDraftMarker = QStringLiteral("kivo-from-draft");

// Length of a transition that keeps no length of its own (ms).
constexpr int kDefaultTransitionMs = 1000;
// A three-series overlay is always this long (ms).
constexpr long long kThreeSeriesMs = 5000;
// A freeze frame lasts this long (ms).
constexpr long long kFreezeMs = 3000;

BTimeline* CurrentTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager ? manager->CurTimeline().data() : nullptr;
}

// Kinds whose clip takes the asset's duration as its length.
bool TakesAssetDuration(int kind)
{
    switch (kind) {
    case qma::ClipPicture:
    case qma::ClipText:
    case qma::ClipSubtitle:
    case qma::ClipSticker:
    case qma::ClipFilter:
    case qma::ClipEffect:
    case qma::ClipColor: return true;
    default: return false;
    }
}

BClip* NewClipOfKind(void* item, int kind, const char* name, BTrack* track)
{
    const auto type = static_cast<qma::QmClipType>(kind);
    switch (kind) {
    case qma::ClipPicture:
    case qma::ClipSticker:
    case qma::ClipThreeSeries: return new BImageClip(item, type, name, track);
    case qma::ClipText:
    case qma::ClipSubtitle: return new BCaptionClip(item, type, name, track);
    case qma::ClipTransition: return new BTransitionClip(item, type, name, track);
    case qma::ClipMissing: return new BMissClip(item, type, name, track);
    default: return new BClip(item, type, name, track);
    }
}

// Media information of a file that exists; false otherwise.
bool ReadMediaInfo(const QString& path, qma::QmMediaInfo& info)
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager && !path.isEmpty() && QFileInfo(path).isFile() && manager->GetMediaInfo(path, info);
}

}  // namespace

BTrack::BTrack(int index, BTimeline* timeline, QObject* parent) : QObject(parent), qma::QmTrack(index, timeline) {}

BTrack::~BTrack()
{
    // The clips go with the track; their notices end here.
    m_closing = true;
    Clear();
}

void BTrack::OnClipDestroyed()
{
    if (m_closing) {
        return;
    }
    if (BTimeline* timeline = CurrentTimeline()) {
        timeline->OnClipRemoved(Index());
    }
}

// ---------------------------------------------------------------- queries

QList<QPointer<BClip>> BTrack::GetClips()
{
    QList<QPointer<BClip>> clips;
    for (qma::QmClip* clip : qma::QmTrack::GetClips()) {
        if (auto* editorClip = dynamic_cast<BClip*>(clip)) {
            clips.append(editorClip);
        }
    }
    return clips;
}

QPointer<BClip> BTrack::GetClipByPos(long long time)
{
    for (const QPointer<BClip>& clip : GetClips()) {
        if (clip && clip->GetClipType() != qma::ClipTransition && clip->GetInPoint() <= time &&
            time <= clip->GetOutPoint()) {
            return clip;
        }
    }
    return {};
}

long long BTrack::GetClipsMaxOutPoint()
{
    bool any = false;
    long long maxOut = 0;
    for (const QPointer<BClip>& clip : GetClips()) {
        if (clip) {
            maxOut = any ? std::max(maxOut, clip->GetOutPoint()) : clip->GetOutPoint();
            any = true;
        }
    }
    return any ? maxOut + 1 : 0;
}

// ---------------------------------------------------------------- transitions

void BTrack::CheckAbleAddTransition(long long time)
{
    const QPointer<BClip> clip = GetClipByPos(time);
    if (!clip) {
        m_failReason = FailNoPair;
        return;
    }
    const QList<QPointer<BClip>> clips = GetClips();
    const int at = clips.indexOf(clip);
    auto usable = [&](int i) {
        const QPointer<BClip>& c = clips[i];
        return c && c->GetClipType() != qma::ClipTransition && c->qma::QmClip::IsValid();
    };
    int prev = at - 1;
    while (prev >= 0 && !usable(prev)) {
        --prev;
    }
    int next = at + 1;
    while (next < clips.size() && !usable(next)) {
        ++next;
    }
    const long long sum = clip->GetInPoint() + clip->GetOutPoint();
    const long long mid = sum / 2;  // truncated towards zero
    m_failReason = mid < time ? CheckAbleAddTransition(at, next) : CheckAbleAddTransition(prev, at);
}

int BTrack::CheckAbleAddTransition(int prevPos, int nextPos)
{
    const QList<QPointer<BClip>> clips = GetClips();
    if (clips.isEmpty()) {
        return FailNoClips;
    }
    if (prevPos < 0 || prevPos >= clips.size() || nextPos < 0 || nextPos >= clips.size()) {
        return FailNoPair;
    }
    const QPointer<BClip> prev = clips[prevPos];
    const QPointer<BClip> next = clips[nextPos];
    if (!prev || !next) {
        return FailNoPair;
    }
    if (prev->GetClipType() == qma::ClipBlack || next->GetClipType() == qma::ClipBlack) {
        return FailBlackBlock;
    }
    if (!prev->CanBeSwitched() || !next->CanBeSwitched()) {
        return FailNoPair;
    }
    const long long prevOut = prev->GetOutPoint();
    const long long nextIn = next->GetInPoint();
    if (!BTransitionClip::NeighboursJoin(prevOut, nextIn)) {
        KLOG_DEBUG("BTrack::CheckAbleAddTransition {} {} {} >= {}", nextIn, prevOut, nextIn - prevOut, 1000.0 / 30.0);
        return FailNoPair;
    }
    if (prev->GetVisibleDuration() < BTransitionClip::kMinNeighbourDuration ||
        next->GetVisibleDuration() < BTransitionClip::kMinNeighbourDuration) {
        return FailTooShort;
    }
    return FailNone;
}

// ---------------------------------------------------------------- making clips

QPointer<BClip> BTrack::CreateClip(const BAssetInfo& asset, long long time, bool notify)
{
    const QByteArray path = asset.srcPath.toUtf8();
    const QByteArray name = asset.itemName.toUtf8();
    void* item =
        qma::QmTrack::InsertClip(path.constData(), name.constData(), static_cast<qma::QmClipType>(asset.type), time);
    if (!item) {
        return {};
    }
    return CreateClip(item, asset.itemName, asset.type, asset, notify, false);
}

QPointer<BClip> BTrack::CreateClip(void* item, const QString& name, int type, const BAssetInfo& asset, bool notify,
                                   bool keepLength)
{
    if (!item) {
        return {};
    }
    const QByteArray utf8Name = name.toUtf8();
    BClip* clip = NewClipOfKind(item, type, utf8Name.constData(), this);

    if (type == qma::ClipThreeSeries) {
        clip->UpdateTrimOut(kThreeSeriesMs);
        clip->UpdateInPoint(clip->GetInPoint());
    } else if (type == qma::ClipBlack) {
        clip->UpdateTrimOut(asset.duration);
    } else if (TakesAssetDuration(type) && !keepLength && asset.duration > 0) {
        clip->UpdateTrimOut(clip->GetTrimIn() + asset.duration);
    }

    if (type == qma::ClipText || type == qma::ClipSubtitle) {
        auto* caption = static_cast<BCaptionClip*>(clip);
        if (!asset.content.isEmpty()) {
            caption->SetText(asset.content);
        }
        if (!asset.fontSrcPath.isEmpty()) {
            caption->SetDefaultFontPath(asset.fontSrcPath);
            if (!keepLength) {
                caption->SetFont(asset.fontSrcPath.toUtf8().constData());
            }
        }
        caption->SetFontId(asset.fontID);
        caption->SetDefaultFontID(asset.fontID);
    } else if (type == qma::ClipMissing) {
        auto* missing = static_cast<BMissClip*>(clip);
        missing->SetOriginClipType(asset.originClipType);
        missing->SetOriginDuration(asset.originDuration);
        missing->SetOriginSrcFile(asset.originSrcFile);
    }

    connect(clip, &QObject::destroyed, this, &BTrack::OnClipDestroyed);

    if (notify && type != qma::ClipBlack) {
        if (BTimeline* timeline = CurrentTimeline()) {
            timeline->OnClipAdded(clip);
        }
    }
    clip->UpdateAssetInfo(asset);
    return clip;
}

QPointer<BClip> BTrack::InsertClip(const BAssetInfo& asset, long long time)
{
    if (asset.type == qma::ClipBlack) {
        QPointer<BClip> clip = CreateClip(asset, GetClipsMaxOutPoint(), true);
        if (clip) {
            clip->UpdateInPoint(time);
        }
        return clip;
    }

    if (asset.type == qma::ClipTransition) {
        BAssetInfo copy = asset;
        const int duration = TransitionDurationFor(copy);
        // The old transition at the cut goes only once the new one fits.
        CheckAbleAddTransition(time);
        if (m_failReason != FailNone) {
            return {};
        }
        if (QPointer<BClip> at = GetClipByPos(time)) {
            at->RemoveSwtichClipAt(time);
        }
        QPointer<BClip> clip = CreateClip(copy, time, true);
        auto* transition = qobject_cast<BTransitionClip*>(clip.data());
        if (!transition) {
            return {};
        }
        transition->UpdateDuration(duration);
        return clip;
    }

    // Every other clip starts on the frame grid and ends on it too.
    const long long start = static_cast<long long>(BFrameGrid::FrameTime(BFrameGrid::FrameNum(double(time))));
    QPointer<BClip> clip = CreateClip(asset, start, true);
    if (!clip) {
        return {};
    }
    const long long in = clip->GetInPoint();
    const long long out = clip->GetOutPoint();
    const double gridOut = std::floor(double(out) * BFrameGrid::kFramesPerMs) / BFrameGrid::kFramesPerMs;
    const long long excess = static_cast<long long>(double(out) - gridOut);
    if (excess >= 1 && excess <= 32) {
        clip->UpdateTrimOut(clip->GetTrimIn() + out - in - excess);
    }
    return clip;
}

int BTrack::TransitionDurationFor(BAssetInfo& asset)
{
    if (!asset.itemName.endsWith(kFromDraftMarker)) {
        return kDefaultTransitionMs;
    }
    asset.itemName.remove(QRegularExpression(QStringLiteral("kivo-from-draft$")));
    const bool keeps =
        asset.duration >= BTransitionClip::kMinDuration && asset.duration <= BTransitionClip::kMaxDuration;
    return keeps ? static_cast<int>(asset.duration) : kDefaultTransitionMs;
}

// ---------------------------------------------------------------- edits

QPointer<BClip> BTrack::SplitClip(QPointer<BClip> clip, long long time)
{
    KLOG_SCOPE();
    if (!clip) {
        return {};
    }
    const long long in = clip->GetInPoint();
    const long long out = clip->GetOutPoint();
    if (time == in || time == out) {
        return {};
    }
    KLOG_DEBUG("SplitClip {} {} {}", in, out, time);
    void* item = qma::QmTrack::SplitClip(clip, time);
    if (!item) {
        return {};
    }
    QPointer<BClip> right = CreateClip(item, clip->GetName(), clip->GetClipType(), clip->AssetInfo(), true, true);
    if (!right) {
        return {};
    }
    right->Clone(clip);
    if (qobject_cast<BMissClip*>(right.data())) {
        const long long rightTrimIn = right->GetTrimIn();
        const long long rightTrimOut = right->GetTrimOut();
        const long long leftTrimOut = clip->GetTrimOut();
        right->UpdateTrimOut(rightTrimOut - rightTrimIn + leftTrimOut);
        right->UpdateTrimIn(leftTrimOut);
    }
    clip->OnInOutPointChanged();
    right->OnInOutPointChanged();

    // A fade of -1 lets the engine fit it again.
    clip->SetMediaParam(qma::MediaParam::FadeOut, -1, 0, nullptr);
    clip->UpdateFadeDuration();
    right->SetMediaParam(qma::MediaParam::FadeIn, -1, 0, nullptr);
    right->UpdateFadeDuration();

    right->SetMattingInfo(clip->MattingInfo());
    right->SetFontId(clip->FontId());
    right->SetNetworkFontId(clip->NetworkFontId());
    CloneClipMark(clip, right);
    clip->RefreshAllKeyframe();
    right->RefreshAllKeyframe();
    KLOG_DEBUG("SplitClip {} {}", right->GetInPoint(), right->GetOutPoint());
    return right;
}

void BTrack::CloneClipMark(QPointer<BClip> source, QPointer<BClip> target)
{
    KLOG_SCOPE();
    if (!source || !target) {
        return;
    }
    target->SetMarkSet(source->GetMarkSet());
    source->RemoveOverBorderMark();
    target->RemoveOverBorderMark();
}

QPointer<BClip> BTrack::FreezeClip(QPointer<BClip> clip, long long time, QPointer<BClip>& freezeOut)
{
    if (!clip) {
        return {};
    }
    QPointer<BClip> right = SplitClip(clip, time);
    if (!right) {
        return {};
    }
    void* item = qma::QmTrack::StayClip(clip, time, kFreezeMs);
    if (!item) {
        KLOG_WARN("FreezeClip: the engine made no still at {}", time);
        return right;
    }
    BAssetInfo asset = clip->AssetInfo();
    asset.type = qma::ClipPicture;
    asset.duration = kFreezeMs;
    QPointer<BClip> freeze = CreateClip(item, clip->GetName(), qma::ClipPicture, asset, false, false);
    freezeOut = freeze;
    if (freeze) {
        asset.srcPath = freeze->GetFileNamePath();
        asset.coverPath = asset.srcPath;
        qma::QmMediaInfo info;
        if (ReadMediaInfo(asset.srcPath, info)) {
            asset.duration = info.llDuration;
            asset.width = info.nWidth;
            asset.height = info.nHeight;
        }
        freeze->SetFreezeImage(true);
        freeze->UpdateAssetInfo(asset);
        if (BTimeline* timeline = CurrentTimeline()) {
            timeline->OnClipAdded(freeze);
        }
        right->SetMattingInfo(clip->MattingInfo());
        freeze->SetMattingInfo(clip->MattingInfo());
        KLOG_DEBUG("FreezeClip {}", right->GetFileNamePath().toStdString());
    }
    return right;
}

QPointer<BClip> BTrack::UpendClip(QPointer<BClip> clip, bool reversed)
{
    if (!clip) {
        return {};
    }
    qma::QmTrack::UpendClip(clip, reversed);
    return clip;
}

QPointer<BClip> BTrack::CopyClip(QPointer<BClip> clip, long long time)
{
    if (!clip) {
        return {};
    }
    void* item = qma::QmTrack::CopyClip(clip, time);
    if (!item) {
        return {};
    }
    QPointer<BClip> copy = CreateClip(item, clip->GetName(), clip->GetClipType(), clip->AssetInfo(), true, true);
    if (copy) {
        copy->Clone(clip);
    }
    return copy;
}

QPointer<BClip> BTrack::MoveClip(QPointer<BClip> clip, long long time)
{
    if (!clip) {
        return {};
    }
    void* item = qma::QmTrack::MoveClip(clip, time);
    if (!item) {
        return {};
    }
    // After a move the old object no longer owns the item. One that still
    // does means the engine did not move it: wrapping the item again would
    // leave two clip objects on one engine item.
    if (clip->Item() == item && clip->qma::QmClip::IsValid()) {
        KLOG_WARN("MoveClip: the engine kept the item on its track; no second clip made");
        return {};
    }
    QPointer<BClip> moved = CreateClip(item, clip->GetName(), clip->GetClipType(), clip->AssetInfo(), true, true);
    if (moved) {
        moved->Clone(clip);
    }
    return moved;
}

QPointer<BClip> BTrack::PasteClip(BClipBoardInfo* info, long long time)
{
    if (!info) {
        return {};
    }
    const BAssetInfo asset = info->AssetInfo();
    void* item = qma::QmTrack::PasteClip(info->ClipIndex(), asset.itemName.toUtf8().constData(),
                                         static_cast<qma::QmClipType>(asset.type), time);
    if (!item) {
        return {};
    }
    QPointer<BClip> clip = CreateClip(item, asset.itemName, asset.type, asset, true, true);
    if (!clip) {
        return {};
    }
    if (asset.type != qma::ClipTransition) {
        clip->ResetAllUIKeyframe(info->GetKeyFrames());
        clip->RefreshAllKeyframe();
        clip->SetMarkSet(info->GetMarkSet());
    }
    if (info->IsCloneId()) {
        clip->SetId(info->GetId());
    }
    clip->SetFreezeImage(info->IsFreezeImage());
    clip->SetMattingInfo(info->MattingInfo());
    clip->SetFontId(info->FontId());
    clip->SetNetworkFontId(info->NetworkFontId());
    const BSpeedInfo speed = info->SpeedInfo();
    if (speed.IsSpeeded()) {
        clip->SetSpeed(speed, true);
    }
    return clip;
}

QPointer<BClip> BTrack::PasteClip(BClipboard* clipboard, long long time, int index)
{
    if (!clipboard) {
        return {};
    }
    return PasteClip(clipboard->GetBoardInfoIndex(index), time);
}

QPointer<BClip> BTrack::DetachClipAudio(QPointer<BClip> clip)
{
    if (!clip) {
        return {};
    }
    void* item = qma::QmTrack::DetachClipAudio(clip);
    if (!item) {
        return {};
    }
    return CreateClip(item, clip->GetName(), qma::ClipAudio, clip->AssetInfo(), true, false);
}
