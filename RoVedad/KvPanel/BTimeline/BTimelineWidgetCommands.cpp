// The timeline widget's edit commands: the toolbar's click slots, the
// command slots of the main window's menus and shortcuts, the split/freeze
// permission, the edit buttons' enabled states and the shortcut tips.
#include <QSlider>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BTimeLineRuler.h"
#include "BTimeLineWidgetButton.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTimelineWidgetPainterHelper.h"
#include "BClipboard.h"
#include "BTrackListWidget.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvShortCutManager.h"
#include "SensorsDataManager.h"
#include "ToolTips.h"
#include "clipwidget/BClipWidget.h"

namespace {

QPointer<BTimeline> Current()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

}  // namespace

long long BTimelineWidget::SnappedCurPos()
{
    const QPointer<BTimeline> timeline = Current();
    return timeline ? BFrameGrid::SnapNeedleMs(timeline->GetCurPos()) : 0;
}

QPointer<BClipWidget> BTimelineWidget::GetSelectClipWidget() const
{
    const QList<QPointer<BClipWidget>> selected = m_trackList->GetSelectClipWidgets();
    return selected.isEmpty() ? QPointer<BClipWidget>() : selected.first();
}

QPointer<BClip> BTimelineWidget::GetSelectClip() const
{
    const QPointer<BClipWidget> w = GetSelectClipWidget();
    return w ? w->GetClip() : QPointer<BClip>();
}

bool BTimelineWidget::TrimInProgress() const { return m_config && m_config->trimingClipWidget() != 0; }

bool BTimelineWidget::SelectionUsable() const
{
    const QPointer<BClipWidget> w = GetSelectClipWidget();
    return w && w->isVisible() && !(m_config && m_config->movingClipWidget());
}

void BTimelineWidget::StopPlaying()
{
    if (const QPointer<BTimeline> timeline = Current()) {
        timeline->Stop(false);
    }
}

bool BTimelineWidget::IsOperationSupported(const QString& name)
{
    if (name == tr("Undo")) {
        return m_buttons.value(QStringLiteral("btn_undo"))->isEnabled();
    }
    if (name == tr("Redo") || name == tr("redo")) {
        return m_buttons.value(QStringLiteral("btn_redo"))->isEnabled();
    }
    if (name == tr("Paste")) {
        return CanPaste();
    }
    return m_trackList->IsOperationSupported(name);
}

bool BTimelineWidget::CanPaste()
{
    const QPointer<BTimeline> timeline = Current();
    return timeline && timeline->Clipboard() && timeline->Clipboard()->Count() > 0;
}

void BTimelineWidget::Cut()
{
    if (!SelectionUsable()) {
        return;
    }
    ExitPreview();
    m_trackList->CutClipWidget(nullptr);
}

void BTimelineWidget::Copy()
{
    if (!SelectionUsable()) {
        return;
    }
    ExitPreview();
    m_trackList->CopyClipWidget();
}

void BTimelineWidget::Paste()
{
    const QPointer<BClipWidget> w = GetSelectClipWidget();
    if ((w && !w->isVisible()) || (m_config && m_config->movingClipWidget()) || !CanPaste()) {
        return;
    }
    ExitPreview();
    m_trackList->PasteClipWidget(Current()->Clipboard());
    OnTimelineDurationChanged(-1);
}

void BTimelineWidget::on_btn_del_clicked()
{
    if (TrimInProgress() || !SelectionUsable()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("4:删除"));
    ExitPreview();
    StopPlaying();
    m_trackList->DeleteSelectedClipWidget();
}

bool BTimelineWidget::IsActionPermitted(BClip* clip)
{
    const QPointer<BTimeline> timeline = Current();
    if (!clip || !timeline) {
        return false;
    }
    const long long p = static_cast<long long>(timeline->GetCurPos());
    const long long in = clip->GetInPoint();
    const long long out = clip->GetOutPoint();
    if (p == in || p == out) {
        return false;
    }
    if (out - in >= 30 && out - p >= 30 && p - in >= 30) {
        return true;
    }
    CKvReminderWidget::Show(
        p < in || p > out ? tr("please select needled clip first!") : tr("The segment is too short to split!"), this);
    return false;
}

