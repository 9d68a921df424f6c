#include "ExportWorks.h"

#include "BDraftManager.h"
#include "KivoLog.h"
#include "WorksIndexFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace exportworks {

const char* const kExportInfoFile = "export_info.json";

namespace {

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        KLOG_ERROR("{} not written: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    return true;
}

void saveCover(const QString& path, const QImage& frame)
{
    if (QFileInfo::exists(path) || frame.isNull())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !frame.copy(CoverCrop(frame.size())).save(&file, "JPG") ||
        !file.commit())
        KLOG_ERROR("cover {} not written", path.toStdString());
}

QByteArray overlaysJson(const QList<ThreeTrip>& overlays)
{
    QJsonArray array;
    for (const ThreeTrip& trip : overlays) {
        const QJsonObject data{
            {"duration", 5000}, {"posX", double(trip.posX)}, {"posY", double(trip.posY)}, {"type", trip.type}};
        array.append(QJsonObject{{"progress", trip.progress},
                                 {"type", 5},
                                 {"plat", 0},
                                 {"data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

}  // namespace

QRect CoverCrop(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    const int width = std::min(w, static_cast<int>(double(h) / 10.0 * 16.0));
    const int height = std::min(h, static_cast<int>(double(w) / 16.0 * 10.0));
    return QRect((w - width) / 2, (h - height) / 2, width, height);
}

bool DeleteWorkFolder(const QString& draftRoot, const QString& id)
{
    const QString folder = worksindex::WorkFolderOf(draftRoot, id);
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        KLOG_ERROR("work folder {} is a link; not removed", folder.toStdString());
        return false;
    }
    if (!info.exists())
        return true;
    return QDir(folder).removeRecursively();
}

RecordedWork RecordWork(const QString& draftRoot, const QString& draftId, const SReleaseTexportParams& job,
                        const QJsonObject& analysis, const QList<ThreeTrip>& overlays, const QString& folder)
{
    RecordedWork work;
    QDir().mkpath(draftRoot);
    const QString givenId = QFileInfo(folder).fileName();
    work.id = !folder.isEmpty() && BDraftManager::isDraftId(givenId) ? givenId : BDraftManager::newDraftId();
    work.folder = worksindex::WorkFolderOf(draftRoot, work.id);
    if (work.folder.isEmpty())
        return work;

    const float ratio =
        job.firstFrame.isNull() ? 0.0f : float(job.firstFrame.width()) / float(job.firstFrame.height());
    const QJsonObject entry{{"id", work.id},
                            {"draftId", draftId},
                            {"status", 0},
                            {"name", job.workName},
                            {"filePath", job.exportPath},
                            {"duration", job.duration * 1000},
                            {"imageRatio", double(ratio)},
                            {"modifyTime", QDateTime::currentMSecsSinceEpoch()}};
    QString replacedId;
    work.indexed = worksindex::Modify(draftRoot, [&](QJsonArray& entries) {
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject old = entries.at(i).toObject();
            if (!entries.at(i).isObject() || old.value("filePath").toString() != job.exportPath)
                continue;
            replacedId = old.value("id").toString();
            entries.replace(i, entry);
            KLOG_INFO("replace the same work");
            return true;
        }
        entries.prepend(entry);
        KLOG_INFO("add the new work");
        return true;
    });
    if (!work.indexed) {
        KLOG_ERROR("work {} not recorded: the works index could not be written", job.exportPath.toStdString());
        return work;
    }
    if (!replacedId.isEmpty() && replacedId != work.id && !DeleteWorkFolder(draftRoot, replacedId))
        KLOG_WARN("the folder of the replaced work {} was not removed", replacedId.toStdString());

    QDir().mkpath(work.folder);
    saveCover(work.folder + QStringLiteral("/cover.jpg"), job.firstFrame);
    writeAtomically(work.folder + QStringLiteral("/submissionPenetrationBuriedPointData.data"),
                    QJsonDocument(analysis).toJson(QJsonDocument::Indented));
    if (!overlays.isEmpty())
        writeAtomically(work.folder + QStringLiteral("/threeTripsData.data"), overlaysJson(overlays));
    SaveExportInfo(work.folder, job);
    return work;
}

bool SaveExportInfo(const QString& folder, const SReleaseTexportParams& job)
{
    if (folder.isEmpty())
        return false;
    const QJsonObject info{{"workName", job.workName},     {"exportPath", job.exportPath}, {"resolution", job.resolution},
                           {"encode", job.encode},         {"formatRate", job.format},     {"frameRate", job.frameRate},
                           {"bitRate", job.bitRate},       {"duration", double(job.duration)}};
    return writeAtomically(folder + QLatin1Char('/') + kExportInfoFile,
                           QJsonDocument(info).toJson(QJsonDocument::Indented));
}

bool ReadExportInfo(const QString& folder, SReleaseTexportParams& job)
{
    if (folder.isEmpty())
        return false;
    QFile file(folder + QLatin1Char('/') + kExportInfoFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        KLOG_WARN("{} does not parse: {}", file.fileName().toStdString(), error.errorString().toStdString());
        return false;
    }
    const QJsonObject info = document.object();
    job.workName = info.value("workName").toString();
    job.exportPath = info.value("exportPath").toString();
    job.resolution = info.value("resolution").toString();
    job.encode = info.value("encode").toString();
    job.format = info.value("formatRate").toString();
    job.frameRate = info.value("frameRate").toString();
    job.bitRate = info.value("bitRate").toString();
    job.duration = static_cast<qint64>(info.value("duration").toDouble());
    return true;
}

}  // namespace exportworks
