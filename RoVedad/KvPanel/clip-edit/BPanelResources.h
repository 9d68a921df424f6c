// The property panels' pictures and the frame panel's style sheet are
// compiled into the panels' library; every panel (and the manager, for its
// collapse tab) calls this before it shows them. It also registers the
// application's resources, which hold the shared switch pictures and the
// message-box style.
#pragma once

namespace kivo {
// Registers the resources once; later calls do nothing.
void InitPanelResources();
}  // namespace kivo
