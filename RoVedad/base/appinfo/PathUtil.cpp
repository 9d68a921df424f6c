#include "PathUtil.h"

#include <QDebug>
#include <QDir>
#include <QString>

int PathUtil::CreateDirPath(const std::string& path)
{
    if (path.empty())
        return 1;
    const QString dir = QString::fromStdString(path);
    const bool exists = QDir(dir).exists();
    qDebug() << "DirPathQString : " << dir << " exists : " << (exists ? "true" : "false");
    if (exists)
        return 0;
    const bool ok = QDir().mkpath(dir);
    qDebug() << "Create Dir : " << dir << " Succ : " << (ok ? "true" : "false");
    return ok ? 1 : 0;
}
