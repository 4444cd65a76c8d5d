// The key-release decision of the search box, driven as the window drives it: one call per
// released key with the box text after that key and the label as it stands.
#include "romaji/KeyRelease.h"

#include "BuiltTable.h"
#include "QStringPrinter.h"
#include "romaji/RomaTable.h"
#include "romaji/SearchState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

// Key codes as the window passes them: Qt's codes, except Enter, which is 13.
constexpr int kKeyA = 0x41;
constexpr int kKeyBackspace = 0x01000003;
constexpr int kKeyShift = 0x01000020;

// The search box, its label and the search state, with the window's handling of the outcome.
class SearchBox : public testing::Test {
 protected:
  SearchBox() : table(test::builtRomaTable()) {}

  void release(int keyCode) {
    const SearchBoxKeyUp outcome = searchBoxKeyUp(keyCode, box, label, table, state);
    if (outcome.kind == SearchBoxKeyUp::Kind::Search) {
      EXPECT_FALSE(outcome.label.has_value());
      searches << outcome.searchText;
    } else if (outcome.label) {
      label = *outcome.label;
    }
  }

  // Types text one character at a time, releasing each key.
  void type(const QString& text) {
    for (QChar c : text) {
      box += c;
      release(c.toUpper().unicode());
    }
  }

  void backspace() {
    box.chop(1);
    release(kKeyBackspace);
  }

  const RomaTable& table;
  SearchState state;
  QString box;
  QString label;
  QStringList searches;
};

TEST_F(SearchBox, EnterAfterShinjukuSearchesOnceWithoutAPass) {
  type(QStringLiteral("shinjuku"));
  ASSERT_EQ(label, QStringLiteral("ｼﾝｼﾞｭｸ"));
  const SearchState before = state;
  release(kKeyEnter);
  EXPECT_EQ(searches, QStringList{QStringLiteral("ｼﾝｼﾞｭｸ")});
  EXPECT_EQ(state.gSrchMode, QStringLiteral("KANA"));
  EXPECT_EQ(state.gSrchKey, before.gSrchKey);
  EXPECT_EQ(state.gRomaBuf, before.gRomaBuf);
  EXPECT_EQ(label, QStringLiteral("ｼﾝｼﾞｭｸ"));
}

TEST_F(SearchBox, EnterSearchesWithTheLabelAndTheModeAsTheyStand) {
  type(QStringLiteral("sin"));
  state.gSrchMode = QStringLiteral("CIPYPULL");  // a city search since the last pass
  box = QStringLiteral("12");                    // changed without a release: no pass sees it
  release(kKeyEnter);
  EXPECT_EQ(searches, QStringList{QStringLiteral("ｼ")});
  EXPECT_EQ(state.gSrchMode, QStringLiteral("CIPYPULL"));
  EXPECT_EQ(state.gSrchKey, QStringLiteral("ｼ"));
  EXPECT_EQ(state.gRomaBuf, QStringLiteral("N"));
  EXPECT_EQ(label, QStringLiteral("ｼ"));
}

TEST_F(SearchBox, EnterWithEmptyKeyRunsAPass) {
  type(QStringLiteral("12"));
  EXPECT_EQ(label, QStringLiteral("12"));
  EXPECT_TRUE(state.gSrchKey.isEmpty());
  EXPECT_TRUE(state.gSrchMode.isEmpty());
  box = QStringLiteral("123");  // pasted; the Enter release converts it
  release(kKeyEnter);
  EXPECT_TRUE(searches.isEmpty());
  EXPECT_EQ(label, QStringLiteral("123"));
  EXPECT_EQ(state.gSrchKey, QStringLiteral("123"));
  EXPECT_EQ(state.gSrchMode, QStringLiteral("ZIP"));
  release(kKeyEnter);
  EXPECT_EQ(searches, QStringList{QStringLiteral("123")});
}

TEST_F(SearchBox, DigitsThenLetterShowTheTextWithoutKeyOrMode) {
  type(QStringLiteral("123A"));
  EXPECT_EQ(label, QStringLiteral("123A"));
  EXPECT_TRUE(state.gSrchKey.isEmpty());
  EXPECT_TRUE(state.gSrchMode.isEmpty());
}

TEST_F(SearchBox, EmptyingTheBoxBlanksTheLabel) {
  type(QStringLiteral("ka"));
  backspace();
  backspace();
  EXPECT_EQ(label, QString());
  EXPECT_TRUE(state.gSrchKey.isEmpty());
  EXPECT_TRUE(state.gSrchMode.isEmpty());
}

TEST_F(SearchBox, DeletingTheVowelKeepsTheLabel) {
  type(QStringLiteral("ka"));
  backspace();
  EXPECT_EQ(label, QStringLiteral("ｶ"));
  EXPECT_TRUE(state.gSrchKey.isEmpty());
  EXPECT_EQ(state.gSrchMode, QStringLiteral("KANA"));
  EXPECT_EQ(state.gRomaBuf, QStringLiteral("K"));
  release(kKeyEnter);  // no key: a pass, not a search
  EXPECT_TRUE(searches.isEmpty());
  EXPECT_EQ(label, QStringLiteral("ｶ"));
}

TEST_F(SearchBox, PassesThatShowNothingWriteNoLabel) {
  for (const QString& text : {QStringLiteral("k"), QStringLiteral("ky"), QStringLiteral("n"),
                             QStringLiteral("[")}) {
    label = QStringLiteral("before");
    box = text;
    const SearchBoxKeyUp outcome = searchBoxKeyUp(kKeyA, box, label, table, state);
    EXPECT_EQ(outcome.kind, SearchBoxKeyUp::Kind::PassRan) << "box \"" << text.toStdString() << '"';
    EXPECT_FALSE(outcome.label.has_value()) << "box \"" << text.toStdString() << '"';
    EXPECT_EQ(state.gSrchMode, QStringLiteral("KANA")) << "box \"" << text.toStdString() << '"';
    EXPECT_TRUE(state.gSrchKey.isEmpty()) << "box \"" << text.toStdString() << '"';
  }
}

TEST_F(SearchBox, EveryOtherKeyRunsAPass) {
  box = QStringLiteral("ka");  // pasted with the mouse
  release(kKeyShift);
  EXPECT_EQ(label, QStringLiteral("ｶ"));
  EXPECT_EQ(state.gSrchKey, QStringLiteral("ｶ"));
}

TEST_F(SearchBox, PendingLettersChangeOnlyOnKanaPasses) {
  type(QStringLiteral("sin"));
  EXPECT_EQ(state.gRomaBuf, QStringLiteral("N"));
  box = QStringLiteral("123");
  release(kKeyA);
  EXPECT_EQ(state.gSrchMode, QStringLiteral("ZIP"));
  EXPECT_EQ(state.gRomaBuf, QStringLiteral("N"));
  box.clear();
  release(kKeyBackspace);
  EXPECT_EQ(state.gRomaBuf, QStringLiteral("N"));
  type(QStringLiteral("a"));
  EXPECT_EQ(state.gRomaBuf, QString());
}

}  // namespace
}  // namespace telmaro
