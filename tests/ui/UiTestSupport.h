// Shared pieces of the window tests: a message-box recorder, a clipboard recorder, the Japanese
// fonts, and a main window whose start-up is scripted.
#pragma once

#include "platform/Clipboard.h"
#include "platform/MessageBoxes.h"
#include "romaji/RomaTable.h"
#include "startup/SettingsState.h"
#include "ui/Fonts.h"
#include "ui/frm_main.h"

#include <QStringList>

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

}  // namespace telmaro::test
