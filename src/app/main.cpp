// telmaro: Japanese postal-code look-up. The main window's load settles the database location
// and ends the program unseen when the user gives up; otherwise the window is shown. --help and
// --version answer before anything needs a display.
#include "app/CommandLine.h"
#include "romaji/RomaTable.h"
#include "startup/SettingsState.h"
#include "startup/StartUp.h"
#include "ui/AppIdentity.h"
#include "ui/DataRefresh.h"
#include "ui/Fonts.h"
#include "ui/QtStartupServices.h"
#include "ui/QtTranslations.h"
#include "ui/frm_main.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (const auto status = telmaro::answerCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  telmaro::installAppIdentity();
  telmaro::installFontSubstitutes();
  telmaro::installQtTranslations();

  telmaro::QtStartupServices services;
  telmaro::SettingsState settings;
  telmaro::RomaTable roma;
  telmaro::frm_main window(services, settings, roma,
                           [&] { return telmaro::F_StartUp(settings, roma, services); });
  if (!window.Form_Load()) return 0;  // given up: ended unseen
  // Installed, a refresh from the window writes the per-user copy and the settings follow it.
  window.dataRefresh->setLocations(services.locations(), settings);
  window.show();
  return app.exec();
}
