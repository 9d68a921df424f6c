// The cuts a row makes in one of its clips: split and freeze frame, with a
// speeded clip's speed divided between the two parts.
#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrack.h"
#include "BTrackWidget.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvUtils.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMissClipWidget.h"

namespace {

QPointer<BTimeline> RowTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

// Where t lies inside the widget as it is shown (0 left edge, 1 right edge).
float RatioInWidget(BClipWidget* w, long long t)
{
    const QPointer<BTimeline> timeline = RowTimeline();
    const double pxPerMs = timeline ? timeline->GetCurPixPerMsecond() : 0;
    const int width = w->geometry().right() - w->geometry().left() + 1;
    if (width <= 0) {
        return 0.f;
    }
    return static_cast<float>(pxPerMs * double(t) - double(w->x())) / static_cast<float>(width);
}

}  // namespace

void SplitSpeed(float ratio, BClip* left, BClip* right)
{
    if (!left || !right || !left->IsSpeeded()) {
        return;
    }
    const BSpeedInfo speed = left->SpeedInfo();
    const double d = left->SpeedDuration();
    if (speed.speedType != 2) {
        BSpeedInfo l = speed;
        BSpeedInfo r = speed;
        l.speedDuration = ratio * d * speed.speedRate;
        r.speedDuration = (1.0 - ratio) * d * speed.speedRate;
        left->SetSpeed(l, true);
        right->SetSpeed(r, true);
        return;
    }
    BSpeedInfo l;
    l.speedType = 2;
    l.speedRate = speed.speedRate;
    l.speedCurveTypeName = speed.speedCurveTypeName;
    l.speedDuration = 0;
    BSpeedInfo r = l;
    for (const QPointF& p : speed.pointList) {
        (p.x() <= ratio ? l.pointList : r.pointList).append(p);
    }
    if (!l.pointList.isEmpty() && !r.pointList.isEmpty()) {
        const QPointF a = l.pointList.last();
        const QPointF b = r.pointList.first();
        QPointF q = utils::GetCurveInsertPoint(utils::CalBezierCurve(a, b), ratio);
        if (q == QPointF(0, 0)) {
            q = b;
        }
        l.pointList.append(q);
        r.pointList.prepend(q);
        l.pointList = utils::LinearQuantForCurveSpeed(l.pointList);
        r.pointList = utils::LinearQuantForCurveSpeed(r.pointList);
    }
    left->SetSpeed(l, false);
    right->SetSpeed(r, false);
}

void BTrackWidget::OnClipOperate(BClipOperateParas paras)
{
    if (paras.clips.empty() || (paras.clips.size() != 1 && paras.operation != 3)) {
        return;
    }
    BClip* clip = paras.clips.front();
    if (!clip) {
        return;
    }
    const int kind = clip->GetClipType();
    if (paras.operation == 3) {
        if (kind == qma::ClipTransition || kind == qma::ClipThreeSeries) {
            CKvReminderWidget::Show(tr("Can not split at this time!"), this);
            if (BTimelineWidgetConfig* config = Config()) {
                config->setAllClipWidgetSelect(false);
            }
            return;
        }
    } else if (paras.operation == 4) {
        if (kind != qma::ClipVideo) {
            CKvReminderWidget::Show(tr("not permitted about this type!"), this);
            return;
        }
    } else {
        return;
    }
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        if (w && w->GetClip() == clip) {
            if (paras.operation == 3) {
                SplitClipWidget(w, paras.position);
            } else {
                FreezeClipWidget(w, paras.position);
            }
            return;
        }
    }
}

BClipWidget* BTrackWidget::ShowNewClipWidget(const BAssetInfo& asset, BClip* clip)
{
    BClipWidget* w = NewWidgetView(asset, clip);
    if (w) {
        w->show();
    }
    if (clipWidgetList.size() == 1) {
        updateTrackHeightSyn();
    }
    return w;
}

BClipWidget* BTrackWidget::SplitClipWidget(BClipWidget* widget, qint64 time)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return nullptr;
    }
    if (!widget || widget->Type() == qma::ClipBlack || !widget->GetClip()) {
        return nullptr;
    }
    const float ratio = RatioInWidget(widget, time);
    const QPointer<BClip> left = widget->GetClip();
    const QPointer<BClip> right = modelTrack->SplitClip(left, time);
    if (!right) {
        CKvReminderWidget::Show(tr("Can not split at this time!"), this);
        if (BTimelineWidgetConfig* config = Config()) {
            config->setAllClipWidgetSelect(false);
        }
        return nullptr;
    }
    if (widget->Type() == qma::ClipPicture) {
        right->SetFreezeImage(left->IsFreezeImage());
    }
    SplitSpeed(ratio, left, right);
    BClipWidget* made = ShowNewClipWidget(widget->AssetInfo(), right);
    if (!made) {
        return nullptr;
    }
    lastSplitPos = time;
    UpdateTrackWidgets();
    auto* oldMissing = qobject_cast<BMissClipWidget*>(widget);
    if (auto* newMissing = qobject_cast<BMissClipWidget*>(made); oldMissing && newMissing) {
        newMissing->SetLastJson(oldMissing->LastJson());
    }
    usageMarks.insert(QStringLiteral("split"), true);
    if (BTimelineWidgetConfig* config = Config()) {
        config->setClipWidgetListSelected({QPointer<BClipWidget>(made)});
    }
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("btn_splite"));
    }
    return made;
}

void BTrackWidget::FreezeClipWidget(BClipWidget* widget, qint64 time)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return;
    }
    if (!widget || !widget->GetClip()) {
        return;
    }
    const float ratio = RatioInWidget(widget, time);
    const QPointer<BClip> left = widget->GetClip();
    const BAssetInfo asset = widget->AssetInfo();
    QPointer<BClip> still;
    const QPointer<BClip> right = modelTrack->FreezeClip(left, time, still);
    if (!right) {
        return;
    }
    SplitSpeed(ratio, left, right);
    lastSplitPos = time;
    ShowNewClipWidget(asset, right);
    if (still) {
        ShowNewClipWidget(still->AssetInfo(), still);
    }
    UpdateTrackWidgets();
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("btn_freez"));
    }
}
