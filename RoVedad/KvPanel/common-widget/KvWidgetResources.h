// The widget library's own pictures (handles, arrows, spinner) are compiled
// into the library; widgets that draw them call this once before use.
#pragma once

namespace kivo {
void InitWidgetResources();
}
