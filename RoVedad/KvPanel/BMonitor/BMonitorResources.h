// The monitor's pictures and style sheet are compiled into its library; the
// monitor's windows call this before they use them.
#pragma once

#include <QString>

namespace kivo {
// Registers the resources once; later calls do nothing.
void InitMonitorResources();
// The monitor's style sheet (":/res/styles/base/MonitorPanel.qss").
QString MonitorStyleSheet();
}  // namespace kivo
