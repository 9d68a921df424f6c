#include "BTrackListWidget.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

#include "BClip.h"
#include "BClipboard.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineMovingInfoManager.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "BTrack.h"
#include "BTtvShotControl.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvDragPayload.h"
#include "KvRecords.h"
#include "trackrules/ToBAssetInfo.h"
#include "KvLocalSettings.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BAutomaticAdsorption.h"
#include "trackrules/BMaterilReplacement.h"
#include "trackrules/BTrackListWidgetTrimDelegate.h"
#include "trackrules/BTrackRulesDelegate.h"

namespace {

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

constexpr int kRowHeight = 66;
constexpr int kAudioRowHeight = 32;

}  // namespace

BTrackListWidget::BTrackListWidget(QWidget* parent) : QListWidget(parent)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("BTrackListWidget"));
    }
    resize(400, 300);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    setWindowTitle(tr("BTrackListWidget"));
    if (!BTimelineSingle::instance()) {
        BTimelineSingle::instance() = new BTimelineSingle(this);
    }
    KvLocalSettings settings(QStringLiteral("import"));
    m_importPath = settings.value(QStringLiteral("importPath")).toString().trimmed();
    if (m_importPath.isEmpty()) {
        m_importPath = QStringLiteral("C:/");
    }
    Init();
}

BTrackListWidget::~BTrackListWidget()
{
    KLOG_SCOPE();
    {
        KvLocalSettings settings(QStringLiteral("import"));
        settings.setValue(QStringLiteral("importPath"), m_importPath);
    }
    clear();
    BTimelineSingle*& single = BTimelineSingle::instance();
    if (single && single->parent() == this) {
        // A child of the list: it goes with the list.
        single = nullptr;
    } else if (single) {
        single->deleteLater();
        single = nullptr;
    }
}

void BTrackListWidget::Init()
{
    m_rulesDelegate = new BTrackRulesDelegate(this);
    m_trimDelegate = new BTrackListWidgetTrimDelegate(this);
    m_menuDelegate = new BTimelineWidgetMenuDelegate(this);
    m_replacement = new BMaterilReplacement(this);
    m_adsorption = new BAutomaticAdsorption(this);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setFocusPolicy(Qt::NoFocus);

    resetTracks();

    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (timeline) {
        connect(this, &BTrackListWidget::sigFlipVideo, timeline, &BTimeline::sigFlipVideo);
        connect(this, &BTrackListWidget::sigMuteAudio, timeline, &BTimeline::sigMuteAudio);
        connect(this, &BTrackListWidget::sigClipAudioDetached, timeline, &BTimeline::sigClipAudioDetached);
        connect(this, &BTrackListWidget::sigClipDenoise, timeline, &BTimeline::sigClipDenoise);
        connect(timeline, &BTimeline::signalUpdateKeyframe, this, &BTrackListWidget::slot_timeline_updateKeyframe);
        connect(timeline, &BTimeline::sigTryRemoveEmptyTrack, this,
                &BTrackListWidget::slot_listWidget_tryRemoveEmptyTrack, Qt::UniqueConnection);
        connect(timeline, &BTimeline::sigCheckIfEmpty, this, &BTrackListWidget::OnCheckIfEmpty);
        connect(timeline, &BTimeline::sigClipSpeedEdited, this, &BTrackListWidget::slot_timeline_clipSpeedEdited);
    }
    connect(this, &BTrackListWidget::sigTryRemoveEmptyTrack, this,
            &BTrackListWidget::slot_listWidget_tryRemoveEmptyTrack, Qt::QueuedConnection);
    ConnectReplace();
}

void BTrackListWidget::Init2()
{
    m_rulesDelegate->init();
    if (BTimelineWidgetConfig* config = Config()) {
        connect(config, &BTimelineWidgetConfig::magnetChanged, this, &BTrackListWidget::slot_magnet_change,
                Qt::UniqueConnection);
        connect(config, &BTimelineWidgetConfig::trimingClipWidgetChanged, this,
                &BTrackListWidget::slot_config_trimchange, Qt::UniqueConnection);
        config->setBAutomaticAdsorption(m_adsorption);
    }
    if (!m_movingInfoManager) {
        m_movingInfoManager = new BTimelineMovingInfoManager(this);
    }
    connect(m_adsorption, &BAutomaticAdsorption::signalPointChange, this,
            &BTrackListWidget::signalAdsorptionPointChange, Qt::UniqueConnection);
}

