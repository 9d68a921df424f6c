// Deleting the selection; copy, cut and paste of clip widgets through the current timeline's
// clipboard, the copy/cut refusal table, and the clipboard's recovery after
// the rows were rebuilt from a snapshot.
#include <QTimer>

#include "BClip.h"
#include "BClipboard.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTtsControl.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BTrackRulesDelegate.h"

namespace {

QPointer<BClipboard> CurrentClipboard()
{
    BEngineManager* engine = BEngineManager::Inst();
    const QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : QPointer<BTimeline>();
    return timeline ? timeline->Clipboard() : QPointer<BClipboard>();
}

}  // namespace

bool BTrackListWidget::IsOperationSupported(const QString& op, QString& reason)
{
    const QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    if (selected.isEmpty()) {
        reason = QStringLiteral("no clips selected");
        return false;
    }
    const bool copy = op.contains(tr("Copy"));
    const bool cut = !copy && op.contains(tr("Cut"));
    if (!copy && !cut) {
        return true;
    }
    BTimelineWidgetConfig* config = Config();
    for (const QPointer<BClipWidget>& w : selected) {
        if (!w) {
            continue;
        }
        if (!w->GetClip()) {
            reason = QStringLiteral("invalid clip");
            return false;
        }
        if (config && config->movingClipWidget()) {
            reason = QStringLiteral("moving clip");
            return false;
        }
        switch (w->GetClip()->GetClipType()) {
        case qma::ClipThreeSeries:
            reason =
                copy ? tr("sorry, ThreeSeries not support copy now!") : tr("sorry, ThreeSeries not support cut now!");
            return false;
        case qma::ClipBlack:
            reason =
                copy ? tr("sorry, Placeholder not support copy now!") : tr("sorry, Placeholder not support cut now!");
            return false;
        case qma::ClipTransition:
            reason = copy ? tr("sorry, switch not support copy now!") : tr("sorry, switch not support cut now!");
            return false;
        default: break;
        }
    }
    return true;
}

bool BTrackListWidget::IsOperationSupported(const QString& op)
{
    QString reason;
    return IsOperationSupported(op, reason);
}

void BTrackListWidget::ProcessUnsupportOp(const QString& reason)
{
    ShowReminder(reason.isEmpty() ? tr("not support now!") : reason);
}

bool BTrackListWidget::CopyClipWidget()
{
    QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    if (selected.isEmpty()) {
        return false;
    }
    QString reason;
    if (!IsOperationSupported(tr("Copy"), reason)) {
        ProcessUnsupportOp(reason);
        return false;
    }
    BClipWidget::SortList2(selected);
    AddtoClipboard(selected, false);
    return true;
}

bool BTrackListWidget::CutClipWidget(BClipWidget*)
{
    QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    if (selected.isEmpty()) {
        return false;
    }
    QString reason;
    if (!IsOperationSupported(tr("Cut"), reason)) {
        ProcessUnsupportOp(reason);
        for (const QPointer<BClipWidget>& w : selected) {
            if (w) {
                w->SetIsMoving(false);
            }
        }
        return false;
    }
    BTimelineWidgetConfig* config = Config();
    const bool moving = config && config->movingClipWidget();
    BClipWidget::SortList2(selected);
    AddtoClipboard(selected, moving);
    if (config) {
        config->setSelectBegin(true);
    }
    for (const QPointer<BClipWidget>& w : selected) {
        if (w) {
            w->hide();
            delete w.data();
        }
    }
    if (config) {
        config->setSelectBegin(false);
        config->slot_clipWidget_sigSelectedChange(true);
    }
    if (!moving && BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("CutClipWidget"));
    }
    return true;
}

void BTrackListWidget::AddtoClipboard(const QList<QPointer<BClipWidget>>& widgets, bool keepIds)
{
    const QPointer<BClipboard> clipboard = CurrentClipboard();
    if (!clipboard || widgets.isEmpty()) {
        return;
    }
    clipboard->ClearBoardInfo(false);
    for (int j = 0; j < widgets.size(); ++j) {
        const QPointer<BClipWidget>& w = widgets[j];
        if (!w || !w->GetClip()) {
            continue;
        }
        const bool inner = j > 0 && j + 1 < widgets.size();
        if (w->Type() == qma::ClipTransition && inner) {
            BClip* before = widgets[j - 1] ? widgets[j - 1]->GetClip() : nullptr;
            BClip* after = widgets[j + 1] ? widgets[j + 1]->GetClip() : nullptr;
            clipboard->AddBoardInfo(w->GetClip(), w->AssetInfo(), w->GetMarkSet(), keepIds, w->toJson(), before, after);
        } else {
            clipboard->AddBoardInfo(w->GetClip(), w->AssetInfo(), w->GetMarkSet(), keepIds);
        }
    }
}

