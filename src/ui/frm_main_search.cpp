// The main window's search-side handlers: the prefecture and city lists, the searches, the
// detail fields and their copy. Until the search is in place they are stand-ins that do nothing
// beyond what the window needs to open (the prefecture list's first entry).
#include "ui/frm_main.h"

#include <QComboBox>

namespace telmaro {

bool frm_main::F_setKEN() {
  cmbKEN->clear();
  cmbKEN->addItem(QStringLiteral("全県"));
  cmbKEN->setCurrentIndex(0);
  return false;
}

void frm_main::F_SERTCH(const QString&) {}

void frm_main::BtnSERCH_Click() {}

void frm_main::BtnCITY_Click() {}

void frm_main::cmbKEN_Click() {}

void frm_main::ListView1_ItemClick(const ResultRow&) {}

void frm_main::Txtclip_Click(int) {}

void frm_main::Timer1_Timer() {}

}  // namespace telmaro
