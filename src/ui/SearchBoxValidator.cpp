// Dropping controls from the search box's text as it changes.
#include "ui/SearchBoxValidator.h"

#include "input/SearchInput.h"

namespace telmaro {

QValidator::State SearchBoxValidator::validate(QString& input, int& pos) const {
  const QString kept = withoutControls(input);
  if (kept.size() != input.size()) {
    pos = int(withoutControls(QStringView(input).first(qBound(0, pos, int(input.size())))).size());
    input = kept;
  }
  return Acceptable;
}

}  // namespace telmaro
