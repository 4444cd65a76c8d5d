// The main window's search-side handlers: the prefecture and city lists, the searches, the
// detail fields and their copy. The logic lives in src/search; here it meets the widgets.
#include "ui/frm_main.h"

#include "address/AddressIndex.h"
#include "address/AddressIndexCache.h"
#include "input/BoxKeyRelease.h"
#include "platform/MessageBoxes.h"
#include "search/AddressLookup.h"
#include "db/DbError.h"
#include "search/DetailFields.h"
#include "search/PickLists.h"
#include "search/SearchRun.h"
#include "startup/SettingsState.h"
#include "ui/ClipField.h"
#include "ui/ElidedLabel.h"
#include "ui/QtClipboard.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/Twips.h"
#include "ui/WindowFinding.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <exception>

namespace telmaro {
namespace {

const QColor kCopiedColour(0xFF, 0xFF, 0x00);
const QColor kRestColour(0x00, 0x00, 0x00);

void setTextColour(ClipField* field, const QColor& colour) {
  QPalette colours = field->palette();
  colours.setColor(QPalette::Text, colour);
  field->setPalette(colours);
}

// The selected index of a drop-down list: -1 once the text typed into it no longer is the
// selected entry's, as when nothing is selected.
int selectedIndex(const QComboBox* box) {
  const int index = box->currentIndex();
  if (index >= 0 && box->itemText(index) != box->currentText()) return -1;
  return index;
}

// A combo box as a pick list.
class ComboPickList : public PickList {
 public:
  explicit ComboPickList(QComboBox* box) : box_(box) {}
  void clear() override {
    box_->clear();
    box_->setEditText(QString());
  }
  void add(const QString& text) override { box_->addItem(text); }
  void setText(const QString& text) override {
    // Setting the text of an entry selects that entry.
    const int index = box_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
      box_->setCurrentIndex(index);
    } else {
      box_->setEditText(text);
    }
    // Show the beginning of a text longer than the box.
    if (QLineEdit* edit = box_->lineEdit()) edit->setCursorPosition(0);
  }
  void setFocus() override { box_->setFocus(Qt::OtherFocusReason); }

 private:
  QComboBox* box_;
};

}  // namespace

// The window as the search sees it, the two pick lists, the search run, the address engine of
// the database in use and the copy state.
class frm_main::SearchSide : public QObject, public SearchView, public AddressLookup {
  frm_main& w_;

 public:
  explicit SearchSide(frm_main& window)
      : QObject(&window),
        w_(window),
        prefList(window.cmbKEN),
        cityList(window.cmbCITY),
        run(*this, window.boxes_, window.settings_, window.search) {
    // Esc stops a running search wherever the focus is.
    qApp->installEventFilter(this);
    run.setAddressLookup(this);
  }

  // The engine of the database at path, built once and kept while the file stays as it was; a
  // search that comes while it is being built waits for it.
  std::optional<AddressFinding> find(const QString& path, const QString& key) override {
    DbResult<std::shared_ptr<const AddressIndex>> index = w_.engines_->get(path);
    if (!index) return std::nullopt;
    WindowFinding shown = windowFindingOf((*index)->resolve(key));
    readingElision_ = {shown.finding.reading, shown.readingElision};
    return std::move(shown.finding);
  }

