#include "BTrackWidget.h"

#include <algorithm>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BSnapshotValues.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrack.h"
#include "CKvReminderWidget.h"
#include "JsonHelper.h"
#include "KivoLog.h"
#include "KvUtils.h"
#include "QmParams.h"
#include "SensorsDataManager.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMediaSingleton.h"
#include "clipwidget/BResizableClipWidget.h"
#include "clipwidget/BAudioClipWidget.h"
#include "clipwidget/BImageClipWidget.h"
#include "clipwidget/BMissClipWidget.h"
#include "clipwidget/BTransitionClipWidget.h"
#include "clipwidget/BVideoClipWidget.h"
#include "resources_path.h"

namespace {

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

BMediaSingleton* MediaCache()
{
    return BMediaSingleton::obtain();
}

// The property names a track object may set on the model track: none.
const QStringList kTrackProperties;

}  // namespace

BTrackWidget::BTrackWidget(int index, QWidget* parent, BTrackType type)
    : QFrame(parent), trackType(type), m_index(index)
{
    setObjectName(QStringLiteral("BTrackWidget"));
    setMouseTracking(true);
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 0, 2);
    UpdateTrackHandle();
    InitConnects();
    // Written as false until a split happens (it reads back as a boolean).
    usageMarks.insert(QStringLiteral("split"), false);
    setProperty("trackHeight", 66);
    setProperty("updateTrackHeightSyn", false);
    setProperty("updateTrackWidgetsSyn", false);
}

BTrackWidget::~BTrackWidget()
{
    // Clip widgets delete their clips; they go before the track.
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        delete w.data();
    }
    if (modelTrack) {
        delete modelTrack.data();
    }
}

void BTrackWidget::UpdateTrackHandle()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || modelTrack) {
        return;
    }
    modelTrack = timeline->InsertTrack(m_index);
    if (!modelTrack) {
        KLOG_INFO("failed to insert track");
    }
}

void BTrackWidget::InitConnects()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline) {
        return;
    }
    connect(timeline, &BTimeline::sigUnselectAllClip, this, &BTrackWidget::SetUnSelectAll);
    connect(timeline, &BTimeline::sigClipAudioEdited, this, &BTrackWidget::OnClipAudioChanged);
    connect(timeline, &BTimeline::sigClipOperate, this, &BTrackWidget::OnClipOperate);
}

long long BTrackWidget::TrackId() const { return modelTrack ? modelTrack->TrackId() : -1; }

void BTrackWidget::SetTrackId(long long id)
{
    if (modelTrack) {
        modelTrack->SetTrackId(id);
    }
}

void BTrackWidget::SetIndex(int index)
{
    m_index = index;
    UpdateTrackHandle();
}

BTimelineWidgetConfig* BTrackWidget::Config()
{
    BTimelineWidgetConfig* config = nullptr;
    emit sigGetConfigPointer(&config);
    return config;
}

// ------------------------------------------------------------------ queries

QList<QPointer<BClipWidget>> BTrackWidget::selectedClipWidgets() const
{
    QList<QPointer<BClipWidget>> out;
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        if (w && w->GetSelected()) {
            out.append(w);
        }
    }
    return out;
}

QList<QPointer<BClip>> BTrackWidget::clips() const
{
    return modelTrack ? modelTrack->GetClips() : QList<QPointer<BClip>>();
}

QList<QPointer<BClip>> BTrackWidget::selectedClip() const
{
    QList<QPointer<BClip>> out;
    for (const QPointer<BClip>& c : clips()) {
        if (c && c->Data(QStringLiteral("selected")).toBool()) {
            out.append(c);
        }
    }
    return out;
}

BClipWidget* BTrackWidget::GetClipWidgetByTimeStamp(double timeMs)
{
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!w || w->GetIsMoving() || !w->GetClip()) {
            continue;
        }
        BClip* clip = w->GetClip();
        if (clip->GetInPoint() < timeMs && timeMs < clip->GetOutPoint()) {
            return w;
        }
    }
    return nullptr;
}

BClipWidget* BTrackWidget::GetClipWidgetByPos(double x)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || timeline->GetCurPixPerMsecond() <= 0) {
        return nullptr;
    }
    const double t = BFrameGrid::Snap(x / timeline->GetCurPixPerMsecond());
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!w || !w->GetClip() || w->GetIsMoving()) {
            continue;
        }
        const double in = w->GetClip()->GetInPoint();
        const double out = w->GetClip()->GetOutPoint();
        if (in < t && t < out) {
            if (t - in < 30 || out - t < 30) {
                continue;
            }
            return w;
        }
    }
    return nullptr;
}

QList<QPointer<BClipWidget>> BTrackWidget::GetOverlappedClipWidgt(double fromPx, double toPx)
{
    QList<QPointer<BClipWidget>> result;
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || timeline->GetCurPixPerMsecond() <= 0) {
        return result;
    }
    const double ppm = timeline->GetCurPixPerMsecond();
    const qint64 from = qRound64(fromPx / ppm);
    const qint64 to = qRound64(toPx / ppm);
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!w || w->GetIsMoving() || !w->GetClip()) {
            continue;
        }
        const qint64 in = w->GetClip()->GetInPoint();
        const qint64 out = w->GetClip()->GetOutPoint();
        // The two intervals share more than one instant; an empty or
        // reversed range shares none.
        if (from < to && std::max(from, in) < std::min(to, out)) {
            result.append(w);
        }
    }
    BClipWidget::SortList(result);
    return result;
}

