// The prefecture and city pick lists: their queries and how they are filled.
#pragma once

#include <QString>

namespace telmaro {

class MessageBoxes;

// A drop-down pick list as the fill logic sees it. The window's combo boxes implement it.
class PickList {
 public:
  virtual ~PickList() = default;
  // Removes every entry; the list's text becomes empty.
  virtual void clear() = 0;
  // Appends one entry at the end.
  virtual void add(const QString& text) = 0;
  // Sets the text the list shows.
  virtual void setText(const QString& text) = 0;
  // Gives the list the keyboard focus.
  virtual void setFocus() = 0;
};

// The first entry of the prefecture list.
inline const QString kAllPrefectures = QStringLiteral("全県");

// The city list of prefecture k: one row per municipality code and name in codes k * 1000 up to
// (k + 1) * 1000 (excluded), ordered by code, then name. Only numbers worked out from k enter the
// text.
QString cityListQuery(int k);

// F_setKEN: empties prefList, adds "全県" (also its text), then the 県名 of every row of 県TBL by
// 県CD. A row whose 県名 is Null keeps its place as an empty entry, so that every later entry
// keeps its codes; one box then names the rows. Any other failure is shown through boxes.ok and
// stops the fill, keeping the entries added so far. Returns false on success, true after a
// failure or a Null name. The focus is not moved.
bool F_setKEN(PickList& prefList, const QString& databasePath, MessageBoxes& boxes);

// F_setCITY(k): empties cityList, adds the placeholder "市町村を選択してください" (also its text),
// then the municipality names of prefecture k; on success the focus goes to cityList. Failures
// as for F_setKEN, and the focus is then not moved.
bool F_setCITY(PickList& cityList, int k, const QString& databasePath, MessageBoxes& boxes);

// The Click of cmbKEN with the picked index: index 0 ("全県") empties the city list, any other
// index fills it with F_setCITY.
void cmbKEN_Click(int index, PickList& cityList, const QString& databasePath, MessageBoxes& boxes);

}  // namespace telmaro
