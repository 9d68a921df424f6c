#include "BReplaceFileCheck.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "KvRecords.h"
#include "clipwidget/BMediaSingleton.h"

namespace BReplaceFile {

const QStringList VIDEO_FORMAT = {"mp4", "mov", "avi", "rmvb", "f4v", "mkv", "m4v", "flv", "mpg", "gif", "rm"};
const QStringList IMAGE_FORMAT = {"jpg", "jpeg", "png"};

namespace {

// The texts belong to the track list, which shows them.
QString Tr(const char* text) { return QCoreApplication::translate("BTrackListWidget", text); }

}  // namespace

QString NameFilter()
{
    QString patterns;
    for (const QStringList* list : {&VIDEO_FORMAT, &IMAGE_FORMAT}) {
        for (const QString& ext : *list) {
            patterns += QStringLiteral("*.") + ext + QLatin1Char(' ');
        }
    }
    return QStringLiteral("Media Files (%1)").arg(patterns);
}

Candidate Check(const QString& path, long long clipDurationMs)
{
    Candidate out;
    const QFileInfo file(path);
    const QString ext = file.suffix().toLower();
    const bool picture = IMAGE_FORMAT.contains(ext);
    if (!picture && !VIDEO_FORMAT.contains(ext)) {
        return out;
    }
    out.verdict = Candidate::Refused;
    qma::QmMediaInfo info;
    BMediaSingleton* media = BMediaSingleton::obtain();
    // A file that does not probe, or a "video" with no picture in it, would
    // leave a clip that shows nothing.
    if (!media || !media->GetMediaInfo(path, info) || info.nVideoStreams <= 0 || info.nWidth <= 0 ||
        info.nHeight <= 0) {
        out.reason = Tr("The file cannot be read as a video or picture, so it cannot replace the clip");
        return out;
    }
    if (!picture && info.llDuration < clipDurationMs) {
        out.reason = Tr("素材时长低于原素材，无法替换");
        return out;
    }
    out.verdict = Candidate::Accepted;
    BAssetInfo& asset = out.asset;
    asset.srcPath = path;
    asset.itemName = file.fileName();
    asset.displayName = asset.itemName.left(asset.itemName.lastIndexOf(QLatin1Char('.')));
    asset.assetItemType = picture ? assetItemTypeLocalImage : assetItemTypeLocalVideo;
    asset.width = info.nWidth;
    asset.height = info.nHeight;
    asset.duration = picture ? clipDurationMs : info.llDuration;
    return out;
}

}  // namespace BReplaceFile
