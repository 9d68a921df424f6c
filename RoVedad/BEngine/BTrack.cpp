#include "BTrack.h"

#include <algorithm>

#include "BClip.h"
#include "BClipboard.h"
#include "BTimeline.h"

BTrack::BTrack(int index, BTimeline* timeline, QObject* parent)
    : QObject(parent)
    , qma::QmTrack(index, timeline)
{
}

BTrack::~BTrack() = default;

QPointer<BClip> BTrack::InsertClip(const BAssetInfo&, long long) { return {}; }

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
    const QList<QPointer<BClip>> clips = GetClips();
    if (clips.isEmpty()) {
        return 0;
    }
    long long maxOut = 0;
    bool any = false;
    for (const QPointer<BClip>& clip : clips) {
        if (clip) {
            maxOut = any ? std::max(maxOut, clip->GetOutPoint()) : clip->GetOutPoint();
            any = true;
        }
    }
    return any ? maxOut + 1 : 0;
}

void BTrack::CheckAbleAddTransition(long long) { m_failReason = FailNoPair; }
int BTrack::CheckAbleAddTransition(int, int) { return FailNoPair; }
QPointer<BClip> BTrack::CreateClip(const BAssetInfo&, long long, bool) { return {}; }
QPointer<BClip> BTrack::CreateClip(void*, const QString&, int, const BAssetInfo&, bool, bool) { return {}; }
QPointer<BClip> BTrack::SplitClip(QPointer<BClip>, long long) { return {}; }
QPointer<BClip> BTrack::FreezeClip(QPointer<BClip>, long long, QPointer<BClip>&) { return {}; }
QPointer<BClip> BTrack::UpendClip(QPointer<BClip> clip, bool) { return clip; }
QPointer<BClip> BTrack::CopyClip(QPointer<BClip>, long long) { return {}; }
QPointer<BClip> BTrack::MoveClip(QPointer<BClip>, long long) { return {}; }
QPointer<BClip> BTrack::PasteClip(BClipBoardInfo*, long long) { return {}; }
QPointer<BClip> BTrack::PasteClip(BClipboard*, long long, int) { return {}; }
QPointer<BClip> BTrack::DetachClipAudio(QPointer<BClip>) { return {}; }
void BTrack::CloneClipMark(QPointer<BClip>, QPointer<BClip>) {}
