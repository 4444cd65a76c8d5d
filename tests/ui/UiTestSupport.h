// Shared pieces of the window tests: a message-box recorder, a clipboard recorder, the Japanese
// fonts, a main window whose start-up is scripted, and the members of a test of one main window
// over a database.
#pragma once

#include "platform/Clipboard.h"
#include "platform/MessageBoxes.h"
#include "romaji/RomaTable.h"
#include "startup/SettingsState.h"
#include "ui/Fonts.h"
#include "ui/frm_main.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

namespace telmaro::test {

// Records every OK box; every question is answered No.
class RecordingBoxes : public MessageBoxes {
 public:
  QStringList shown;
  void ok(const QString& text) override { shown << text; }
  bool yesNo(const QString& text, const QString&) override {
    shown << text;
    return false;
  }
};

// A clipboard that takes every text and keeps them all, in order.
class RecordingClipboard : public Clipboard {
 public:
  QStringList texts;
  std::optional<QString> clear() override { return std::nullopt; }
  std::optional<QString> setText(const QString& text) override {
    texts << text;
    return std::nullopt;
  }
};

// Lets the Windows font names resolve to the installed IPA Gothic fonts, as the program does.
inline void installJapaneseFonts() { installFontSubstitutes(); }

// A main window with its boxes and romaji table, loaded with a start-up that succeeds.
struct LoadedMain {
  RecordingBoxes boxes;
  SettingsState settings;
  RomaTable roma;
  std::unique_ptr<frm_main> window;

  explicit LoadedMain(std::function<bool()> startUp = [] { return false; }) {
    window = std::make_unique<frm_main>(boxes, settings, roma, std::move(startUp));
    window->Form_Load();
  }
};

// What a test of one main window over a database holds: the boxes, settings and romaji table the
// window is given, and the window itself. A test class takes it as its second base, after
// QObject; Boxes is the test's own box recorder where it needs more than RecordingBoxes.
template <class Boxes = RecordingBoxes>
class MainWindowFixture {
 protected:
  // Points the settings at TELMARO.MDB in dir, as the start-up does once it has found it there.
  void useDatabaseIn(const QString& dir) {
    settings_.gMDBpath = dir + u'/';
    settings_.gMDBnme = QStringLiteral("TELMARO.MDB");
  }
  // A new window in place of the last, loaded with a start-up that succeeds; false when its
  // Form_Load fails.
  bool loadWindow() {
    window_ = std::make_unique<frm_main>(boxes_, settings_, roma_, [] { return false; });
    return window_->Form_Load();
  }
  // loadWindow, then the window shown; false unless it loaded and is exposed on the screen.
  bool showWindow() {
    if (!loadWindow()) return false;
    window_->show();
    return QTest::qWaitForWindowExposed(window_.get());
  }
  // Types text into the search box, as the user does, and presses Enter there.
  void typeAndEnter(const QString& text) {
    window_->TxtSRCH->setFocus();
    window_->TxtSRCH->clear();
    QTest::keyClicks(window_->TxtSRCH, text);
    QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  }
  frm_main& w() { return *window_; }

  Boxes boxes_;
  SettingsState settings_;
  RomaTable roma_;
  std::unique_ptr<frm_main> window_;
};

}  // namespace telmaro::test
