// New material that reaches the track list without a pointer: materials and
// assets placed at the needle, the voice-over recording while it grows, a
// subtitle's synthesized speech, the removal of every clip of one file or one
// kind, and the choice of the row a new item lands on.
#include <QMimeData>

#include <algorithm>
#include <climits>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTtsControl.h"
#include "KvDevTools.h"
#include "KvDragPayload.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BTrackRulesDelegate.h"
#include "trackrules/ToBAssetInfo.h"

namespace {

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

double PixelsPerMs()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    return timeline ? timeline->GetCurPixPerMsecond() : 0.0;
}

constexpr const char* kPendingInsert = "ProbablyInsertTrack";
constexpr const char* kRecordingName = "kivo-recording";

}  // namespace

// ---------------------------------------------------------- entry slots

void BTrackListWidget::AddItems(QList<AssetItemInfo> items)
{
    // The payload lives only while the rules delegate reads it.
    const kivo::ScopedDragPayload payload(QVariant::fromValue(items));
    QMimeData mime;
    mime.setData(QLatin1String(BMaterialMime::kMulti), payload.token());
    const QPointer<BTimeline> timeline = CurrentTimeline();
    const double x = timeline ? timeline->GetCurPos() * timeline->GetCurPixPerMsecond() : 0.0;
    if (BTimelineWidgetConfig* config = Config()) {
        config->setAllClipWidgetSelect(false);
    }
    m_rulesDelegate->addClipToTimeline(&mime, QPointF(x, BTrackRulesDelegate::kNeedleMarker));
}

void BTrackListWidget::AddItem(const AssetItemInfo* item)
{
    if (!item) {
        return;
    }
    BAssetInfo asset;
    ToBAssetInfo(item, asset);
    AddItem(asset);
}

void BTrackListWidget::AddItem(const BAssetInfo& info)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    const double x = timeline ? timeline->GetTimelineCurPos() * timeline->GetCurPixPerMsecond() : 0.0;
    AddAssetItem(info, QPoint(-1, INT_MIN), x);
    updataHoverLine();
}

void BTrackListWidget::AddAssetItem(const BAssetInfo& asset, QPoint point, double x)
{
    LogTimer timer(QStringLiteral("AddAssetItem"));
    BTimelineWidgetConfig* config = Config();
    if (config) {
        config->setAllClipWidgetSelect(false);
    }
    const kivo::ScopedDragPayload payload(QVariant::fromValue(asset));
    QMimeData mime;
    mime.setData(QLatin1String(BMaterialMime::kSingle), payload.token());
    if (config) {
        config->setAllClipWidgetSelect(false);
    }
    m_rulesDelegate->addClipToTimeline(&mime, QPointF(static_cast<int>(x), point.y()));
    updataHoverLine();
    CheckIfEmpty();
    resizeTopAndBottomHeight();
}

void BTrackListWidget::AddRecordItem(BAssetInfo info)
{
    m_rulesDelegate->addClipToTimelineByAssetOrPaint({info}, QPointF(-1.0, 1.0));
    updataHoverLine();
}

void BTrackListWidget::AddTtsItem(BAssetInfo& info, BClip* textClip)
{
    BMiddleTrackWidget* main = MainTrack();
    if (!textClip || !main) {
        return;
    }
    const double start = double(textClip->GetInPoint());
    FindTrackInfo find;
    find.trackIndex = main->Index() + 1;
    find.side = 0;
    find.searchSpan = INT_MAX;
    find.startMs = start;
    find.durationMs = info.duration;
    find.clipType = qma::ClipAudio;
    BTrackWidget* track = m_rulesDelegate->findSuitTrackWidget(find);
    if (!track) {
        return;
    }
    BClipWidget* widget = track->AddClipWidget(info, start * PixelsPerMs());
    CheckIfEmpty();
    resizeTopAndBottomHeight();
    if (widget) {
        widget->SetSelected(false);
        if (widget->GetClip()) {
            BTtsControl::GetInstance()->AddTtsMap(textClip->GetId(), widget->GetClip()->GetId());
        }
    }
}

void BTrackListWidget::RemoveItem(const QString& itemFilePath)
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->ExitPreview();
    }
    if (count() < 3) {
        return;
    }
    bool removed = false;
    for (int row = count() - 2; row >= 1; --row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            removed = track->RemoveClipBySrcFile(itemFilePath) || removed;
        }
    }
    if (removed && BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("RemoveItem"));
    }
}

void BTrackListWidget::RemoveItem(qma::QmClipType clipType)
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->ExitPreview();
    }
    if (count() < 3) {
        return;
    }
    for (int row = count() - 2; row >= 1; --row) {
        if (BTrackWidget* track = GetTrackWByIndex(row)) {
            track->RemoveClipByClipType(clipType);
        }
    }
}

// ------------------------------------------------------------ row choice

BTrackWidget* BTrackListWidget::GetProperTrack(const BAssetInfo& asset, QPointF& pos, double extent,
                                               bool forceNewAudioTrack, bool insertAboveHit, bool insertNow)
{
    setProperty(kPendingInsert, false);
    QPoint point = pos.toPoint();
    if (point.x() >= width()) {
        // Beyond the visible width: any x inside the list hits the same row.
        point.setX(100);
    }
    QListWidgetItem* hitItem = point.y() <= 0 ? m_topItem : itemAt(point);
    BTrackWidget* hit = hitItem ? qobject_cast<BTrackWidget*>(itemWidget(hitItem)) : nullptr;
    return GetProperTrackHitTrack(asset, hit, hitItem, pos, extent, forceNewAudioTrack, insertAboveHit, insertNow);
}

