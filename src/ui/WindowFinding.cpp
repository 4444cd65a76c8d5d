// The main window's words for the address engine's answers.
#include "ui/WindowFinding.h"

#include "address/AddressAnswer.h"
#include "address/AddressReasonText.h"

namespace telmaro {
namespace {

const QString kTodayUndecided = QStringLiteral("今の郵便番号は1つに決まりません: 候補を表示しています");

// A retired code typed alone: the code itself tells nothing more, so the sentence and the
// address it last stood for say what the list shows; other reasons follow.
WindowFinding retiredCodeFinding(const AddressAnswer& answer, WindowFinding shown) {
  const QString said = addressReasonText(AddressReason::RetiredCode, answer) + QStringLiteral(": ") +
                       answer.history->today;
  shown.finding.reasons = said;
  shown.finding.reading = said;
  bool first = true;
  for (AddressReason r : answer.reasons.list()) {
    if (r == AddressReason::RetiredCode) continue;
    shown.finding.reasons += u'。' + addressReasonText(r, answer);
    shown.finding.reading += (first ? u'　' : u'、') + addressReasonShortText(r, answer);
    first = false;
  }
  // Today's records for that address may decide nothing: the list then stands with nothing picked.
  if (!shown.finding.decided && !shown.finding.ids.empty()) {
    shown.finding.reasons += u'。' + kTodayUndecided;
    shown.finding.reading += u'　' + kTodayUndecided;
  }
  shown.readingElision = Qt::ElideRight;
  return shown;
}

}  // namespace

WindowFinding windowFindingOf(const AddressAnswer& answer) {
  WindowFinding shown;
  AddressFinding& finding = shown.finding;
  finding.ids.reserve(answer.candidates.size());
  for (const AddressCandidate& c : answer.candidates) finding.ids.push_back(c.id);
  finding.decided = answer.code.has_value();
  if (answer.level == AddressLevel::Retired && answer.history &&
      answer.history->kind == AddressHistory::Kind::RetiredCode) {
    return retiredCodeFinding(answer, std::move(shown));
  }
  finding.reasons = addressReasonsLine(answer);
  if (answer.reasons.has(AddressReason::OldName)) {
    // The reading names both already (浜松市中区→浜松市中央区); in the little room of LblKN the
    // reasons say them with the edition, which the reading lacks.
    finding.reading = addressReasonsShortLine(answer);
    return shown;
  }
  // The reading is shown when it tells more than the name typed: a chome, what follows the
  // town, or a level below the town's.
  const bool finer = answer.level == AddressLevel::Chome || answer.level == AddressLevel::Banchi ||
                     answer.level == AddressLevel::Building || answer.level == AddressLevel::Business;
  if (!answer.read.chome.isEmpty() || !answer.read.rest.isEmpty() || finer || !finding.reasons.isEmpty()) {
    finding.reading = answer.read.joined();
  }
  // What limited the answer, in a few words after the reading (「… 町域なし（以下に掲載がない場合）」);
  // the list's description says it whole.
  if (!finding.reasons.isEmpty()) finding.reading += u'　' + addressReasonsShortLine(answer);
  return shown;
}

}  // namespace telmaro
