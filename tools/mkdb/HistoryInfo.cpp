// Counting and describing a history.
#include "mkdb/HistoryInfo.h"

#include "db/Database.h"
#include "mkdb/MdbChanges.h"

#include <QFile>

#include <algorithm>

namespace telmaro::mkdb {
namespace {

std::string shown(const QString& text) {
  std::string s = text.toStdString();
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return s;
}

std::string plural(long n, const char* one, const char* many) {
  return withSeparators(n) + " " + (n == 1 ? one : many);
}

}  // namespace

HistoryCounts countsOf(const History& history) {
  HistoryCounts counts;
  counts.editions = static_cast<long>(history.editions.size());
  if (!history.editions.empty()) {
    counts.firstEdition = shown(history.editions.front().edition);
    counts.lastEdition = shown(history.editions.back().edition);
  }
  const FormerMunicipality* last = nullptr;
  for (const auto& m : history.municipalities) {
    if (!last || last->prefecture != m.prefecture || last->oldName != m.oldName) ++counts.municipalities;
    last = &m;
  }
  counts.towns = static_cast<long>(history.towns.size());
  const RetiredCode* code = nullptr;
  for (const auto& c : history.codes) {
    if (code && code->code == c.code && code->kind == c.kind) continue;
    code = &c;
    ++counts.codes;
    if (c.todayCode) ++counts.decided;
  }
  return counts;
}

std::string describeCounts(const HistoryCounts& counts) {
  if (counts.editions == 0) return "no earlier editions";
  std::string out = plural(counts.editions, "edition", "editions");
  const std::string& first = counts.firstEdition;
  out += " (" + first + (first == counts.lastEdition ? "" : " to " + counts.lastEdition) + ")";
  out += ", " + plural(counts.municipalities, "former municipality name", "former municipality names") + ", " +
         plural(counts.towns, "former town name", "former town names") + ", " +
         plural(counts.codes, "retired code", "retired codes") + " (" + withSeparators(counts.decided) +
         " with today's code)";
  return out;
}

std::string describeHistory(const History& history) {
  std::string out = "history: " + describeCounts(countsOf(history)) + "\n";
  for (const auto& e : history.editions) {
    out += "  " + shown(e.edition) + "  " + (e.kind == HistoryKind::Business ? "business" : "town    ") + "  " +
           shown(e.file) + "  " + withSeparators(static_cast<long>(e.size)) + " bytes  " +
           withSeparators(static_cast<long>(e.records)) + " records" +
           (e.sha256.isEmpty() ? std::string() : "  " + shown(e.sha256)) + "\n";
  }
  return out;
}

std::optional<History> readHistoryOf(const std::string& path, std::string& error) {
  Connection conn;
  if (DbStatus failed = conn.open(QFile::decodeName(QByteArray::fromStdString(path)))) {
    error = failed->description.toStdString();
    return std::nullopt;
  }
  DbResult<History> history = readHistory(conn);
  if (!history) {
    error = history.error().description.toStdString();
    return std::nullopt;
  }
  return std::move(*history);
}

}  // namespace telmaro::mkdb
