#include "BPanelResources.h"

#include "KvStartup.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initKivoPanelResources() { Q_INIT_RESOURCE(kivo_panels); }

namespace kivo {
void InitPanelResources()
{
    static const bool done = [] {
        initKivoPanelResources();
        InitResources();
        return true;
    }();
    (void)done;
}
}  // namespace kivo
