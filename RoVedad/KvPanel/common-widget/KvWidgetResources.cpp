#include "KvWidgetResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initKivoWidgetResources() { Q_INIT_RESOURCE(kivo_widgets); }

namespace kivo {
void InitWidgetResources()
{
    static const bool done = [] {
        initKivoWidgetResources();
        return true;
    }();
    (void)done;
}
}  // namespace kivo
