#include "ExportResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initExportDialogResources() { Q_INIT_RESOURCE(export_dialog); }

namespace kivo {
void InitExportDialogResources()
{
    static const bool done = [] {
        initExportDialogResources();
        return true;
    }();
    (void)done;
}
}  // namespace kivo
