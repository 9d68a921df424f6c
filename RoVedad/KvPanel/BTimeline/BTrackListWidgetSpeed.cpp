// The track list's layout after a clip's speed edit: the clips joined to the
// edited clip by transitions follow the change of its out point, and a
// chain that would then overlap other clips of its row moves to a new row.
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <limits>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"

namespace {

// Sets the in points of the members of moved (new in point -> member) on
// their row: in both orders, so that whichever way the chain moves, every
// member reaches its place even where the engine refused an overlap with a
// member not moved yet.
void UpdateInPoints(const QMap<long long, QPointer<BClipWidget>>& moved)
{
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        if (it.value() && it.value()->GetClip()) {
            it.value()->GetClip()->UpdateInPoint(it.key());
        }
    }
    for (auto it = moved.cend(); it != moved.cbegin();) {
        --it;
        if (it.value() && it.value()->GetClip()) {
            it.value()->GetClip()->UpdateInPoint(it.key());
        }
    }
}

}  // namespace

void BTrackListWidget::slot_timeline_clipSpeedEdited(QString oldJson)
{
    const QPointer<BTimeline> timeline =
        BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
    BTimelineWidgetConfig* config = Config();
    const long long oldOut =
        QJsonDocument::fromJson(oldJson.toUtf8()).object().value(QStringLiteral("outPoint")).toVariant().toLongLong();
    const QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    const QPointer<BClipWidget> w = selected.isEmpty() ? QPointer<BClipWidget>() : selected.first();
    BTrackWidget* track = w ? GetTrackWidgetByClipWidget(w) : nullptr;
    if (w && w->GetClip() && track && timeline) {
        const long long newOut = w->GetClip()->GetOutPoint();
        const long long delta = newOut - oldOut;
        KLOG_DEBUG("speed edit: delta {} new out {} old out {}", delta, newOut, oldOut);

        // The row's widgets in timeline order (a transition added last is
        // listed last), so that neighbours are found beside each other.
        QList<QPointer<BClipWidget>> row = track->clipWidgets();
        BClipWidget::SortList(row);
        const QList<QPointer<BClipWidget>> chain = BClipWidget::GetConnectClipWidgt(row, w);
        // The members after w follow its out point; the map orders them by
        // their new in point (an equal key keeps the later member).
        QMap<long long, QPointer<BClipWidget>> moved;
        QHash<BClipWidget*, long long> targets;
        for (int i = chain.indexOf(w) + 1; i > 0 && i < chain.size(); ++i) {
            if (chain[i] && chain[i]->GetClip()) {
                moved.insert(chain[i]->GetClip()->GetInPoint() + delta, chain[i]);
                targets.insert(chain[i], chain[i]->GetClip()->GetInPoint() + delta);
            }
        }
        const auto newIn = [&targets](BClipWidget* member) {
            return targets.value(member, member->GetClip()->GetInPoint());
        };

        // Where the chain will lie. The overlap test comes before the
        // members move: moving them on their row past other clips would
        // make the engine push those clips aside.
        long long from = std::numeric_limits<long long>::max();
        long long to = std::numeric_limits<long long>::min();
        for (const QPointer<BClipWidget>& member : chain) {
            if (member && member->GetClip()) {
                from = std::min(from, newIn(member));
                to = std::max(to, newIn(member) + member->GetClip()->GetOutPoint() - member->GetClip()->GetInPoint());
            }
        }
        const bool magnetMain = track->IsMainTrack() && config && config->magnet();
        bool leaves = false;
        if (!chain.isEmpty() && !magnetMain && from < to) {
            for (const QPointer<BClipWidget>& member : chain) {
                if (member) {
                    member->SetIsMoving(true);
                }
            }
            const double ppm = timeline->GetCurPixPerMsecond();
            leaves = track->IsOverlapped(double(from) * ppm, double(to) * ppm);
        }
        if (leaves) {
            const bool general = track->Type() == BTrackGeneral;
            BTrackWidget* fresh =
                InsertTrack(general ? track->Index() : track->Index() + 1, general ? BTrackGeneral : track->Type());
            if (fresh) {
                // Inserting above the row renumbered it. Each member lands on
                // the new row at its new in point.
                const int old = track->Index();
                for (const QPointer<BClipWidget>& member : chain) {
                    BClip* clip = member ? member->GetClip() : nullptr;
                    if (clip && timeline->MoveClip(clip, fresh->Index(), newIn(member), true)) {
                        TransferClipW(member, old, fresh->Index());
                    }
                }
            } else {
                UpdateInPoints(moved);
            }
        } else {
            UpdateInPoints(moved);
        }
        for (const QPointer<BClipWidget>& member : chain) {
            if (member) {
                member->SetIsMoving(false);
            }
        }

        if (config) {
            config->slot_clipWidget_sigSelectedChange(true);
        }
        timeline->GetDuration();
        emit timeline->sigTimeRangeChange();
        if (w) {
            w->OnRefreshClipThumb();
        }
    }
    if (BMiddleTrackWidget* main = MainTrack()) {
        main->AlignLeft(0);
    }
    for (const QPointer<BClipWidget>& each : GetAllClipWidgetList()) {
        if (each) {
            each->UpdateGeo();
        }
    }
}
