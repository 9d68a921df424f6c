// The timeline widget's slots that keep it in step with the model and the
// property panels: the end of a reverse run, the rotation flag, bringing a
// clip into view, the main-track mute button, the tool button, and the
// refreshes after state, selection and removal changes.
#include <QPushButton>
#include <algorithm>
#include <QScrollArea>
#include <QScrollBar>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetPainterHelper.h"
#include "BTrackListWidget.h"
#include "SensorsDataManager.h"
#include "ToolTips.h"
#include "clipwidget/BClipWidget.h"

namespace {

QPointer<BTimeline> Current()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

}  // namespace

void BTimelineWidget::ConnectTimelineUpkeep()
{
    if (const QPointer<BTimeline> timeline = Current()) {
        connect(timeline, &BTimeline::sigClipRemoved, this, &BTimelineWidget::slot_btimeline_sigClipRemoved,
                Qt::QueuedConnection);
        connect(timeline, &BTimeline::sigStateChanged, this, &BTimelineWidget::OnTimelineStateChange);
        connect(timeline, &BTimeline::sigSelectClipChange, this, &BTimelineWidget::OnClipSelectedChanged);
    }
    connect(m_trackList, &BTrackListWidget::sigClipFreeze, this, &BTimelineWidget::OnClipWidgetFreeze);
    connect(m_trackList, &BTrackListWidget::sigImportClipFromStoryline, this,
            &BTimelineWidget::sigImportClipFromStoryline);
    connect(m_trackList, &BTrackListWidget::sigImportClipFromTtv, this, &BTimelineWidget::sigImportClipFromTtv);
    connect(
        m_trackList, &BTrackListWidget::sigAddMark, m_trackList, [this] { on_btn_mark_clicked(); },
        Qt::DirectConnection);
}

void BTimelineWidget::OnVideoUpended(bool ok)
{
    if (!ok) {
        m_trackList->ShowReminder(tr("Failed to run backward!"));
        return;
    }
    const QPointer<BClipWidget> widget = GetSelectClipWidget();
    if (!widget) {
        return;
    }
    const QPointer<BClip> clip = widget->GetClip();
    const QPointer<BTimeline> timeline = Current();
    if (clip && timeline) {
        const double pos = timeline->GetCurPos();
        if (clip->IsUpended()) {
            int from = 2;
            if (m_draftFeatureFlags.contains(QStringLiteral("upend_from"))) {
                m_draftFeatureFlags.remove(QStringLiteral("upend_from"));
                from = 1;
            }
            SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.reverse.click",
                                                        {{"from", std::to_string(from)}}, true);
            m_trackList->ShowReminder(tr("Successful run backward!"));
        } else {
            m_trackList->ShowReminder(tr("cancel running backward!"));
        }
        timeline->Seek(static_cast<long long>(std::min(pos, double(timeline->GetDuration()))));
    }
    if (widget) {
        widget->OnRefreshClipThumb();
    }
}

void BTimelineWidget::OnRotateChanged(int angle)
{
    m_draftFeatureFlags.insert(QStringLiteral("rotate"), angle % 360 != 0);
}

void BTimelineWidget::OnSetAlignClip(QPointer<BClip> clip) { AlignClip(clip, Qt::AlignCenter); }

void BTimelineWidget::AlignClip(QPointer<BClip> clip, Qt::Alignment flags)
{
    if (!clip) {
        return;
    }
    if (flags & Qt::AlignVCenter) {
        const QRect r = clip->Data(QStringLiteral("rect")).toRect();
        QScrollBar* bar = m_scrollAreaMain->verticalScrollBar();
        const int h = m_scrollAreaMain->height();
        const int v = bar->value();
        if (bar->minimum() == bar->maximum() && bar->isVisible()) {
            return;
        }
        int target = -1;
        if (r.top() > v + h) {
            target = r.bottom() - h + 1;
        } else if (r.top() < v) {
            target = r.top();
        }
        if (target >= 0) {
            bar->setValue(qBound(bar->minimum(), target, bar->maximum()));
        }
    }
    if (flags & Qt::AlignHCenter) {
        const QPointer<BTimeline> timeline = Current();
        if (!timeline) {
            return;
        }
        const long long in = clip->GetInPoint();
        timeline->SetCurPos(double(in), true);
        m_scrollAreaMain->horizontalScrollBar()->setValue(static_cast<int>(timeline->GetCurPixPerMsecond() * in));
    }
}

void BTimelineWidget::on_btnMute_toggled(bool checked)
{
    ExitPreview();
    if (!m_muteTip) {
        m_muteTip = new ToolTips(m_btnMute);
    }
    m_muteTip->SetText(checked ? tr("UnMute") : tr("Mute"));
    m_trackList->MuteMainTrack(checked);
    m_config->setMainTrackMute(checked);
    if (checked) {
        AddTimelineBtnClickedSensorEvent(QStringLiteral("21:静音"));
    }
}

void BTimelineWidget::on_btnMute_clicked()
{
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("mute/unmute"));
    }
}

void BTimelineWidget::on_btn_arrow_clicked()
{
    loadQSSFile();
    AddTimelineBtnClickedSensorEvent(QStringLiteral("1:选择工具与分割工具切换"));
}

void BTimelineWidget::OnTimelineStateChange(qma::QmTimelineState)
{
    updateBtnStateAsyn();
    if (m_painterHelper) {
        m_painterHelper->update();
    }
}

void BTimelineWidget::OnClipSelectedChanged(QList<QPointer<BClip>>) { updateBtnStateAsyn(); }

void BTimelineWidget::slot_btimeline_sigClipRemoved()
{
    const QPointer<BTimeline> timeline = Current();
    if (!timeline) {
        return;
    }
    const int x = qRound(timeline->GetTimelineCurPos() * timeline->GetCurPixPerMsecond());
    const int v = m_scrollAreaMain->horizontalScrollBar()->value();
    if (x - v + 80 >= m_scrollAreaMain->width()) {
        timeline->SetCurPos(double(timeline->GetDuration()), true);
    }
}
