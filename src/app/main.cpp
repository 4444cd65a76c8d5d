// telmaro: Japanese postal-code look-up. Settles the database location, then shows the window.
#include "romaji/RomaTable.h"
#include "startup/SettingsState.h"
#include "startup/StartUp.h"
#include "ui/Fonts.h"
#include "ui/QtStartupServices.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("telmaro"));
  telmaro::installFontSubstitutes();

  telmaro::QtStartupServices services;
  telmaro::SettingsState settings;
  telmaro::RomaTable roma;
  if (telmaro::F_StartUp(settings, roma, services)) return 0;  // given up: end unseen

  QWidget window;
  window.setWindowTitle(QStringLiteral("TELMARO"));
  window.show();
  return app.exec();
}
