#include "BMiddleTrackWidget.h"

#include <QDropEvent>
#include <QPainter>
#include <QTimer>

#include <cstdlib>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTrack.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"
#include "resources_path.h"
#include "trackrules/BTrackRulesDelegate.h"

namespace {

constexpr double kOneFrameMs = 1000.0 / 30.0;

double Zoom()
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager && manager->CurTimeline() ? manager->CurTimeline()->GetCurPixPerMsecond() : 0.0;
}

bool IsKind(const QPointer<BClipWidget>& w, int kind) { return w && w->Type() == kind; }

}  // namespace

BMiddleTrackWidget::BMiddleTrackWidget(BTrackRulesDelegate* rulesDelegate, int index, QWidget* parent)
    : BTrackWidget(index, parent, BTrackGeneral), m_rulesDelegate(rulesDelegate)
{
    if (BEngineManager::Inst() && BEngineManager::Inst()->CurTimeline()) {
        BEngineManager::Inst()->CurTimeline()->SetMainTrack(modelTrack);
    }
    setMiddleTrackWidget(true);
    setMinimumHeight(66);
}

bool BMiddleTrackWidget::MagnetOn()
{
    BTimelineWidgetConfig* config = Config();
    return config && config->magnet();
}

QList<QPointer<BClipWidget>> BMiddleTrackWidget::Sorted() const
{
    QList<QPointer<BClipWidget>> list = clipWidgetList;
    BClipWidget::SortList(list);
    return list;
}

void BMiddleTrackWidget::AttachClipWidget(BClipWidget* widget)
{
    BTrackWidget::AttachClipWidget(widget);
    BTimelineWidgetConfig* config = Config();
    if (widget && config && config->mainTrackMute() && widget->GetClip()) {
        widget->GetClip()->MuteAudio(true);
    }
}

BClipWidget* BMiddleTrackWidget::AddClipWidget(const BAssetInfo& asset, double x)
{
    BClipWidget* widget = BTrackWidget::AddClipWidget(asset, x);
    BTimelineWidgetConfig* config = Config();
    if (widget && config && config->mainTrackMute() && widget->GetClip()) {
        widget->GetClip()->MuteAudio(true);
    }
    updateTrackHeightAsyn();
    return widget;
}

void BMiddleTrackWidget::updateTrackHeightSyn()
{
    setProperty("updateTrackHeightSyn", false);
    setMinimumHeight(66);
    setProperty("trackHeight", 66);
}

void BMiddleTrackWidget::UpdateTrackWidgets()
{
    AlignLeft(0);
    BTrackWidget::UpdateTrackWidgets();
}

void BMiddleTrackWidget::slot_clipWidget_destory()
{
    BTrackWidget::slot_clipWidget_destory();
    QTimer::singleShot(0, this, [this] {
        AlignLeft(0);
        OptimizationPlaceHolders();
    });
}

void BMiddleTrackWidget::moveEvent(QMoveEvent* event)
{
    emit sigMoveEvent();
    BTrackWidget::moveEvent(event);
}

void BMiddleTrackWidget::UpdatePlaceHolders(long long fromTime, long long toTime)
{
    if (!MagnetOn()) {
        return;
    }
    const QList<QPointer<BClipWidget>> sorted = Sorted();
    BAssetInfo placeholder;
    placeholder.type = qma::ClipBlack;
    placeholder.srcPath = kivo::ResourceUtil::GetResourceDir() + QStringLiteral("/default_transparent.png");
    KLOG_DEBUG("UpdatePlaceHolders {} {}", fromTime, toTime);
    long long previousEnd = 0;
    for (int i = 0; i < sorted.size(); ++i) {
        const QPointer<BClipWidget>& w = sorted.at(i);
        if (!w || !w->GetClip() || w->Type() == qma::ClipTransition) {
            continue;
        }
        const long long in = w->GetClip()->GetInPoint();
        const long long out = w->GetClip()->GetOutPoint();
        const long long gap = std::llabs(previousEnd - in);
        const bool afterTransition = i >= 2 && IsKind(sorted.at(i - 1), qma::ClipTransition);
        if (afterTransition || (toTime != 0 && previousEnd > toTime) ||
            (fromTime != 0 && previousEnd - fromTime < 34) || gap < kOneFrameMs) {
            previousEnd = out;
            continue;
        }
        placeholder.duration = gap;
        AddClipWidget(placeholder, previousEnd * Zoom());
        previousEnd = out;
    }
}

