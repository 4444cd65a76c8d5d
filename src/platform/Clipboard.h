// The clipboard, as the detail fields' copy sees it. The real one is Qt's (src/ui); tests pass
// one that can refuse.
#pragma once

#include <QString>

#include <optional>

namespace telmaro {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Empties the clipboard. Returns the failure's description, or nothing on success.
  virtual std::optional<QString> clear() = 0;

  // Puts text on the clipboard as plain text, replacing what it held. Returns the failure's
  // description, or nothing on success.
  virtual std::optional<QString> setText(const QString& text) = 0;
};

}  // namespace telmaro