bool BTrackWidget::IsOverlappedAndExceptSwitch(double fromMs, double toMs)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline) {
        return false;
    }
    const double ppm = timeline->GetCurPixPerMsecond();
    for (const QPointer<BClipWidget>& w : GetOverlappedClipWidgt(fromMs * ppm, toMs * ppm)) {
        if (w && w->Type() != qma::ClipTransition) {
            return true;
        }
    }
    return false;
}

BClip* BTrackWidget::GetCanSplitClip(qint64 timeMs)
{
    if (!CurrentTimeline()) {
        return nullptr;
    }
    const double frame = BFrameGrid::FrameTime(1);
    BClip* candidate = nullptr;
    for (const QPointer<BClip>& clip : clips()) {
        if (!clip) {
            return nullptr;
        }
        const qint64 first = static_cast<qint64>(double(clip->GetInPoint()) + frame - 1.0);
        const qint64 last = static_cast<qint64>(double(clip->GetOutPoint()) - frame + 1.0);
        if (!(first < timeMs && timeMs < last)) {
            continue;
        }
        const int kind = clip->GetClipType();
        if (kind == qma::ClipTransition) {
            return nullptr;
        }
        if (kind == qma::ClipThreeSeries || kind == qma::ClipBlack) {
            continue;
        }
        candidate = clip;
    }
    return candidate;
}


void BTrackWidget::Mute(bool mute)
{
    if (!modelTrack) {
        return;
    }
    QList<QPointer<BClip>> muted;
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!w) {
            continue;
        }
        if (w->GetClip()) {
            w->GetClip()->MuteAudio(mute);
            muted.append(w->GetClip());
        }
        w->update();
    }
    if (!muted.isEmpty()) {
        if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
            emit timeline->sigClipListAudioMute(muted, mute);
        }
    }
}

void BTrackWidget::OnClipAudioChanged(bool updateAll)
{
    QList<QPointer<BClipWidget>> sorted = clipWidgetList;
    BClipWidget::SortList(sorted);
    for (const QPointer<BClipWidget>& w : sorted) {
        const bool av = w->Type() == qma::ClipAudio || w->Type() == qma::ClipVideo;
        if (updateAll) {
            if (av) {
                w->update();
            }
        } else if (w->GetSelected()) {
            if (av) {
                w->update();
            }
            return;
        }
    }
}

void BTrackWidget::deleteSwitchWhenMoving()
{
    BClipWidget::SortList(clipWidgetList);
    const QList<QPointer<BClipWidget>> list = clipWidgetList;
    const int n = list.size();
    QList<QPointer<BClipWidget>> doomed;
    const auto isTransition = [](const QPointer<BClipWidget>& w) { return w && w->Type() == qma::ClipTransition; };
    for (int j = 0; j < n; ++j) {
        const QPointer<BClipWidget>& w = list.at(j);
        if (!w) {
            qDebug() << "deleteSwitchWhenMoving: gone at" << j;
            continue;
        }
        if (!w->GetSelected()) {
            continue;
        }
        const QPointer<BClipWidget> before = j > 0 ? list.at(j - 1) : QPointer<BClipWidget>();
        const QPointer<BClipWidget> after = j < n - 1 ? list.at(j + 1) : QPointer<BClipWidget>();
        if (!isTransition(w)) {
            for (const QPointer<BClipWidget>& side : {before, after}) {
                if (side && !side->GetSelected() && isTransition(side)) {
                    doomed.append(side);
                    qDebug() << "deleteSwitchWhenMoving" << side.data() << j;
                }
            }
        } else {
            for (const QPointer<BClipWidget>& side : {before, after}) {
                if (side && !side->GetSelected()) {
                    doomed.append(w);
                    qDebug() << "deleteSwitchWhenMoving" << w.data() << j;
                }
            }
        }
    }
    if (doomed.isEmpty()) {
        return;
    }
    QMap<long long, QPointer<BClipWidget>> byIn;
    for (const QPointer<BClipWidget>& w : list) {
        if (w && w->GetClip()) {
            byIn.insert(w->GetClip()->GetInPoint(), w);
        }
    }
    for (const QPointer<BClipWidget>& w : doomed) {
        delete w.data();
    }
    BTimelineWidgetConfig* config = Config();
    const bool magnet = m_middleTrack && config && config->magnet();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    for (auto it = byIn.begin(); it != byIn.end(); ++it) {
        BClipWidget* w = it.value();
        if (!w) {
            continue;
        }
        if (magnet) {
            w->UpdateGeo();
        } else if (timeline && w->GetClip() && timeline->MoveClip(w->GetClip(), w->GetTrackIndex(), it.key(), true)) {
            w->UpdateGeo();
        }
    }
}

void BTrackWidget::RemoveClipWidgetsByXPosRange(double fromMs, double toMs)
{
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (w && w->GetClip() && double(w->GetClip()->GetInPoint()) >= fromMs &&
            double(w->GetClip()->GetOutPoint()) <= toMs) {
            delete w.data();
        }
    }
}

