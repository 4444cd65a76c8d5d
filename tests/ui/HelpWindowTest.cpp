// The help window: its layout, its font's pitch, its 89 lines against a table that gives each
// line as its leading blanks and the rest of its text, the section that follows them, and the
// keys that copy its text.
#include "UiTestSupport.h"

#include "address/AddressAnswer.h"
#include "refresh/DataEdition.h"
#include "ui/HelpText.h"
#include "ui/HelpWindow.h"
#include "ui/OpenWindows.h"
#include "ui/WindowFinding.h"
#include "ui/Twips.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace telmaro;

namespace {

// The blanks that begin a line: n is n x U+0020, W is one U+3000, Wn is n x U+3000, joined by
// "+" in the order they occur.
QString leadBlanks(const QString& lead) {
  QString blanks;
  for (const QString& part : lead.split(u'+')) {
    if (part.startsWith(u'W')) {
      // A bare "W" has no digits to read, so its count is taken as 1; "W6" reads the 6 after the
      // letter.
      blanks += QString(part.size() > 1 ? part.mid(1).toInt() : 1, QChar(0x3000));
    } else {
      blanks += QString(part.toInt(), u' ');
    }
  }
  return blanks;
}

// One row of the table. The blanks are kept apart from the text because U+0020 and U+3000 can't be
// told apart reliably by eye in a literal; lines() joins the two again before comparing.
struct HelpLine {
  // Counted from 1, as the failure messages count; the list's row is number - 1.
  int number;
  // The notation that leadBlanks() reads, plain ASCII, so that fromLatin1() is enough to convert
  // it.
  const char* lead;
  const char16_t* rest;  // the line after its leading blanks
};

// "｡" in lines 15, 19 and 20 is U+FF61; line 15 ends in one U+0020.
const HelpLine kExpected[] = {
      {1, "0", u"TELMARO の説明"},
      {2, "1", u""},
      {3, "1", u"1.郵便番号データは「TELMARO.MDB」（SQLite のファイル）を使用します。"},
      {4, "W+1", u"日本郵便の郵便番号データから telmaro-mkdb で作成できます。"},
      {5, "W+1", u"この画面の「郵便番号データを更新」で 最新のデータに更新することもできます。"},
      {6, "W", u""},
      {7, "1", u"2.画面構成"},
      {8, "3", u"・上部　：検索条件を指定します。"},
      {9, "3", u"・中央部：検索結果一覧を表示します。"},
      {10, "3", u"・下部　：検索結果一覧内の１行をクリックすると クリップボードにコピーできる郵便番号や"},
      {11, "3+W5", u"住所を表示します。　（行のどの部分をクリックしても その行を選択します。）"},
      {12, "W", u""},
      {13, "1", u"3.操作概要"},
      {14, "3", u"・検索条件の指定方法は２種類あります。"},
      {15, "5", u"(1)「①都道府県」「②市町村」を選択し「③検索」で検索結果の一覧を表示します｡ "},
      {16, "W+7", u"（もし「④ローマ字入力 … 」項目に入力があっても無視します）"},
      {17, "W", u""},
      {18, "5", u"(2)「④ローマ字入力 または 郵便番号入力で 町域名を検索」に 町域名や住所を入力し"},
      {19, "8", u"「⑤検索」で検索結果の一覧を表示します｡　（英字はカナに変換します）"},
      {20, "9", u"あるいは　３桁以上の郵便番号を入力し「⑤検索」で検索結果の一覧を表示します｡"},
      {21, "6+W", u"・入力中に「Enter」を押すと「⑤検索」を押下と同様に検索を開始します。"},
      {22, "6+W", u"・上記（１）で選択されている条件も使用します"},
      {23, "W", u""},
      {24, "3", u"・検索結果一覧の操作"},
      {25, "5", u"(1) 検索結果一覧の上部にあるボタンでその列の内容を昇順に並び変えします。"},
      {26, "9", u"左端の「選択/入力順」の並び順は 日本郵便から提供されるデータの順番です。"},
      {27, "9", u"なお　その値は 「TELMARO.MDB」を作成したとき連番を振っていますので 特定の"},
      {28, "9", u"意味を持ちません。"},
      {29, "W", u""},
      {30, "5", u"(2) 検索結果一覧から 目的の１行を選択するときは その行のどこかをクリックして"},
      {31, "9", u"ください。選択されたものの内容が 下部の各表示項目に表示されます。"},
      {32, "W", u""},
      {33, "3", u"・各表示項目の操作"},
      {34, "5", u"＜表示項目＞"},
      {35, "7", u"郵便番号　　：半角数字,半角数字(ハイフンあり）,全角数字,全角数字(ハイフンあり）"},
      {36, "7", u"市町村コード：半角数字"},
      {37, "7", u"都道府県名　：漢字、ｶﾅ"},
      {38, "7", u"漢字住所　　：市町村名 と 町域名"},
      {39, "7+W6", u"：市町村名 と 空白 と 町域名"},
      {40, "7+W6", u"：都道府県名 と 空白 と 市町村名 と 町域名"},
      {41, "7", u"カナ住所　　：市町村名 と 町域名"},
      {42, "7+W6", u"：市町村名 と 空白 と 町域名"},
      {43, "7+W6", u"：都道府県名 と 空白 と 市町村名 と 町域名"},
      {44, "W", u""},
      {45, "5", u"(1)表示項目をクリックする（クリップボードにコピーします）"},
      {46, "W+6", u"コピーされたときは 文字の色が短時間　黄色に変わります"},
      {47, "W", u""},
      {48, "5", u"(2)EXCEL,WORDなどの画面の入力したい場所で ペーストできます。"},
      {49, "W", u""},
      {50, "W", u""},
      {51, "1", u"4.検索の操作について"},
      {52, "W2", u"(1)「①都道府県」検索操作"},
      {53, "3+W", u"「①都道府県」を選択すると「②市町村」に市町村が表示されます。"},
      {54, "3+W", u"「②市町村」を選択し「③検索」で 該当市町村が検索結果一覧に表示されます。"},
      {55, "W", u""},
      {56, "W2", u"(2)「④町域名(ローマ字入力) または 郵便番号で検索」検索操作詳細"},
      {57, "3+W", u"「④町域名(ローマ字入力) または 郵便番号で検索」について"},
      {58, "5", u"・この入力欄では IME を使わずに入力します（かなや漢字は 貼り付けできます）。"},
      {59, "5", u"・入力できる情報は"},
      {60, "7", u"－ 郵便番号　：先頭から３桁が数字の場合 郵便番号として検索します。"},
      {61, "7", u"－ 上記以外の場合「町域名カナ」を検索します（漢字は 町域名や住所を検索します）。"},
      {62, "10", u"後述の「⑥検索条件」の設定により検索のされ方が変わります。"},
      {63, "5", u"・ローマ字は 英字で入力してください。"},
      {64, "7", u"－ 入力していくと カナに変換できる状態になったときに　入力欄の上の部分に"},
      {65, "10", u"カナが表示されます。"},
      {66, "5", u"・入力が終了した場合"},
      {67, "7", u"－ 「改行」（ENTER)で検索が行われます。"},
      {68, "11", u"あるいは「⑤検索」で検索が行われます。"},
      {69, "W", u""},
      {70, "W+2", u"(3)「⑥検索条件」について"},
      {71, "5", u"・「完全一致」"},
      {72, "7", u"－ 上記で入力した 検索文字と同じものが検索されます。"},
      {73, "5", u"・「先頭部分一致」"},
      {74, "7", u"－ 上記で入力した 検索文字が 先頭から含まれるものが検索されます。"},
      {75, "5", u"・「部分一致」"},
      {76, "7", u"－ 上記で入力した 検索文字が どこかに含まれるものが検索されます。"},
      {77, "W", u""},
      {78, "W+2", u"(4)「①都道府県」が指定されていた場合"},
      {79, "7", u"－ 「全県」の場合は 全ての都道府県が検索対象となります。"},
      {80, "7", u"－ 特定の都道府県が選択されていた場合は その都道府県のみが検索対象となります。"},
      {81, "10", u"このとき「②市町村」のプルダウンがセットされますので 「②市町村」の選択が"},
      {82, "10", u"できるようになります。"},
      {83, "W", u""},
      {84, "W+2", u"(5)「②市町村」が指定されていた場合"},
      {85, "7", u"－ 「市町村を選択してください」の場合は 全ての都道府県 あるいは 特定の都道府県が"},
      {86, "10", u"検索対象となります。"},
      {87, "7", u"－ 特定の市町村が選択されていた場合は その市町村のみが検索対象となります。"},
      {88, "W", u""},
      {89, "W", u""},
};

}  // namespace

