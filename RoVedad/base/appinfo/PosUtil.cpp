#include "PosUtil.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {
QString computeLocal()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QString pos = QDir::cleanPath(base + QStringLiteral("/Kivo"));
    qDebug() << "localDataPos : " << pos;
    return pos;
}

QString computeCache()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/Kivo"));
}
}  // namespace

QString PosUtil::GetLocalDataPos()
{
    static const QString pos = computeLocal();
    return pos;
}

QString PosUtil::GetConfigPos() { return GetLocalDataPos() + QStringLiteral("/config"); }

QString PosUtil::GetLogPos() { return GetLocalDataPos() + QStringLiteral("/log"); }

QString PosUtil::GetDumpPos() { return GetLogPos() + QStringLiteral("/dump"); }

QString PosUtil::GetCachePos()
{
    static const QString pos = computeCache();
    return pos;
}

QString PosUtil::GetDefaultDraftRoot()
{
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = QDir::homePath() + QStringLiteral("/Videos");
    return QDir::cleanPath(movies + QStringLiteral("/Kivo Drafts"));
}