BTimelineWidgetConfig* BTrackListWidget::Config()
{
    BTimelineWidgetConfig* config = nullptr;
    emit sigGetConfigPointer(&config);
    return config;
}

// ---------------------------------------------------------------------- rows

void BTrackListWidget::ConnectTrack(BTrackWidget* track)
{
    connect(track, &BTrackWidget::sigTrackEmpty, this, &BTrackListWidget::OnTrackEmpty, Qt::QueuedConnection);
    if (auto* main = qobject_cast<BMiddleTrackWidget*>(track)) {
        connect(main, &BMiddleTrackWidget::sigMoveEvent, this, &BTrackListWidget::slot_updateFirstTrackButonSize,
                Qt::QueuedConnection);
    }
    connect(track, &BTrackWidget::sigTryGetMultiSelectCount, this, &BTrackListWidget::slot_track_tryGetMultiSelectCount,
            Qt::DirectConnection);
    connect(track, &BTrackWidget::sigUpendVideo, this, &BTrackListWidget::sigUpendVideo);
    connect(track, &BTrackWidget::sigGetConfigPointer, this, &BTrackListWidget::sigGetConfigPointer,
            Qt::DirectConnection);
    connect(track, &BTrackWidget::sigTrackHeightChange, this, &BTrackListWidget::slot_track_heightChange);
}

void BTrackListWidget::DisConnectTrack(BTrackWidget* track)
{
    disconnect(track, &BTrackWidget::sigTrackEmpty, this, &BTrackListWidget::OnTrackEmpty);
    if (auto* main = qobject_cast<BMiddleTrackWidget*>(track)) {
        disconnect(main, &BMiddleTrackWidget::sigMoveEvent, this, &BTrackListWidget::slot_updateFirstTrackButonSize);
    }
    disconnect(track, &BTrackWidget::sigTryGetMultiSelectCount, this,
               &BTrackListWidget::slot_track_tryGetMultiSelectCount);
    disconnect(track, &BTrackWidget::sigUpendVideo, this, &BTrackListWidget::sigUpendVideo);
    disconnect(track, SIGNAL(sigTranslateClip(QPointer<BClipWidget>)), nullptr, nullptr);
}

void BTrackListWidget::clear()
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        auto* track = qobject_cast<BTrackWidget*>(itemWidget(it));
        if (!track) {
            continue;
        }
        DisConnectTrack(track);
        track->RemoveAllClipWidget();
        removeItemWidget(it);
        delete track;
    }
    QListWidget::clear();
    m_topItem = m_mainItem = m_bottomItem = nullptr;
}

void BTrackListWidget::resetTracks()
{
    clear();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (timeline && timeline->Clipboard()) {
        RememberClipboardForRebuild();
        timeline->EmptyAll();
    }
    m_topItem = new QListWidgetItem();
    m_topItem->setSizeHint(QSize(1, kRowHeight));
    addItem(m_topItem);

    m_mainItem = new QListWidgetItem();
    m_mainItem->setSizeHint(QSize(1, kRowHeight));
    auto* main = new BMiddleTrackWidget(m_rulesDelegate, 1, this);
    ConnectTrack(main);
    addItem(m_mainItem);
    setItemWidget(m_mainItem, main);

    m_bottomItem = new QListWidgetItem();
    m_bottomItem->setSizeHint(QSize(1, kRowHeight));
    addItem(m_bottomItem);

    emit signalRowCountChange();
    resizeTopAndBottomHeight();
    setCurrentRow(1);
}

BTrackWidget* BTrackListWidget::InsertTrack(int row, BTrackType type)
{
    row = std::max(1, std::min(row, count() - 1));
    auto* it = new QListWidgetItem();
    it->setSizeHint(QSize(1, type == BTrackAudio ? kAudioRowHeight : kRowHeight));
    auto* track = new BTrackWidget(row, this, type);
    ConnectTrack(track);
    insertItem(row, it);
    emit signalRowCountChange();
    setItemWidget(it, track);
    track->show();
    resizeTopAndBottomHeight();
    Renumber(row + 1);
    return track;
}

