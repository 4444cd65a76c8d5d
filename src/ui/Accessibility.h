// What assistive tools (screen readers, through AT-SPI) are told of the main window: its controls
// in reading order without the decoration panels, the pick lists by their captions, and the result
// list as a table of column headers, rows and cells, with its current cell and its count.
#pragma once

namespace telmaro {

// Installs the accessible interfaces of frm_main, PickCombo and ResultListView. Call before any of
// them is built; calling it again does nothing.
void installAccessibleInterfaces();

}  // namespace telmaro
