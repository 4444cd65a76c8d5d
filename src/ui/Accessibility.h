// What assistive tools (screen readers, through AT-SPI) are told of the windows: the main window's
// controls in reading order without the decoration panels, every combo box by its caption, the
// result list as a table of column headers, rows and cells, with its current cell and its count,
// and the batch window as a window.
#pragma once

namespace telmaro {

// Installs the accessible interfaces of frm_main, BatchWindow, the combo boxes and ResultListView.
// Call before any of them is built; calling it again does nothing.
void installAccessibleInterfaces();

}  // namespace telmaro
