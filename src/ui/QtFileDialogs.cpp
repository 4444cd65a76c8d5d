// QFileDialog for opening and saving.
#include "ui/QtFileDialogs.h"

#include <QFileDialog>

namespace telmaro {
namespace {

// Both public calls set up a Qt dialog on their own stack and hand it to run(), which shows it
// modally and returns the first chosen path, or a null string when the user cancels or nothing is
// chosen.
QString run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace

QString QtFileDialogs::openFile(const QString& caption, const QString& directory, const QString& filter) {
  QFileDialog dialog(nullptr, caption, directory, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return run(dialog);
}

QString QtFileDialogs::saveFile(const QString& caption, const QString& suggested, const QString& filter) {
  QFileDialog dialog(nullptr, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user give a name that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the caller asks, naming what is at stake
  dialog.selectFile(suggested);
  return run(dialog);
}

}  // namespace telmaro
