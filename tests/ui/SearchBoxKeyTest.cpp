// Key releases in the search box, as real key events: the kana label follows the typing, and
// Enter searches for the label's text.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <stdexcept>
#include <utility>

using namespace telmaro;

namespace {

// Records each search with the mode it ran under; can be told to fail instead.
class SearchRecordingMain : public frm_main {
 public:
  using frm_main::frm_main;
  // Filled in call order. The mode is copied at the moment of the call, so a later change of
  // gSrchMode does not alter an entry.
  std::vector<std::pair<QString, QString>> searches;  // key, gSrchMode
  bool fail = false;
  void F_SERTCH(const QString& key) override {
    // Thrown before the entry is added, so a failed search leaves the record as it was.
    if (fail) throw std::runtime_error("search failed");
    searches.emplace_back(key, search.gSrchMode);
  }
};

}  // namespace

class SearchBoxKeyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::installJapaneseFonts(); }
  void init();
  void cleanup() { window_.reset(); }

  void typingShowsKanaAndEnterSearches();
  void keypadEnterSearchesToo();
  void enterWithNothingConvertedDoesNotSearch();
  void failureIsShownInABox();

 private:
  test::RecordingBoxes boxes_;
  test::TempDir dir_;  // the database the prefecture list is filled from at load
  SettingsState settings_;
  RomaTable roma_;
  // Declared last and so destroyed first: the window reports into boxes_, which must outlive it.
  std::unique_ptr<SearchRecordingMain> window_;
};

void SearchBoxKeyTest::init() {
  // One test object serves all the functions, and some compare the whole list of boxes, so
  // messages from an earlier function must go.
  boxes_.shown.clear();
  // The database has to be in place before Form_Load reads it.
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs), test::smallPostalData());
  settings_.gMDBpath = dir_.path() + u'/';
  settings_.gMDBnme = u"TELMARO.MDB"_qs;
  F_setROMA(roma_, boxes_);
  window_ = std::make_unique<SearchRecordingMain>(boxes_, settings_, roma_, [] { return false; });
  QVERIFY(window_->Form_Load());
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void SearchBoxKeyTest::typingShowsKanaAndEnterSearches() {
  // Each character is a press and a release. The label ends as shi-n-ju-ku, ｼ ﾝ ｼﾞｭ ｸ, while the
  // box keeps the romaji.
  QTest::keyClicks(window_->TxtSRCH, u"shinjuku"_qs);
  QCOMPARE(window_->TxtSRCH->text(), u"shinjuku"_qs);
  QCOMPARE(window_->LblKN->text(), u"ｼﾝｼﾞｭｸ"_qs);
  QCOMPARE(window_->search.gSrchMode, u"KANA"_qs);
  QVERIFY(window_->searches.empty());

  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  // A failed comparison leaves the function here, so the entry below is never read from an empty
  // record.
  QCOMPARE(window_->searches.size(), std::size_t(1));
  // The key is the label's kana, not the romaji in the box.
  QCOMPARE(window_->searches[0].first, u"ｼﾝｼﾞｭｸ"_qs);
  QCOMPARE(window_->searches[0].second, u"KANA"_qs);
  QCOMPARE(window_->LblKN->text(), u"ｼﾝｼﾞｭｸ"_qs);
  QVERIFY(boxes_.shown.isEmpty());
}

void SearchBoxKeyTest::keypadEnterSearchesToo() {
  QTest::keyClicks(window_->TxtSRCH, u"1600022"_qs);
  QCOMPARE(window_->LblKN->text(), u"1600022"_qs);
  // Key_Enter is a different code from the Key_Return used elsewhere, and neither modifier may
  // stop the search.
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
  QCOMPARE(window_->searches.size(), std::size_t(1));
  QCOMPARE(window_->searches[0].first, u"1600022"_qs);
  // Digits pass into the label unchanged and select ZIP instead of KANA.
  QCOMPARE(window_->searches[0].second, u"ZIP"_qs);
}

void SearchBoxKeyTest::enterWithNothingConvertedDoesNotSearch() {
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QVERIFY(window_->searches.empty());
}

void SearchBoxKeyTest::failureIsShownInABox() {
  window_->fail = true;
  QTest::keyClicks(window_->TxtSRCH, u"ka"_qs);
  // The exception has to be caught inside the window's own handling, as Qt does not support
  // throwing through its event delivery.
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  // Comparing the whole list also proves that the message appears exactly once.
  QCOMPARE(boxes_.shown, QStringList{u"search failed"_qs});
  QCOMPARE(window_->LblKN->text(), u"ｶ"_qs);  // the window goes on as before
}

QTEST_MAIN(SearchBoxKeyTest)
#include "SearchBoxKeyTest.moc"
