// The system clipboard behind the Clipboard interface.
#pragma once

#include "platform/Clipboard.h"

namespace telmaro {

class QtClipboard : public Clipboard {
 public:
  // QClipboard::clear. Fails only when the application has no clipboard.
  std::optional<QString> clear() override;
  // QClipboard::setText, then a read-back: text the clipboard does not give back (another
  // program holds it, or the platform has none) is a failure, "Can't open Clipboard".
  std::optional<QString> setText(const QString& text) override;
};

}  // namespace telmaro
