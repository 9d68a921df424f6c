// Replacing the material of a selected clip with a file the user picks: the
// file dialog, the checks of the file against the clip, the replace preview
// and the replacement, which keeps the clip's place and length.
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <QTreeView>

#include "BClip.h"
#include "BEngineManager.h"
#include "BReplaceFileCheck.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTtvShotControl.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BReplacePreviewDialog.h"

namespace {

const QString kReplaceOperation = QStringLiteral("replace");

}  // namespace

void BTrackListWidget::ConnectReplace()
{
    connect(this, &BTrackListWidget::sigOpenPreviewDialog, this, &BTrackListWidget::slot_listWidget_OpenPreviewDialog);
    connect(this, &BTrackListWidget::sigTryReplaceClipWidget, this,
            &BTrackListWidget::slot_listWidget_tryReplaceClipWidget);
}

void BTrackListWidget::OpenReplaceFileDialog()
{
    try {
        auto* dialog = new QFileDialog(this, QString(), QString(), QString());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The editor's own dialog, modal to the window without a nested
        // event loop: the choice arrives through filesSelected.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowTitle(tr("Open Asset"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilter(BReplaceFile::NameFilter());
        dialog->setLabelText(QFileDialog::Accept, tr("ok"));
        dialog->setLabelText(QFileDialog::Reject, tr("cancel"));
        // One file replaces one clip.
        if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
            list->setSelectionMode(QAbstractItemView::SingleSelection);
        }
        if (auto* tree = dialog->findChild<QTreeView*>()) {
            tree->setSelectionMode(QAbstractItemView::SingleSelection);
        }
        // The stored folder may come from another system ("C:/").
        dialog->setDirectory(QDir(m_importPath).exists() ? m_importPath : QDir::homePath());
        connect(dialog, &QFileDialog::filesSelected, this, &BTrackListWidget::OnReplaceFilesSelected);
        dialog->open();
    } catch (...) {
        KLOG_INFO("catch exception when importing asset");
    }
}

void BTrackListWidget::OnReplaceFilesSelected(const QStringList& files)
{
    const QList<QPointer<BClipWidget>> selected = GetSelectClipWidgets();
    BClipWidget* widget = selected.isEmpty() ? nullptr : selected.first().data();
    if (files.isEmpty() || !widget || !widget->GetClip()) {
        return;
    }
    BClip* clip = widget->GetClip();
    const long long clipDuration = clip->GetOutPoint() - clip->GetInPoint();
    const BReplaceFile::Candidate candidate = BReplaceFile::Check(files.first(), clipDuration);
    switch (candidate.verdict) {
    case BReplaceFile::Candidate::Ignored: return;
    case BReplaceFile::Candidate::Refused:
        KLOG_INFO("replace: {} refused", files.first().toStdString());
        ShowReminder(candidate.reason);
        return;
    case BReplaceFile::Candidate::Accepted:
        emit sigOpenPreviewDialog(widget->GetClipId(), candidate.asset, 0, clipDuration);
        return;
    }
}

BReplacePreviewDialog* BTrackListWidget::ReplacePreviewDialog() const { return m_replacePreview; }

void BTrackListWidget::slot_listWidget_OpenPreviewDialog(long long clipId, BAssetInfo assetInfo, long long,
                                                         long long duration)
{
    if (BTimelineWidgetConfig* config = Config()) {
        config->setPreviewingClipWidget(true);
    }
    if (!m_replacePreview) {
        m_replacePreview = new BReplacePreviewDialog(window());
        m_replacePreview->setWindowModality(Qt::ApplicationModal);
    }
    BReplacePreviewDialog* dialog = m_replacePreview;
    dialog->loadResource(static_cast<AssetItemType>(assetInfo.assetItemType), assetInfo.srcPath, 0, duration);
    dialog->adjustSize();
    const QRect frame = window()->geometry();
    dialog->move(frame.x() + frame.width() / 2 - dialog->width() / 2,
                 frame.y() + frame.height() / 2 - dialog->height() / 2);
    disconnect(dialog, &BReplacePreviewDialog::signalClose, nullptr, nullptr);
    connect(dialog, &BReplacePreviewDialog::signalClose, this, [this, clipId, assetInfo](bool accepted) {
        OnReplacePreviewClosed(accepted, clipId, assetInfo);
    });
    dialog->show();
}

