// The export dialogs' pictures and style sheet are compiled into their
// library; every window that shows them (the main window's title row too,
// which borrows the rename pencil) calls this first.
#pragma once

namespace kivo {
// Registers the resources once; later calls do nothing.
void InitExportDialogResources();
}  // namespace kivo
