#include "BTrackRulesDelegate.h"

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "clipwidget/BClipWidget.h"

long long BTrackRulesDelegate::alignLeft(const QList<QPointer<BClipWidget>>& run, long long target)
{
    BEngineManager* manager = BEngineManager::Inst();
    const QPointer<BTimeline> timeline = manager ? manager->CurTimeline() : QPointer<BTimeline>();
    if (!timeline || run.isEmpty() || !run.first() || !run.first()->GetClip()) {
        return 0;
    }
    const long long delta = target - run.first()->GetClip()->GetInPoint();
    if (delta == 0) {
        return 0;
    }
    std::vector<qma::QmClipMoving> moves;
    for (const QPointer<BClipWidget>& w : run) {
        if (!w || !w->GetClip()) {
            continue;
        }
        qma::QmClipMoving move;
        move.clip = w->GetClip();
        move.trackIndex = w->GetClip()->GetTrackIndex();
        move.time = w->GetClip()->GetInPoint() + delta;
        moves.push_back(move);
    }
    return timeline->MoveClips(moves) ? delta : 0;
}