void BTrackWidget::TruncateClipWidgetsByXPosRange(double fromMs, double toMs)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return;
    }
    const long long from = static_cast<long long>(fromMs);
    const long long to = static_cast<long long>(toMs);
    BClipWidget* w1 = GetClipWidgetByTimeStamp(fromMs);
    BClipWidget* w2 = GetClipWidgetByTimeStamp(toMs);
    const auto showNew = [this](const BAssetInfo& asset, BClip* clip) {
        if (BClipWidget* w = NewWidgetView(asset, clip)) {
            w->show();
        }
        if (clipWidgetList.size() == 1) {
            updateTrackHeightSyn();
        }
    };
    if (w1 && w1 == w2) {
        const QPointer<BClip> left = w1->GetClip();
        const long long trimOut = left->GetTrimOut();
        const QPointer<BClip> right1 = modelTrack->SplitClip(left, from);
        if (!right1) {
            return;
        }
        const QPointer<BClip> right2 = modelTrack->SplitClip(right1, to);
        if (!right2) {
            // The second cut failed: the first one is taken back so that
            // no part of the clip is left without a widget.
            delete right1.data();
            if (left) {
                left->UpdateTrimOut(trimOut);
                w1->UpdateGeo();
            }
            return;
        }
        delete right1.data();
        showNew(w1->AssetInfo(), right2);
        return;
    }
    if (w1) {
        if (const QPointer<BClip> right = modelTrack->SplitClip(w1->GetClip(), from)) {
            delete right.data();
            w1->UpdateGeo();
        }
    }
    if (w2) {
        if (const QPointer<BClip> right = modelTrack->SplitClip(w2->GetClip(), to)) {
            const BAssetInfo asset = w2->AssetInfo();
            delete w2;
            showNew(asset, right);
        }
    }
}

void BTrackWidget::SetDropTargetRect(const QRectF& rect)
{
    if (dropTargetRect == rect) {
        return;
    }
    // Only where the old and the new frame are: a drag moves it on every
    // step, and a whole row's repaint repaints every clip on it.
    if (!dropTargetRect.isEmpty()) {
        update(dropTargetRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    dropTargetRect = rect;
    if (!rect.isEmpty()) {
        update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

// ------------------------------------------------------------------ changes

void BTrackWidget::RemoveAllClipWidget()
{
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        delete w.data();
    }
}

bool BTrackWidget::RemoveClipBySrcFile(const QString& path)
{
    bool removed = false;
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!w) {
            continue;
        }
        const bool bySource = w->GetClip() && w->GetClip()->AssetInfo().srcPath == path;
        const bool byOrigin = w->Type() == qma::ClipMissing && w->AssetInfo().originSrcFile == path;
        if (bySource || byOrigin) {
            delete w.data();
            removed = true;
        }
    }
    return removed;
}

void BTrackWidget::RemoveClipByClipType(int kind)
{
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (w && w->Type() == kind) {
            delete w.data();
        }
    }
}

void BTrackWidget::SetUnSelectAll()
{
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (w) {
            w->SetSelected(false);
        }
    }
}

void BTrackWidget::deleteLater()
{
    if (modelTrack) {
        delete modelTrack.data();
    }
    modelTrack = nullptr;
    QObject::deleteLater();
}

// ------------------------------------------------------------ layout, height

void BTrackWidget::UpdateTrackWidgets()
{
    setProperty("updateTrackWidgetsSyn", false);
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (w) {
            w->UpdateGeo();
        }
    }
    BTimelineWidgetConfig* config = Config();
    if (config && !config->undoing() && !sortPending) {
        sortPending = true;
        QTimer::singleShot(100, this, [this] {
            BClipWidget::SortList(clipWidgetList);
            sortPending = false;
        });
    }
}

void BTrackWidget::UpdateTrackWidgetsAsyn()
{
    if (!CurrentTimeline() || property("updateTrackWidgetsSyn").toBool()) {
        return;
    }
    setProperty("updateTrackWidgetsSyn", true);
    QTimer::singleShot(10, this, [this] { UpdateTrackWidgets(); });
}

void BTrackWidget::updateTrackHeightSyn()
{
    setProperty("updateTrackHeightSyn", false);
    if (!CurrentTimeline()) {
        return;
    }
    const QList<BClipWidget*> widgets = findChildren<BClipWidget*>();
    int height = 32;
    if (trackType == BTrackGeneral) {
        for (BClipWidget* w : widgets) {
            if (w->Type() == qma::ClipVideo || w->Type() == qma::ClipPicture) {
                height = 66;
                break;
            }
        }
    }
    if (height != property("trackHeight").toInt()) {
        setProperty("trackHeight", height);
        emit sigTrackHeightChange(height);
    }
    setMinimumHeight(height);
    for (BClipWidget* w : widgets) {
        w->UpdateGeo();
    }
}

void BTrackWidget::updateTrackHeightAsyn()
{
    if (!CurrentTimeline() || property("updateTrackHeightSyn").toBool()) {
        return;
    }
    setProperty("updateTrackHeightSyn", true);
    QTimer::singleShot(10, this, [this] { updateTrackHeightSyn(); });
}

void BTrackWidget::DropDyingClipWidget(BClipWidget* widget)
{
    for (int i = 0; i < clipWidgetList.size(); ++i) {
        if (clipWidgetList.at(i).isNull() || clipWidgetList.at(i).data() == widget) {
            clipWidgetList.removeAt(i);
            break;
        }
    }
}

void BTrackWidget::slot_clipWidget_destory()
{
    // A clip widget has left the list at the end of its own destructor
    // (DropDyingClipWidget); what remains is tidying up after it. Entries
    // are not read through their guard here: the sender is only a QWidget
    // by now, and a guard whose object is gone is already null.
    clipWidgetList.erase(std::remove_if(clipWidgetList.begin(), clipWidgetList.end(),
                                        [](const QPointer<BClipWidget>& entry) { return entry.isNull(); }),
                         clipWidgetList.end());
    if (clipWidgetList.isEmpty() && !hasRecordingClip) {
        emit sigTrackEmpty();
    }
    updateTrackHeightAsyn();
}