BTrackWidget* BTrackListWidget::InsertTrack(QJsonObject& entry, int& error, QJsonObject& trackErrors)
{
    // A saved row number outside the track rows (a damaged file) is brought
    // back between the spacers; every row is renumbered afterwards.
    const int saved = entry.value(QStringLiteral("trackIndex")).toInt();
    const int row = std::max(1, std::min(saved, count() - 1));
    if (row != saved) {
        trackErrors.insert(QStringLiteral("trackIndex"), QStringLiteral("out of range: %1").arg(saved));
    }
    auto* it = new QListWidgetItem();
    it->setSizeHint(QSize(1, kRowHeight));
    auto* track = new BTrackWidget(row, this, BTrackGeneral);
    ConnectTrack(track);
    insertItem(row, it);
    emit signalRowCountChange();
    setItemWidget(it, track);
    error = track->fromJson(entry, trackErrors);
    Renumber(1);
    return track;
}

void BTrackListWidget::Renumber(int first)
{
    for (int row = std::max(first, 0); row <= count() - 2; ++row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            track->SetIndex(row);
        }
    }
}

BTrackWidget* BTrackListWidget::MiddleTrackWidget() const { return MainTrack(); }

BMiddleTrackWidget* BTrackListWidget::MainTrack() const
{
    return m_mainItem ? qobject_cast<BMiddleTrackWidget*>(itemWidget(m_mainItem)) : nullptr;
}

BTrackWidget* BTrackListWidget::GetTrackWByIndex(int row) const
{
    if (row < 0 || row >= count()) {
        KLOG_ERROR("Get TrackWidget index error -> {}", row);
        return nullptr;
    }
    return qobject_cast<BTrackWidget*>(itemWidget(item(row)));
}

int BTrackListWidget::GetTrackCount() const
{
    int rows = 0;
    for (int row = 1; row < count() - 1; ++row) {
        BTrackWidget* track = GetTrackWByIndex(row);
        if (!track) {
            continue;
        }
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            if (w) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

QPoint BTrackListWidget::trackWidgetPos(BTrackWidget* track) const
{
    return track ? track->mapTo(const_cast<BTrackListWidget*>(this), QPoint(0, 0)) : QPoint();
}

void BTrackListWidget::UpdateView()
{
    CheckIfEmpty();
    resizeTopAndBottomHeight();
}

void BTrackListWidget::MuteMainTrack(bool mute)
{
    if (BTrackWidget* main = MiddleTrackWidget()) {
        main->Mute(mute);
    }
}

void BTrackListWidget::RemoveTrackItem(QPointer<BTrackWidget> track)
{
    if (count() > 2) {
        for (int row = 1; row < count() - 1; ++row) {
            QListWidgetItem* it = item(row);
            if (itemWidget(it) != track.data() || !track) {
                continue;
            }
            DisConnectTrack(track);
            removeItemWidget(it);
            delete it;
            if (track) {
                delete track.data();
            }
            break;
        }
    }
    emit signalRowCountChange();
}

void BTrackListWidget::TransferClipW(BClipWidget* widget, int fromRow, int toRow)
{
    BTrackWidget* from = GetTrackWByIndex(fromRow);
    BTrackWidget* to = GetTrackWByIndex(toRow);
    if (!widget || !to || from == to) {
        if (widget) {
            widget->UpdateGeo();
        }
        return;
    }
    if (from) {
        from->DetachClipWidget(widget);
    }
    to->AttachClipWidget(widget);
    widget->UpdateGeo();
    widget->show();
}

namespace {

bool IsMaterialDrag(const QMimeData* mime)
{
    return mime && (mime->hasFormat(BMaterialMime::kSingle) || mime->hasFormat(BMaterialMime::kDrag) ||
                    mime->hasFormat(BMaterialMime::kVideo) || mime->hasFormat(BMaterialMime::kMulti));
}

template <class T>
bool ResolvePayload(const QMimeData* mime, const char* format, T* out)
{
    QVariant payload;
    if (!mime->hasFormat(QLatin1String(format)) ||
        !kivo::DragPayloadRegistry::Resolve(mime->data(QLatin1String(format)), &payload) || !payload.canConvert<T>()) {
        return false;
    }
    *out = payload.value<T>();
    return true;
}

// Announces the first material's length to an empty timeline before the
// drop, so the view can fit it. Payloads of this process only.
void AnnounceFirstMaterial(const QMimeData* mime, BTimeline* timeline)
{
    AssetItemInfo item;
    QList<AssetItemInfo> items;
    BAssetInfo asset;
    if (ResolvePayload(mime, BMaterialMime::kVideo, &item)) {
        timeline->OnAddingFirstAsset(static_cast<qma::QmClipType>(ClipKindOfAssetItemType(item.itemType)),
                                     item.duration);
    } else if (ResolvePayload(mime, BMaterialMime::kMulti, &items)) {
        long long total = 0;
        for (const AssetItemInfo& i : items) {
            total += i.duration;
        }
        timeline->OnAddingFirstAssets(total);
    } else if (ResolvePayload(mime, BMaterialMime::kDrag, &asset)) {
        long long duration = asset.duration;
        if (asset.properties.contains(BMaterialMime::kTrimIn) && asset.properties.contains(BMaterialMime::kTrimOut)) {
            duration = asset.properties.value(BMaterialMime::kTrimOut).toLongLong() -
                       asset.properties.value(BMaterialMime::kTrimIn).toLongLong();
        }
        timeline->OnAddingFirstAsset(static_cast<qma::QmClipType>(asset.type), duration);
    }
}

}  // namespace

void BTrackListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const bool material = event->source() && IsMaterialDrag(event->mimeData());
    if (!material && !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    if (material && Config()) {
        Config()->setDragMaterial(true);
    }
    emit sigDragEnter();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (material && m_empty && timeline) {
        AnnounceFirstMaterial(event->mimeData(), timeline);
    }
    event->acceptProposedAction();
}

void BTrackListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Only a drag of this process has a preview (its tokens can be read).
    if (m_rulesDelegate && event->source()) {
        m_rulesDelegate->dragMoveEvent(event);
    }
    event->acceptProposedAction();
}

void BTrackListWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (Config()) {
        Config()->setDragMaterial(false);
    }
    if (m_rulesDelegate) {
        m_rulesDelegate->ClearAllDrawLine();
    }
    emit signalAdsorptionPointChange(-1);
    emit sigDragLeave();
    event->accept();
}

