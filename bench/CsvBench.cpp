// Reading a customer list as CSV and writing it back with three cells added, in UTF-8 and in
// code page 932, beside a baseline that only splits the same bytes into lines and copies each:
// the floor of any reader that keeps every record's own bytes.
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"
#include "csv/TextCodec.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace telmaro;

constexpr int kRecords = 200'000;

// A list as an office keeps it: a number, a name, an address with quotes where it holds a
// comma, a telephone number; CRLF endings.
const QByteArray& listText(TextEncoding encoding) {
  static const QByteArray utf8 = [] {
    QByteArray text = "番号,氏名,住所,電話\r\n";
    const char* addresses[] = {"東京都新宿区西新宿2-8-1", "\"札幌市中央区大通西25丁目3-1, 5階\"",
                               "港区港南4-6-7 品川インターシティA棟5階", "大阪府大阪市北区梅田1-1-3"};
    for (int i = 1; i < kRecords; ++i) {
      text += QByteArray::number(i) + ",山田 太郎," + addresses[i % 4] + ",03-1234-5678\r\n";
    }
    return text;
  }();
  static const QByteArray cp932 = [] {
    std::string out;
    codec::appendCp932(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QByteArray::fromStdString(out);
  }();
  return encoding == TextEncoding::Utf8 ? utf8 : cp932;
}

void BM_CsvReadAndWrite(benchmark::State& state) {
  const TextEncoding encoding = state.range(0) == 0 ? TextEncoding::Utf8 : TextEncoding::Cp932;
  QByteArray text = listText(encoding);
  const std::vector<QString> added = {QStringLiteral("160-0023"), QStringLiteral("東京都新宿区西新宿"),
                                      QStringLiteral("chome")};
  for (auto _ : state) {
    QBuffer input(&text);
    input.open(QIODevice::ReadOnly);
    CsvReader reader(input, {});
    CsvWriter writer(',', reader.encoding());
    CsvRecord record;
    QByteArray out;
    qsizetype written = 0;
    while (reader.next(record)) {
      out.clear();
      writer.appendRecord(out, record, added);
      written += out.size();
    }
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CsvReadAndWrite)->Arg(0)->Arg(1)->ArgName("cp932")->Unit(benchmark::kMillisecond);

void BM_LineSplitBaseline(benchmark::State& state) {
  const QByteArray& text = listText(TextEncoding::Utf8);
  for (auto _ : state) {
    QByteArray line;
    qsizetype copied = 0;
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
      if (nl == nullptr) nl = end;
      line.resize(nl - p);
      std::memcpy(line.data(), p, std::size_t(nl - p));
      copied += line.size();
      p = nl + 1;
    }
    benchmark::DoNotOptimize(copied);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_LineSplitBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