long long BMiddleTrackWidget::AlignLeft(long long fromTime)
{
    BEngineManager* manager = BEngineManager::Inst();
    if (!MagnetOn() || !manager || !manager->CurTimeline() || !m_rulesDelegate) {
        return 0;
    }
    long long result = 0;
    const QList<QPointer<BClipWidget>> sorted = Sorted();
    for (int j = 0; j < sorted.size(); ++j) {
        const QPointer<BClipWidget>& w = sorted.at(j);
        if (!w || !w->GetClip() || w->Type() == qma::ClipTransition) {
            continue;
        }
        const long long in = w->GetClip()->GetInPoint();
        long long previousEnd = 0;
        if (j > 0) {
            const QPointer<BClipWidget>& before = sorted.at(j - 1);
            if (!before || !before->GetClip() || before->Type() == qma::ClipTransition) {
                continue;
            }
            previousEnd = before->GetClip()->GetOutPoint();
        }
        if (std::llabs(previousEnd - in) < 2) {
            continue;
        }
        const QList<QPointer<BClipWidget>> run = sorted.mid(j);
        if (in < fromTime) {
            continue;
        }
        result = m_rulesDelegate->alignLeft(run, previousEnd > 0 ? previousEnd + 1 : 0);
    }
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        if (w) {
            w->UpdateGeo();
        }
    }
    return result;
}

void BMiddleTrackWidget::OptimizationPlaceHolders()
{
    QList<QPointer<BClipWidget>> sorted = Sorted();
    for (int i = sorted.size() - 1; i >= 0; --i) {
        if (!sorted.at(i)) {
            continue;
        }
        if (sorted.at(i)->Type() != qma::ClipBlack) {
            break;
        }
        delete sorted.at(i).data();
    }
    for (int j = 1; j < sorted.size(); ++j) {
        const QPointer<BClipWidget>& a = sorted.at(j - 1);
        const QPointer<BClipWidget>& b = sorted.at(j);
        if (!a || !b || !a->GetClip() || !b->GetClip() || a->Type() != qma::ClipBlack || b->Type() != qma::ClipBlack) {
            continue;
        }
        a->GetClip()->UpdateTrimOut(a->GetClip()->GetTrimOut() + b->GetClip()->GetVisibleDuration());
        delete b.data();
        a->UpdateGeo();
    }
}

long long BMiddleTrackWidget::GetLastClipOutPoint()
{
    long long last = 0;
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        if (w && w->GetClip() && !w->GetIsMoving()) {
            last = std::max(last, w->GetClip()->GetOutPoint());
        }
    }
    return last;
}

QJsonObject BMiddleTrackWidget::toJson()
{
    QJsonObject object = BTrackWidget::toJson();
    object.insert(QStringLiteral("MiddleTrack"), true);
    return object;
}

int BMiddleTrackWidget::fromJson(QJsonObject& track, QJsonObject& trackErrors)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return 1;
    }
    bool failed = ReadTrackHeader(track, trackErrors);
    usageMarks.insert(QStringLiteral("split"), track.value(QStringLiteral("split")).toBool());
    KLOG_DEBUG("fromJson {} {}", track.value(QStringLiteral("trackIndex")).toVariant().toString().toStdString(),
               static_cast<int>(trackType));
    if (ReadClips(track, trackErrors)) {
        failed = true;
    }
    AlignLeft(0);
    UpdatePlaceHolders(0, 0);
    OptimizationPlaceHolders();
    UpdateTrackWidgets();
    updateTrackHeightAsyn();
    return failed ? 1 : 0;
}

void BMiddleTrackWidget::paintEvent(QPaintEvent* event)
{
    BEngineManager* manager = BEngineManager::Inst();
    if (!manager || !manager->MainTimeline()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 0));
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRect(QRect(QPoint(0, 4), QPoint(width() - 1, height() - 5)));
    paintEmptyInfo(&painter);
    painter.end();
    BTrackWidget::paintEvent(event);
}

void BMiddleTrackWidget::paintEmptyInfo(QPainter* painter)
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimelineSingle* single = BTimelineSingle::instance();
    if (!manager || !manager->MainTimeline() || !single) {
        return;
    }
    bool hasClip = false;
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        hasClip = hasClip || w;
    }
    if (hasClip || manager->MainTimeline()->trackCount() != 1) {
        return;
    }
    const QImage* icon = single->EmptyMidTrackIcon();
    const int h = height();
    const int top = h / 2 - icon->height() / 2;
    painter->drawImage(24, top, *icon);
    QFont font;
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(QColor(255, 255, 255, 0x99));
    painter->drawText(QRect(icon->width() + 36, top, 300, icon->height()), Qt::AlignLeft | Qt::AlignVCenter,
                      tr("Start editing with drag asset here"));
    painter->setPen(QPen(QColor(255, 255, 255, 0x33), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRect(0, 4, 300, h - 8), 2, 2, Qt::AbsoluteSize);
}

BBottomDummyTrackWidget::BBottomDummyTrackWidget(int index, QWidget* parent)
    : BTrackWidget(index, parent, BTrackGeneral)
{}

void BBottomDummyTrackWidget::dropEvent(QDropEvent* event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}
