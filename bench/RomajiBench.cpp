// One conversion pass over 200 characters of romaji, beside a baseline that only upper-cases
// and copies the same 200 characters into a QString. The pass should cost microseconds.
#include "platform/MessageBoxes.h"
#include "romaji/RomaConv.h"
#include "romaji/RomaTable.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>

namespace {

using namespace telmaro;

class PrintedBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  bool yesNo(const QString&, const QString&) override { return false; }
};

const RomaTable& table() {
  static const RomaTable built = [] {
    RomaTable t;
    PrintedBoxes boxes;
    F_setROMA(t, boxes);
    return t;
  }();
  return built;
}

// 200 characters of town names in romaji, with doubled consonants, N, Y and blanks.
QString romajiText() {
  const QString names =
      QStringLiteral("shinjuku sapporo gakkou kanpai shinbashi kyouto tokyo nishinomiya "
                     "hacchoubori kanna ");
  QString text;
  while (text.size() < 200) text += names;
  text.truncate(200);
  return text;
}

void BM_RomaConvPass(benchmark::State& state) {
  const RomaTable& t = table();
  const QString text = romajiText();
  for (auto _ : state) {
    RomaConvResult r = F_RomaConv(t, text);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_RomaConvPass)->Unit(benchmark::kMicrosecond);

void BM_UpperCopyBaseline(benchmark::State& state) {
  const QString text = romajiText();
  for (auto _ : state) {
    QString copy;
    copy.reserve(text.size());
    for (QChar c : text) {
      const char16_t u = c.unicode();
      copy.append((u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c);
    }
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UpperCopyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
