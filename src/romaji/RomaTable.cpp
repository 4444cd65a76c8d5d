// The romaji code table as data, its build, its order check and the bisection lookup.
#include "romaji/RomaTable.h"

#include "platform/MessageBoxes.h"

#include <cassert>
#include <iterator>

namespace telmaro {

namespace {

// One syllable row: the leading letters and the kana for the final vowels A, E, I, O, U.
struct KanaRow {
  const char* lead;
  const char16_t* kana[5];
};

constexpr char kVowels[5] = {'A', 'E', 'I', 'O', 'U'};

// The code page 932 byte of "ﾝ". It is not a letter code: the converter never asks for it and
// makes "ﾝ" through its N rules, but the entry keeps its place between the vowels and the B row.
constexpr std::int32_t kSyllabicNCode = 221;
constexpr const char16_t* kSyllabicNKana = u"ﾝ";

// Rows in ascending code order: the lone vowels, then one-letter leads B..Z, then two-letter
// leads alphabetically. The syllabic N entry goes right after the first row.
constexpr KanaRow kRows[] = {
    // lead   A          E          I          O          U
    {"",   {u"ｱ",    u"ｴ",    u"ｲ",    u"ｵ",    u"ｳ"}},
    {"B",  {u"ﾊﾞ",   u"ﾍﾞ",   u"ﾋﾞ",   u"ﾎﾞ",   u"ﾌﾞ"}},
    {"C",  {u"ｶ",    u"ｾ",    u"ｼ",    u"ｺ",    u"ｸ"}},
    {"D",  {u"ﾀﾞ",   u"ﾃﾞ",   u"ﾁﾞ",   u"ﾄﾞ",   u"ﾂﾞ"}},
    {"F",  {u"ﾌｧ",   u"ﾌｪ",   u"ﾌｨ",   u"ﾌｫ",   u"ﾌ"}},
    {"G",  {u"ｶﾞ",   u"ｹﾞ",   u"ｷﾞ",   u"ｺﾞ",   u"ｸﾞ"}},
    {"H",  {u"ﾊ",    u"ﾍ",    u"ﾋ",    u"ﾎ",    u"ﾌ"}},
    {"J",  {u"ｼﾞｬ",  u"ｼﾞｪ",  u"ｼﾞ",   u"ｼﾞｮ",  u"ｼﾞｭ"}},
    {"K",  {u"ｶ",    u"ｹ",    u"ｷ",    u"ｺ",    u"ｸ"}},
    {"L",  {u"ｧ",    u"ｪ",    u"ｨ",    u"ｫ",    u"ｩ"}},
    {"M",  {u"ﾏ",    u"ﾒ",    u"ﾐ",    u"ﾓ",    u"ﾑ"}},
    {"N",  {u"ﾅ",    u"ﾈ",    u"ﾆ",    u"ﾉ",    u"ﾇ"}},
    {"P",  {u"ﾊﾟ",   u"ﾍﾟ",   u"ﾋﾟ",   u"ﾎﾟ",   u"ﾌﾟ"}},
    {"Q",  {u"ｸｧ",   u"ｸｪ",   u"ｸｨ",   u"ｸｫ",   u"ｸ"}},
    {"R",  {u"ﾗ",    u"ﾚ",    u"ﾘ",    u"ﾛ",    u"ﾙ"}},
    {"S",  {u"ｻ",    u"ｾ",    u"ｼ",    u"ｿ",    u"ｽ"}},
    {"T",  {u"ﾀ",    u"ﾃ",    u"ﾁ",    u"ﾄ",    u"ﾂ"}},
    {"V",  {u"ｳﾞｧ",  u"ｳﾞｪ",  u"ｳﾞｨ",  u"ｳﾞｫ",  u"ｳﾞ"}},
    {"W",  {u"ﾜ",    u"ｳｪ",   u"ｳｨ",   u"ｦ",    u"ｳ"}},
    {"X",  {u"ｧ",    u"ｪ",    u"ｨ",    u"ｫ",    u"ｩ"}},
    {"Y",  {u"ﾔ",    u"ｲｪ",   u"ｲ",    u"ﾖ",    u"ﾕ"}},
    {"Z",  {u"ｻﾞ",   u"ｾﾞ",   u"ｼﾞ",   u"ｿﾞ",   u"ｽﾞ"}},
    {"BY", {u"ﾋﾞｬ",  u"ﾋﾞｪ",  u"ﾋﾞｨ",  u"ﾋﾞｮ",  u"ﾋﾞｭ"}},
    {"CH", {u"ﾁｬ",   u"ﾁｪ",   u"ﾁ",    u"ﾁｮ",   u"ﾁｭ"}},
    {"CY", {u"ﾁｬ",   u"ﾁｪ",   u"ﾁ",    u"ﾁｮ",   u"ﾁｭ"}},
    {"DH", {u"ﾃﾞｬ",  u"ﾃﾞｪ",  u"ﾃﾞｨ",  u"ﾃﾞｮ",  u"ﾃﾞｭ"}},
    {"DW", {u"ﾄﾞｧ",  u"ﾄﾞｪ",  u"ﾄﾞｨ",  u"ﾄﾞｫ",  u"ﾄﾞｩ"}},
    {"DY", {u"ﾁﾞｬ",  u"ﾁﾞｪ",  u"ﾁﾞｨ",  u"ﾁﾞｮ",  u"ﾁﾞｭ"}},
    {"FW", {u"ﾌｧ",   u"ﾌｪ",   u"ﾌｨ",   u"ﾌｮ",   u"ﾌｩ"}},
    {"FY", {u"ﾌｬ",   u"ﾌｪ",   u"ﾌｨ",   u"ﾌｮ",   u"ﾌｭ"}},
    {"GW", {u"ｸﾞｧ",  u"ｸﾞｪ",  u"ｸﾞｨ",  u"ｸﾞｫ",  u"ｸﾞｩ"}},
    {"GY", {u"ｷﾞｬ",  u"ｷﾞｪ",  u"ｷﾞｨ",  u"ｷﾞｮ",  u"ｷﾞｭ"}},
    {"HY", {u"ﾋｬ",   u"ﾋｪ",   u"ﾋｨ",   u"ﾋｮ",   u"ﾋｭ"}},
    {"JY", {u"ｼﾞｬ",  u"ｼﾞｪ",  u"ｼﾞｨ",  u"ｼﾞｮ",  u"ｼﾞｭ"}},
    {"KW", {u"ｸｧ",   u"ｸｪ",   u"ｸｨ",   u"ｸｫ",   u"ｸｩ"}},  // E, I, O, U as in the QW row
    {"KY", {u"ｷｬ",   u"ｷｪ",   u"ｷｨ",   u"ｷｮ",   u"ｷｭ"}},
    {"MY", {u"ﾐｬ",   u"ﾐｪ",   u"ﾐｨ",   u"ﾐｮ",   u"ﾐｭ"}},
    {"NY", {u"ﾆｬ",   u"ﾆｪ",   u"ﾆｨ",   u"ﾆｮ",   u"ﾆｭ"}},
    {"PY", {u"ﾋﾟｬ",  u"ﾋﾟｪ",  u"ﾋﾟｨ",  u"ﾋﾟｮ",  u"ﾋﾟｭ"}},
    {"QW", {u"ｸｧ",   u"ｸｪ",   u"ｸｨ",   u"ｸｫ",   u"ｸｩ"}},
    {"QY", {u"ｸｬ",   u"ｸｪ",   u"ｸｨ",   u"ｸｮ",   u"ｸｭ"}},
    {"RY", {u"ﾘｬ",   u"ﾘｪ",   u"ﾘｨ",   u"ﾘｮ",   u"ﾘｭ"}},
    {"SH", {u"ｼｬ",   u"ｼｪ",   u"ｼ",    u"ｼｮ",   u"ｼｭ"}},
    {"SW", {u"ｽｧ",   u"ｽｪ",   u"ｽｨ",   u"ｽｫ",   u"ｽｩ"}},
    {"SY", {u"ｼｬ",   u"ｼｪ",   u"ｼｨ",   u"ｼｮ",   u"ｼｭ"}},
    {"TH", {u"ﾃｬ",   u"ﾃｪ",   u"ﾃｨ",   u"ﾃｮ",   u"ﾃｭ"}},
    {"TS", {u"ﾂｧ",   u"ﾂｪ",   u"ﾂｨ",   u"ﾂｫ",   u"ﾂ"}},
    {"TW", {u"ﾄｧ",   u"ﾄｪ",   u"ﾄｨ",   u"ﾄｫ",   u"ﾄｩ"}},
    {"TY", {u"ﾁｬ",   u"ﾁｪ",   u"ﾁｨ",   u"ﾁｮ",   u"ﾁｭ"}},
    {"VY", {u"ｳﾞｬ",  u"ｳﾞｪ",  u"ｳﾞｨ",  u"ｳﾞｮ",  u"ｳﾞｭ"}},
    {"WH", {u"ｳｧ",   u"ｳｪ",   u"ｳｨ",   u"ｳｫ",   u"ｳ"}},
    {"ZY", {u"ｼﾞｬ",  u"ｼﾞｪ",  u"ｼﾞｨ",  u"ｼﾞｮ",  u"ｼﾞｭ"}},
};

static_assert(std::size(kRows) * 5 + 1 == kRomaUpper, "every slot 1..261 is filled exactly once");

}  // namespace

std::int32_t syllableCode(QStringView letters) {
  if (letters.isEmpty() || letters.size() > 3) return 0;
  std::int32_t code = 0;
  for (QChar c : letters) {
    assert(c >= u'A' && c <= u'Z');
    code = code * 1000 + c.unicode();
  }
  return code;
}

void checkRomaOrder(const RomaTable& table, MessageBoxes& boxes) {
  for (int i = 1; i < kRomaUpper; ++i) {
    if (table.gRomaCode[i] >= table.gRomaCode[i + 1]) {
      boxes.ok(QString::number(i) + QStringLiteral("is err"));
    }
  }
}

void F_setROMA(RomaTable& table, MessageBoxes& boxes) {
  int index = 1;
  bool firstRow = true;
  for (const KanaRow& row : kRows) {
    const QString lead = QString::fromLatin1(row.lead);
    for (int v = 0; v < 5; ++v) {
      table.gRomaCode[index] = syllableCode(lead + QLatin1Char(kVowels[v]));
      table.gRomaKana[index] = QString::fromUtf16(row.kana[v]);
      ++index;
    }
    if (firstRow) {
      table.gRomaCode[index] = kSyllabicNCode;
      table.gRomaKana[index] = QString::fromUtf16(kSyllabicNKana);
      ++index;
      firstRow = false;
    }
  }
  assert(index == kRomaUpper + 1);
  checkRomaOrder(table, boxes);
}

QString F_CharConv(const RomaTable& table, std::int32_t code) {
  const auto& codes = table.gRomaCode;
  int lo = 1;
  int hi = kRomaUpper;
  int mid = (hi - lo + 1) / 2;  // half rounded up, lo not added: 130
  for (;;) {
    if (codes[mid] == code) return table.gRomaKana[mid];
    if (codes[mid] > code) {
      hi = mid;
      mid = lo + (hi - lo + 1) / 2;
    } else {
      lo = mid;
      mid = lo + (hi - lo) / 2;
    }
    if (hi - lo <= 2) {
      for (int i = lo; i <= hi; ++i) {
        if (codes[i] == code) return table.gRomaKana[i];
      }
      return QString();
    }
  }
}

}  // namespace telmaro
