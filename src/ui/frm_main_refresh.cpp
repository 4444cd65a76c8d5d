// The main window's side of the postal data's edition: the caption that shows it.
#include "ui/frm_main.h"

#include "refresh/DataEdition.h"
#include "startup/SettingsState.h"

namespace telmaro {

void frm_main::showEdition() { setWindowTitle(editionCaption(readEdition(settings_.databasePath()))); }

}  // namespace telmaro