void BTimelineWidget::on_btn_splite_clicked()
{
    KIVO_LOG::ScopedFuncLogger scope(__FILE__, "void BTimelineWidget::on_btn_splite_clicked()", __LINE__);
    if (TrimInProgress()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("5:分割"));
    ExitPreview();
    StopPlaying();
    const long long s = SnappedCurPos();
    BClip* clip = m_trackList->GetFitSplitClip(s);
    if (!clip) {
        CKvReminderWidget::Show(tr("Can not split at this time!"), this);
        return;
    }
    if (IsActionPermitted(clip)) {
        BClipOperateParas paras;
        paras.operation = 3;
        paras.position = s;
        paras.clips = {clip};
        emit sigClipOperate(paras);
        m_config->slot_clipWidget_sigSelectedChange(true);
        updateBtnStateSyn();
    }
}

void BTimelineWidget::on_btn_freeze_clicked()
{
    if (TrimInProgress()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("6:定格"));
    ExitPreview();
    StopPlaying();
    const QPointer<BClip> clip = GetSelectClip();
    if (clip && IsActionPermitted(clip)) {
        BClipOperateParas paras;
        paras.operation = 4;
        paras.position = SnappedCurPos();
        paras.clips = {clip.data()};
        emit sigClipOperate(paras);
        m_config->slot_clipWidget_sigSelectedChange(true);
        updateBtnStateSyn();
    }
}

void BTimelineWidget::OnClipWidgetFreeze() { on_btn_freeze_clicked(); }

void BTimelineWidget::on_btn_upend_clicked()
{
    if (TrimInProgress()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("7:倒放"));
    ExitPreview();
    const QPointer<BClip> clip = GetSelectClip();
    if (!clip) {
        return;
    }
    StopPlaying();
    const bool upended = clip->IsUpended();
    if (!upended) {
        m_draftFeatureFlags.insert(QStringLiteral("upend_from"), true);
    }
    emit sigUpendVideo(!upended);
}

void BTimelineWidget::on_btn_mirror_clicked()
{
    if (TrimInProgress()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("8:镜像"));
    ExitPreview();
    if (m_trackList->GetSelectClipWidgets().size() == 1) {
        StopPlaying();
        emit sigFlipVideo(true);
        updateBtnStateSyn();
    }
}

void BTimelineWidget::on_btn_mark_clicked()
{
    const QPointer<BTimeline> timeline = Current();
    if (!timeline) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("10:标记"));
    ExitPreview();
    const double t = timeline->GetCurPos();
    const int x = static_cast<int>(timeline->GetCurPixPerMsecond() * t);
    BClip* target = nullptr;
    for (const QPointer<BClip>& clip : m_trackList->GetBClipsByPoint(x)) {
        if (!clip) {
            continue;
        }
        const int kind = clip->GetClipType();
        if (kind != qma::ClipVideo && kind != qma::ClipAudio && kind != qma::ClipPicture) {
            continue;
        }
        if (clip->Data(QStringLiteral("selected")).toBool()) {
            target = clip;
            break;
        }
    }
    if (target) {
        target->AddMark(static_cast<long long>(target->GetTrimIn() + (t - target->GetInPoint())));
    } else if (m_ruler) {
        m_ruler->AddMarkPoint(t);
    }
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("btn_mark"));
    }
    updateBtnStateSyn();
}

void BTimelineWidget::NextFrame()
{
    const QPointer<BTimeline> timeline = Current();
    if (timeline && (timeline->IsHaveClip() || timeline->IsPreviewing())) {
        timeline->SetCurPos(timeline->GetCurPos() + BFrameGrid::FrameTime(1), true);
    }
}

void BTimelineWidget::PreviousFrame()
{
    const QPointer<BTimeline> timeline = Current();
    if (timeline && (timeline->IsHaveClip() || timeline->IsPreviewing())) {
        timeline->SetCurPos(timeline->GetCurPos() - BFrameGrid::FrameTime(1), true);
    }
}

void BTimelineWidget::OnSelectAll()
{
    m_trackList->setFocus(Qt::OtherFocusReason);
    ExitPreview();
    if (m_config->movingClipWidget()) {
        return;
    }
    ExitPreview();
    m_config->setAllClipWidgetSelect(true);
}

void BTimelineWidget::SetMode(int mode)
{
    if (m_btnArrow) {
        m_btnArrow->setMode(mode);
    }
}

