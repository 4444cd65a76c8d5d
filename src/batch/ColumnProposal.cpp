// Scoring the sample's columns.
#include "batch/ColumnProposal.h"

#include "batch/BatchOutcome.h"
#include "csv/CsvRecord.h"

#include <vector>

namespace telmaro {
namespace {

int score(const AddressAnswer& answer) {
  switch (batchOutcome(answer).verdict) {
    case BatchVerdict::Decided:
    case BatchVerdict::Chosen:
      return 2;
    case BatchVerdict::Several:
      return 1;
    case BatchVerdict::NotFound:
      return 0;
  }
  return 0;
}

}  // namespace

ColumnProposal proposeColumn(std::span<const CsvRecord> sample, const AddressResolver& resolve,
                             std::optional<bool> header) {
  if (sample.size() > std::size_t(kProposalSample)) sample = sample.first(std::size_t(kProposalSample));
  // scores[r][c]: record r's cell c.
  std::vector<std::vector<int>> scores(sample.size());
  std::size_t columns = 0;
  for (std::size_t r = 0; r < sample.size(); ++r) {
    const CsvRecord& record = sample[r];
    if (!record.sound() || record.cells.empty()) continue;
    for (const QString& cell : record.cells) scores[r].push_back(score(resolve(cell)));
    columns = std::max(columns, record.cells.size());
  }
  // A header's cells read as nothing, so the first record counts unless it is known to be one.
  const std::size_t from = header.value_or(false) ? 1 : 0;

  ColumnProposal proposal;
  int best = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    int total = 0;
    for (std::size_t r = from; r < scores.size(); ++r) total += c < scores[r].size() ? scores[r][c] : 0;
    if (total > best) {
      best = total;
      proposal.column = int(c);
    }
  }
  if (header.has_value()) {
    proposal.header = *header;
  } else if (proposal.column && !scores.empty() && !scores[0].empty()) {
    const std::size_t c = std::size_t(*proposal.column);
    int others = 0, reading = 0;
    for (std::size_t r = 1; r < scores.size(); ++r) {
      if (scores[r].empty()) continue;
      ++others;
      if (c < scores[r].size() && scores[r][c] > 0) ++reading;
    }
    const bool firstReads = c < scores[0].size() && scores[0][c] > 0;
    proposal.header = !firstReads && others > 0 && 2 * reading >= others;
  }
  return proposal;
}

}  // namespace telmaro