  QString searchBoxText() const override { return w_.TxtSRCH->text(); }
  QString kanaLabelText() const override { return w_.searchKey(); }
  void clearDetailFields() override { w_.F_ClrClip(); }
  void setWaitVisible(bool visible) override { w_.LblWait->setVisible(visible); }
  // The label grows downwards to hold the stop button beneath its text.
  void setCancelOffered(bool offered) override {
    QLabel* wait = w_.LblWait;
    wait->resize(wait->width(), px(offered ? kOfferedHeight : kWaitHeight));
    wait->setAlignment(offered ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter);
    w_.BtnStop->setGeometry((wait->width() - px(1500)) / 2, px(kWaitHeight), px(1500), px(360));
    w_.BtnStop->setVisible(offered);
    if (offered) wait->raise();
  }
  // Esc belongs to the search while its wait label is up; to a box or a drop-down list open over
  // the window, and to everything once the label is down (the boxes after a search), it stays
  // theirs.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        run.isRunning() && w_.LblWait->isVisible() && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget()) {
      run.cancel();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
  void processPendingEvents() override { QApplication::processEvents(); }
  void focusResultList() override { w_.ListView1->setFocus(Qt::OtherFocusReason); }
  int matchOption() const override {
    for (int i = 0; i < 3; ++i) {
      if (w_.optSR[std::size_t(i)]->isChecked()) return i;
    }
    return -1;
  }
  int prefectureIndex() const override { return selectedIndex(w_.cmbKEN); }
  int cityIndex() const override { return selectedIndex(w_.cmbCITY); }
  QString cityText() const override { return w_.cmbCITY->currentText(); }
  void clearCityList() override { cityList.clear(); }
  // The reading of the last answer found is shortened as that answer's finding asks.
  void showReading(const QString& reading) override {
    const Qt::TextElideMode elision = reading == readingElision_.first ? readingElision_.second : Qt::ElideMiddle;
    static_cast<ElidedLabel*>(w_.LblKN)->setText(reading, elision);
  }
  void showReasons(const QString& reasons) override { w_.ListView1->setReasons(reasons); }
  void pickFirstRow() override {
    const int position = w_.ListView1->rows().positionOf(0);
    if (position >= 0) w_.ListView1->pickRow(position);
  }
  void clearRows() override { w_.resultList().clearRows(); }
  void addRows(ResultRows rows) override { w_.resultList().addRows(std::move(rows)); }

  // Runs one of the search entry points under the handlers' error trap. A failure that escapes
  // the search (memory exhausted by a huge result, say) is shown and leaves the window usable.
  // As after any search, the focus goes to the list before the box, so that the key that closes
  // the box is not taken by the search box.
  enum class After { Search, PickList };
  template <class Step>
  void guarded(Step step, After after = After::Search) {
    try {
      step();
    } catch (const DbError& error) {
      failed(error.description, after);
    } catch (const std::exception& error) {
      failed(QString::fromLocal8Bit(error.what()), after);
    }
  }
  void failed(const QString& text, After after) {
    setCancelOffered(false);
    w_.LblWait->hide();
    if (after == After::Search) focusResultList();
    w_.boxes_.ok(text);
  }

  static constexpr int kWaitHeight = 375;     // twips, LblWait as laid out
  static constexpr int kOfferedHeight = 795;  // with the stop button beneath the text

  // The search box keeps one undo step for every edit, for as long as it lives: a box typed
  // into all day would hold every keystroke since the start. A search ends the edits that can
  // be undone; the text and the cursor stay as they are (the selection went with the focus).
  void endSearchBoxEdits() {
    QLineEdit* box = w_.TxtSRCH;
    if (!box->isUndoAvailable() && !box->isRedoAvailable()) return;
    const int cursor = box->cursorPosition();
    const QSignalBlocker quiet(box);
    box->setText(box->text());  // setting the text drops the undo steps
    box->setCursorPosition(cursor);
  }

  std::pair<QString, Qt::TextElideMode> readingElision_{QString(), Qt::ElideMiddle};  // of the last find
  ComboPickList prefList;
  ComboPickList cityList;
  SearchRun run;
  CopyHighlight highlight;
  QtClipboard systemClipboard;
  Clipboard* clipboard = &systemClipboard;
};

frm_main::SearchSide& frm_main::side() const {
  if (!searchSide_) searchSide_ = new SearchSide(const_cast<frm_main&>(*this));
  return *searchSide_;
}

bool frm_main::F_setKEN() {
  return telmaro::F_setKEN(side().prefList, settings_.databasePath(), boxes_);
}

void frm_main::F_SERTCH(const QString& key) {
  side().guarded([&] { side().run.F_SERTCH(key); });
  side().endSearchBoxEdits();
  searched_ = Searched{TxtSRCH->text(), key};
  followDatabaseFile();
}

