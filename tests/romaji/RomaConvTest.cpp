// The conversion pass: typed text against key, label, mode and pending letters.
#include "romaji/RomaConv.h"

#include "BuiltTable.h"
#include "QStringPrinter.h"
#include "romaji/RomaTable.h"

#include <gtest/gtest.h>

#include <optional>

namespace telmaro {
namespace {

// Feeds typed text to the conversion pass and compares all four parts of its result: search key,
// label, mode and pending letters. The main test walks kCases, where each row is a fresh call on
// the shared read-only table, so no row depends on the one before. Two smaller tests pin down the
// helpers for upper-casing and for recognising the start of a postal code. The label and the
// pending letters are optional, and the tests keep "no value" apart from "empty value" throughout.
const RomaTable& table() { return test::builtRomaTable(); }

// A null pointer becomes no value, while u"" becomes a value that is an empty string. The two do
// not compare equal: "k" must leave the label alone, but "ktcha" must blank it.
std::optional<QString> opt(const char16_t* text) {
  if (text == nullptr) return std::nullopt;
  return QString::fromUtf16(text);
}

// Has a pointer type of its own so that it can stand in a row among the string literals.
constexpr const char16_t* kAbsent = nullptr;

// One typed text with its expected result. key and mode have a value in each row; only label and
// pending may be kAbsent.
struct Case {
  const char16_t* typed;
  const char16_t* key;
  const char16_t* label;    // kAbsent: the pass shows nothing
  const char16_t* mode;
  const char16_t* pending;  // kAbsent: not a kana pass, gRomaBuf is left as it was
};

// Some rows worked through: "sapporo" turns the doubled P into ｯ and keeps one P for ﾎﾟ. "sin"
// leaves N pending, since a vowel could still follow, and a second N settles it as ﾝ; so "nnya" is
// ﾝ and ﾔ, while "nya" is ﾆｬ. In "k1" the digit drops the waiting K, but in "k[a]a" the K survives
// the bracketed part and joins the last A. "matchi" loses its end because TCHI has four letters
// and matches no entry.
const Case kCases[] = {
    // typed          key             label           mode      pending
    {u"shinjuku",     u"ｼﾝｼﾞｭｸ",      u"ｼﾝｼﾞｭｸ",      u"KANA",  u""},
    {u"sapporo",      u"ｻｯﾎﾟﾛ",       u"ｻｯﾎﾟﾛ",       u"KANA",  u""},
    {u"gakkou",       u"ｶﾞｯｺｳ",       u"ｶﾞｯｺｳ",       u"KANA",  u""},
    {u"kanpai",       u"ｶﾝﾊﾟｲ",       u"ｶﾝﾊﾟｲ",       u"KANA",  u""},
    {u"shinbashi",    u"ｼﾝﾊﾞｼ",       u"ｼﾝﾊﾞｼ",       u"KANA",  u""},
    {u"sin",          u"ｼ",           u"ｼ",           u"KANA",  u"N"},
    {u"sinn",         u"ｼﾝ",          u"ｼﾝ",          u"KANA",  u""},
    {u"kanna",        u"ｶﾝｱ",         u"ｶﾝｱ",         u"KANA",  u""},
    {u"nya",          u"ﾆｬ",          u"ﾆｬ",          u"KANA",  u""},
    {u"nnya",         u"ﾝﾔ",          u"ﾝﾔ",          u"KANA",  u""},
    {u"tokyo",        u"ﾄｷｮ",         u"ﾄｷｮ",         u"KANA",  u""},
    {u"kyouto",       u"ｷｮｳﾄ",        u"ｷｮｳﾄ",        u"KANA",  u""},
    {u"fwo",          u"ﾌｮ",          u"ﾌｮ",          u"KANA",  u""},
    {u"ka ka",        u"ｶ ｶ",         u"ｶ ｶ",         u"KANA",  u""},
    {u"k1",           u"1",           u"1",           u"KANA",  u""},
    {u"kan'i",        u"ｶ'ｲ",         u"ｶ'ｲ",         u"KANA",  u""},
    {u"abc123",       u"ｱ123",        u"ｱ123",        u"KANA",  u""},
    {u"[abc]de",      u"ABCﾃﾞ",       u"ABCﾃﾞ",       u"KANA",  u""},
    {u"[a[b]",        u"A[B",         u"A[B",         u"KANA",  u""},
    {u"]a",           u"ｱ",           u"ｱ",           u"KANA",  u""},
    {u"k[a]a",        u"Aｶ",          u"Aｶ",          u"KANA",  u""},
    {u"matchi",       u"ﾏ",           u"ﾏ",           u"KANA",  u""},
    {u"zzz",          u"ｯｯ",          u"ｯｯ",          u"KANA",  u"Z"},
    {u"kitty",        u"ｷｯ",          u"ｷｯ",          u"KANA",  u"TY"},
    {u"123-4567",     u"1234567",     u"1234567",     u"ZIP",   kAbsent},
    {u"123",          u"123",         u"123",         u"ZIP",   kAbsent},
    // the postal-code branch at its edges
    {u"12",           u"",            u"12",          u"",      kAbsent},
    {u"1",            u"",            u"1",           u"",      kAbsent},
    {u"123A",         u"",            u"123A",        u"",      kAbsent},
    {u"123 4567",     u"",            u"123 4567",    u"",      kAbsent},
    {u"123-",         u"123",         u"123",         u"ZIP",   kAbsent},
    {u"1234567890123", u"1234567890123", u"1234567890123", u"ZIP", kAbsent},
    {u"12-3",         u"12-3",        u"12-3",        u"KANA",  u""},  // "12-" is not numeric
    {u"１２３",        u"１２３",       u"１２３",       u"KANA",  u""},  // full-width digits are text
    {u"",             u"",            u"",            u"",      kAbsent},
    // passes that show nothing
    {u"k",            u"",            kAbsent,        u"KANA",  u"K"},
    {u"ky",           u"",            kAbsent,        u"KANA",  u"KY"},
    {u"n",            u"",            kAbsent,        u"KANA",  u"N"},
    {u"[",            u"",            kAbsent,        u"KANA",  u""},
    {u"]",            u"",            kAbsent,        u"KANA",  u""},
    // a vowel that finds no entry still shows the key
    {u"ktcha",        u"",            u"",            u"KANA",  u""},
    {u"qqa",          u"ｯｸｧ",         u"ｯｸｧ",         u"KANA",  u""},
    // the KW row as completed from the QW row
    {u"kwa kwe kwi kwo kwu", u"ｸｧ ｸｪ ｸｨ ｸｫ ｸｩ", u"ｸｧ ｸｪ ｸｨ ｸｫ ｸｩ", u"KANA", u""},
    {u"tsu chi shi",  u"ﾂ ﾁ ｼ",       u"ﾂ ﾁ ｼ",       u"KANA",  u""},
    {u"SHINJUKU",     u"ｼﾝｼﾞｭｸ",      u"ｼﾝｼﾞｭｸ",      u"KANA",  u""},
    {u"nk",           u"ﾝ",           u"ﾝ",           u"KANA",  u"K"},
    // only a-z are upper-cased; other letters pass through as typed
    {u"ß",            u"ß",           u"ß",           u"KANA",  u""},
    {u"ﬀa",           u"ﬀｱ",          u"ﬀｱ",          u"KANA",  u""},
    {u"ｋａ",          u"ｋａ",         u"ｋａ",         u"KANA",  u""},
    {u"[ka]",         u"KA",          u"KA",          u"KANA",  u""},
    {u"新宿ku",        u"新宿ｸ",        u"新宿ｸ",        u"KANA",  u""},
    {u"😀a",          u"😀ｱ",          u"😀ｱ",          u"KANA",  u""},  // a surrogate pair stays whole
};

TEST(RomaConv, ConversionTable) {
  for (const Case& c : kCases) {
    const QString typed = QString::fromUtf16(c.typed);
    // Adds the typed text to each failure message. The checks are EXPECT and not ASSERT, so one
    // bad row does not hide the ones after it.
    SCOPED_TRACE(testing::Message() << "typed \"" << typed.toStdString() << '"');
    const RomaConvResult r = F_RomaConv(table(), typed);
    EXPECT_EQ(r.key, QString::fromUtf16(c.key));
    // Compares optionals, so a label that is missing where an empty one is expected, or the other
    // way round, is a failure.
    EXPECT_EQ(r.label, opt(c.label));
    EXPECT_EQ(r.mode, QString::fromUtf16(c.mode));
    EXPECT_EQ(r.pending, opt(c.pending));
  }
}

// The signs `, {, @ and [ sit directly beside a, z, A and Z in ASCII and catch a range that is one
// too wide. QString::toUpper() would not do here: it turns é into É and ß into the two letters SS.
TEST(RomaConv, UpperAsciiChangesOnlyAsciiLetters) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"", u""},       {u"az", u"AZ"},         {u"AZ", u"AZ"},      {u"`{@[", u"`{@["},
      {u"ß", u"ß"},     {u"éa", u"éA"},         {u"ａ", u"ａ"},      {u"ﬀ", u"ﬀ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUpperAscii(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
        << "input \"" << QString::fromUtf16(c.in).toStdString() << '"';
  }
}

// Looks at no more than the first three characters, and all of those present must be ASCII digits.
// "12" and "1" therefore pass, "12A" fails on its third character, and "123A" passes because the A
// comes fourth. Empty text is not a start.
TEST(RomaConv, PostalCodeStart) {
  const struct {
    const char16_t* text;
    bool postal;
  } cases[] = {
      {u"123", true},  {u"1234567", true}, {u"12", true},  {u"1", true},  {u"123A", true},
      {u"12A", false}, {u"", false},       {u"-12", false}, {u"１２３", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startsAsPostalCode(QString::fromUtf16(c.text)), c.postal)
        << "text \"" << QString::fromUtf16(c.text).toStdString() << '"';
  }
}

}  // namespace
}  // namespace telmaro
