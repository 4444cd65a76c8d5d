// The search: F_SERTCH and the two search buttons, over the window as a SearchView.
#pragma once

#include "search/ResultRows.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace telmaro {

class AddressLookup;
class MessageBoxes;
struct SearchState;
struct SettingsState;

// The main window as the search sees it. The result-list operations come from ResultList.
class SearchView : public ResultList {
 public:
  // The text of the search box TxtSRCH.
  virtual QString searchBoxText() const = 0;
  // The caption of the kana label LblKN.
  virtual QString kanaLabelText() const = 0;
  // F_ClrClip: sets Txtclip(0) to Txtclip(12) to the empty string, in index order.
  virtual void clearDetailFields() = 0;
  // Shows or hides the wait label LblWait.
  virtual void setWaitVisible(bool visible) = 0;
  // Shows or hides, on the wait label, that the running search can be stopped (Esc, or the
  // label's button, both of which call SearchRun::cancel).
  virtual void setCancelOffered(bool offered) = 0;
  // Lets the window system handle the pending events once. Any handler may run here, a new
  // search included.
  virtual void processPendingEvents() = 0;
  // Gives the result list the keyboard focus.
  virtual void focusResultList() = 0;
  // The index of the selected match-kind option optSR: 0, 1, 2, or -1 when none is selected.
  virtual int matchOption() const = 0;
  // The selected indexes of cmbKEN and cmbCITY (-1 for none) and the text cmbCITY shows.
  virtual int prefectureIndex() const = 0;
  virtual int cityIndex() const = 0;
  virtual QString cityText() const = 0;
  // Removes every entry of cmbCITY; its text becomes empty.
  virtual void clearCityList() = 0;
  // Shows in LblKN how the address engine read the search's text.
  virtual void showReading(const QString& reading) { (void)reading; }
  // Why the engine's answer for the search is as it is (AddressFinding::reasons), or nothing:
  // every search says it once its rows are in.
  virtual void showReasons(const QString& reasons) { (void)reasons; }
  // Picks the list's first row in load order, as a click on it does: the detail fields show it.
  virtual void pickFirstRow() {}
};

// The question before a city search with no city: the whole country is read.
inline const QString kAllPrefectureQuestion = QStringLiteral("全県の検索になります。時間がかかりますがよろしいですか？");
// The caption of that question: the application title that the OK boxes carry as well.
inline const QString kQuestionCaption = QStringLiteral("telmaro");

// The box after a search stopped by its time limit (seconds in %1) or by its work limit.
inline const QString kSearchTimeLimitText =
    QStringLiteral("検索が制限時間（%1 秒）を超えたため中止しました。\r条件を絞って検索してください。");
inline const QString kSearchWorkLimitText =
    QStringLiteral("検索の処理量が上限を超えたため中止しました。\r条件を絞って検索してください。");

// How long a search may run and how it stays responsive while it runs.
struct SearchLimits {
  std::chrono::milliseconds timeLimit{30'000};       // then the search stops with a message
  std::chrono::milliseconds pollInterval{50};        // window events run at most this often
  std::chrono::milliseconds offerCancelAfter{300};   // a search this long offers to be stopped
};

class SearchRun {
 public:
  // All references must outlive the SearchRun. The database file is settings.databasePath(),
  // read at each search.
  SearchRun(SearchView& view, MessageBoxes& boxes, const SettingsState& settings, SearchState& state);

  // F_SERTCH(key): one search with the current mode tag state.gSrchMode and key.
  //  1. Unless the mode is "CIPYPULL", nothing happens when the search box is empty.
  //  2. The detail fields and the rows are cleared.
  //  3-7. Opens the database, builds the query, shows the wait label, lets pending events run
  //     once, executes the query. A "KANA" key with kanji searches the kanji names, read as an
  //     address on the same connection (readKanjiAddress, buildKanjiQueryText).
  //  8-9. Loads the rows, hides the label, closes, focuses the list. A whole postal code (a
  //     "ZIP" key of seven digits) that finds one record picks it (pickFirstRow); one that finds
  //     none is asked of the address engine (setAddressLookup), whose records are listed.
  // A failed open or execute shows the engine's description in an OK box and ends like step 9
  // with no rows; a ZIPDATA that is a view or a virtual table is refused so. The label is hidden
  // and the focus moved before any box, so that the key closing the box never lands in the
  // search box. While the query and the loading run, window events are let run every
  // pollInterval; a search that has run offerCancelAfter offers to be stopped. A cancelled
  // search ends like step 9 with an empty list and no message; one that runs past timeLimit or
  // does more work than the connection allows ends so with a message. When a newer search has
  // started while this one let events run, this one ends at once, touching nothing, and leaves
  // the list to the newer one.
  void F_SERTCH(const QString& key);

  // Stops the running search (Esc, or the wait label's button); nothing when none runs.
  void cancel();
  bool isRunning() const { return running_ > 0; }

  void setLimits(const SearchLimits& limits) { limits_ = limits; }

  // The address engine a kanji key is also read by (not owned; null for none). With one, a kanji
  // search lists first the records the engine offers for the key, best first, and then those of
  // the name search it did not offer; when the engine decides one record, that row is picked
  // (pickFirstRow) and LblKN shows how the text was read (showReading). The pick lists restrict
  // both. Without one, or when it has no answer, a kanji search is the name search alone.
  // A whole postal code that the code search finds no record for (a code an earlier edition had)
  // is asked of it too: the records it offers are listed, its decided one picked, its reading and
  // reasons shown as for a kanji key. Every other search is the database's alone.
  void setAddressLookup(AddressLookup* lookup);
  const SearchLimits& limits() const { return limits_; }

  // Click of BtnSERCH: with the search box non-empty, the mode becomes "ZIP" when the first three
  // characters of its upper-cased text, read as the conversion pass reads it (a postal code in
  // full-width digits or with 〒, kana in any width), are digits, else "KANA"; then F_SERTCH
  // with LblKN's text.
  void BtnSERCH_Click();

  // Click of BtnCITY: the mode becomes "CIPYPULL". The placeholder selected: the city list is
  // emptied and nothing is searched. An empty city text: the all-prefecture question; No stops.
  // Then F_SERTCH with the city text.
  void BtnCITY_Click();

 private:
  SearchView& view_;
  MessageBoxes& boxes_;
  const SettingsState& settings_;
  SearchState& state_;
  std::uint64_t generation_ = 0;  // counts the searches started; the latest one owns the list
  std::uint64_t cancelled_ = 0;   // the generation the user asked to stop
  int running_ = 0;               // searches under way, nested ones included
  SearchLimits limits_;
  AddressLookup* address_ = nullptr;
};

}  // namespace telmaro
