// The apply-all of the transition panel: one transition copied to every cut
// of the timeline that follows a video or image clip, row by row.
#include <QtGlobal>

#include <algorithm>

#include "BClip.h"
#include "BTimelineWidget.h"
#include "BTrack.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "BTransitionClip.h"
#include "KivoLog.h"
#include "clipwidget/BTransitionClipWidget.h"

namespace {

// A new transition goes one frame (at 30 fps) before the clip's out point,
// inside the clip's second half, so it pairs with the following clip.
constexpr double kOneFrameMs = 1000.0 / 30.0;

}  // namespace

void BTimelineWidget::ApplyAllForTransition(QPointer<BClip> clip)
{
    auto* transition = qobject_cast<BTransitionClip*>(clip.data());
    if (transition && m_trackList) {
        m_trackList->ApplyAllForTransition(transition);
    }
}

void BTrackListWidget::ApplyAllForTransition(QPointer<BTransitionClip> transition)
{
    if (!transition) {
        return;
    }
    QPointer<BTransitionClipWidget> source;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && w->GetClip() == transition.data()) {
            source = qobject_cast<BTransitionClipWidget*>(w.data());
            break;
        }
    }
    if (!source) {
        KLOG_INFO("apply-all: the transition has no block on the timeline");
        return;
    }
    for (int row = 1; row < count() - 1 && source; ++row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            track->ApplyAllForTransition(source);
        }
    }
}

void BTrackWidget::ApplyAllForTransition(BTransitionClipWidget* source)
{
    if (!modelTrack || !source || !source->GetClip()) {
        return;
    }
    const QPointer<BClip> sourceClip = source->GetClip();
    const BAssetInfo asset = source->AssetInfo();
    const long long length = sourceClip->GetTrimOut() - sourceClip->GetTrimIn();

    QList<QPointer<BClip>> clips = modelTrack->GetClips();
    clips.erase(std::remove_if(clips.begin(), clips.end(),
                               [](const QPointer<BClip>& c) { return !c || !c->qma::QmClip::IsValid(); }),
                clips.end());
    std::stable_sort(clips.begin(), clips.end(), [](const QPointer<BClip>& a, const QPointer<BClip>& b) {
        return a->GetInPoint() < b->GetInPoint();
    });

    // From the end toward the start, so the clips still to visit keep their
    // places while transitions go in behind them.
    for (int i = clips.size() - 2; i >= 0; --i) {
        const QPointer<BClip> clip = clips.at(i);
        if (!clip || (clip->Type() != qma::ClipVideo && clip->Type() != qma::ClipPicture)) {
            continue;
        }
        // The cut that already holds the source keeps it: replacing it by a
        // copy would destroy the source while the other rows still need it.
        if (clips.at(i + 1) == sourceClip) {
            continue;
        }
        const long long at = static_cast<long long>(double(clip->GetOutPoint()) - kOneFrameMs);
        auto* inserted = qobject_cast<BTransitionClip*>(modelTrack->InsertClip(asset, at).data());
        if (!inserted) {
            continue;
        }
        if (BClipWidget* w = NewWidgetView(asset, inserted)) {
            w->show();
        }
        if (clipWidgetList.size() == 1) {
            updateTrackHeightSyn();
        }
        inserted->RecalculateLimits();
        const QPair<int64_t, int64_t> limits = inserted->GetDurationLimits();
        const long long d = std::min<long long>(std::max<long long>(length, limits.first), limits.second);
        inserted->UpdateDuration(static_cast<int>(d));
        UpdateTrackWidgets();
    }
}
