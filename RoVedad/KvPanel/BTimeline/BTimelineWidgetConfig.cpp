#include "BTimelineWidgetConfig.h"

#include <QAbstractButton>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeLineRuler.h"
#include "BTimelineWidget.h"
#include "BTrackListWidget.h"
#include "KvLocalSettings.h"
#include "clipwidget/BClipWidget.h"

namespace {

// Stores value and emits when it changed.
template <class T, class Owner, class Signal>
void SetOnChange(T& member, T value, Owner* owner, Signal signal)
{
    if (member == value) {
        return;
    }
    member = value;
    emit(owner->*signal)();
}

// A subtitle (kind 5) that belongs to a text-to-video shot.
bool IsShotSubtitle(const BClip* clip)
{
    return clip && clip->GetClipType() == qma::ClipSubtitle && clip->AssetInfo().shotIndex != -1;
}

}  // namespace

BTimelineWidgetConfig::BTimelineWidgetConfig(QObject*) : QObject(nullptr) {}

QSet<int64_t> BTimelineWidgetConfig::GetTimeLineMarkSet() const
{
    if (!m_timelineWidget || !m_timelineWidget->ruler()) {
        return {};
    }
    return m_timelineWidget->ruler()->GetMarkSet();
}

// ------------------------------------------------------------------ properties

void BTimelineWidgetConfig::setSplitMode(bool on)
{
    SetOnChange(m_splitMode, on, this, &BTimelineWidgetConfig::splitModeChanged);
}

bool BTimelineWidgetConfig::magnet() const
{
    if (m_timelineWidget) {
        if (QAbstractButton* button = m_timelineWidget->magnetSwitch()) {
            return button->isChecked();
        }
    }
    return m_magnet;
}

void BTimelineWidgetConfig::setMagnet(bool on)
{
    SetOnChange(m_magnet, on, this, &BTimelineWidgetConfig::magnetChanged);
}

void BTimelineWidgetConfig::setMainTrackMute(bool mute)
{
    if (m_mainTrackMute == mute) {
        return;
    }
    m_mainTrackMute = mute;
    emit mainTrackMuteChanged();
    if (BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline()) {
            timeline->SetMainTrackMuted(mute);
        }
    }
}

void BTimelineWidgetConfig::setAdsorb(bool on)
{
    KvLocalSettings settings(QStringLiteral("TimeLine"));
    settings.setValue(QStringLiteral("settingAdsorbSwitch"), on);
    SetOnChange(m_adsorb, on, this, &BTimelineWidgetConfig::adsorbChanged);
}

void BTimelineWidgetConfig::setMovingClipWidget(bool moving)
{
    SetOnChange(m_movingClipWidget, moving, this, &BTimelineWidgetConfig::movingClipWidgetChanged);
}

void BTimelineWidgetConfig::setDragMaterial(bool dragging)
{
    SetOnChange(m_dragMaterial, dragging, this, &BTimelineWidgetConfig::dragMaterialChanged);
}

void BTimelineWidgetConfig::setTrimingClipWidget(int edge)
{
    if (edge == m_trimingClipWidget) {
        return;
    }
    m_trimingClipWidget = edge;
    emit trimingClipWidgetChanged();
    Spread();
    slot_clipWidget_sigSelectedChange(true);
}

void BTimelineWidgetConfig::sethoverNeedleSwitch(bool on)
{
    SetOnChange(m_hoverNeedleSwitch, on, this, &BTimelineWidgetConfig::hoverNeedleSwitchChanged);
}

void BTimelineWidgetConfig::setHoverNeedleVisiable(bool visible)
{
    SetOnChange(m_hoverNeedleVisiable, visible, this, &BTimelineWidgetConfig::hoverNeedleVisiableChanged);
}

void BTimelineWidgetConfig::setHoverNeedlePoint(int64_t time)
{
    SetOnChange(m_hoverNeedlePoint, time, this, &BTimelineWidgetConfig::hoverNeedlePointChanged);
}

void BTimelineWidgetConfig::setUndoing(bool on)
{
    SetOnChange(m_undoing, on, this, &BTimelineWidgetConfig::undoingChanged);
}

void BTimelineWidgetConfig::setRedoing(bool on)
{
    SetOnChange(m_redoing, on, this, &BTimelineWidgetConfig::redoingChanged);
}

void BTimelineWidgetConfig::setScrollAreaHeight(int height)
{
    SetOnChange(m_scrollAreaHeight, height, this, &BTimelineWidgetConfig::scrollAreaHeightChanged);
}

void BTimelineWidgetConfig::setMenuShowing(bool on)
{
    SetOnChange(m_menuShowing, on, this, &BTimelineWidgetConfig::menuShowingChanged);
}

void BTimelineWidgetConfig::setMaticadSorption(bool on)
{
    SetOnChange(m_maticadSorption, on, this, &BTimelineWidgetConfig::maticadSorptionChanged);
}

void BTimelineWidgetConfig::setRecordState(int state)
{
    SetOnChange(m_recordState, state, this, &BTimelineWidgetConfig::recordStateChanged);
}

// ------------------------------------------------------------------- selection

