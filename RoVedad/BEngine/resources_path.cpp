#include "resources_path.h"

#include "KivoLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace kivo {

QString ResourceUtil::resource_dir_;

void ResourceUtil::CheckResourcesExistsIn(const QString& fileName)
{
    static const QStringList avaliable_choices = [] {
        const QString appDir = QCoreApplication::applicationDirPath();
        return QStringList{appDir, appDir + "/../share/kivo"};
    }();
    for (const QString& dir : avaliable_choices) {
        const QString path = dir + fileName;
        const bool exists = QFile::exists(path);
        KLOG_INFO("Check {} exists {} ", path.toStdString(), exists);
        if (exists) {
            resource_dir_ = dir;
            break;
        }
    }
    KLOG_INFO("ResourcesDir {}", resource_dir_.toStdString());
}

QString ResourceUtil::GetResourceDir() { return resource_dir_; }

}  // namespace kivo
