// The main window frm_main: search controls (top band), result list (middle), the thirteen
// copyable detail fields and the two command buttons (bottom), at fixed positions.
#pragma once

#include "romaji/SearchState.h"
#include "db/FileIdentity.h"
#include "search/ResultRow.h"
#include "ui/OpenWindows.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace telmaro {

class AddressIndexCache;
class BatchWindow;
class ClipField;
class Clipboard;
class CopyHighlight;
class DataRefresh;
class FileDialogs;
class MessageBoxes;
class ResultList;
class ResultListView;
class ShapePanel;
class StackedLabel;
class WrapButton;
class frm_説明1;
struct RomaTable;
struct SearchLimits;
struct SettingsState;

class frm_main : public QWidget {
  Q_OBJECT

 public:
  // startUp is the start-up function: it returns true on failure (the user gave up, or an
  // unexpected failure), which ends the program. settings and roma must outlive the window;
  // startUp is expected to settle the one and fill the other before they are first read (the
  // database location by the searches, the table by the first key in the search box).
  frm_main(MessageBoxes& boxes, const SettingsState& settings, const RomaTable& roma,
           std::function<bool()> startUp, QWidget* parent = nullptr);
  ~frm_main() override;

  // The load order: stop Timer1, write the version caption into Label1, run the start-up, set
  // up the list's columns, fill the prefecture list. Returns false when the start-up failed: the
  // window has been closed before it was ever shown and the program should end (status 0).
  // Otherwise returns true; a failure thrown by a step is shown in an OK box and the later
  // steps are skipped, leaving the window as far as it was prepared.
  bool Form_Load();

  // "TELMARO    (Ver major.minor.patch)" from the program's version.
  static QString versionCaption();

  // The result list as the row loader sees it.
  ResultList& resultList();

  // The open help window, or null.
  frm_説明1* helpWindow() const;

  // The controls in the order a screen reader reads them: the top band from the left, the list
  // and its count, the two instruction lines, the detail fields in their focus order (Label3
  // before the field it names), the two buttons.
  std::vector<QWidget*> readingOrder() const;

  // Search-side handlers (frm_main_search.cpp). F_setKEN fills cmbKEN and returns true on
  // failure; F_SERTCH searches for key with the current search state.
  virtual bool F_setKEN();
  virtual void F_SERTCH(const QString& key);
  void BtnSERCH_Click();
  void BtnCITY_Click();
  void cmbKEN_Click();
  void ListView1_ItemClick(const ResultRow& row);
  void Txtclip_Click(int index);
  void Timer1_Timer();
  // Empties Txtclip(0) .. Txtclip(12), in index order.
  void F_ClrClip();
  // Stops the running search, if any (BtnStop, Esc while a search runs).
  void cancelSearch();
  // The bounds of the searches: time limit, how often events run, when stopping is offered.
  void setSearchLimits(const SearchLimits& limits);
  // The clipboard the detail fields copy to: the system's unless another is set (tests).
  void setClipboard(Clipboard& clipboard);
  // The copy marker gClipTag / gClipIdx and which fields show the copied colour.
  const CopyHighlight& copyMarker() const;

  // The copy forms (frm_main_copy.cpp). The context menu of detail field `field` (0..12) or of the
  // list's row at display position `row` (the other one -1): the further strings of the picked
  // row, each copied as a click copies a field, with the same half-second highlight of the field
  // or of the row the menu was opened on. Opens at the screen point at, without waiting.
  void showCopyMenu(int field, int row, const QPoint& at);
  // The copy menu while it is open, otherwise null.
  QMenu* copyMenu() const;

  // Window-side handlers (frm_main.cpp).
  void Form_Activate();
  void BtnEND_Click();
  void Btn説明_Click();
  // The data refresh (frm_main_refresh.cpp). showEdition puts the edition of the database in
  // use into the window's caption ("TELMARO" alone when it is unknown); the load order calls it
  // once the start-up has settled the database, and a refresh again once it has replaced it.
  // followDatabaseFile, called after every search, shows the edition again when the file is no
  // longer the one whose edition the caption shows (replaced or changed outside the program).
  void showEdition();
  void followDatabaseFile();
  // The day the caption measures the data's age by (it says so when the edition is more than
  // three months older): the system's today unless a fixed one is set; an invalid date unsets it.
  void setToday(const QDate& today) { today_ = today; }
  // The refresh command, reached from Label1's context menu (ActRefresh) and the help window.
  DataRefresh* dataRefresh;
  QAction* ActRefresh;