QList<QPointer<BClipWidget>> BTimelineWidgetConfig::AllClipWidgets() const
{
    QList<QPointer<BClipWidget>> widgets;
    if (!m_timelineWidget || !m_timelineWidget->trackList()) {
        return widgets;
    }
    for (const QPointer<BClipWidget>& w : m_timelineWidget->trackList()->GetAllClipWidgetList()) {
        if (w) {
            widgets.append(w);
        }
    }
    return widgets;
}

void BTimelineWidgetConfig::Spread() { setClipWidgetListSelectedByShotIndex(getSelectedShotIndexList(), true); }

void BTimelineWidgetConfig::slot_clipWidget_sigSelectedChange(bool)
{
    if (m_selectBatch || !m_timelineWidget || !m_timelineWidget->trackList()) {
        return;
    }
    const QList<QPointer<BClipWidget>> selected = m_timelineWidget->trackList()->GetSelectClipWidgets();
    QList<QPointer<BClip>> clips;
    QSet<long long> ids;
    for (const QPointer<BClipWidget>& w : selected) {
        if (w && w->GetClip()) {
            clips.append(w->GetClip());
            ids.insert(w->GetClip()->GetId());
        }
    }
    if (ids == m_selectedIds) {
        return;
    }
    m_selectedIds = ids;
    if (BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline()) {
            emit timeline->sigSelectClipChange(clips);
        }
    }
    if (selected.size() == 1 && !m_dragMaterial && selected.first()) {
        const QPointer<BClip> clip = selected.first()->GetClip();
        if (clip && (clip->GetClipType() == qma::ClipVideo || clip->GetClipType() == qma::ClipPicture) &&
            !clip->AssetInfo().shotClipId.isEmpty()) {
            emit sigShotClipSelected(clip->AssetInfo().shotClipId);
        }
    }
}

void BTimelineWidgetConfig::setAllClipWidgetSelect(bool select)
{
    m_selectBatch = true;
    for (const QPointer<BClipWidget>& w : AllClipWidgets()) {
        if (w) {
            w->SetSelected(select);
        }
    }
    m_selectBatch = false;
    slot_clipWidget_sigSelectedChange(true);
}

void BTimelineWidgetConfig::setClipWidgetSelected(BClipWidget* widget, bool select)
{
    m_selectBatch = true;
    if (!widget) {
        m_selectBatch = false;
        slot_clipWidget_sigSelectedChange(true);
        return;
    }
    long long shot = -1;
    if (widget->GetClip() && widget->GetClip()->GetClipType() == qma::ClipSubtitle) {
        shot = widget->GetClip()->AssetInfo().shotIndex;
    }
    widget->SetSelected(select);
    m_selectBatch = false;
    if (shot != -1) {
        setClipWidgetListSelectedByShotIndex({shot}, select);
    }
    slot_clipWidget_sigSelectedChange(true);
}

void BTimelineWidgetConfig::setClipWidgetListSelectedByShotIndex(const QList<long long>& shots, bool select)
{
    if (shots.isEmpty()) {
        return;
    }
    for (const QPointer<BClipWidget>& w : AllClipWidgets()) {
        if (!w) {
            continue;
        }
        const QPointer<BClip> clip = w->GetClip();
        if (IsShotSubtitle(clip) && shots.contains(clip->AssetInfo().shotIndex)) {
            w->SetSelected(select);
        }
    }
}

QList<long long> BTimelineWidgetConfig::getSelectedShotIndexList()
{
    QList<long long> shots;
    if (!m_timelineWidget || !m_timelineWidget->trackList()) {
        return shots;
    }
    for (const QPointer<BClipWidget>& w : m_timelineWidget->trackList()->GetSelectClipWidgets()) {
        if (w && IsShotSubtitle(w->GetClip())) {
            shots.append(w->GetClip()->AssetInfo().shotIndex);
        }
    }
    return shots;
}

void BTimelineWidgetConfig::setClipWidgetListSelected(QList<QPointer<BClipWidget>> widgets)
{
    m_selectBatch = true;
    for (const QPointer<BClipWidget>& w : AllClipWidgets()) {
        if (w) {
            w->SetSelected(widgets.contains(w));
        }
    }
    m_selectBatch = false;
    Spread();
    slot_clipWidget_sigSelectedChange(true);
}

void BTimelineWidgetConfig::setClipSelect(BClip* clip, bool select, bool exclusive)
{
    m_selectBatch = true;
    for (const QPointer<BClipWidget>& w : AllClipWidgets()) {
        if (!w) {
            continue;
        }
        if (w->GetClip().data() == clip) {
            w->SetSelected(select);
        } else if (exclusive) {
            w->SetSelected(false);
        }
    }
    m_selectBatch = false;
    Spread();
    slot_clipWidget_sigSelectedChange(true);
}

void BTimelineWidgetConfig::setClipsSelect(QList<QPointer<BClip>> clips, bool exclusive)
{
    m_selectBatch = true;
    for (const QPointer<BClipWidget>& w : AllClipWidgets()) {
        if (!w) {
            continue;
        }
        const QPointer<BClip> clip = w->GetClip();
        if (clip && clips.contains(clip)) {
            w->SetSelected(true);
        } else if (exclusive) {
            w->SetSelected(false);
        }
    }
    m_selectBatch = false;
    Spread();
    slot_clipWidget_sigSelectedChange(true);
}