void BTrackListWidget::OnReplacePreviewClosed(bool accepted, long long clipId, const BAssetInfo& assetInfo)
{
    BReplacePreviewDialog* dialog = m_replacePreview;
    if (!dialog) {
        return;
    }
    disconnect(dialog, &BReplacePreviewDialog::signalClose, nullptr, nullptr);
    // The player keeps microseconds.
    const auto trimIn = static_cast<unsigned long long>(dialog->GetTrimIn());
    const auto trimOut = static_cast<unsigned long long>(dialog->GetTrimOut());
    dialog->deleteLater();
    m_replacePreview = nullptr;
    // The preview's player made its own timeline current and gives it back
    // only when it is destroyed, which may come after the replacement: the
    // edit and its undo step belong to the main timeline.
    if (BEngineManager* manager = BEngineManager::Inst()) {
        manager->SetCurTimeline(manager->MainTimeline());
    }
    if (BTimelineWidgetConfig* config = Config()) {
        config->setPreviewingClipWidget(false);
    }
    if (!accepted) {
        return;
    }
    QTimer::singleShot(0, this, [this, clipId, assetInfo, trimIn, trimOut] {
        emit sigTryReplaceClipWidget(clipId, assetInfo, static_cast<long long>(trimIn / 1000),
                                     static_cast<long long>(trimOut / 1000));
    });
}

void BTrackListWidget::slot_listWidget_tryReplaceClipWidget(long long clipId, BAssetInfo assetInfo, long long trimIn,
                                                            long long trimOut)
{
    BTtvShotControl::instance()->StartTtvShotOperation(kReplaceOperation);
    BTimelineWidgetConfig* config = Config();
    if (config) {
        config->setReplacingClipWidget(true);
    }
    const bool replaced = ReplaceClipWidget(clipId, assetInfo, trimIn, trimOut);
    BTtvShotControl::instance()->EndTtvShotOperation(kReplaceOperation);
    // A replacement that changed nothing leaves no undo step.
    if (replaced && BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("replaceClip"));
    }
    if (config) {
        config->setReplacingClipWidget(false);
    }
}

bool BTrackListWidget::ReplaceClipWidget(long long clipId, BAssetInfo assetInfo, long long trimIn, long long trimOut)
{
    BClipWidget* old = nullptr;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        if (w && w->GetClipId() == clipId) {
            old = w;
            break;
        }
    }
    BTrackWidget* track = old && old->GetClip() ? GetTrackWByIndex(old->GetTrackIndex()) : nullptr;
    const QPointer<BTimeline> timeline =
        BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
    if (!track || !timeline) {
        KLOG_INFO("replace: clip {} is gone", clipId);
        return false;
    }
    BClip* oldClip = old->GetClip();
    const long long inPoint = oldClip->GetInPoint();
    const long long outPoint = oldClip->GetOutPoint();
    assetInfo.type = assetInfo.assetItemType == assetItemTypeLocalVideo ? qma::ClipVideo : qma::ClipPicture;
    assetInfo.shotIndex = oldClip->AssetInfo().shotIndex;
    assetInfo.shotClipId = oldClip->AssetInfo().shotClipId;

    // The file is checked again before the old clip goes: it may have
    // vanished while the preview was open.
    const long long pictureLength = assetInfo.duration;
    track->ValidateAsset(assetInfo, assetInfo.duration);
    if (assetInfo.type == qma::ClipMissing || trimOut <= trimIn || outPoint <= inPoint) {
        ShowReminder(tr("The file cannot be read as a video or picture, so it cannot replace the clip"));
        return false;
    }
    if (assetInfo.type == qma::ClipPicture) {
        assetInfo.duration = pictureLength;
    }

    const QJsonObject oldJson = old->toJson();
    QList<QPair<QPointer<BClipWidget>, long long>> others;
    for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
        if (w && w != old && w->GetClip()) {
            others.append({w, w->GetClip()->GetInPoint()});
        }
    }
    // The row's other clips stay where they were, whatever the row did while
    // one of its clips was gone.
    const auto putBack = [&others] {
        for (const auto& entry : others) {
            if (entry.first && entry.first->GetClip() && entry.first->GetClip()->GetInPoint() != entry.second) {
                entry.first->GetClip()->UpdateInPoint(entry.second);
                entry.first->UpdateGeo();
            }
        }
    };

    delete old;
    BClipWidget* fresh =
        track->AddClipWidget(assetInfo, double(inPoint) * timeline->GetCurPixPerMsecond(), trimIn, trimOut);
    if (!fresh || !fresh->GetClip()) {
        KLOG_WARN("replace: no clip could be made of {}", assetInfo.srcPath.toStdString());
        delete fresh;
        QJsonObject restore = oldJson;
        track->AddClipWidget(restore);
        putBack();
        track->UpdateTrackWidgets();
        ShowReminder(tr("The file cannot be read as a video or picture, so it cannot replace the clip"));
        return false;
    }
    BClip* clip = fresh->GetClip();
    clip->UpdateTrimIn(trimIn);
    clip->UpdateTrimOut(trimOut);
    // The chosen part of the file fills the old clip's length.
    BSpeedInfo speed;
    speed.speedType = 1;
    speed.speedRate = double(trimOut - trimIn) / double(outPoint - inPoint);
    clip->SetSpeed(speed, true);
    clip->UpdateFadeDuration();
    clip->UpdateInPoint(inPoint);
    clip->UpdateOutPoint(outPoint);
    putBack();
    fresh->UpdateGeo();
    track->UpdateTrackWidgets();
    return true;
}