void BTrackListWidget::dropEvent(QDropEvent* event)
{
    BTimelineWidgetConfig* config = Config();
    if (config) {
        config->setDragMaterial(false);
    }
    emit sigDragLeave();
    if (config) {
        config->setAllClipWidgetSelect(false);
    }
    if (m_rulesDelegate) {
        m_rulesDelegate->ClearAllDrawLine();
    }
    // A drop from another program (no source widget here) is read for its
    // file URLs only, whatever tokens it carries.
    QMimeData filesOnly;
    const QMimeData* mime = event->mimeData();
    if (!event->source()) {
        filesOnly.setUrls(mime->urls());
        mime = &filesOnly;
    }
    const bool added = m_rulesDelegate && m_rulesDelegate->addClipToTimeline(mime, QPointF(event->pos()));
    updataHoverLine();
    if (added) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void BTrackListWidget::ShowReminder(const QString& text) { CKvReminderWidget::Show(text, this); }

void BTrackListWidget::slot_listWidget_tryRemoveEmptyTrack()
{
    bool removed = true;
    while (removed) {
        removed = false;
        for (int row = 0; row < count(); ++row) {
            BTrackWidget* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)));
            if (!track || track->IsMainTrack() || track->HasRecordingClip()) {
                continue;
            }
            bool hasClip = false;
            for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
                hasClip = hasClip || w;
            }
            if (hasClip) {
                continue;
            }
            RemoveTrackItem(track);
            Renumber(0);
            removed = true;
            break;
        }
    }
}

void BTrackListWidget::OnTrackEmpty()
{
    BTimelineWidgetConfig* config = Config();
    if (config && config->movingClipWidget()) {
        return;
    }
    if (BTtvShotControl::instance()->isIntercept()) {
        return;
    }
    auto* sender = qobject_cast<BTrackWidget*>(QObject::sender());
    if (MainTrack() && sender && sender != MainTrack()) {
        const int index = sender->Index();
        RemoveTrackItem(sender);
        Renumber(index);
    }
    CheckIfEmpty();
    resizeTopAndBottomHeight();
}