void BTrackWidget::slot_clipWidget_getBortherClipWidget(QList<QPointer<BClipWidget>>& list)
{
    BClipWidget::SortList(clipWidgetList);
    list = clipWidgetList;
}

// ---------------------------------------------------------- clip widgets

void BTrackWidget::ConnectClip(BClipWidget* widget)
{
    connect(widget, &BClipWidget::sigClipWidgetDying, this, &BTrackWidget::DropDyingClipWidget, Qt::DirectConnection);
    connect(widget, &QObject::destroyed, this, &BTrackWidget::slot_clipWidget_destory);
    connect(widget, &BClipWidget::sigUpdateTrackWidgets, this, &BTrackWidget::UpdateTrackWidgets);
    connect(widget, &BClipWidget::sigGetBortherClipWidget, this, &BTrackWidget::slot_clipWidget_getBortherClipWidget,
            Qt::DirectConnection);
    connect(widget, &BClipWidget::sigGetConfigPointer, this, &BTrackWidget::sigGetConfigPointer, Qt::DirectConnection);
    connect(widget, &BClipWidget::sigTryGetMultiSelectCount, this, &BTrackWidget::sigTryGetMultiSelectCount,
            Qt::DirectConnection);
    connect(widget, &BClipWidget::sigUpendVideo, this, &BTrackWidget::sigUpendVideo);
    if (auto* transition = qobject_cast<BTransitionClipWidget*>(widget)) {
        connect(transition, &BTransitionClipWidget::sigClipResized, this, &BTrackWidget::OnClipResized,
                Qt::QueuedConnection);
    }
    if (BTimelineWidgetConfig* config = Config()) {
        connect(widget, &BClipWidget::sigSelectedChange, config,
                &BTimelineWidgetConfig::slot_clipWidget_sigSelectedChange);
        connect(config, &BTimelineWidgetConfig::movingClipWidgetChanged, widget,
                &BClipWidget::slot_timelineConfig_movingClipWidgetChanged);
    }
}

void BTrackWidget::AttachClipWidget(BClipWidget* widget)
{
    if (!widget) {
        return;
    }
    widget->setParent(this);
    clipWidgetList.append(widget);
    ConnectClip(widget);
    updateTrackHeightAsyn();
}

void BTrackWidget::DetachClipWidget(BClipWidget* widget)
{
    const int at = clipWidgetList.indexOf(widget);
    if (at >= 0) {
        clipWidgetList.removeAt(at);
    }
    if (widget) {
        disconnect(widget, nullptr, nullptr, nullptr);
    }
    updateTrackHeightAsyn();
}

BClipWidget* BTrackWidget::NewWidgetView(const BAssetInfo& asset, BClip* clip)
{
    if (!clip) {
        return nullptr;
    }
    BClipWidget* widget = nullptr;
    switch (asset.type) {
    case qma::ClipVideo: widget = new BVideoClipWidget(this, clip, asset); break;
    case qma::ClipAudio: widget = new BAudioClipWidget(this, clip, asset); break;
    case qma::ClipPicture: widget = new BImageClipWidget(this, clip, asset); break;
    case qma::ClipSticker: {
        auto* sticker = new BImageClipWidget(this, clip, asset);
        if (sticker->IsImageThumbInvalid()) {
            // The sticker's cover is still downloading: no clip yet.
            delete sticker;
            CKvReminderWidget::Show(tr("add sticker fail, waiting for cover image download finish please"), this);
            return nullptr;
        }
        widget = sticker;
        break;
    }
    case qma::ClipThreeSeries: widget = new BThreeSeriesClipWidget(this, clip, asset); break;
    case qma::ClipBlack: widget = new BPlaceholderClipWidget(this, clip, asset); break;
    case qma::ClipTransition: widget = new BTransitionClipWidget(this, clip, asset); break;
    case qma::ClipMissing: widget = new BMissClipWidget(this, clip, asset); break;
    case qma::ClipFilter:
    case qma::ClipEffect:
    case qma::ClipColor: widget = new BResizableClipWidget(this, clip, asset); break;
    default: widget = new BClipWidget(this, clip, asset); break;
    }
    clipWidgetList.append(widget);
    ConnectClip(widget);
    updateTrackHeightAsyn();
    KLOG_INFO("clip added, src: {}", asset.srcPath.toStdString());
    return widget;
}