// Each test builds its own OpenWindows and help window, so none relies on what another left
// behind. Qt Test runs the private slots in the order declared and calls theKeysCopyTheText() once
// for each row that its _data slot adds.
class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all the tests. The fonts must be there before a help window is built, because
  // fullWidthIsTwoColumns() requires the list's font to resolve to IPAGothic.
  void initTestCase() { test::installJapaneseFonts(); }

  void layout();
  void fullWidthIsTwoColumns();
  void lines();
  void theSectionAfterThemKeepsTheirLayout();
  void theSectionNamesWhatTheWindowShows();
  void theKeysCopyTheText_data();
  void theKeysCopyTheText();
};

void HelpWindowTest::layout() {
  OpenWindows windows;
  frm_説明1 help(windows);
  QCOMPARE(help.objectName(), u"frm_説明1"_qs);
  QCOMPARE(help.windowTitle(), u"TELMARO 説明"_qs);
  // Sizes are given in twips at 15 to the pixel: 8565 / 15 = 571 and 3735 / 15 = 249, both without
  // remainder.
  QCOMPARE(help.size(), QSize(8565 / 15, 3735 / 15));
  QCOMPARE(help.List1->geometry(), twipRect(60, 360, 8445, 3300));
  QCOMPARE(help.BtnEND->geometry(), twipRect(7440, 30, 1035, 315));
  QCOMPARE(help.BtnEND->text(), u"閉じる"_qs);
  // The focus chain also holds widgets that Tab skips, so the loop below steps over those without
  // the TabFocus bit. What remains is the widget that Tab reaches from BtnEND.
  QWidget* next = help.BtnEND->nextInFocusChain();
  while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  QCOMPARE(next, help.List1);
  // The window is never shown here, so this reads which child would take the focus once the window
  // becomes active, not which one has it now.
  QCOMPARE(help.focusWidget(), help.BtnEND);
  QVERIFY(help.parentWidget() == nullptr);  // modeless, owned by no window
  // Building the window is enough to enter it in the list of open windows; no call to show() is
  // needed.
  QCOMPARE(windows.inOrder(), std::vector<QWidget*>{&help});
}

