#include "BMaterilReplacement.h"

#include <QDebug>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrack.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"

namespace {

// Keeps the clip's trims inside the new media: a range that would end past
// the media's end is moved back (and cut at 0 when it is longer).
void FitTrims(QJsonObject& json, long long mediaDuration)
{
    if (mediaDuration <= 0 || !json.contains("trimOut")) {
        return;
    }
    long long trimIn = json.value("trimIn").toVariant().toLongLong();
    long long trimOut = json.value("trimOut").toVariant().toLongLong();
    if (trimOut <= mediaDuration) {
        return;
    }
    const long long shift = trimOut - mediaDuration;
    trimIn = std::max(0LL, trimIn - shift);
    trimOut = mediaDuration;
    json.insert("trimIn", double(trimIn));
    json.insert("trimOut", double(trimOut));
}

void PutBack(const QMap<long long, QPointer<BClipWidget>>& byIn)
{
    for (auto it = byIn.begin(); it != byIn.end(); ++it) {
        if (it.value() && it.value()->GetClip() && it.value()->GetClip()->GetInPoint() != it.key()) {
            it.value()->GetClip()->UpdateInPoint(it.key());
            it.value()->UpdateGeo();
        }
    }
}

}  // namespace

BMaterilReplacement::BMaterilReplacement(QObject* parent)
    : QObject(parent), mTrackListWidget(qobject_cast<BTrackListWidget*>(parent))
{
}

QList<QPointer<BClipWidget>> BMaterilReplacement::ContainsClipWidget(QPoint point) const
{
    QList<QPointer<BClipWidget>> result;
    if (!mTrackListWidget) {
        return result;
    }
    for (const QPointer<BClipWidget>& w : mTrackListWidget->GetAllClipWidgetList()) {
        if (!w) {
            continue;
        }
        const QRect rect(w->mapTo(mTrackListWidget, QPoint(0, 0)),
                         w->mapTo(mTrackListWidget, QPoint(w->width() - 1, w->height() - 1)));
        if (rect.adjusted(-2, -2, 2, 2).contains(point)) {
            result.append(w);
        }
    }
    return result;
}

bool BMaterilReplacement::replacemend(QPointer<BClipWidget> clipWidget, BAssetInfo asset, long long sourceIn)
{
    qDebug() << "replacemend";
    BTimelineWidgetConfig* config = mTrackListWidget ? mTrackListWidget->Config() : nullptr;
    struct Flag {
        BTimelineWidgetConfig* config;
        explicit Flag(BTimelineWidgetConfig* c) : config(c)
        {
            if (config) {
                config->setMaticadSorption(true);
            }
        }
        ~Flag()
        {
            if (config) {
                config->setMaticadSorption(false);
            }
        }
    } flag(config);

    if (!clipWidget || !clipWidget->GetClip() || !mTrackListWidget) {
        return false;
    }
    if (clipWidget->GetClip()->GetVisibleDuration() > asset.duration) {
        return false;
    }
    BTrackWidget* track = mTrackListWidget->GetTrackWByIndex(clipWidget->GetTrackIndex());
    const QPointer<BTimeline> timeline =
        BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
    if (!track || !timeline) {
        return false;
    }
    const QJsonObject oldJson = clipWidget->toJson();
    const long long oldIn = clipWidget->GetClip()->GetInPoint();

    QList<QPointer<BClipWidget>> sorted = track->clipWidgets();
    BClipWidget::SortList(sorted);
    const int i = sorted.indexOf(clipWidget);
    QJsonObject before;
    QJsonObject after;
    QList<QPointer<BClipWidget>> doomed;
    if (i >= 1 && sorted.at(i - 1) && sorted.at(i - 1)->Type() == qma::ClipTransition) {
        before = sorted.at(i - 1)->toJson();
        doomed.append(sorted.at(i - 1));
    }
    if (i >= 0 && i + 1 < sorted.size() && sorted.at(i + 1) && sorted.at(i + 1)->Type() == qma::ClipTransition) {
        after = sorted.at(i + 1)->toJson();
        doomed.append(sorted.at(i + 1));
    }
    QMap<long long, QPointer<BClipWidget>> byIn;
    for (const QPointer<BClipWidget>& w : sorted) {
        if (w && w->GetClip() && w != clipWidget && !doomed.contains(w)) {
            byIn.insert(w->GetClip()->GetInPoint(), w);
        }
    }

    // The new clip is made after the row's last clip (the old one still
    // holds its place) and takes that place from the old clip's settings.
    const long long parking = track->ModelTrack() ? track->ModelTrack()->GetClipsMaxOutPoint() + 1000 : oldIn;
    BClipWidget* fresh = track->AddClipWidget(asset, double(parking) * timeline->GetCurPixPerMsecond());
    if (!fresh) {
        KLOG_INFO("replacemend: the track made no clip for {}", asset.srcPath.toStdString());
        return false;
    }
    QJsonObject json = oldJson;
    json.insert("fileNamePath", asset.srcPath);
    json.insert("AssetInfo", BAssetInfoToJson(asset, asset.type, asset.duration));
    if (sourceIn >= 0) {
        const long long visible = oldJson.value("trimOut").toVariant().toLongLong() -
                                  oldJson.value("trimIn").toVariant().toLongLong();
        json.insert("trimIn", double(sourceIn));
        json.insert("trimOut", double(sourceIn + visible));
    }
    FitTrims(json, asset.duration);

    delete clipWidget.data();
    for (const QPointer<BClipWidget>& w : doomed) {
        delete w.data();
    }
    QJsonObject errors;
    // Settings the new media has no use for (audio of a silent file) are
    // reported and left; the clip must take the old one's place.
    if (fresh->fromJson(json, errors) != 0) {
        qDebug() << "replacemend: settings not taken" << errors;
    }
    const long long oldOut = oldJson.value("outPoint").toVariant().toLongLong();
    if (!fresh->GetClip() || fresh->GetClip()->GetInPoint() != oldIn || fresh->GetClip()->GetOutPoint() != oldOut) {
        // The new clip would not take the old one's settings: the old clip
        // comes back as it was.
        KLOG_WARN("replacemend: the new clip refused the old settings");
        delete fresh;
        QJsonObject restore = oldJson;
        track->AddClipWidget(restore);
        PutBack(byIn);
        for (QJsonObject* t : {&after, &before}) {
            if (!t->isEmpty()) {
                track->AddClipWidget(*t);
            }
        }
        track->UpdateTrackWidgets();
        return false;
    }
    byIn.insert(oldIn, fresh);
    PutBack(byIn);
    qDebug() << "replacemend" << track->clipWidgets();
    for (QJsonObject* t : {&after, &before}) {
        if (t->isEmpty()) {
            continue;
        }
        if (BClipWidget* w = track->AddClipWidget(*t)) {
            byIn.insert(t->value("inPoint").toVariant().toLongLong(), w);
        }
    }
    PutBack(byIn);
    track->UpdateTrackWidgets();
    qDebug() << "replacemend" << track->clipWidgets();
    return true;
}
