// The search procedure and the two search buttons.
#include "search/SearchRun.h"

#include "platform/MessageBoxes.h"
#include "romaji/RomaConv.h"
#include "romaji/SearchState.h"
#include "search/Database.h"
#include "search/QueryText.h"
#include "search/RowLoader.h"
#include "startup/SettingsState.h"

namespace telmaro {

SearchRun::SearchRun(SearchView& view, MessageBoxes& boxes, const SettingsState& settings, SearchState& state)
    : view_(view), boxes_(boxes), settings_(settings), state_(state) {}

void SearchRun::F_SERTCH(const QString& key) {
  const QString mode = state_.gSrchMode;
  if (mode != u"CIPYPULL" && view_.searchBoxText().isEmpty()) return;

  const std::uint64_t mine = ++generation_;
  const auto superseded = [&] { return generation_ != mine; };
  const auto windUp = [&] {
    view_.setWaitVisible(false);
    view_.focusResultList();
  };

  view_.clearDetailFields();
  view_.clearRows();

  Connection conn;
  if (DbStatus failed = conn.open(settings_.databasePath())) {
    boxes_.ok(failed->description);
    windUp();
    return;
  }
  const MatchKind kind = matchKindOf(view_.matchOption());
  const QueryText query =
      buildQueryText(mode, key, kind, view_.prefectureIndex(), view_.cityIndex(), view_.cityText());

  view_.setWaitVisible(true);
  view_.processPendingEvents();
  if (superseded()) return;  // a newer search ran meanwhile; the connection closes here

  DbResult<Recordset> rs = conn.execute(query.sql, query.values);
  if (!rs) {
    boxes_.ok(rs.error().description);
    if (!superseded()) windUp();
    return;
  }
  RowLoad load = loadRows(*rs);
  rs->close();
  conn.close();
  if (load.failed) {
    // A failed step or a record set past the limits: no rows at all, never part of them.
    boxes_.ok(load.failed->description);
    if (!superseded()) windUp();
    return;
  }
  view_.addRows(std::move(load.rows));
  if (load.nullRows > 0) {
    // One box for the whole search, however many records were left out.
    boxes_.ok(load.nullMessage());
    if (superseded()) return;  // the box let a newer search run; the list is its own now
  }
  windUp();
}

void SearchRun::BtnSERCH_Click() {
  const QString text = toUpperAscii(view_.searchBoxText());
  if (text.isEmpty()) return;
  // The same test as the conversion pass, so that the button and Enter agree on ZIP and KANA.
  state_.gSrchMode = startsAsPostalCode(text) ? QStringLiteral("ZIP") : QStringLiteral("KANA");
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
