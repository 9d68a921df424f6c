#include "BTrackWidget.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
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
#include "QmParams.h"
#include "SensorsDataManager.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMediaSingleton.h"
#include "clipwidget/BResizableClipWidget.h"
#include "clipwidget/BAudioClipWidget.h"
#include "clipwidget/BImageClipWidget.h"
#include "clipwidget/BMissClipWidget.h"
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

void BTrackWidget::slot_clipWidget_destory()
{
    // The dying widget may still be in its entry (QWidget announces its
    // destruction before the guard is cleared), or the entry is null.
    QObject* dying = sender();
    for (int i = 0; i < clipWidgetList.size(); ++i) {
        if (clipWidgetList.at(i).isNull() || static_cast<QObject*>(clipWidgetList.at(i).data()) == dying) {
            clipWidgetList.removeAt(i);
            break;
        }
    }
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
    connect(widget, &QObject::destroyed, this, &BTrackWidget::slot_clipWidget_destory);
    connect(widget, &BClipWidget::sigUpdateTrackWidgets, this, &BTrackWidget::UpdateTrackWidgets);
    connect(widget, &BClipWidget::sigGetBortherClipWidget, this, &BTrackWidget::slot_clipWidget_getBortherClipWidget,
            Qt::DirectConnection);
    connect(widget, &BClipWidget::sigGetConfigPointer, this, &BTrackWidget::sigGetConfigPointer, Qt::DirectConnection);
    connect(widget, &BClipWidget::sigTryGetMultiSelectCount, this, &BTrackWidget::sigTryGetMultiSelectCount,
            Qt::DirectConnection);
    connect(widget, &BClipWidget::sigUpendVideo, this, &BTrackWidget::sigUpendVideo);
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
