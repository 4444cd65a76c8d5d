// A list held whole for the batch window gives back every record as the CSV reader read it in
// one pass over the input: its cells (read again from its bytes when asked for), its bytes and
// its own line ending, whether it is blank, and what was wrong with a faulty one.
#include "batch/BatchInput.h"
#include "csv/CsvFaults.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro {
namespace {

QByteArray cp932(const std::string& utf8) {
  std::string out;
  codec::appendCp932(out, utf8);
  return QByteArray::fromStdString(out);
}

struct Case {
  const char* name;
  QByteArray bytes;
  char separator;
};

const QByteArray kLongCell(1'000'001, 'x');

const std::vector<Case> kCases = {
    {"LF, CRLF and a lone CR in one list", "住所,名前\n東京都新宿区,都庁\r\n札幌市,\"大通\"\r大阪市,x", ','},
    {"quoted separators, line breaks and doubled quotes", "a,\"b,c\"\n\"d\r\ne\",\"f\"\"g\"\"\"\n\"\",\"\n\"\n", ','},
    {"text after a closing quote belongs to the cell", "\"大通\"西,\"a\"\"\"b\n", ','},
    {"an empty last cell after a separator, at the end and before an ending", "a,\nb,", ','},
    {"blank lines of a list of several cells, and a last CR", "a,b\n\n\r\n\rc,d\r", ','},
    {"a list of one cell with blank lines", "大通西\n\n新宿区\n", ','},
    {"ragged records keep their cells", "a,b,c\nd,e\nf,g,h,i\nj,k,l\n", ','},
    {"a quote left open ends at its first line break", "a,b\n\"c,d\ne,f\ng,h\n", ','},
    {"a quote left open to the end of the input", "a,b\nc,\"d", ','},
    {"a byte-order mark, and a second one inside the first cell", "\xEF\xBB\xBF\xEF\xBB\xBF住所,x\nb,y\n", ','},
    {"a U+FEFF at the start of a later record", "a,b\n\xEF\xBB\xBF" "c,d\n", ','},
    {"bytes that are not UTF-8 in one record", "a,b\nc,\xFF\xFE\ne,f\n", ','},
    {"a NUL byte after the first 8 KiB", QByteArray(9000, 'a') + "\nb\0c\nd\n", ','},
    {"code page 932", cp932("氏名,住所\r\n\"山田, 太郎\",札幌市中央区大通西25丁目\r\n佐藤,\"大通\"\"西\"\"\"\r\n"), ','},
    {"code page 932 with a byte it does not hold", cp932("氏名,住所\r\n佐藤,大通西\r\n") + "x,\xA0\r\n", ','},
    {"a cell over 1,000,000 bytes is skipped whole", "a,b\nc," + kLongCell + "\ne,f\n", ','},
    {"tab-separated, as a spreadsheet copies a block", "氏名\t住所\r\n\"山田\t太郎\"\t札幌市\r\n\"佐藤\n花子\"\t大通西\r\n", '\t'},
    {"a binary file", QByteArray("PK\x03\x04\x00\x00", 6) + "[Content_Types].xml", ','},
    {"one record without an ending", "新宿区西新宿2-8-1", ','},
};

// The records as one pass of the reader gives them.
std::vector<CsvRecord> readOnce(const QByteArray& bytes, char separator, TextEncoding& encoding) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, CsvOptions{separator, std::nullopt});
  std::vector<CsvRecord> records;
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  encoding = reader.encoding();
  return records;
}

TEST(BatchInput, GivesBackEachRecordAsTheReaderReadIt) {
  for (const Case& c : kCases) {
    TextEncoding encoding = TextEncoding::Utf8;
    const std::vector<CsvRecord> expected = readOnce(c.bytes, c.separator, encoding);
    const std::shared_ptr<const BatchInput> in = readBatchInput(c.bytes, CsvOptions{c.separator, std::nullopt});
    ASSERT_TRUE(in) << c.name;
    EXPECT_EQ(in->bytes, c.bytes) << c.name;
    EXPECT_EQ(in->encoding, encoding) << c.name;
    ASSERT_EQ(in->recordCount(), int(expected.size())) << c.name;
    for (int r = 0; r < in->recordCount(); ++r) {
      const CsvRecord& e = expected[std::size_t(r)];
      const std::string where = std::string(c.name) + ", record " + std::to_string(r + 1);
      EXPECT_EQ(in->fault(r), e.fault) << where;
      EXPECT_EQ(in->cellCount(r), int(e.cells.size())) << where;
      EXPECT_EQ(in->cells(r), e.cells) << where;
      for (int k = 0; k < int(e.cells.size()); ++k) EXPECT_EQ(in->cell(r, k), e.cells[std::size_t(k)]) << where;
      EXPECT_EQ(in->cell(r, int(e.cells.size())), QString()) << where;
      EXPECT_EQ(in->lineEnding(r), e.wholeInput ? QByteArray() : e.lineEnding) << where;
      // The bytes the reader kept, and those a record too long had dropped, as they were.
      const QByteArrayView bytes = in->recordBytes(r);
      if (!e.wholeInput) {
        if (e.fault != CsvFault::CellTooLong) {
          EXPECT_EQ(bytes, e.bytes) << where;
        }
        EXPECT_EQ(bytes.size() + in->lineEnding(r).size(), e.size) << where;
      }
      EXPECT_EQ(in->blank(r), e.blank()) << where;
      EXPECT_EQ(in->faultText(r), e.sound() ? QString() : csvFaultText(e, encoding)) << where;
    }
  }
}

TEST(BatchInput, TheRecordsCoverTheInputBackToBack) {
  for (const Case& c : kCases) {
    const std::shared_ptr<const BatchInput> in = readBatchInput(c.bytes, CsvOptions{c.separator, std::nullopt});
    QByteArray joined = in->byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (int r = 0; r < in->recordCount(); ++r) joined += in->recordBytes(r).toByteArray() + in->lineEnding(r).toByteArray();
    EXPECT_EQ(joined, c.bytes) << c.name;
  }
}

TEST(BatchInput, AReadStoppedEarlyGivesNothing) {
  std::atomic<bool> cancel{true};
  EXPECT_EQ(readBatchInput(QByteArray("大通西\n").repeated(10'000), {}, &cancel), nullptr);
}

}  // namespace
}  // namespace telmaro
