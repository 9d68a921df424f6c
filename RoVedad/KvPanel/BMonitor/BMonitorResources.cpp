#include "BMonitorResources.h"

#include "KvWidgetResources.h"

#include <QFile>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initKivoMonitorResources() { Q_INIT_RESOURCE(kivo_monitor); }

namespace kivo {

void InitMonitorResources()
{
    static const bool done = [] {
        initKivoMonitorResources();
        InitWidgetResources();  // the play and pause pictures are shared with the export preview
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
