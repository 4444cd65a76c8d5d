// The search box's validator: the text the box holds, typed, pasted or set, loses at once what is
// never part of an address (withoutControls), so that the box shows the text the pass reads.
#pragma once

#include <QValidator>

namespace telmaro {

class SearchBoxValidator : public QValidator {
 public:
  explicit SearchBoxValidator(QObject* parent = nullptr) : QValidator(parent) {}

  // Takes the controls out of input; the cursor stays after the same characters it followed.
  // Any text is acceptable.
  State validate(QString& input, int& pos) const override;
};

}  // namespace telmaro
