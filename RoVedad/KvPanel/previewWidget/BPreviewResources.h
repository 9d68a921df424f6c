// The trim-preview player's pictures are compiled into its library; the
// player registers them before it uses them.
#pragma once

namespace kivo {
// Registers the resources once; later calls do nothing.
void InitPreviewResources();
}  // namespace kivo
