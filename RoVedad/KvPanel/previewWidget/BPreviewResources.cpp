#include "BPreviewResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void initKivoPreviewPlayerResources() { Q_INIT_RESOURCE(kivo_preview_player); }

namespace kivo {
void InitPreviewResources()
{
    static const bool done = [] {
        initKivoPreviewPlayerResources();
        return true;
    }();
    (void)done;
}
}  // namespace kivo
