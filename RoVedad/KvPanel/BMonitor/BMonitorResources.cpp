#include "BMonitorResources.h"

#include <QFile>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initKivoMonitorResources() { Q_INIT_RESOURCE(kivo_monitor); }

namespace kivo {

void InitMonitorResources()
{
    static const bool done = [] {
        initKivoMonitorResources();
        return true;
    }();
    (void)done;
}

QString MonitorStyleSheet()
{
    InitMonitorResources();
    QFile file(QStringLiteral(":/res/styles/base/MonitorPanel.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace kivo
