// Qt dialogs and file-system checks behind the start-up's services.
#include "ui/QtStartupServices.h"

#include "startup/DatabasePlace.h"
#include "startup/MdbPicker.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextDocument>

#include <exception>

namespace telmaro {
namespace {

// Message texts join their lines with a lone CR; a label breaks lines only at LF.
QString forDisplay(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

std::unique_ptr<QMessageBox> QtStartupServices::makeOkBox(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("telmaro"), forDisplay(text),
                                           QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  return box;
}

std::unique_ptr<QMessageBox> QtStartupServices::makeQuestionBox(const QString& text, const QString& caption) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, forDisplay(text),
                                           QMessageBox::Yes | QMessageBox::No);
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  // The question texts name the buttons 「はい」 and 「いいえ」.
  box->button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
  box->button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
  return box;
}

std::unique_ptr<QFileDialog> QtStartupServices::makeMdbDialog(const QString& directory, const QString& offeredName) {
  auto dialog = std::make_unique<QFileDialog>(nullptr, QStringLiteral("郵便番号 MDBの所在"), directory);
  // Qt's own dialog, so that it looks and behaves the same on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);  // refuses to close on a name that does not exist
  dialog->setNameFilter(QStringLiteral("*.MDB"));
  dialog->setDefaultSuffix(QStringLiteral("MDB"));
  dialog->selectFile(offeredName);
  return dialog;
}

void QtStartupServices::ok(const QString& text) { makeOkBox(text)->exec(); }

bool QtStartupServices::yesNo(const QString& text, const QString& caption) {
  return makeQuestionBox(text, caption)->exec() == QMessageBox::Yes;
}

bool QtStartupServices::yesNoWithDetail(const QString& text, const QString& caption, const QString& detail) {
  auto box = makeQuestionBox(text, caption);
  // The reason may quote names from the file: shown as plain text, and only its beginning.
  constexpr qsizetype kShownDetail = 500;
  QString shown = forDisplay(detail);
  if (shown.size() > kShownDetail) shown = shown.left(kShownDetail) + QStringLiteral("…");
  if (!shown.isEmpty()) box->setInformativeText(Qt::convertFromPlainText(shown));
  return box->exec() == QMessageBox::Yes;
}

QString QtStartupServices::programDirectory() const { return QCoreApplication::applicationDirPath(); }

AppLocations QtStartupServices::locations() const {
  return locateApp(programDirectory(), QProcessEnvironment::systemEnvironment());
}

bool QtStartupServices::isOrdinaryFile(const QString& path) const { return telmaro::isOrdinaryFile(path); }

QString QtStartupServices::F_GetMDB(const QString& offeredName) {
  try {
    auto dialog = makeMdbDialog(pickerDirectory(locations()), offeredName);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    const QStringList chosen = dialog->selectedFiles();
    return acceptedMdbPath(confirmed && !chosen.isEmpty(), chosen.isEmpty() ? QString() : chosen.first());
  } catch (const std::exception& e) {
    ok(QString::fromLocal8Bit(e.what()));
    return QString();
  }
}

}  // namespace telmaro
