#include "OldProjectWriter.h"

#include "KivoLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oldproject {

const char* const kMarkerName = "TransformOldDraft.ini";
const char* const kDraftName = "project.json";

namespace {

bool Cancelled(const Services& services) { return services.cancel && services.cancel->load(); }

// The draft folder as given, when it is a real folder reached without links.
QString RealFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(clean);
    if (!info.isDir() || info.isSymLink() || info.canonicalFilePath() != clean)
        return QString();
    return clean;
}

// Removes a link standing where a file of ours goes, so that nothing is
// written through it.
bool ClearLink(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() || QFile::remove(path);
}

bool SaveBytes(const QString& path, const QByteArray& bytes, const Services& services)
{
    if (!ClearLink(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    if (Cancelled(services)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

int ReadProjectFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        KLOG_WARN("old project {} cannot be opened", path.toStdString());
        return kUnreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProjectBytes) {
        KLOG_WARN("old project {} is not a regular file of at most 64 MiB", path.toStdString());
        ::close(fd);
        return kUnreadable;
    }
    bytes.resize(static_cast<int>(st.st_size));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    if (done != bytes.size()) {
        bytes.clear();
        return kUnreadable;
    }
    return kOk;
}

int WriteConversion(const QString& draftDir, const Conversion& conversion, const Services& services)
{
    if (conversion.code != kOk)
        return conversion.code;
    const QString folder = RealFolder(draftDir);
    if (folder.isEmpty()) {
        KLOG_ERROR("draft folder {} is not a real folder; the upgrade writes nothing", draftDir.toStdString());
        return kWriteFailed;
    }
    if (Cancelled(services))
        return kCancelled;

    QStringList made;
    auto undo = [&made](int code) {
        for (const QString& still : made)
            QFile::remove(still);
        return code;
    };
    if (!conversion.stills.isEmpty()) {
        const QString stills = folder + QStringLiteral("/upend");
        const QFileInfo info(stills);
        if (info.isSymLink() || (info.exists() && !info.isDir()) || !QDir().mkpath(stills))
            return kWriteFailed;
        for (const StillJob& job : conversion.stills) {
            if (Cancelled(services))
                return undo(kCancelled);
            if (QFileInfo(job.path).absolutePath() != stills || !ClearLink(job.path))
                return undo(kWriteFailed);
            if (QFileInfo::exists(job.path))
                continue;  // the same frame of the same file
            if (!services.makeStill || !services.makeStill(job)) {
                KLOG_WARN("no still at {} ms of {}", job.positionMs, job.source.toStdString());
                return undo(kBadMaterial);
            }
            made << job.path;
        }
    }

    const QByteArray json = QJsonDocument(conversion.draft).toJson(QJsonDocument::Indented);
    if (!SaveBytes(folder + QLatin1Char('/') + QLatin1String(kDraftName), json, services))
        return undo(Cancelled(services) ? kCancelled : kWriteFailed);
    const QString marker = folder + QLatin1Char('/') + QLatin1String(kMarkerName);
    if (!QFileInfo::exists(marker) || QFileInfo(marker).isSymLink()) {
        // The draft is whole already; a cancel from here on is too late.
        Services late = services;
        late.cancel = nullptr;
        if (!SaveBytes(marker, QByteArray(), late))
            return kWriteFailed;
    }
    return kOk;
}

int ConvertOldProject(const QString& draftDir, const QString& xmlName, const Services& services)
{
    QByteArray xml;
    int code = ReadProjectFile(QDir(draftDir).filePath(xmlName), xml);
    if (code == kOk)
        code = WriteConversion(draftDir, ReadOldProject(xml, draftDir, services), services);
    if (code == kOk && services.progress)
        services.progress(100);
    KLOG_INFO("old project {} in {}: {}", xmlName.toStdString(), draftDir.toStdString(), code);
    return code;
}

}  // namespace oldproject
