// The search query on ZIPDATA as a pure function of the search inputs: mode tag, key, match kind,
// prefecture index, city index and city text.
//
// The key and the city text never become part of the SQL text: each value stands in the text as a
// "?" placeholder and travels in the bound list, in placeholder order. The only numbers written
// into the text are the municipality-code bounds worked out from the prefecture index.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace telmaro {

struct KanjiAddress;

// The match kind of the option group optSR: 0 exact, 1 prefix, 2 partial.
enum class MatchKind { Exact, Prefix, Partial };

// The kind for the selected option index: 0 exact, 1 prefix; any other index (2, or -1 when no
// option is selected) partial.
MatchKind matchKindOf(int optionIndex);

// The city list's placeholder entry (index 0); as a city-search key it lists the whole prefecture.
inline const QString kCityPlaceholder = QStringLiteral("市町村を選択してください");

struct QueryText {
  QString sql;          // the SQL text, with one "?" per bound value
  QStringList values;   // the bound values, in the order of the placeholders
};

// The query for one search.
//   mode        "ZIP", "KANA", "CIPYPULL" or anything else (then no field is tested)
//   key         the search key: postal-code digits, half-width kana, or a municipality name
//   prefIndex   selected index of cmbKEN: 0 "全県", k >= 1 the k-th prefecture, -1 none
//   cityIndex   selected index of cmbCITY: 0 the placeholder, >= 1 a city, -1 none
//   cityText    the text cmbCITY shows; bound only when a city restricts a non-city search
// Never fails. With no field part and no restriction the text is not a valid query; executing it
// fails like any other engine refusal.
QueryText buildQueryText(QStringView mode, const QString& key, MatchKind kind, int prefIndex, int cityIndex,
                         const QString& cityText);

// The query for a kanji key (mode "KANA", a key for which isKanjiKey holds), read as address.
// The town-area name in kanji is tested with the match kind, always as a "like" pattern (the
// exact kind's without "%"; the key holds no wildcard of its own), for each reading of the key:
//   the whole key as the town-area name;
//   with a prefecture read: that prefecture, and the rest of the key as the town-area name
//   (no town test when nothing follows);
//   with a municipality read: the prefecture (when read), that municipality, and the rest as
//   the town-area name (no town test when nothing follows).
// The readings are joined with "or"; the prefecture and city restrictions follow as for "KANA".
// Every name is bound. Never fails.
QueryText buildKanjiQueryText(const KanjiAddress& address, MatchKind kind, int prefIndex, int cityIndex,
                              const QString& cityText);

// The ids as the text the two queries below take: a JSON array, "[12,5,9]".
QString idListText(const std::vector<qint64>& ids);

// The records whose ids idList names (idListText), in its order, with the prefecture and city
// restrictions as for "KANA". The list is one bound value, so any number of ids makes one
// statement of fixed size.
QueryText buildRecordListQueryText(const QString& idList, int prefIndex, int cityIndex, const QString& cityText);

// query without the records idList names: its own rows that idList does not hold.
QueryText withoutRecords(const QueryText& query, const QString& idList);

}  // namespace telmaro