void BTrackListWidget::CheckIfEmpty()
{
    if (GetAllClipWidgetList().isEmpty()) {
        m_empty = true;
        if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
            timeline->SetCurPos(0, true);
        }
        emit sigListEmpty(true);
    } else {
        m_empty = false;
        emit sigListEmpty(false);
    }
}

void BTrackListWidget::resizeTopAndBottomHeight()
{
    if (count() < 2) {
        return;
    }
    int sum = 0;
    for (int row = 1; row < count() - 1; ++row) {
        const QSize hint = item(row)->sizeHint();
        sum += hint.isValid() ? hint.height() : -1;
    }
    const int free = height() - sum;
    const int h = (free > 0 && free / 2 >= 67) ? free / 2 : kRowHeight;
    item(0)->setSizeHint(QSize(1, h));
    item(count() - 1)->setSizeHint(QSize(1, h));
}

void BTrackListWidget::resizeEvent(QResizeEvent* event)
{
    resizeTopAndBottomHeight();
    QListWidget::resizeEvent(event);
}

void BTrackListWidget::DeletePlaceholders(BTrackWidget* track)
{
    for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
        if (w && w->Type() == qma::ClipBlack) {
            delete w.data();
        }
    }
}

void BTrackListWidget::slot_magnet_change()
{
    BTimelineWidgetConfig* config = Config();
    BMiddleTrackWidget* main = MainTrack();
    if (config && config->magnet()) {
        if (main) {
            main->UpdatePlaceHolders(0, 0);
            main->OptimizationPlaceHolders();
        }
        return;
    }
    for (int row = 1; row < count() - 1; ++row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            DeletePlaceholders(track);
        }
    }
}

void BTrackListWidget::slot_listWidget_tryRemmovePlaceHoldClip()
{
    BTimelineWidgetConfig* config = Config();
    const bool magnet = config && config->magnet();
    for (int row = 1; row < count() - 1; ++row) {
        BTrackWidget* track = GetTrackWByIndex(row);
        if (!track || (track->IsMainTrack() && magnet)) {
            continue;
        }
        DeletePlaceholders(track);
    }
}

void BTrackListWidget::slot_config_trimchange()
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->GetDuration();
    }
    updataHoverLine();
    if (BMiddleTrackWidget* main = MainTrack()) {
        main->AlignLeft(0);
    }
}

void BTrackListWidget::slot_timeline_updateKeyframe(long long, bool)
{
    for (const QPointer<BClipWidget>& w : GetSelectClipWidgets()) {
        if (w) {
            w->update();
        }
    }
}

void BTrackListWidget::slot_track_tryGetMultiSelectCount(int& count) { count = GetSelectClipWidgets().size(); }

void BTrackListWidget::slot_track_heightChange(int height)
{
    auto* track = qobject_cast<BTrackWidget*>(sender());
    if (!track || track->Index() < 0 || track->Index() >= count()) {
        return;
    }
    item(track->Index())->setSizeHint(height < 0 ? QSize() : QSize(1, height));
}

void BTrackListWidget::slot_updateFirstTrackButonSize()
{
    if (!m_mainItem) {
        return;
    }
    QRect rect = visualItemRect(m_mainItem);
    emit sigFirstItemRectChange(rect);
}

void BTrackListWidget::updataHoverLine()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || timeline->GetCurPixPerMsecond() <= 0) {
        return;
    }
    const QPoint pos = mapFromGlobal(QCursor::pos());
    emit signalHoverNeedlePointChange(static_cast<int64_t>(pos.x() / timeline->GetCurPixPerMsecond()));
}

// ------------------------------------------------------------------- lookups

QList<QPointer<BClipWidget>> BTrackListWidget::GetAllClipWidgetList() const
{
    QList<QPointer<BClipWidget>> out;
    for (int row = 0; row < count(); ++row) {
        if (auto* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)))) {
            out.append(track->clipWidgets());
        }
    }
    return out;
}