BClipWidget* BTrackWidget::CreateClipWidget(const BAssetInfo& asset, double x)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline) {
        return nullptr;
    }
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return nullptr;
    }
    // The voice-over recorder speaks through the item name; none of its
    // markers makes a widget here.
    static const QString kRecording = QStringLiteral("kivo-recording");
    static const QString kRecorded = QStringLiteral("kivo-recorded");
    static const QString kRecordEnd = QStringLiteral("kivo-record-end");
    if (asset.itemName == kRecording) {
        recordingActive = true;
        recordedClipMade = false;
        hasRecordingClip = true;
        CreateRecordingClip(0);
        return nullptr;
    }
    if (asset.itemName.startsWith(kRecorded)) {
        recordingActive = false;
        hasRecordingClip = true;
        recordedClipMade = CreateRecoredClip(asset);
        return nullptr;
    }
    if (asset.itemName.startsWith(kRecordEnd)) {
        const bool wasActive = recordingActive;
        hasRecordingClip = true;
        const bool made = CreateRecoredClip(asset);
        recordedClipMade = made;
        if (wasActive) {
            recordingActive = made;
        } else {
            hasRecordingClip = !made && !asset.srcPath.isEmpty();
            recordingActive = false;
        }
        return nullptr;
    }
    const double zoom = timeline->GetCurPixPerMsecond();
    if (zoom <= 0) {
        return nullptr;
    }
    // Audio, and text of a caption kind, are counted as applied materials.
    std::string applied;
    if (asset.type == qma::ClipAudio) {
        applied = std::to_string(asset.audioType);
    } else if (asset.type == qma::ClipText &&
               (asset.assetItemType == 13 || asset.assetItemType == 14 || asset.assetItemType == 15)) {
        applied = "caption";
    }
    const auto sendApplied = [&applied](const char* step) {
        if (!applied.empty()) {
            SensorsDataManager::GetInstance()->AddEvent("kivo.pc.material.apply.succeed.event",
                                                        {{"step", step}, {"type", applied}}, true);
        }
    };
    sendApplied("start");
    const long long time = static_cast<long long>(x / zoom);
    const QPointer<BClip> clip = modelTrack->InsertClip(asset, time);
    if (!clip) {
        const int reason = modelTrack->GetFailReason();
        if (reason == BTrack::FailNoPair || reason == BTrack::FailBlackBlock) {
            CKvReminderWidget::Show(tr("You can only add transitions for more than two videos!"), this);
        } else if (reason == BTrack::FailTooShort) {
            CKvReminderWidget::Show(tr("Unable to add transition since video is too short"), this);
        }
        return nullptr;
    }
    BClipWidget* widget = NewWidgetView(asset, clip);
    if (widget) {
        widget->show();
        if (clipWidgetList.size() == 1) {
            updateTrackHeightSyn();
        }
        if (widget->Type() != qma::ClipBlack) {
            UpdateTrackWidgets();
        }
    }
    sendApplied("succeed");
    return widget;
}

BClipWidget* BTrackWidget::AddClipWidget(const BAssetInfo& asset, double x)
{
    BClipWidget* widget = CreateClipWidget(asset, x);
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->GetDuration();
    }
    return widget;
}

BClipWidget* BTrackWidget::AddClipWidget(const BAssetInfo& asset, double x, long long trimIn, long long trimOut)
{
    QMap<BClipWidget*, long long> starts;
    for (const QPointer<BClipWidget>& w : clipWidgetList) {
        if (w && w->GetClip()) {
            starts.insert(w, w->GetClip()->GetInPoint());
        }
    }
    BClipWidget* widget = CreateClipWidget(asset, x);
    if (widget && widget->GetClip()) {
        widget->GetClip()->UpdateTrimIn(BFrameGrid::SnapMs(trimIn));
        widget->GetClip()->UpdateTrimOut(
            BFrameGrid::FrameTimeMs(static_cast<int64_t>(std::floor(trimOut * BFrameGrid::kFramesPerMs))));
        for (auto it = starts.begin(); it != starts.end(); ++it) {
            QPointer<BClipWidget> w(it.key());
            if (w && w->GetClip()) {
                w->GetClip()->UpdateInPoint(it.value());
                w->UpdateGeo();
            }
        }
        widget->UpdateGeo();
    }
    qDebug() << "AddClipWidget" << widget;
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->GetDuration();
    }
    return widget;
}

BClipWidget* BTrackWidget::AddClipWidget(QJsonObject& clip)
{
    int error = 0;
    QJsonObject errors;
    return AddClipWidget(clip, error, errors);
}

// ------------------------------------------------------------ asset check

void BTrackWidget::ValidateAsset(BAssetInfo& asset, long long duration)
{
    const auto isFile = [](const QString& path) {
        const QFileInfo info(path);
        return !path.isEmpty() && info.exists() && info.isFile();
    };
    // 0 and -1 stand for a size that was never read.
    const auto known = [](int size) { return size != 0 && size != -1; };

    if (asset.type == qma::ClipVideo || asset.type == qma::ClipAudio || asset.type == qma::ClipPicture) {
        if (asset.srcPath.isEmpty()) {
            return;
        }
        if (isFile(asset.srcPath)) {
            BTimelineWidgetConfig* config = Config();
            if (config && (config->undoing() || config->redoing())) {
                return;
            }
            qma::QmMediaInfo info;
            if (!MediaCache()->GetMediaInfo(asset.srcPath, info)) {
                // The file is there but does not probe: left as it is; the
                // insertion decides whether a clip can be made.
                return;
            }
            asset.duration = info.llDuration;
            const bool replaced = (known(asset.width) && asset.width != info.nWidth) ||
                                  (known(asset.height) && asset.height != info.nHeight);
            if (!replaced) {
                if (!known(asset.width) && !known(asset.height) && info.nVideoStreams > 0) {
                    asset.width = info.nWidth;
                    asset.height = info.nHeight;
                }
                return;
            }
        }
        asset.originClipType = asset.type;
        asset.type = qma::ClipMissing;
        asset.originSrcFile = asset.srcPath;
        asset.srcPath = kivo::ResourceUtil::GetResourceDir() + QStringLiteral("/default_missingImage.png");
        asset.originDuration = duration;
        return;
    }
    if (asset.type == qma::ClipMissing) {
        if (!isFile(asset.originSrcFile)) {
            return;
        }
        qma::QmMediaInfo info;
        if (!MediaCache()->GetMediaInfo(asset.originSrcFile, info)) {
            return;
        }
        if (asset.originClipType != qma::ClipAudio) {
            // A size never read is no reason to keep the clip missing.
            if ((known(asset.width) && asset.width != info.nWidth) ||
                (known(asset.height) && asset.height != info.nHeight)) {
                return;
            }
            if (!known(asset.width) && !known(asset.height) && info.nVideoStreams > 0) {
                asset.width = info.nWidth;
                asset.height = info.nHeight;
            }
        }
        asset.type = asset.originClipType;
        asset.srcPath = asset.originSrcFile;
    }
}

