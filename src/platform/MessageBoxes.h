// Modal message boxes, as logic code sees them. The real ones are Qt dialogs (src/ui);
// tests pass scripted ones, so no test ever blocks on a dialog.
#pragma once

#include <QString>

namespace telmaro {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // An OK-only box with no caption of its own: it carries the application title "telmaro".
  // Multi-line texts separate their lines with a lone CR.
  virtual void ok(const QString& text) = 0;

  // A Yes/No question with the given caption; No is the default button. True means Yes.
  virtual bool yesNo(const QString& text, const QString& caption) = 0;
};

}  // namespace telmaro
