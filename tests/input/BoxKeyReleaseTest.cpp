// Key releases in the search box over the input pass: Enter commits a single pending N, and
// nothing else about Enter changes.
#include "input/BoxKeyRelease.h"

#include "romaji/BuiltTable.h"
#include "romaji/QStringPrinter.h"
#include "romaji/SearchState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

constexpr int kKeyA = 0x41;

// The box, its label and the search state, with the window's handling of the outcome: the
// label first, then the search.
class InputBox : public testing::Test {
 protected:
  void release(int keyCode) {
    const SearchBoxKeyUp outcome = searchInputKeyUp(keyCode, box, label, test::builtRomaTable(), state);
    if (outcome.label) label = *outcome.label;
    if (outcome.kind == SearchBoxKeyUp::Kind::Search) searches << outcome.searchText;
  }
  void type(const QString& text) {
    for (QChar c : text) {
      box += c;
      release(c.toUpper().unicode());
    }
  }

  SearchState state;
  QString box;
  QString label;
  QStringList searches;
};

TEST_F(InputBox, EnterCommitsASinglePendingN) {
  const struct {
    const char16_t* typed;
    const char16_t* whileTyping;  // the label before Enter
    const char16_t* searched;
  } cases[] = {
      {u"tenjin", u"ﾃﾝｼﾞ", u"ﾃﾝｼﾞﾝ"},
      {u"tenjinn", u"ﾃﾝｼﾞﾝ", u"ﾃﾝｼﾞﾝ"},   // already closed: no second ﾝ
      {u"sin", u"ｼ", u"ｼﾝ"},
      {u"kan", u"ｶ", u"ｶﾝ"},
      {u"kany", u"ｶ", u"ｶ"},               // NY is not a single N
      {u"tenjik", u"ﾃﾝｼﾞ", u"ﾃﾝｼﾞ"},
      {u"てんじn", u"ﾃﾝｼﾞ", u"ﾃﾝｼﾞﾝ"},     // after kana as after romaji
      {u"shinjuku", u"ｼﾝｼﾞｭｸ", u"ｼﾝｼﾞｭｸ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << QString::fromUtf16(c.typed).toStdString() << '"');
    state = SearchState{};
    box.clear();
    label.clear();
    searches.clear();
    type(QString::fromUtf16(c.typed));
    EXPECT_EQ(label, QString::fromUtf16(c.whileTyping));
    release(kKeyEnter);
    EXPECT_EQ(searches, QStringList{QString::fromUtf16(c.searched)});
    EXPECT_EQ(label, QString::fromUtf16(c.searched));
    EXPECT_EQ(state.gSrchKey, QString::fromUtf16(c.searched));
    EXPECT_EQ(state.gSrchMode, u"KANA"_qs);
    // A second Enter searches for the same text: the N was committed once.
    release(kKeyEnter);
    EXPECT_EQ(searches.size(), 2);
    EXPECT_EQ(searches.back(), QString::fromUtf16(c.searched));
  }
}

TEST_F(InputBox, EnterCommitsNothingOutsideAKanaSearch) {
  type(u"sin"_qs);
  state.gSrchMode = u"CIPYPULL"_qs;  // a city search since the last pass
  release(kKeyEnter);
  EXPECT_EQ(searches, QStringList{u"ｼ"_qs});
  EXPECT_EQ(label, u"ｼ"_qs);
  EXPECT_EQ(state.gRomaBuf, u"N"_qs);

  // A postal-code pass leaves the N of an earlier kana pass pending; it is not committed.
  searches.clear();
  box = u"1600022"_qs;
  release(kKeyA);
  EXPECT_EQ(state.gRomaBuf, u"N"_qs);
  release(kKeyEnter);
  EXPECT_EQ(searches, QStringList{u"1600022"_qs});
  EXPECT_EQ(label, u"1600022"_qs);
}

TEST_F(InputBox, EnterWithNoKeyStillRunsAPass) {
  type(u"n"_qs);  // nothing converted yet: Enter is a key release like any other
  release(kKeyEnter);
  EXPECT_TRUE(searches.isEmpty());
  EXPECT_EQ(state.gRomaBuf, u"N"_qs);
  EXPECT_TRUE(state.gSrchKey.isEmpty());
}

TEST_F(InputBox, PastedFormsAreConvertedAtTheNextRelease) {
  const struct {
    const char16_t* pasted;
    const char16_t* label;
    const char16_t* mode;
  } cases[] = {
      {u"〒１６０－００２２", u"1600022", u"ZIP"},
      {u"しんじゅく", u"ｼﾝｼﾞｭｸ", u"KANA"},
      {u"東京都 新宿区 西新宿", u"東京都新宿区西新宿", u"KANA"},
  };
  for (const auto& c : cases) {
    box = QString::fromUtf16(c.pasted);
    searches.clear();
    release(kKeyA);
    release(kKeyEnter);
    EXPECT_EQ(label, QString::fromUtf16(c.label));
    EXPECT_EQ(searches, QStringList{QString::fromUtf16(c.label)});
    EXPECT_EQ(state.gSrchMode, QString::fromUtf16(c.mode));
  }
}

}  // namespace
}  // namespace telmaro