void HelpWindowTest::fullWidthIsTwoColumns() {
  OpenWindows windows;
  frm_説明1 help(windows);
  help.show();
  QVERIFY(QTest::qWaitForWindowExposed(&help));
  const QFont font = help.List1->font();
  // QFontInfo tells which font was really matched, while font.family() would only repeat the name
  // asked for and hide a fallback.
  QCOMPARE(QFontInfo(font).family(), u"IPAGothic"_qs);
  QCOMPARE(font.pointSizeF(), 9.0);
  const QFontMetrics metrics(font);
  const int half = metrics.horizontalAdvance(u' ');
  // With a width of 0 the comparisons below could hold for a font that draws nothing, as 2 x 0 is
  // 0 too.
  QVERIFY(half > 0);
  for (const QString& wide : {u"　"_qs, u"あ"_qs, u"："_qs, u"「"_qs, u"①"_qs, u"－"_qs, u"（"_qs}) {
    QVERIFY2(metrics.horizontalAdvance(wide) == 2 * half, qPrintable(wide));
  }
  // The half-width kana and U+FF61 belong here: they are Japanese characters, yet take one column
  // like the ASCII ones.
  for (const QString& narrow : {u"A"_qs, u"1"_qs, u"("_qs, u"ｶ"_qs, u"｡"_qs, u"."_qs}) {
    QVERIFY2(metrics.horizontalAdvance(narrow) == half, qPrintable(narrow));
  }
  // The longest line, at most 89 columns, fits beside the vertical scroll bar.
  int widest = 0;
  for (int i = 0; i < int(std::size(kExpected)); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(help.List1->item(i)->text()));
  QVERIFY(widest <= 89 * half);
  // The viewport is the list's area without frame and scroll bar, so its width is known only after
  // the window has been shown and laid out.
  QVERIFY(widest <= help.List1->viewport()->width());
}

