// The search procedure and the two search buttons.
#include "search/SearchRun.h"

#include "input/SearchInput.h"
#include "platform/MessageBoxes.h"
#include "romaji/SearchState.h"
#include "search/AddressLookup.h"
#include "db/Database.h"
#include "search/KanjiAddress.h"
#include "search/QueryText.h"
#include "search/RowLoader.h"
#include "db/Schema.h"
#include "romaji/NumericText.h"
#include "startup/SettingsState.h"

namespace telmaro {

SearchRun::SearchRun(SearchView& view, MessageBoxes& boxes, const SettingsState& settings, SearchState& state)
    : view_(view), boxes_(boxes), settings_(settings), state_(state) {}

void SearchRun::F_SERTCH(const QString& key) {
  const QString mode = state_.gSrchMode;
  if (mode != u"CIPYPULL" && view_.searchBoxText().isEmpty()) return;

  const std::uint64_t mine = ++generation_;
  ++running_;
  struct Running {
    int& count;
    ~Running() { --count; }
  } running{running_};
  const auto superseded = [&] { return generation_ != mine; };
  const auto cancelled = [&] { return cancelled_ == mine; };
  const auto windUp = [&] {
    view_.setCancelOffered(false);
    view_.setWaitVisible(false);
    view_.focusResultList();
  };
  // The focus moves before the box, so that the box closes onto the list.
  const auto fail = [&](const QString& text) {
    windUp();
    boxes_.ok(text);
  };
  // A statement stopped by its bounds: silent when the user asked for it.
  const auto stopped = [&](int number, const QString& description) {
    if (number == kErrCancelled) {
      windUp();
    } else if (number == kErrTimeLimit) {
      fail(kSearchTimeLimitText.arg(double(limits_.timeLimit.count()) / 1000.0));
    } else if (number == kErrWorkLimit) {
      fail(kSearchWorkLimitText);
    } else {
      fail(description);
    }
  };

  view_.clearDetailFields();
  view_.clearRows();

  Connection conn;
  if (DbStatus failed = conn.open(settings_.databasePath())) {
    fail(failed->description);
    return;
  }
  if (DbStatus refused = conn.requireOrdinaryTable(schema::kZipTable)) {
    fail(refused->description);
    return;
  }
  const MatchKind kind = matchKindOf(view_.matchOption());
  const bool kanji = mode == u"KANA" && isKanjiKey(key);
  QueryText query =
      kanji ? buildKanjiQueryText(readKanjiAddress(conn, key), kind, view_.prefectureIndex(), view_.cityIndex(),
                                  view_.cityText())
            : buildQueryText(mode, key, kind, view_.prefectureIndex(), view_.cityIndex(), view_.cityText());
  // A kanji key is read as an address too: the records the address engine offers come first,
  // best first, then those of the name search that it did not offer.
  std::optional<AddressFinding> finding;
  if (kanji && address_) {
    // The engine reads the box's own text, blanks included (2-8-1 3階 keeps its floor apart);
    // the key, when the box holds no kanji (LblKN shows a reading of its own).
    const QString box = view_.searchBoxText();
    finding = address_->find(settings_.databasePath(), isKanjiKey(box) ? box : key);
  }
  std::optional<QueryText> offeredQuery;
  if (finding && !finding->ids.empty()) {
    const QString ids = idListText(finding->ids);
    offeredQuery = buildRecordListQueryText(ids, view_.prefectureIndex(), view_.cityIndex(), view_.cityText());
    query = withoutRecords(query, ids);
  }

  view_.setWaitVisible(true);
  view_.processPendingEvents();
  if (superseded()) return;  // a newer search ran meanwhile; the connection closes here
  if (cancelled()) {
    windUp();
    return;
  }

  // From here on the window's events run now and then while the engine works, so that Esc, the
  // label's button or a newer search can stop it.
  const auto began = std::chrono::steady_clock::now();
  bool offered = false;
  Connection::Bounds bounds;
  bounds.timeLimit = limits_.timeLimit;
  bounds.pollInterval = limits_.pollInterval;
  bounds.poll = [&] {
    if (!offered && std::chrono::steady_clock::now() - began >= limits_.offerCancelAfter) {
      view_.setCancelOffered(true);
      offered = true;
    }
    view_.processPendingEvents();
    return superseded() || cancelled();
  };
  conn.setBounds(std::move(bounds));

  // Each query's rows, or the failure that leaves the list empty.
  const auto run = [&](const QueryText& q) -> std::optional<RowLoad> {
    DbResult<Recordset> rs = conn.execute(q.sql, q.values);
    if (!rs) {
      if (!superseded()) stopped(rs.error().number, rs.error().description);
      return std::nullopt;
    }
    RowLoad load = loadRows(*rs);
    rs->close();
    if (superseded()) return std::nullopt;  // a newer search ran while this one let events run
    if (load.failed) {
      // A failed step, a stop by the bounds or a record set past the limits: no rows at all,
      // never a part of them.
      stopped(load.failed->number, load.failed->description);
      return std::nullopt;
    }
    return load;
  };
  std::optional<RowLoad> offeredLoad;
  if (offeredQuery) {
    offeredLoad = run(*offeredQuery);
    if (!offeredLoad) return;
  }
  std::optional<RowLoad> load = run(query);
  if (!load) return;
  // A whole code the search found nothing for may be one an earlier edition had: the engine then
  // offers today's records for the address it last stood for, and says so. A code with records
  // is never asked about, nor one whose records were only left out for a Null (their box says
  // why); one the pick lists left out is, and the same lists leave out the engine's records.
  const bool wholeCode = mode == u"ZIP" && key.size() == 7 && isNumericText(key);
  if (wholeCode && address_ && load->rows.empty() && load->nullRows == 0) {
    finding = address_->find(settings_.databasePath(), key);
    if (superseded()) return;
    if (finding && !finding->ids.empty()) {
      offeredLoad = run(buildRecordListQueryText(idListText(finding->ids), view_.prefectureIndex(), view_.cityIndex(),
                                                 view_.cityText()));
      if (!offeredLoad) return;
    }
  }
  conn.close();
  bool pickOffered = false;
  if (offeredLoad) {
    // The decided record first in the list's load order, unless a pick list left it out.
    pickOffered = finding->decided && !offeredLoad->rows.empty() &&
                  offeredLoad->rows.text(0, 0).trimmed().toLongLong() == finding->ids.front();
    load->nullRows += offeredLoad->nullRows;
    for (const QString& field : offeredLoad->nullFields) {
      if (!load->nullFields.contains(field)) load->nullFields.append(field);
    }
    if (!offeredLoad->rows.empty()) view_.addRows(std::move(offeredLoad->rows));
  }
  // A whole postal code with one record is as decided as an address with one answer.
  if (mode == u"ZIP" && key.size() > 6 && !offeredLoad && load->rows.size() == 1) pickOffered = true;
  view_.addRows(std::move(load->rows));
  windUp();
  if (finding && !finding->reading.isEmpty()) view_.showReading(finding->reading);
  view_.showReasons(finding ? finding->reasons : QString());
  if (pickOffered) view_.pickFirstRow();
  if (load->nullRows > 0) {
    // One box for the whole search, however many records were left out.
    boxes_.ok(load->nullMessage());
  }
}

void SearchRun::setAddressLookup(AddressLookup* lookup) { address_ = lookup; }

void SearchRun::cancel() {
  if (running_ > 0) cancelled_ = generation_;
}

void SearchRun::BtnSERCH_Click() {
  const QString text = view_.searchBoxText();
  if (text.isEmpty()) return;
  // The same reading as the conversion pass, so that the button and Enter agree on ZIP and KANA.
  state_.gSrchMode = searchButtonMode(text);
  F_SERTCH(view_.kanaLabelText());
}

void SearchRun::BtnCITY_Click() {
  state_.gSrchMode = QStringLiteral("CIPYPULL");
  if (view_.cityIndex() == 0) {
    view_.clearCityList();
    return;
  }
  const QString city = view_.cityText();
  if (city.isEmpty() && !boxes_.yesNo(kAllPrefectureQuestion, kQuestionCaption)) return;
  F_SERTCH(city);
}

}  // namespace telmaro