BTrackWidget* BTrackListWidget::GetProperTrackHitTrack(const BAssetInfo& asset, BTrackWidget* hit,
                                                       QListWidgetItem* hitItem, QPointF& pos, double extent,
                                                       bool forceNewAudioTrack, bool insertAboveHit, bool insertNow)
{
    const QVector<BTrackWidget*> audioRows = GetTrackWidgetByType(BTrackAudio);
    const QVector<BTrackWidget*> seriesRows = GetTrackWidgetByType(BTrackThreeSeries);
    BTrackWidget* firstAudio = audioRows.isEmpty() ? nullptr : audioRows.first();
    BTrackWidget* firstSeries = seriesRows.isEmpty() ? nullptr : seriesRows.first();
    BMiddleTrackWidget* main = MainTrack();
    const bool onTop = hitItem && hitItem == m_topItem;
    const bool onBottom = hitItem && hitItem == m_bottomItem;
    const auto fits = [&] { return CanPlaceClipAtHitTrack(hit, pos.x(), extent); };
    const auto insert = [&](int row, BTrackType type) { return ProbablyInsertTrack(row, type, insertNow); };

    BTrackWidget* choice = nullptr;
    const int kind = asset.type;
    if (kind == qma::ClipTransition) {
        choice = hit;
    } else if (kind == qma::ClipThreeSeries) {
        choice = (!firstSeries || onTop || onBottom) ? insert(1, BTrackThreeSeries) : firstSeries;
    } else if (kind == qma::ClipAudio) {
        if (!firstAudio) {
            choice = insert(count() - 1, BTrackAudio);
        } else if (onTop) {
            choice = insert(firstAudio->Index(), BTrackAudio);
        } else if (onBottom) {
            choice = insert(count() - 1, BTrackAudio);
        } else if (hit) {
            choice = (hit->Type() == BTrackAudio && fits()) ? hit : insert(firstAudio->Index(), BTrackAudio);
        } else if (forceNewAudioTrack) {
            choice = insert(firstAudio->Index(), BTrackAudio);
        } else if (firstAudio->HasRecordingClip()) {
            choice = firstAudio;
        } else if (asset.itemName == QLatin1String(kRecordingName) && !firstAudio->clipWidgets().isEmpty()) {
            choice = insert(firstAudio->Index(), BTrackAudio);
        } else {
            choice = firstAudio;
        }
    } else {
        const bool visual = kind == qma::ClipVideo || kind == qma::ClipPicture;
        const bool magnet = Config() && Config()->magnet();
        if (visual && hit && hit->IsMainTrack() && magnet) {
            choice = hit;
        } else if (onTop) {
            choice = insert(firstSeries ? firstSeries->Index() + 1 : 1, BTrackGeneral);
        } else if (onBottom) {
            choice = insert(firstAudio ? firstAudio->Index() : (main ? main->Index() : count() - 1), BTrackGeneral);
        } else if (!hit) {
            choice = nullptr;
        } else if ((kind == qma::ClipText || kind == qma::ClipSubtitle) && hit->IsMainTrack()) {
            choice = insert(hit->Index(), BTrackGeneral);
        } else if (hit->Type() == BTrackAudio) {
            choice = insert(std::max(firstAudio ? firstAudio->Index() : 1, 1) - 1, BTrackGeneral);
        } else if (hit->Type() == BTrackThreeSeries) {
            choice = insert(hit->Index() + 1, BTrackGeneral);
        } else if (insertAboveHit) {
            choice = insert(hit->Index(), BTrackGeneral);
        } else if (fits()) {
            choice = hit;
        } else {
            choice = insert(hit->Index(), BTrackGeneral);
        }
    }
    if (property(kPendingInsert).toBool()) {
        return nullptr;
    }
    if (choice) {
        return choice;
    }
    return hit ? hit : main;
}

bool BTrackListWidget::CanPlaceClipAtHitTrack(BTrackWidget* track, double x, double extent)
{
    if (!track) {
        return false;
    }
    return extent == 0 ? track->CanPlaceClip(x) : !track->IsOverlapped(x, x + extent);
}

BTrackWidget* BTrackListWidget::ProbablyInsertTrack(int rowIndex, BTrackType type, bool insertNow)
{
    if (insertNow) {
        return InsertTrack(rowIndex, type);
    }
    setProperty(kPendingInsert, true);
    return nullptr;
}

QVector<BTrackWidget*> BTrackListWidget::GetTrackWidgetByType(int type) const
{
    QVector<BTrackWidget*> rows;
    for (int row = 0; row < count(); ++row) {
        BTrackWidget* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)));
        if (track && (type == 3 || track->Type() == type)) {
            rows.append(track);
        }
    }
    return rows;
}

QPointer<BTrackWidget> BTrackListWidget::GetRecordingTrack() const
{
    for (int row = 1; row <= count() - 2; ++row) {
        BTrackWidget* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)));
        if (track && track->HasRecordingClip()) {
            return track;
        }
    }
    return nullptr;
}

QRect BTrackListWidget::GetRecordingClipArea() const
{
    const QPointer<BTrackWidget> track = GetRecordingTrack();
    return track ? track->geometry() : QRect();
}