// --------------------------------------------------------------- draft JSON

QJsonObject BTrackWidget::toJson()
{
    if (!modelTrack) {
        return QJsonObject();
    }
    QJsonObject object = JsonHelper::object2Json(modelTrack.data(), false);
    object.insert(QStringLiteral("BTrackType"), static_cast<int>(trackType));
    object.insert(QStringLiteral("BTrackLastSplitPos"), static_cast<double>(lastSplitPos));
    object.insert(QStringLiteral("mute"), IsTrackMute());
    object.insert(QStringLiteral("split"), usageMarks[QStringLiteral("split")]);
    QList<QPointer<BClipWidget>> sorted = clipWidgetList;
    BClipWidget::SortListSwitchBack(sorted);
    QList<QJsonObject> clips;
    for (const QPointer<BClipWidget>& w : sorted) {
        if (w) {
            clips.append(w->toJson());
        }
    }
    JsonHelper::insertJsonListToJson(clips, QStringLiteral("clips"), object);
    return object;
}

bool BTrackWidget::ReadTrackHeader(const QJsonObject& track, QJsonObject& trackErrors)
{
    trackType = static_cast<BTrackType>(track.value(QStringLiteral("BTrackType")).toInt());
    long long splitPos = 0;
    const bool bad = !snapvalue::ReadInteger(track, QStringLiteral("BTrackLastSplitPos"), 0, splitPos);
    if (bad) {
        trackErrors.insert(QStringLiteral("BTrackLastSplitPos"), QStringLiteral("not a valid time"));
    }
    lastSplitPos = splitPos;
    return bad;
}

bool BTrackWidget::ReadClips(const QJsonObject& track, QJsonObject& trackErrors)
{
    bool failed = false;
    const QJsonArray clips = track.value(QStringLiteral("clips")).toArray();
    for (int j = 0; j < clips.size(); ++j) {
        QJsonObject clip = clips.at(j).toObject();
        int error = 0;
        QJsonObject clipErrors;
        BClipWidget* widget = AddClipWidget(clip, error, clipErrors);
        if (!widget) {
            clipErrors.insert(QStringLiteral("addClip"), QStringLiteral("clip null"));
        }
        if (!widget || error != 0) {
            trackErrors.insert(QString::number(j), clipErrors);
            failed = true;
        }
    }
    return failed;
}

int BTrackWidget::fromJson(QJsonObject& track, QJsonObject& trackErrors)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return 1;
    }
    bool failed = ReadTrackHeader(track, trackErrors);
    usageMarks.insert(QStringLiteral("split"), track.value(QStringLiteral("split")).toBool());
    snapvalue::ApplyListedProperties(track, modelTrack.data(), kTrackProperties);
    if (ReadClips(track, trackErrors)) {
        failed = true;
    }
    UpdateTrackWidgets();
    updateTrackHeightSyn();
    return failed ? 1 : 0;
}

BClipWidget* BTrackWidget::AddClipWidget(QJsonObject& clip, int& error, QJsonObject& clipErrors)
{
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return nullptr;
    }
    long long inPoint = 0;
    long long id = 0;
    if (!snapvalue::ReadInteger(clip, QStringLiteral("inPoint"), 0, inPoint)) {
        // No place on the timeline can be made of it: the clip stays out.
        clipErrors.insert(QStringLiteral("inPoint"), QStringLiteral("not a valid time"));
        error = 1;
        return nullptr;
    }
    if (!snapvalue::ReadInteger(clip, QStringLiteral("m_id"), 0, id)) {
        clipErrors.insert(QStringLiteral("m_id"), QStringLiteral("not a valid id"));
        error = 1;
        id = 0;
    }
    long long duration = 0;
    snapvalue::ReadInteger(clip, QStringLiteral("duration"), 0, duration);

    BTimelineWidgetConfig* config = Config();
    const int key = config ? config->m_engineItemKeys.value(id, 0) : 0;

    BAssetInfo asset = BAssetInfoFromJson(clip.value(QStringLiteral("AssetInfo")).toObject());
    long long position = inPoint;
    if (asset.type == qma::ClipTransition) {
        static const QString kSuffix = QStringLiteral("kivo-from-draft");
        if (!asset.itemName.endsWith(kSuffix)) {
            asset.itemName += kSuffix;
        }
        if (BClipWidget* under = GetClipWidgetByTimeStamp(static_cast<double>(inPoint))) {
            position = under->GetClip()->GetOutPoint() - 1;
        }
    }
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->SetMovieParam(qma::ParamId(qma::MovieParam::SearchId), key, 0, nullptr);
    }
    ValidateAsset(asset, duration);
    const QPointer<BClip> model = modelTrack->InsertClip(asset, position);
    if (!model) {
        qDebug() << position << "#### insert clip error ####" << asset.displayName << asset.itemName << "reason"
                 << modelTrack->GetFailReason();
        error = 1;
        return nullptr;
    }
    BClipWidget* widget = NewWidgetView(asset, model);
    if (!widget) {
        error = 1;
        return nullptr;
    }
    if (widget->fromJson(clip, clipErrors) != 0) {
        error = 1;
    }
    widget->show();
    if (BEngineManager::Inst() && BEngineManager::Inst()->MainTimeline()) {
        BEngineManager::Inst()->MainTimeline()->GetDuration();
    }
    return widget;
}