void HelpWindowTest::lines() {
  OpenWindows windows;
  frm_説明1 help(windows);
  // Checked first, since a failed QCOMPARE leaves the test: the rows read below are then sure to
  // exist.
  QCOMPARE(help.List1->count(), int(std::size(kExpected) + guideLines().size()));
  for (const HelpLine& line : kExpected) {
    const QString expected = leadBlanks(QString::fromLatin1(line.lead)) + QString::fromUtf16(line.rest);
    const QString shown = help.List1->item(line.number - 1)->text();
    // The longer of the two lengths, so that a missing or surplus tail is found as well. Past its
    // end a string counts as U+0000, which is what the message then shows.
    const qsizetype length = std::max(expected.size(), shown.size());
    for (qsizetype i = 0; i < length; ++i) {
      const QChar want = i < expected.size() ? expected[i] : QChar();
      const QChar got = i < shown.size() ? shown[i] : QChar();
      if (want != got) {
        // The code points are printed because the likeliest differences are invisible: a wrong
        // blank reads "expected U+3000, got U+0020". QFAIL leaves the test, so only the first
        // difference is reported.
        QFAIL(qPrintable(QStringLiteral("line %1, character %2: expected U+%3, got U+%4")
                             .arg(line.number)
                             .arg(i + 1)
                             .arg(want.unicode(), 4, 16, QChar(u'0'))
                             .arg(got.unicode(), 4, 16, QChar(u'0'))));
      }
    }
  }
}

// After the 89 lines, the section that tells what the window does besides: the same numbered
// headings, the same blanks, and no line wider than the list beside its scroll bar.
void HelpWindowTest::theSectionAfterThemKeepsTheirLayout() {
  OpenWindows windows;
  frm_説明1 help(windows);
  help.show();
  QVERIFY(QTest::qWaitForWindowExposed(&help));
  const std::vector<QStringView> guide = guideLines();
  QVERIFY(!guide.empty());
  const QFontMetrics metrics(help.List1->font());
  int heading = 4;  // the 89 lines end with 4.
  for (std::size_t i = 0; i < guide.size(); ++i) {
    const QString line = help.List1->item(int(std::size(kExpected) + i))->text();
    const QString where = QStringLiteral("line %1: ").arg(std::size(kExpected) + i + 1) + line;
    QCOMPARE(line, guide[i].toString());
    QVERIFY2(metrics.horizontalAdvance(line) <= help.List1->viewport()->width(), qPrintable(where));
    // trimmed() strips U+3000 as well as U+0020, so every kind of blank line comes in here, the
    // empty one included, and must then be exactly one U+3000.
    if (line.trimmed().isEmpty()) {
      QVERIFY2(line == u"　", qPrintable(where));  // a blank line is one U+3000, as above
      continue;
    }
    QVERIFY2(!line.back().isSpace(), qPrintable(where));
    for (QChar c : line) QVERIFY2(c.unicode() >= 0x20, qPrintable(where));  // no tab or other control
    const QRegularExpressionMatch numbered = QRegularExpression(u"^ (\\d+)\\."_qs).match(line);
    // The count rises before it is compared, so the first heading must be 5 and each later one the
    // next number, without gap or repeat.
    if (numbered.hasMatch()) QCOMPARE(numbered.captured(1).toInt(), ++heading);
  }
  // Without this a section with no heading at all would pass, as the comparison above would never
  // run.
  QVERIFY(heading > 4);
}

