// The start-up's platform services on Qt: message boxes, the database file dialog, the program
// directory and the ordinary-file test.
#pragma once

#include "startup/StartupServices.h"

#include <QString>

#include <memory>

class QFileDialog;
class QMessageBox;

namespace telmaro {

class QtStartupServices : public StartupServices {
 public:
  // A modal QMessageBox titled "telmaro" with an OK button only.
  void ok(const QString& text) override;
  // A modal QMessageBox with the given caption, buttons Yes and No, No the default.
  bool yesNo(const QString& text, const QString& caption) override;
  bool yesNoWithDetail(const QString& text, const QString& caption, const QString& detail) override;

  // QCoreApplication::applicationDirPath().
  QString programDirectory() const override;
  // locateApp() for programDirectory() and the process environment.
  AppLocations locations() const override;
  // stat() says the path is a regular file (following links).
  bool isOrdinaryFile(const QString& path) const override;

  // The modal file dialog "郵便番号 MDBの所在", opened in pickerDirectory(locations()), then the
  // acceptance rule of acceptedMdbPath.
  // A failure while showing it is shown in an OK box and gives "".
  QString F_GetMDB(const QString& offeredName) override;

  // The dialogs as the methods above show them, unshown, for tests to inspect.
  static std::unique_ptr<QMessageBox> makeOkBox(const QString& text);
  static std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, const QString& caption);
  static std::unique_ptr<QFileDialog> makeMdbDialog(const QString& directory, const QString& offeredName);
};

}  // namespace telmaro