// ---------------------------------------------------------- detached audio

BClipWidget* BTrackWidget::AddDetachedAudioClipFrom(const BAssetInfo& asset, QPointer<BClip> source)
{
    Q_UNUSED(asset);
    if (!modelTrack) {
        KLOG_INFO("null sdk track!");
        return nullptr;
    }
    if (!source) {
        return nullptr;
    }
    usageMarks.insert(QStringLiteral("SeparateAudio"), true);
    const QPointer<BClip> clip = modelTrack->DetachClipAudio(source);
    if (!clip) {
        return nullptr;
    }
    const BSpeedInfo speed = source->SpeedInfo();
    if (speed.IsSpeeded()) {
        clip->SetSpeed(speed, true);
    }
    clip->MuteAudio(false);
    BClipWidget* widget = NewWidgetView(clip->AssetInfo(), clip);
    if (widget) {
        widget->show();
        if (clipWidgetList.size() == 1) {
            updateTrackHeightSyn();
        }
        clip->SetMarkSet(source->GetMarkSet());
    }
    UpdateTrackWidgets();
    if (!widget) {
        return nullptr;
    }
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.all.click",
                                                {{"Button_name", "22:分离音频"}, {"step", "succeed"}}, false);
    return widget;
}

// ---------------------------------------------------------- voice-over recording

void BTrackWidget::CreateRecordingClip(int)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline) {
        return;
    }
    delete recordingFrame.data();
    recordingStartMs = timeline->GetCurPos();
    const double zoom = timeline->GetCurPixPerMsecond();
    auto* frame = new QFrame(this);
    frame->setStyleSheet(QStringLiteral("QFrame {border-radius: 2px;background-color: #223452;}"));
    frame->setGeometry(static_cast<int>(zoom * recordingStartMs), 4, 0, 24);
    auto* title = new QLabel(QStringLiteral("00:00"), frame);
    title->setObjectName(QStringLiteral("recordingClipTitle"));
    title->setGeometry(4, 0, 64, 20);
    auto* strip = new QLabel(frame);
    strip->setStyleSheet(QStringLiteral("QLabel {background-color: #666777;}"));
    strip->setGeometry(0, 20, 0, 4);
    recordingFrame = frame;
    recordingTitle = title;
    recordingStrip = strip;
    frame->show();
    title->show();
    strip->show();
}

bool BTrackWidget::CreateRecoredClip(const BAssetInfo& asset)
{
    delete recordingFrame.data();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (asset.srcPath.isEmpty() || !timeline || !modelTrack) {
        return false;
    }
    if (asset.duration < 1000) {
        CKvReminderWidget::Show(tr("Sorry! recording time is less than 1 s, cannot be added temporarily"), this);
        return false;
    }
    // What lay under the recorded time gives way: clips inside it go, clips
    // reaching into it are shortened to its edges.
    const long long start = static_cast<long long>(recordingStartMs);
    const long long end = start + asset.duration;
    for (const QPointer<BClipWidget>& w : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        BClip* clip = w ? w->GetClip() : nullptr;
        if (!clip) {
            continue;
        }
        const long long in = clip->GetInPoint();
        const long long out = clip->GetOutPoint();
        if (out <= start || in >= end) {
            continue;
        }
        const double rate = clip->SpeedInfo().speedRate > 0 ? clip->SpeedInfo().speedRate : 1.0;
        if (in >= start && out <= end) {
            delete w.data();
        } else if (in < start) {
            // Reaches in from the left (or spans the whole range): keep the head.
            clip->UpdateTrimOut(clip->GetTrimOut() - static_cast<long long>((out - start) * rate));
        } else {
            clip->UpdateTrimIn(clip->GetTrimIn() + static_cast<long long>((end - in) * rate));
            clip->UpdateInPoint(end);
        }
    }
    const QPointer<BClip> clip = modelTrack->InsertClip(asset, start);
    BClipWidget* widget = clip ? NewWidgetView(asset, clip) : nullptr;
    if (!widget) {
        return false;
    }
    widget->show();
    if (clipWidgetList.size() == 1) {
        updateTrackHeightSyn();
    }
    UpdateTrackWidgets();
    timeline->SetCurPos(static_cast<double>(clip->GetOutPoint()), false);
    if (asset.itemName.endsWith(QStringLiteral("needTranslate"))) {
        emit sigTranslateClip(QPointer<BClipWidget>(widget));
    }
    return true;
}

// ---------------------------------------------------------- lost files, clipboard

