// The search: F_SERTCH and the two search buttons, over the window as a SearchView.
#pragma once

#include "search/ResultRows.h"

#include <QString>

#include <cstdint>

namespace telmaro {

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
};

// The question before a city search with no city: the whole country is read.
inline const QString kAllPrefectureQuestion = QStringLiteral("全県の検索になります。時間がかかりますがよろしいですか？");
// The caption of that question: the application title that the OK boxes carry as well.
inline const QString kQuestionCaption = QStringLiteral("telmaro");

class SearchRun {
 public:
  // All references must outlive the SearchRun. The database file is settings.databasePath(),
  // read at each search.
  SearchRun(SearchView& view, MessageBoxes& boxes, const SettingsState& settings, SearchState& state);

  // F_SERTCH(key): one search with the current mode tag state.gSrchMode and key.
  //  1. Unless the mode is "CIPYPULL", nothing happens when the search box is empty.
  //  2. The detail fields and the rows are cleared.
  //  3-7. Opens the database, builds the query, shows the wait label, lets pending events run
  //     once, executes the query.
  //  8-9. Loads the rows, hides the label, closes, focuses the list.
  // A failed open or execute shows the engine's description in an OK box and ends like step 9
  // with no rows. When a newer search has started while this one let events run, this one ends
  // at once, touching nothing, and leaves the list to the newer one.
  void F_SERTCH(const QString& key);

  // Click of BtnSERCH: with the search box non-empty, the mode becomes "ZIP" when the first three
  // characters of its upper-cased text are digits, else "KANA"; then F_SERTCH with LblKN's text.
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
};

}  // namespace telmaro
