#include "BTransitionClipWidget.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTransitionClip.h"

namespace {

constexpr int kHeight = 58;
constexpr int kCheckMs = 100;

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

}  // namespace

BTransitionClipWidget::BTransitionClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BClipWidget(parent, clip, asset)
{
    setFixedHeight(kHeight);
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        connect(timeline, &BTimeline::sigClipDurationEdited, this,
                [this](long long ms) { OnDurationEdited(static_cast<int>(ms)); });
    }
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &BTransitionClipWidget::CheckSelfState);
    timer->start(kCheckMs);
}

BTransitionClipWidget::~BTransitionClipWidget() { emit sigClipResized(); }

bool BTransitionClipWidget::IsValid() const
{
    const QPointer<BClip> clip = GetClip();
    return clip && clip->qma::QmClip::IsValid();
}

void BTransitionClipWidget::UpdateGeo()
{
    // Shared by every transition block; the last zoom is kept while no
    // timeline is current.
    static double pixPerMSec = 1e-06;
    const QPointer<BClip> clip = GetClip();
    if (!clip) {
        return;
    }
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        pixPerMSec = timeline->GetCurPixPerMsecond();
    }
    const int trackHeight = parentWidget() ? parentWidget()->property("trackHeight").toInt() : 0;
    const double x = pixPerMSec * static_cast<double>(clip->GetInPoint());
    const double w = pixPerMSec * static_cast<double>(clip->GetVisibleDuration());
    // A change of a pixel or less never moves the block.
    if (lastGeoX >= 0 && std::abs(x - geometry().left()) <= 1.0 && std::abs(w - width()) <= 1.0) {
        return;
    }
    lastGeoX = static_cast<int>(x);
    setGeometry(QRect(QPoint(lastGeoX, 4), QPoint(lastGeoX + static_cast<int>(w) - 1, trackHeight - 5)));
}

void BTransitionClipWidget::OnDurationEdited(int ms)
{
    const QPointer<BClip> clip = GetClip();
    if (clip && GetSelected()) {
        EditDuration(ms);
    }
}

void BTransitionClipWidget::EditDuration(int ms)
{
    auto* transition = qobject_cast<BTransitionClip*>(GetClip().data());
    if (!transition || !IsValid() || ms == transition->GetVisibleDuration()) {
        return;
    }
    transition->UpdateDuration(ms);
    emit sigClipResized();
}

void BTransitionClipWidget::CheckSelfState()
{
    auto* transition = qobject_cast<BTransitionClip*>(GetClip().data());
    if (!transition || !transition->IsValid()) {
        deleteLater();
    }
    // Raising restacks and repaints; a block already above every sibling
    // it overlaps stays as it is.
    bool covered = false;
    if (QWidget* parent = parentWidget()) {
        const QObjectList& siblings = parent->children();
        for (int i = siblings.indexOf(this) + 1; i < siblings.size() && !covered; ++i) {
            auto* w = qobject_cast<QWidget*>(siblings.at(i));
            covered = w && w->isVisible() && w->geometry().intersects(geometry());
        }
    }
    if (covered) {
        raise();
    }
}

void BTransitionClipWidget::UpdateWhenLimitsChanged()
{
    auto* transition = qobject_cast<BTransitionClip*>(GetClip().data());
    if (!transition || !IsValid() || !BEngineManager::IsCurrentTimelineUseable()) {
        return;
    }
    // While another clip is trimmed, only the selected transition follows.
    BTimelineWidgetConfig* config = Config();
    if (config && config->trimingClipWidget() != 0 && !GetSelected()) {
        return;
    }
    const long long in = transition->GetInPoint();
    const long long duration = transition->GetVisibleDuration();
    transition->Update();
    // Limits that no duration meets (a short neighbour joined to two
    // transitions) leave the transition as it was: telling the row again
    // would repaint, find it outside its limits and refit forever.
    if (in == transition->GetInPoint() && duration == transition->GetVisibleDuration() &&
        transition->NeedUpdate()) {
        return;
    }
    UpdateGeo();
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        emit timeline->sigClipDurationChanged(transition->GetVisibleDuration());
    }
    emit sigUpdateTrackWidgets();
}

void BTransitionClipWidget::paintEvent(QPaintEvent* event)
{
    if (!CurrentTimeline() || GetIsMoving() || !IsValid()) {
        return;
    }
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintEventBackGround(&painter);
        if (BTimelineSingle* single = BTimelineSingle::instance()) {
            const QPixmap icon = *single->SwitchIcon();
            if (width() > icon.width()) {
                painter.drawPixmap((width() - icon.width()) / 2, (height() - icon.height()) / 2, icon);
            }
        }
    }
    BClipWidget::paintEvent(event);
    auto* transition = qobject_cast<BTransitionClip*>(GetClip().data());
    if (!transition) {
        return;
    }
    if (!transition->IsValid()) {
        deleteLater();
    } else if (transition->NeedUpdate()) {
        QTimer::singleShot(kCheckMs, this, &BTransitionClipWidget::UpdateWhenLimitsChanged);
    }
}

QJsonObject BTransitionClipWidget::toJson() { return BClipWidget::toJson(); }

int BTransitionClipWidget::fromJson(QJsonObject& obj, QJsonObject& errors)
{
    emit sigClipResized();
    return BClipWidget::fromJson(obj, errors);
}
