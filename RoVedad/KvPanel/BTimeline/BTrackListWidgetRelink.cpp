// Clips whose source file was deleted, put back, renamed or found again:
// their material is re-checked against the file and swapped in place.
#include <QFileInfo>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTrackListWidget.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BMaterilReplacement.h"

void BTrackListWidget::ChangeClipsToSrcMissing(const QVector<QString>& paths) { RelinkClips(paths, QString()); }

void BTrackListWidget::ChangeClipsSrcPath(const QString& oldPath, const QString& newPath)
{
    RelinkClips({oldPath}, newPath);
}

void BTrackListWidget::RelinkClips(const QVector<QString>& paths, const QString& newPath)
{
    QList<QPointer<BClipWidget>> affected;
    for (const QPointer<BClipWidget>& w : GetAllClipWidgetList()) {
        BClip* clip = w ? w->GetClip() : nullptr;
        if (clip && (paths.contains(clip->AssetInfo().srcPath) || paths.contains(clip->OriginSrcFile()) ||
                     (w->Type() == qma::ClipMissing && paths.contains(w->AssetInfo().originSrcFile)))) {
            affected.append(w);
        }
    }
    for (const QPointer<BClipWidget>& w : affected) {
        if (!w) {
            continue;
        }
        BAssetInfo asset = w->AssetInfo();
        BTrackWidget* track = GetTrackWByIndex(w->GetTrackIndex());
        if (!track) {
            continue;
        }
        if (!newPath.isEmpty()) {
            // A missing-source record names its file in originSrcFile.
            (asset.type == qma::ClipMissing ? asset.originSrcFile : asset.srcPath) = newPath;
            asset.displayName = QFileInfo(newPath).completeBaseName();
        }
        DisConnectTrack(track);
        track->ValidateAsset(asset, asset.duration);
        m_replacement->replacemend(w, asset);
        ConnectTrack(track);
        track->UpdateTrackWidgets();
    }
}

void BTrackListWidget::OnLostFileRestored(const QString& lostFilePath, const QString& newFilePath)
{
    for (int row = 0; row < count(); ++row) {
        if (BTrackWidget* track = qobject_cast<BTrackWidget*>(itemWidget(item(row)))) {
            track->RestoreClipWidget(lostFilePath, newFilePath);
        }
    }
    CheckIfEmpty();
    resizeTopAndBottomHeight();
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("restoreMissFile"));
    }
}