bool BTrackListWidget::PasteClipWidget(BClipboard* clipboard)
{
    const QPointer<BClipboard> board = clipboard ? QPointer<BClipboard>(clipboard) : CurrentClipboard();
    if (!board || board->Type() != BClipboardClips || board->Count() == 0 || !m_rulesDelegate) {
        // Nothing to place: no undo step either.
        return false;
    }
    const int before = GetAllClipWidgetList().size();
    m_rulesDelegate->pasteTo();
    CheckIfEmpty();
    resizeTopAndBottomHeight();
    if (GetAllClipWidgetList().size() == before) {
        return false;
    }
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("PasteClipWidget"));
    }
    return true;
}

void BTrackListWidget::RememberClipboardForRebuild()
{
    const QPointer<BClipboard> clipboard = CurrentClipboard();
    if (!clipboard) {
        return;
    }
    // The entries stay (with their clip JSON and the engine items kept for
    // them), so a clip the next snapshot no longer holds can still be
    // pasted; the ids let the entries of clips that come back follow them.
    QSet<QPair<long long, bool>>& recovery = clipboard->RecoveryList();
    recovery.clear();
    for (BClipBoardInfo* info : clipboard->GetInfoList()) {
        recovery.insert(qMakePair(info->GetId(), info->IsCloneId()));
    }
}

void BTrackListWidget::TrytoRecoveryClipboard()
{
    const QPointer<BClipboard> clipboard = CurrentClipboard();
    if (!clipboard || clipboard->RecoveryList().isEmpty()) {
        return;
    }
    QHash<long long, QPointer<BClipWidget>> byId;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && w->GetClip()) {
            byId.insert(w->GetClip()->GetId(), w);
        }
    }
    QList<QPointer<BClipWidget>> found;
    bool keepIds = false;
    for (const QPair<long long, bool>& entry : clipboard->RecoveryList()) {
        if (byId.contains(entry.first)) {
            found.append(byId.value(entry.first));
            keepIds = entry.second;
        }
    }
    // Only when every entry's clip came back do the entries move over to the
    // rebuilt clips; otherwise the kept entries are still what a paste needs.
    if (found.isEmpty() || found.size() != clipboard->Count()) {
        return;
    }
    BClipWidget::SortList2(found);
    AddtoClipboard(found, keepIds);
}

void BTrackListWidget::DeleteSelectedClipWidget()
{
    BTimelineWidgetConfig* config = Config();
    if (!config || config->movingClipWidget()) {
        return;
    }
    const QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    if (selected.isEmpty()) {
        return;
    }
    // Speech clips linked to deleted captions are settled first.
    BTtsControl::GetInstance()->DeleteCaptionRemind(selected);
    if (BTtsControl::GetInstance()->DeleteRemindDlgEscExit()) {
        return;
    }
    config->setSelectBegin(true);
    for (const QPointer<BClipWidget>& w : selected) {
        if (w) {
            delete w.data();
        }
    }
    config->setSelectBegin(false);
    config->slot_clipWidget_sigSelectedChange(true);
    QTimer::singleShot(0, this, [] {
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(QStringLiteral("delete"));
        }
    });
}

void BTrackListWidget::SplitAudioFromClipWidget(QPointer<BClipWidget> widget)
{
    if (!widget || !widget->GetClip() || !m_rulesDelegate) {
        return;
    }
    BAssetInfo asset = widget->AssetInfo();
    asset.type = qma::ClipAudio;
    asset.audioType = 5;
    FindTrackInfo request;
    request.trackIndex = widget->GetTrackIndex() + 1;
    request.side = 0;
    request.searchSpan = 0;
    request.startMs = double(widget->GetClip()->GetInPoint());
    request.durationMs = asset.duration;
    request.clipType = qma::ClipAudio;
    if (BTrackWidget* track = m_rulesDelegate->findSuitTrackWidget(request)) {
        track->AddDetachedAudioClipFrom(asset, widget->GetClip());
    }
    if (widget) {
        widget->UpdateGeo();
    }
    emit sigUpdateCaptionBtnState(false);
}

void BTrackListWidget::ResumeAudioInClipWidget(QPointer<BClipWidget> widget)
{
    if (!widget) {
        return;
    }
    widget->ResumeAudio();
    widget->UpdateGeo();
    emit sigUpdateCaptionBtnState(true);
}
