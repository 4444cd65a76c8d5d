// The romaji code table: every syllable the converter can turn into half-width katakana, keyed
// by a code made from its letters (A = 65; KA = 75 * 1000 + 65; SHI = 83 * 1000000 + 72 * 1000 + 73).
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace telmaro {

class MessageBoxes;

inline constexpr int kRomaUpper = 261;  // the declared upper bound of both arrays

struct RomaTable {
  // Parallel arrays, indices 0 .. 261. Index 0 is never written nor read; from index 1 the codes
  // strictly ascend, which the lookup's bisection relies on.
  std::array<std::int32_t, kRomaUpper + 1> gRomaCode{};
  std::array<QString, kRomaUpper + 1> gRomaKana{};
};

// The code of a syllable from its upper-case letters A-Z: one letter x gives c(x), two give
// c(x) * 1000 + c(y), three give c(x) * 1000000 + c(y) * 1000 + c(z), with c the ASCII code.
// Empty text and four or more letters give 0, which no entry has.
std::int32_t syllableCode(QStringView letters);

// Fills indices 1 .. 261 of both arrays, then checks the order: every index i whose code is not
// below the next one gets its own OK box "<i>is err". The check only reports.
void F_setROMA(RomaTable& table, MessageBoxes& boxes);

// The order check on its own: for i in 1 .. 260, an OK box "<i>is err" when code(i) >= code(i+1),
// every fault its own box, in ascending i. Never stops early; never changes the table.
void checkRomaOrder(const RomaTable& table, MessageBoxes& boxes);

// The kana of the entry whose code equals code, or "" when no entry has it. A bisection over
// indices 1 .. 261 (first probe 130) that narrows to a window of at most three and scans it;
// index 0 is never read. Relies on the ascending order; on a table out of order it may miss.
QString F_CharConv(const RomaTable& table, std::int32_t code);

}  // namespace telmaro