  // The batch window (frm_main_batch.cpp), reached from the search box's context menu and
  // Label1's (ActBatch) and from the help window: opens it, or brings the open one to the front.
  void openBatchWindow();
  QAction* ActBatch;
  // The open batch window, or null.
  BatchWindow* batchWindow() const;
  // The search box's context menu while it is shown (its standard entries, then ActBatch), or null.
  QMenu* searchBoxMenu() const;
  // The file dialogs the batch window asks: Qt's unless others are set (tests).
  void setFileDialogs(FileDialogs& files);
  // The clipboard the detail fields and the batch window copy to.
  Clipboard& clipboard() const;

  // KeyUp of TxtSRCH, for every released key (Enter as 13, whatever the modifiers): Enter with
  // a key made calls F_SERTCH with searchKey(); any other release converts the box text into
  // the search state and LblKN, unless the text is still the one last searched. A failure is
  // shown in an OK box.
  void TxtSRCH_KeyUp(int keyCode);
  // The key the search box stands for: LblKN's text, or the last search's key while the box
  // holds the text it searched (LblKN then shows what that search made of it).
  QString searchKey() const;

  // Controls, named as the window's own parts.
  ShapePanel* Shape1;
  QLabel* Label6;
  QLabel* LblWait;
  QPushButton* BtnStop;  // on LblWait, shown while a long search can be stopped
  QLabel* LblKN;
  QLineEdit* TxtSRCH;
  QPushButton* BtnSERCH;
  QLabel* Label7;
  QGroupBox* Frame1;
  std::array<QRadioButton*, 3> optSR;  // 0 exact, 1 prefix (selected at start), 2 partial
  ShapePanel* Shape2;
  QLabel* Label1;
  ShapePanel* Shape3;
  StackedLabel* Label9;  // four characters standing one above the other
  ShapePanel* Line1;
  QLabel* Label4;
  QComboBox* cmbKEN;
  QLabel* Label5;
  QComboBox* cmbCITY;
  WrapButton* BtnCITY;
  ResultListView* ListView1;
  QLabel* LblCount;  // under the list's right end: how many records it holds
  QLabel* Label8;
  QLabel* Label2;
  std::array<ClipField*, 13> Txtclip;
  QLabel* Label3;
  QPushButton* Btn説明;
  QPushButton* BtnEND;
  QTimer* Timer1;

  // gSrchMode, gSrchKey, gRomaBuf: written by the key release and the search buttons.
  SearchState search;

 protected:
  void changeEvent(QEvent* event) override;
  // Closing the window stops a search that is running, so that the program can end.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTopBand();
  void buildMiddleAndBottom();
  void setTabOrderChain();
  void ListSetup();
  void setUpRefresh();
  void setUpCopyForms();
  void setUpAccessibility();
  // Names the detail fields (accessible names, tooltips) for what they hold for a row of the kind.
  void nameDetailFields(bool businessRow);
  // The steps a copy shares: the clipboard emptied and given text (false, after showing why, when
  // it refuses); the copied colour on detail field index or on the list's row for half a second.
  bool putOnClipboard(const QString& text);
  void showFieldCopied(int index);
  void showRowCopied(int row);
  void setUpBatch();
  void showSearchBoxMenu(const QPoint& at);
  // Builds the address engine of the database in use on a thread of its own, so that the first
  // address search finds it ready (or waits for it); nothing when one is being built already or
  // the window is not shown.
  void warmUpAddressEngine();

  // The search side's state and its adapters (frm_main_search.cpp), made on first use.
  class SearchSide;
  SearchSide& side() const;
  mutable SearchSide* searchSide_ = nullptr;  // a child object: deleted with the window

  MessageBoxes& boxes_;
  const SettingsState& settings_;
  const RomaTable& roma_;
  std::function<bool()> startUp_;
  OpenWindows windows_;
  QPointer<frm_説明1> help_;
  std::optional<ResultRow> picked_;  // the row the detail fields show
  QPointer<QMenu> copyMenu_;
  QPointer<BatchWindow> batch_;
  QPointer<QMenu> searchBoxMenu_;
  std::unique_ptr<AddressIndexCache> engines_;
  std::atomic<bool> warmingUp_{false};
  std::jthread warmUp_;  // declared after engines_: joined before the cache goes
  std::unique_ptr<FileDialogs> systemFiles_;
  FileDialogs* files_ = nullptr;
  std::optional<FileIdentity> shownFile_;  // the file whose edition the caption shows
  // The box's text and the key of the last search, while the text stays so: LblKN may show how
  // that search read the text rather than the key.
  struct Searched {
    QString text, key;
  };
  std::optional<Searched> searched_;
  QDate today_;
};

}  // namespace telmaro
