// The search box text in each of its forms: written postal codes, kana in any width, romaji and
// kana mixed, kanji names, and plain ASCII exactly as the romaji pass reads it.
#include "input/SearchInput.h"

#include "input/PostalCodeForm.h"
#include "input/WidthForms.h"
#include "romaji/BuiltTable.h"
#include "romaji/QStringPrinter.h"

#include <gtest/gtest.h>

#include <optional>

namespace telmaro {
namespace {

const RomaTable& table() { return test::builtRomaTable(); }

QString q(const char16_t* text) { return QString::fromUtf16(text); }

std::optional<QString> opt(const char16_t* text) {
  if (text == nullptr) return std::nullopt;
  return q(text);
}

constexpr const char16_t* kNone = nullptr;

TEST(PostalCodeForm, WrittenFormsBecomeAsciiDigits) {
  const struct {
    const char16_t* written;
    const char16_t* ascii;  // kNone: not a postal code
  } cases[] = {
      {u"1600022", u"1600022"},          {u"160-0022", u"160-0022"},   // typed digits as they are
      {u"１６０－００２２", u"160-0022"}, {u"〒160-0022", u"160-0022"},
      {u"〒 １６０ー００２２ ", u"160-0022"}, {u"160 0022", u"1600022"},
      {u"160\u3000 0022", u"1600022"},   {u"\t160", u"160"},
      {u"160\u20100022", u"160-0022"},   {u"160\u20110022", u"160-0022"},
      {u"160\u20120022", u"160-0022"},   {u"160\u20130022", u"160-0022"},
      {u"160\u22120022", u"160-0022"},   {u"160\u30FC0022", u"160-0022"},
      {u"160\uFF700022", u"160-0022"},   {u"160\uFF0D0022", u"160-0022"},
      {u"1６0", u"160"},                  {u"12", u"12"},
      {u"", kNone},      {u"   ", kNone},    {u"〒", kNone},      {u"--", kNone},  // no digit
      {u"160〒", kNone}, {u"〒〒160", kNone}, {u"-〒160", kNone},                   // 〒 only first
      {u"160a", kNone},  {u"160ｱ", kNone},   {u"160—0022", kNone},               // U+2014 is a dash
      {u"１６０丁目", kNone}, {u"一六〇", kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(postalCodeForm(q(c.written)), opt(c.ascii)) << "written \"" << q(c.written).toStdString() << '"';
  }
}

TEST(WidthForms, KanaTakeTheDatabasesHalfWidthForm) {
  const struct {
    const char16_t* text;
    const char16_t* half;
  } cases[] = {
      {u"しんじゅく", u"ｼﾝｼﾞｭｸ"}, {u"シンジュク", u"ｼﾝｼﾞｭｸ"}, {u"ｼﾝｼﾞｭｸ", u"ｼﾝｼﾞｭｸ"},
      {u"ぱぴぷぺぽ", u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"}, {u"ヴぁ ゔ", u"ｳﾞｧ ｳﾞ"}, {u"ヷ", u"ﾜﾞ"},
      {u"か\u3099", u"ｶﾞ"},          // a combining voicing mark
      {u"か゛は゜", u"ｶﾞﾊﾟ"},        // the spacing marks
      {u"ヶヵゖゕ", u"ｹｶｹｶ"},        // no half-width forms of their own
      {u"っゃゅょぁ", u"ｯｬｭｮｧ"},   {u"ー・「」。、", u"ｰ･｢｣｡､"},
      {u"ＡＢｃ１２％\u3000", u"ABc12% "},
      {u"新宿", u"新宿"},            {u"ABC", u"ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(halfWidthForm(q(c.text)), q(c.half)) << "text \"" << q(c.text).toStdString() << '"';
  }
}

TEST(WidthForms, KanjiNamesTakeTheFullWidthForm) {
  EXPECT_EQ(fullWidthForm(u"西新宿2-8-1"), q(u"西新宿２－８－１"));
  EXPECT_EQ(fullWidthForm(u"旭ｹ丘"), q(u"旭ケ丘"));
  EXPECT_EQ(fullWidthForm(u"%_*?[]"), q(u"％＿＊？［］"));
  EXPECT_EQ(fullWidthForm(u"霞が関"), q(u"霞が関"));
}

// The kana of a record as forms take them: voiced kana in one character, in both scripts.
TEST(WidthForms, KanaForFormsJoinTheirVoicingMarks) {
  const struct {
    const char16_t* half;
    const char16_t* katakana;
    const char16_t* hiragana;
  } cases[] = {
      {u"ﾄｳｷｮｳﾄｼﾝｼﾞｭｸｸ", u"トウキョウトシンジュクク", u"とうきょうとしんじゅくく"},
      {u"ﾊﾟｰｸﾋﾙｽﾞ", u"パークヒルズ", u"ぱーくひるず"},
      {u"ｳﾞｨﾗ", u"ヴィラ", u"ゔぃら"},
      {u"ｶﾌﾞｼｷｶﾞｲｼｬ(ｶ)ABC 1", u"カブシキガイシャ（カ）ＡＢＣ\u3000１", u"かぶしきがいしゃ（か）ＡＢＣ\u3000１"},
      {u"新宿ｹ丘", u"新宿ケ丘", u"新宿け丘"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(katakanaForm(q(c.half)), q(c.katakana)) << q(c.half).toStdString();
    EXPECT_EQ(hiraganaForm(q(c.half)), q(c.hiragana)) << q(c.half).toStdString();
  }
}

struct PassCase {
  const char16_t* typed;
  const char16_t* key;
  const char16_t* label;    // kNone: the pass shows nothing
  const char16_t* mode;
  const char16_t* pending;  // kNone: not a kana pass
};

void expectPasses(const PassCase* begin, const PassCase* end) {
  for (const PassCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << "typed \"" << q(c->typed).toStdString() << '"');
    const RomaConvResult r = convertSearchInput(table(), q(c->typed));
    EXPECT_EQ(r.key, q(c->key));
    EXPECT_EQ(r.label, opt(c->label));
    EXPECT_EQ(r.mode, q(c->mode));
    EXPECT_EQ(r.pending, opt(c->pending));
  }
}

TEST(SearchInput, KanaInAnyFormGiveTheHalfWidthKey) {
  const PassCase cases[] = {
      // typed                 key              label            mode     pending
      {u"しんじゅく",          u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},
      {u"シンジュク",          u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},
      {u"ｼﾝｼﾞｭｸ",              u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},
      {u"がっこう",            u"ｶﾞｯｺｳ",        u"ｶﾞｯｺｳ",        u"KANA", u""},
      {u"つきヶせ",            u"ﾂｷｹｾ",         u"ﾂｷｹｾ",         u"KANA", u""},
      {u"きた２０じょう",      u"ｷﾀ20ｼﾞｮｳ",     u"ｷﾀ20ｼﾞｮｳ",     u"KANA", u""},
      {u"ｓｈｉｎｊｕｋｕ",    u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},  // full-width romaji
      // romaji and kana mixed
      {u"しんjuku",            u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},
      {u"shinじゅく",          u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},  // the pending N is ﾝ
      {u"SHINジュク",          u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},
      {u"shinnじゅく",         u"ｼﾝｼﾞｭｸ",       u"ｼﾝｼﾞｭｸ",       u"KANA", u""},  // no second ﾝ
      {u"shinnnじゅく",        u"ｼﾝﾝｼﾞｭｸ",      u"ｼﾝﾝｼﾞｭｸ",      u"KANA", u""},  // as an input method
      {u"kannあ",              u"ｶﾝｱ",          u"ｶﾝｱ",          u"KANA", u""},
      {u"kじゅく",             u"ｼﾞｭｸ",         u"ｼﾞｭｸ",         u"KANA", u""},  // other letters drop
      {u"nyじゅく",            u"ｼﾞｭｸ",         u"ｼﾞｭｸ",         u"KANA", u""},
      {u"てんjin",             u"ﾃﾝｼﾞ",         u"ﾃﾝｼﾞ",         u"KANA", u"N"},
      {u"[n]じゅく",           u"Nｼﾞｭｸ",        u"Nｼﾞｭｸ",        u"KANA", u""},  // bracketed N is copied
      {u"[nじゅく]",           u"Nｼﾞｭｸ",        u"Nｼﾞｭｸ",        u"KANA", u""},
      {u"n[じゅく]",           u"ｼﾞｭｸ",         u"ｼﾞｭｸ",         u"KANA", u"N"},
      {u"ka しんじゅく",       u"ｶ ｼﾝｼﾞｭｸ",     u"ｶ ｼﾝｼﾞｭｸ",     u"KANA", u""},
      {u"１２３あ",            u"",             u"123ｱ",         u"",     kNone},  // digits first
  };
  expectPasses(std::begin(cases), std::end(cases));
}

TEST(SearchInput, PostalCodesInWrittenFormsAreZipKeys) {
  const PassCase cases[] = {
      {u"１６０－００２２",    u"1600022",      u"1600022",      u"ZIP",  kNone},
      {u"〒160-0022",          u"1600022",      u"1600022",      u"ZIP",  kNone},
      {u"160 0022",            u"1600022",      u"1600022",      u"ZIP",  kNone},
      {u"160\u20100022",       u"1600022",      u"1600022",      u"ZIP",  kNone},
      {u" 〒１６０",           u"160",          u"160",          u"ZIP",  kNone},
      {u"１２",                u"",             u"12",           u"",     kNone},  // too short, as 12
      {u"〒",                  u"〒",           u"〒",           u"KANA", u""},
  };
  expectPasses(std::begin(cases), std::end(cases));
}

TEST(SearchInput, KanjiKeysAreTheTextInFullWidthWithoutBlanks) {
  const PassCase cases[] = {
      {u"新宿",                  u"新宿",               u"新宿",               u"KANA", u""},
      {u"東京都 新宿区\u3000西新宿", u"東京都新宿区西新宿", u"東京都新宿区西新宿", u"KANA", u""},
      {u"札幌市中央区大通西",    u"札幌市中央区大通西", u"札幌市中央区大通西", u"KANA", u""},
      {u"西新宿2-8-1",           u"西新宿２－８－１",   u"西新宿２－８－１",   u"KANA", u""},
      {u"旭ｹ丘",                 u"旭ケ丘",             u"旭ケ丘",             u"KANA", u""},
      {u"霞が関",                u"霞が関",             u"霞が関",             u"KANA", u""},
      {u"町50%_",                u"町５０％＿",         u"町５０％＿",         u"KANA", u""},  // no wildcards
      {u"123丁目",               u"１２３丁目",         u"１２３丁目",         u"KANA", u""},
      {u"佐々木",                u"佐々木",             u"佐々木",             u"KANA", u""},
      {u"新\u0001宿\u0085\n",  u"新宿",               u"新宿",               u"KANA", u""},  // controls dropped
      {u"shin宿",                u"ｓｈｉｎ宿",         u"ｓｈｉｎ宿",         u"KANA", u""},
  };
  expectPasses(std::begin(cases), std::end(cases));
}

// Control characters and the marks that steer the direction of text are dropped before any
// pass, whatever the text turns out to be; everything else stays.
TEST(SearchInput, ControlsAndDirectionMarksAreDroppedBeforeAnyPass) {
  const PassCase cases[] = {
      {u"shin\u0001juku",              u"ｼﾝｼﾞｭｸ",   u"ｼﾝｼﾞｭｸ",   u"KANA", u""},
      {u"\u202Eshinjuku\u202C",        u"ｼﾝｼﾞｭｸ",   u"ｼﾝｼﾞｭｸ",   u"KANA", u""},
      {u"\u2067しん\u200Eじゅく\u2069", u"ｼﾝｼﾞｭｸ",   u"ｼﾝｼﾞｭｸ",   u"KANA", u""},
      {u"160\t0022\r\n",               u"1600022",  u"1600022",  u"ZIP",  kNone},
      {u"〒160\u200F-0022\u007F",       u"1600022",  u"1600022",  u"ZIP",  kNone},
      {u"妙高\u0002市\u061C",           u"妙高市",   u"妙高市",   u"KANA", u""},
      {u"\u0085\u009F\u001B",           u"",         u"",         u"",     kNone},
  };
  expectPasses(std::begin(cases), std::end(cases));
  // A NUL, which the table's texts cannot hold.
  const QString withNul = q(u"志") + QChar(u'\0') + q(u"賀");
  EXPECT_EQ(convertSearchInput(table(), withNul).key, q(u"志賀"));
  EXPECT_EQ(searchButtonMode(q(u"\u202E160") + QChar(u'\0')), "ZIP");
  // The neighbours of the marks are text like any other.
  const QString kept = q(u"\u200D\u200B\u2028\u00A0\u3000\uFEFF a\u0301");
  EXPECT_EQ(withoutControls(kept), kept);
}

// Romaji, digits and "-" are read exactly as the romaji pass reads them.
TEST(SearchInput, AsciiTextIsTheRomajiPassUnchanged) {
  const char16_t* typed[] = {
      u"", u"shinjuku", u"sapporo", u"sin", u"kanna", u"nnya", u"k1", u"kan'i", u"abc123",
      u"[abc]de", u"[a[b]", u"]a", u"k[a]a", u"matchi", u"zzz", u"kitty", u"123-4567", u"123",
      u"12", u"123A", u"-12", u"ka-", u"%_", u"ka ka", u"1-", u"---",
  };
  for (const char16_t* t : typed) {
    SCOPED_TRACE(testing::Message() << "typed \"" << q(t).toStdString() << '"');
    const RomaConvResult ours = convertSearchInput(table(), q(t));
    const RomaConvResult romaji = F_RomaConv(table(), q(t));
    EXPECT_EQ(ours.key, romaji.key);
    EXPECT_EQ(ours.label, romaji.label);
    EXPECT_EQ(ours.mode, romaji.mode);
    EXPECT_EQ(ours.pending, romaji.pending);
  }
}

TEST(SearchInput, SearchButtonReadsTheBoxAsThePassDoes) {
  const struct {
    const char16_t* box;
    const char16_t* mode;
  } cases[] = {
      {u"123", u"ZIP"},         {u"12", u"ZIP"},         {u"123A", u"ZIP"},  {u"12A", u"KANA"},
      {u"shinjuku", u"KANA"},   {u"１６０", u"ZIP"},     {u"〒160-0022", u"ZIP"},
      {u"160 0022", u"ZIP"},    {u"１２３あ", u"ZIP"},   {u"しんじゅく", u"KANA"},
      {u"123丁目", u"KANA"},    {u"新宿", u"KANA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(searchButtonMode(q(c.box)), q(c.mode)) << "box \"" << q(c.box).toStdString() << '"';
  }
}

TEST(SearchInput, KanjiKeys) {
  const struct {
    const char16_t* key;
    bool kanji;
  } cases[] = {
      {u"新宿", true},   {u"ｼﾝ新", true},  {u"佐々", true},  {u"々", true},  {u"\U00020BB7", true},  // 𠮷
      {u"", false},      {u"ｼﾝｼﾞｭｸ", false}, {u"しんじゅく", false}, {u"ABC", false}, {u"ケ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isKanjiKey(q(c.key)), c.kanji) << "key \"" << q(c.key).toStdString() << '"';
  }
}

}  // namespace
}  // namespace telmaro
