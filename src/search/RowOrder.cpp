// Sorting by a column's text. UTF-8 bytes in lexicographic order give code point order; UTF-16
// code units differ from that only in putting U+E000..U+FFFF after the supplementary characters
// (whose surrogates are D800..DFFF). Their UTF-8 lead bytes are EE and EF, against F0..F4 for
// the supplementary ones, so moving EE and EF above F4 gives the UTF-16 order. Each key carries
// its first eight bytes, so moved, as one integer; most comparisons end there.
#include "search/RowOrder.h"

#include "search/ResultRows.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace telmaro {
namespace {

inline unsigned ordered(unsigned char b) { return (b == 0xEE || b == 0xEF) ? b + 0x10u : b; }

std::uint64_t prefixOf(const char* data, std::uint32_t size) {
  std::uint64_t prefix = 0;
  for (std::uint32_t i = 0; i < 8; ++i) {
    const unsigned b = i < size ? ordered(static_cast<unsigned char>(data[i])) : 0;
    prefix = (prefix << 8) | b;  // FE and FF still fit a byte
  }
  return prefix;
}

int compareOrdered(const char* a, std::size_t na, const char* b, std::size_t nb) {
  const std::size_t n = std::min(na, nb);
  const auto [pa, pb] = std::mismatch(a, a + n, b);
  if (pa != a + n) {
    return int(ordered(static_cast<unsigned char>(*pa))) - int(ordered(static_cast<unsigned char>(*pb)));
  }
  return na < nb ? -1 : na > nb ? 1 : 0;
}

}  // namespace

int compareAsUtf16(QByteArrayView a, QByteArrayView b) {
  return compareOrdered(a.data(), std::size_t(a.size()), b.data(), std::size_t(b.size()));
}

void sortByColumn(std::vector<std::uint32_t>& order, const RowSets& rows, int column) {
  assert(rows.loads.size() == rows.starts.size());
  std::size_t total = 0;
  for (const ResultRows* load : rows.loads) total += load->size();

  // Each row's text once, by row number: in the rows' own storage or in scratch.
  std::vector<ResultRows::KeyText> texts;
  texts.reserve(total);
  std::string scratch;
  for (const ResultRows* load : rows.loads) {
    for (std::size_t r = 0; r < load->size(); ++r) texts.push_back(load->keyText(r, column, scratch));
  }
  for (ResultRows::KeyText& t : texts) {
    if (!t.data) t.data = scratch.data() + t.offset;
  }

  struct Entry {
    std::uint64_t prefix;
    std::uint32_t row;
  };
  std::vector<Entry> entries;
  entries.reserve(order.size());
  for (std::uint32_t row : order) {
    assert(row < texts.size());
    entries.push_back(Entry{prefixOf(texts[row].data, texts[row].size), row});
  }
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const ResultRows::KeyText& ta = texts[a.row];
    const ResultRows::KeyText& tb = texts[b.row];
    return compareOrdered(ta.data, ta.size, tb.data, tb.size) < 0;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].row;
}

}  // namespace telmaro