void frm_main::BtnSERCH_Click() {
  // The button searches for the label's text; a final N is committed first, as Enter does.
  if (!TxtSRCH->text().isEmpty()) {
    if (std::optional<QString> committed = commitPendingN(LblKN->text(), search)) LblKN->setText(*committed);
  }
  const QString key = searchKey();
  side().guarded([&] { side().run.BtnSERCH_Click(); });
  side().endSearchBoxEdits();
  if (!TxtSRCH->text().isEmpty()) searched_ = Searched{TxtSRCH->text(), key};
  followDatabaseFile();
}

void frm_main::BtnCITY_Click() {
  side().guarded([&] { side().run.BtnCITY_Click(); });
  side().endSearchBoxEdits();
  followDatabaseFile();
}

void frm_main::cmbKEN_Click() {
  side().guarded([&] { telmaro::cmbKEN_Click(cmbKEN->currentIndex(), side().cityList, settings_.databasePath(), boxes_); },
                 SearchSide::After::PickList);
}

void frm_main::ListView1_ItemClick(const ResultRow& row) {
  const auto fields = detailFieldsOf(row);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    Txtclip[i]->setText(fields[i]);
    Txtclip[i]->setCursorPosition(0);  // a long text shows its beginning
  }
  picked_ = row;
  nameDetailFields(isBusinessRow(row));
}

void frm_main::F_ClrClip() {
  for (ClipField* field : Txtclip) field->setText(QString());
  picked_.reset();
}

void frm_main::Txtclip_Click(int index) {
  if (index < 0 || index >= int(Txtclip.size())) return;
  if (putOnClipboard(Txtclip[std::size_t(index)]->text())) showFieldCopied(index);
}

bool frm_main::putOnClipboard(const QString& text) {
  SearchSide& s = side();
  // Each failing step is shown and skips the steps after it.
  if (std::optional<QString> failed = s.clipboard->clear()) {
    boxes_.ok(*failed);
    return false;
  }
  if (std::optional<QString> failed = s.clipboard->setText(clipboardText(text))) {
    boxes_.ok(*failed);
    return false;
  }
  return true;
}

void frm_main::showFieldCopied(int index) {
  setTextColour(Txtclip[std::size_t(index)], kCopiedColour);
  Timer1->start(CopyHighlight::kIntervalMs);  // a copy while the half second runs restarts it
  side().highlight.copied(index);
}

void frm_main::showRowCopied(int row) {
  ListView1->rows().setFlashedRow(row, kCopiedColour);
  Timer1->start(CopyHighlight::kIntervalMs);
}

void frm_main::Timer1_Timer() {
  Timer1->stop();  // one tick per copy
  ListView1->rows().setFlashedRow(-1);
  SearchSide& s = side();
  const bool marked = s.highlight.gClipTag() == u"Txtclip";
  // Every field copied since the last tick returns to rest, not only the last one.
  for (int i : s.highlight.tick()) setTextColour(Txtclip[std::size_t(i)], kRestColour);
  if (marked && s.highlight.gClipIdx() >= 0 && s.highlight.gClipIdx() < int(Txtclip.size())) {
    setTextColour(Txtclip[std::size_t(s.highlight.gClipIdx())], kRestColour);
  }
}

void frm_main::warmUpAddressEngine() {
  // A window that is not shown (a test's) builds the engine at its first address search only.
  if (!engines_ || !isVisible() || warmingUp_.exchange(true)) return;
  if (warmUp_.joinable()) warmUp_.join();  // the last one has ended: warmingUp_ was false
  warmUp_ = std::jthread([this, path = settings_.databasePath()] {
    engines_->get(path);  // a failure is the search's to report, when it asks for the engine
    warmingUp_ = false;
  });
}

void frm_main::cancelSearch() { side().run.cancel(); }

void frm_main::setSearchLimits(const SearchLimits& limits) { side().run.setLimits(limits); }

void frm_main::setClipboard(Clipboard& clipboard) { side().clipboard = &clipboard; }

Clipboard& frm_main::clipboard() const { return *side().clipboard; }

const CopyHighlight& frm_main::copyMarker() const { return side().highlight; }

}  // namespace telmaro
