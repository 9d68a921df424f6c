#include "KvDataFile.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace kivo {

QString SetFileAside(const QString& path, const QString& why)
{
    const QString stem =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString aside = stem;
    for (int n = 1; QFile::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    const bool moved = QFile::rename(path, aside);
    KLOG_WARN("data file {} is damaged ({}); {}", path.toStdString(), why.toStdString(),
              moved ? "kept aside as " + aside.toStdString() : std::string("could not move it aside"));
    return moved ? aside : QString();
}

QJsonObject ReadDataFile(const QString& path, DataFileStatus* status)
{
    auto set = [status](DataFileStatus s) {
        if (status)
            *status = s;
    };
    QFile file(path);
    if (!file.exists()) {
        set(DataFileStatus::Missing);
        return QJsonObject();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG_WARN("cannot read data file {}: {}", path.toStdString(), file.errorString().toStdString());
        set(DataFileStatus::Unreadable);
        return QJsonObject();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QJsonDocument doc = QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate);
    QT_WARNING_POP
    if (doc.isNull())
        doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        SetFileAside(path, QStringLiteral("not a JSON object"));
        set(DataFileStatus::SetAside);
        return QJsonObject();
    }
    set(DataFileStatus::Ok);
    return doc.object();
}

bool WriteDataFile(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        KLOG_ERROR("cannot write data file {}: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QByteArray bytes = QJsonDocument(object).toBinaryData();
    QT_WARNING_POP
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        KLOG_ERROR("cannot write data file {}: {}", path.toStdString(), file.errorString().toStdString());
        return false;
    }
    return true;
}

}  // namespace kivo