void BTimelineWidget::slot_combobox_signalChange(int mode)
{
    if (mode == 1) {
        m_config->setSplitMode(true);
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.mouse.seperate.click", false);
    } else if (mode == 0) {
        m_config->setSplitMode(false);
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.mouse.select.click", false);
    }
    if (BTimelineSingle::instance()) {
        m_trackList->setCursor(BTimelineSingle::instance()->ModeCursor(mode));
    }
    m_painterHelper->update();
}

void BTimelineWidget::UpdateEditButtons()
{
    const QPointer<BTimeline> timeline = Current();
    if (!m_btnStateTimer || !timeline) {
        return;
    }
    const auto set = [this](const char* name, bool on) {
        if (BTimeLineWidgetButton* b = m_buttons.value(QLatin1String(name))) {
            b->setEnabled(on);
        }
    };
    if (!timeline->IsHaveClip()) {
        for (const char* name :
             {"btn_del", "btn_splite", "btn_freeze", "btn_upend", "btn_mirror", "btn_mark", "btn_CaptionIdentify"}) {
            set(name, false);
        }
        set("btn_recordSound", true);
        set("btn_recordScreen", true);
        m_rulerSlider->setValue(m_rulerSlider->minimum());
        return;
    }
    const QList<QPointer<BClip>> selected = m_trackList->GetSelectClips();
    BClip* fit = m_trackList->GetFitSplitClip(SnappedCurPos());
    set("btn_splite", fit != nullptr);
    const int n = selected.size();
    set("btn_del", n >= 1);
    set("btn_freeze", false);
    set("btn_upend", false);
    set("btn_mirror", false);
    set("btn_mark", true);
    set("btn_CaptionIdentify", n >= 2);
    set("btn_recordSound", true);
    set("btn_recordScreen", true);
    if (n == 1 && selected.first()) {
        BClip* clip = selected.first();
        const int kind = clip->GetClipType();
        if ((kind == qma::ClipVideo || kind == qma::ClipAudio) && !clip->IsAudioDetached()) {
            set("btn_CaptionIdentify", true);
        }
        if (kind == qma::ClipPicture || kind == qma::ClipSticker) {
            set("btn_mirror", true);
        }
        if (kind == qma::ClipVideo) {
            set("btn_mirror", true);
            set("btn_upend", true);
            set("btn_freeze", clip == fit);
        }
    }
    const QPointer<BTimeline> main = BEngineManager::Inst()->MainTimeline();
    if (main && (main->CurState() == 2 || main->CurState() == 4 || main->IsPreviewing())) {
        for (const char* name : {"btn_del", "btn_splite", "btn_freeze", "btn_upend", "btn_mirror",
                                 "btn_CaptionIdentify", "btn_recordSound", "btn_recordScreen"}) {
            set(name, false);
        }
    }
}

void BTimelineWidget::UpdateToolTipWithShortcut()
{
    const auto make = [this](ToolTips*& tip, const char* name, const QString& text) {
        if (!tip) {
            if (BTimeLineWidgetButton* b = m_buttons.value(QLatin1String(name))) {
                tip = new ToolTips(b);
                tip->SetText(text);
            }
        }
    };
    make(m_undoTip, "btn_undo", tr("Undo"));
    make(m_redoTip, "btn_redo", tr("Redo"));
    make(m_deleteTip, "btn_del", tr("del"));
    make(m_splitTip, "btn_splite", tr("split"));
    KvShortCutManager* shortcuts = KvShortCutManager::Instance();
    if (!shortcuts) {
        return;
    }
    const QPair<ToolTips*, KvShortCutManager::EditedShortcut> tips[] = {
        {m_undoTip, KvShortCutManager::Undo},     {m_redoTip, KvShortCutManager::Redo},
        {m_deleteTip, KvShortCutManager::Delete}, {m_splitTip, KvShortCutManager::Split},
        {m_markTip, KvShortCutManager::Mark},     {m_expandAllTip, KvShortCutManager::TrackAdaption},
    };
    for (const auto& t : tips) {
        if (t.first) {
            const auto it = shortcuts->shortcut_map().find(t.second);
            t.first->SetShortcuts(it == shortcuts->shortcut_map().end() ? KvShortCutManager::Shortcuts() : it->second);
        }
    }
}