QList<BClipWidget*> BTrackListWidget::GetAllClipWidgetByType(int kind) const
{
    QList<BClipWidget*> out;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && w->GetClip() && w->GetClip()->GetClipType() == kind) {
            out.append(w);
        }
    }
    return out;
}

BClipWidget* BTrackListWidget::FindClipById(long long id) const
{
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && w->GetClip() && w->GetClip()->GetId() == id) {
            return w;
        }
    }
    return nullptr;
}

BTrackWidget* BTrackListWidget::GetTrackWidgetByClipWidget(BClipWidget* widget) const
{
    for (int row = 0; row < count(); ++row) {
        auto* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)));
        if (track && track->clipWidgets().contains(QPointer<BClipWidget>(widget))) {
            return track;
        }
    }
    return nullptr;
}

QList<QPointer<BClipWidget>> BTrackListWidget::GetSelectClipWidgets() const
{
    QList<QPointer<BClipWidget>> out;
    for (int row = 0; row < count(); ++row) {
        if (auto* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)))) {
            out.append(track->selectedClipWidgets());
        }
    }
    return out;
}

QList<QPointer<BClip>> BTrackListWidget::GetSelectClips() const
{
    QList<QPointer<BClip>> out;
    for (int row = 0; row < count(); ++row) {
        if (auto* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)))) {
            out.append(track->selectedClip());
        }
    }
    return out;
}

QList<QPointer<BClip>> BTrackListWidget::GetBClipsByPoint(int x) const
{
    QList<QPointer<BClip>> out;
    for (int row = 1; row < count() - 1; ++row) {
        auto* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)));
        if (!track) {
            continue;
        }
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            if (w && w->GetClip() && w->x() <= x && x < w->x() + w->width()) {
                out.append(w->GetClip());
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- draft JSON

QList<QJsonObject> BTrackListWidget::toJson() const
{
    QList<QJsonObject> out;
    for (int row = 1; row < count() - 1; ++row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            out.append(track->toJson());
        }
    }
    return out;
}

int BTrackListWidget::fromJson(QJsonObject& timeline, QJsonArray& tracks, QJsonObject& errors)
{
    bool skip = false;
    bool failed = false;
    for (int i = 0; i < tracks.size(); ++i) {
        QJsonObject entry = tracks.at(i).toObject();
        QJsonObject trackErrors;
        const QString key = QString::number(i);
        if (!entry.contains(QStringLiteral("MiddleTrack")) && !skip) {
            int error = 0;
            InsertTrack(entry, error, trackErrors);
            if (error != 0 || !trackErrors.isEmpty()) {
                errors.insert(key, trackErrors);
                failed = true;
            }
            continue;
        }
        const bool nextIsGeneral =
            i + 1 < tracks.size() &&
            (tracks.at(i + 1).toObject().value(QStringLiteral("BTrackType")).toInt() == BTrackGeneral ||
             tracks.at(i + 1).toObject().value(QStringLiteral("BTrackType")).toInt() == BTrackThreeSeries);
        if (nextIsGeneral) {
            // An older draft's run of main-track entries: only the last one
            // becomes the main track; earlier ones with clips become rows.
            timeline.insert(QStringLiteral("magnetSwitchStatus"), false);
            timeline.insert(QStringLiteral("MainTrackMute"), false);
            if (!entry.value(QStringLiteral("clips")).toArray().isEmpty()) {
                int error = 0;
                InsertTrack(entry, error, trackErrors);
                if (error != 0 || !trackErrors.isEmpty()) {
                    errors.insert(key, trackErrors);
                    failed = true;
                }
            }
            skip = true;
            continue;
        }
        BMiddleTrackWidget* main = MainTrack();
        if (main && main->fromJson(entry, trackErrors) != 0) {
            errors.insert(key, trackErrors);
            failed = true;
        }
        skip = false;
    }
    emit sigTryRemoveEmptyTrack();
    emit signalRowCountChange();
    CheckIfEmpty();
    resizeTopAndBottomHeight();
    update();
    TrytoRecoveryClipboard();
    slot_listWidget_tryRemmovePlaceHoldClip();
    int clips = 0;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        clips += w ? 1 : 0;
    }
    emit sigTrackFinished(GetTrackCount(), clips);
    return failed ? 1 : 0;
}