void BTrackWidget::RestoreClipWidget(const QString& lostPath, const QString& newPath)
{
    const QFileInfo file(newPath);
    if (!modelTrack || !file.exists() || !file.isFile()) {
        return;
    }
    long long position = 0;
    for (int i = clipWidgetList.size() - 1; i >= 0; --i) {
        if (clipWidgetList[i] && clipWidgetList[i]->GetClip()) {
            position = clipWidgetList[i]->GetClip()->GetOutPoint() + 1000;
            break;
        }
    }
    for (const QPointer<BClipWidget>& old : QList<QPointer<BClipWidget>>(clipWidgetList)) {
        if (!old || old->OriginSrcFile() != lostPath) {
            continue;
        }
        QJsonObject json = old->toJson();
        const auto integer = [](const QJsonObject& o, const char* key) {
            return static_cast<long long>(o.value(QLatin1String(key)).toDouble(0));
        };
        long long trimIn = integer(json, "trimIn");
        long long trimOut = integer(json, "trimOut");
        if (json.contains(QStringLiteral("originTrimIn"))) {
            trimIn = integer(json, "originTrimIn");
        }
        if (json.contains(QStringLiteral("originTrimOut"))) {
            trimOut = integer(json, "originTrimOut");
        }
        const QJsonObject saved = json.value(QStringLiteral("AssetInfo")).toObject();
        BAssetInfo asset;
        asset.type = static_cast<int>(integer(saved, "originClipType"));
        asset.coverPath = saved.value(QStringLiteral("coverPath")).toString();
        asset.content = saved.value(QStringLiteral("content")).toString();
        asset.originSrcFile = saved.value(QStringLiteral("originSrcFile")).toString();
        asset.realMaterialId = saved.value(QStringLiteral("realMaterialId")).toString();
        asset.shotClipId = saved.value(QStringLiteral("shotClipId")).toString();
        asset.duration = integer(saved, "duration");
        asset.originClipType = static_cast<int>(integer(saved, "originClipType"));
        asset.videoType = static_cast<int>(integer(saved, "videoType"));
        asset.audioType = static_cast<int>(integer(saved, "audioType"));
        asset.assetItemType = static_cast<int>(integer(saved, "assetItemType"));
        asset.shotIndex = integer(saved, "shotIndex");
        asset.originDuration = integer(saved, "originDuration");
        asset.height = static_cast<int>(integer(saved, "height"));
        asset.width = static_cast<int>(integer(saved, "width"));
        asset.frameRateNum = static_cast<int>(integer(saved, "frameRateNum"));
        asset.frameRateDen = static_cast<int>(integer(saved, "frameRateDen"));
        asset.srcPath = newPath;
        asset.itemName = file.fileName();
        const int dot = asset.itemName.lastIndexOf(QLatin1Char('.'));
        asset.displayName = dot < 0 ? asset.itemName : asset.itemName.left(dot);

        const QPointer<BClip> clip = modelTrack->InsertClip(asset, position);
        if (!clip) {
            continue;
        }
        clip->UpdateTrimIn(trimIn);
        clip->UpdateTrimOut(trimOut);
        BClipWidget* widget = NewWidgetView(asset, clip);
        if (!widget) {
            continue;
        }
        const int oldX = old->x();
        delete old.data();
        QJsonObject ignored;
        widget->fromJson(json, ignored);
        widget->show();
        widget->move(oldX, 4);
    }
    UpdateTrackWidgets();
}

void BTrackWidget::CloneClipJson(BClipWidget* widget, const std::string& clipJsonText)
{
    if (!widget || widget->Type() != qma::ClipMissing) {
        return;
    }
    widget->SetLastJson(QJsonDocument::fromJson(QByteArray::fromStdString(clipJsonText)).object());
}

// ---------------------------------------------------------- painting

void BTrackWidget::SetMovingBack(double x, double width)
{
    movingBackX = x;
    movingBackWidth = width;
    update();
}

void BTrackWidget::paintEvent(QPaintEvent* event)
{
    DrawClipMovingBack();
    DrawRecordingClipWdiget();
    QFrame::paintEvent(event);
    if (dropTargetRect.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QColor(0x7086E9));
    painter.setBrush(QColor(0x70, 0x86, 0xE9, 60));
    painter.drawRect(dropTargetRect.adjusted(0, 4, -1, -5));
}

void BTrackWidget::DrawClipMovingBack()
{
    BTimelineWidgetConfig* config = Config();
    if (!config || !(config->movingClipWidget() || config->dragMaterial())) {
        return;
    }
    if (movingBackX == 0 && movingBackWidth == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(QStringLiteral("#CC7086E9")));
    pen.setWidth(1);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(QColor(QStringLiteral("#297086E9")));
    painter.drawRoundedRect(QRectF(movingBackX, 4, movingBackWidth, height() - 8), 2, 2, Qt::AbsoluteSize);
}

void BTrackWidget::DrawRecordingClipWdiget()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || !recordingFrame) {
        return;
    }
    const double elapsed = timeline->GetCurPos() - recordingStartMs;
    const int width = static_cast<int>(timeline->GetCurPixPerMsecond() * elapsed);
    recordingFrame->resize(std::max(width, 0), recordingFrame->height());
    if (recordingTitle) {
        recordingTitle->setText(utils::FormatMsToStringSimplify(static_cast<long long>(elapsed)));
    }
    if (recordingStrip) {
        recordingStrip->resize(recordingFrame->width(), recordingStrip->height());
    }
}

QDebug operator<<(QDebug debug, const BClipWidget* widget)
{
    if (!widget) {
        return debug;
    }
    QDebugStateSaver saver(debug);
    BClip* clip = widget->GetClip();
    if (!clip) {
        debug.noquote() << "";
        return debug;
    }
    debug.noquote() << QStringLiteral("BClipWidget{%1}(%2)(%3)[%4-%6] ")
                           .arg(clip->GetId())
                           .arg(clip->GetTrackIndex())
                           .arg(const_cast<BClipWidget*>(widget)->AssetInfo().displayName)
                           .arg(clip->GetInPoint())
                           .arg(clip->GetOutPoint());
    return debug;
}
