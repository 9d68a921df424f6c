#include "CrashDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace kivo {
namespace crashdb {

namespace {
bool readSettings(const QString& path, Database* db)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool haveId = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("client_id=")) {
            db->clientId = QString::fromLatin1(line.mid(10));
            haveId = IsReportId(db->clientId);
        } else if (line.startsWith("uploads_enabled=")) {
            db->uploadsEnabled = line.mid(16) == "1";
        }
    }
    return haveId;
}
}  // namespace

bool IsReportId(const QString& id)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return re.match(id).hasMatch();
}

bool Open(const QString& dumpFolder, Database* out)
{
    Database db;
    db.folder = QDir::cleanPath(dumpFolder);
    QDir dir;
    if (!dir.mkpath(db.PendingFolder()) || !dir.mkpath(db.CompletedFolder()))
        return false;
    const QString settings = db.folder + QStringLiteral("/settings.dat");
    const bool known = readSettings(settings, &db);
    if (!known)
        db.clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // This system never lets the database send reports itself.
    if (!known || db.uploadsEnabled) {
        QSaveFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("client_id=" + db.clientId.toLatin1() + "\nuploads_enabled=0\n");
        if (!file.commit())
            return false;
        db.uploadsEnabled = false;
    }
    *out = db;
    return true;
}

void PruneCompleted(const Database& db, int keep)
{
    QDir dir(db.CompletedFolder());
    QMap<QString, QDateTime> newest;  // report id -> newest file time
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString id = f.fileName().section(QLatin1Char('.'), 0, 0);
        const QDateTime t = f.lastModified();
        auto it = newest.find(id);
        if (it == newest.end() || it.value() < t)
            newest[id] = t;
    }
    if (newest.size() <= keep)
        return;
    std::vector<std::pair<QDateTime, QString>> reports;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        reports.emplace_back(it.value(), it.key());
    std::sort(reports.begin(), reports.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = static_cast<size_t>(keep); i < reports.size(); ++i) {
        for (const QFileInfo& f : dir.entryInfoList({reports[i].second + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(f.absoluteFilePath());
    }
}

}  // namespace crashdb
}  // namespace kivo