// The section quotes the window as it is: ④'s caption, the refresh command's and the batch
// window's names in the context menus and on this window's buttons, the note the title adds
// to old data, and what LblKN says of an old name and a retired code.
void HelpWindowTest::theSectionNamesWhatTheWindowShows() {
  test::LoadedMain main;
  OpenWindows windows;
  // The two callbacks do nothing, because the test only reads the buttons' captions and never
  // presses them.
  frm_説明1 help(windows, [] {}, [] {});
  QString guide;
  // The line feeds keep the lines apart: a quoted name split over two lines is not found, and the
  // patterns below can ask for the end of a line.
  for (QStringView line : guideLines()) guide += line.toString() + u'\n';
  // The captions are read from the live widgets, so renaming one without changing the help text
  // fails here. The brackets make sure that the whole name is quoted, not just a part of a longer
  // one.
  for (const QString& quoted : {u"「"_qs + main.window->Label6->text() + u"」"_qs,
                                u"「"_qs + main.window->ActRefresh->text() + u"」"_qs,
                                u"「"_qs + help.BtnRefresh->text() + u"」"_qs, u"「"_qs + kOldDataNote + u"」"_qs,
                                u"「"_qs + main.window->ActBatch->text() + u"」"_qs,
                                u"「"_qs + help.BtnBatch->text() + u"」"_qs}) {
    QVERIFY2(guide.contains(quoted), qPrintable(quoted));
  }
  // Its examples of an old name and a retired code are what LblKN shows for them (the latter's
  // address cut short).
  AddressAnswer renamed;
  renamed.level = AddressLevel::Town;
  renamed.reasons.add(AddressReason::OldName);
  renamed.history = AddressHistory{AddressHistory::Kind::OldName, u"浜松市中区"_qs, u"浜松市中央区"_qs, u"2023-10-23"_qs};
  AddressAnswer retired;
  retired.level = AddressLevel::Retired;
  retired.code = u"0030003"_qs;
  retired.reasons.add(AddressReason::RetiredCode);
  retired.history = AddressHistory{AddressHistory::Kind::RetiredCode, u"0038577"_qs,
                                   u"北海道札幌市白石区東札幌三条６丁目１－２０"_qs, u"2025-11-26"_qs};
  // The final line feed demands that the example stands whole and ends its line; the old name's
  // sentence may not be cut.
  const QString oldName = u"例："_qs + windowFindingOf(renamed).finding.reading + u'\n';
  QVERIFY2(guide.contains(oldName), qPrintable(oldName));
  // "." does not match a line feed, so the capture stays within one line. It holds what stands
  // between "例：" and the ellipsis that ends the line.
  const QRegularExpressionMatch retiredExample = QRegularExpression(u"例：(この郵便番号は.+)…\n"_qs).match(guide);
  QVERIFY(retiredExample.hasMatch());
  const QString shown = windowFindingOf(retired).finding.reading;
  // Only the beginning can be compared, since the help text leaves out the rest of the address.
  QVERIFY2(shown.startsWith(retiredExample.captured(1)), qPrintable(shown));
}

void HelpWindowTest::theKeysCopyTheText_data() {
  QTest::addColumn<QList<int>>("clicked");  // lines clicked (from 0), the later ones with Ctrl; none: Ctrl+A
  QTest::addColumn<QList<int>>("copied");   // the lines copied, in the list's order; [-1]: all
  QTest::newRow("Ctrl+A, Ctrl+C") << QList<int>{} << QList<int>{-1};
  QTest::newRow("one line clicked") << QList<int>{2} << QList<int>{2};
  // Clicking row 9 before row 2 shows that the copy follows the list's order and not the order of
  // selection.
  QTest::newRow("two lines, the later first") << QList<int>{9, 2} << QList<int>{2, 9};
}

void HelpWindowTest::theKeysCopyTheText() {
  QFETCH(QList<int>, clicked);
  QFETCH(QList<int>, copied);
  OpenWindows windows;
  frm_説明1 help(windows);
  test::RecordingClipboard clipboard;
  test::RecordingBoxes boxes;
  // Must come before the keys are sent, so that the copied text ends up in clipboard.texts and a
  // message box in boxes.shown, where the checks at the end look.
  help.setCopyServices(clipboard, boxes);
  help.show();
  QVERIFY(QTest::qWaitForWindowExposed(&help));
  QListWidget* list = help.List1;
  list->setFocus();
  if (clicked.isEmpty()) {
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  }
  for (int i = 0; i < clicked.size(); ++i) {
    // Scrolling comes before the rectangle is taken: visualItemRect() is relative to the visible
    // part, and a row out of sight has no point there that a click could hit.
    list->scrollToItem(list->item(clicked[i]));
    const QRect line = list->visualItemRect(list->item(clicked[i]));
    // The click goes to the viewport because the rectangle is in its coordinates. The first click,
    // without Ctrl, starts a new selection; the later ones add their rows to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, line.center());
  }
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  QStringList expected;
  // For "all" the expected text comes from helpLines() and guideLines(), the source of the text,
  // rather than from the list under test.
  if (copied == QList<int>{-1}) {
    for (QStringView line : helpLines()) expected << line.toString();
    for (QStringView line : guideLines()) expected << line.toString();
  } else {
    for (int i : copied) expected << list->item(i)->text();
  }
  // Exactly one copy is expected, its lines joined by single line feeds and with none after the
  // last.
  QCOMPARE(clipboard.texts, QStringList{expected.join(u'\n')});
  QVERIFY(boxes.shown.isEmpty());
}

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
