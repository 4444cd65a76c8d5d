// The window's words for the engine's answers: a retired code typed alone says the code's last
// edition and address (and, when today's records leave it open, that nothing is decided), cut at
// its end; an old name is said with both names and the edition; every other answer keeps its
// reading and the reasons in a few words after it.
#include "ui/WindowFinding.h"

#include "address/AddressAnswer.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using R = AddressReason;
using H = AddressHistory::Kind;

const QString kUndecided = QStringLiteral("今の郵便番号は1つに決まりません: 候補を表示しています");

struct Case {
  const char* name;
  AddressLevel level;
  std::vector<qint64> ids;
  bool decided;
  std::vector<R> reasons;
  std::optional<AddressHistory> history;
  AddressReading read;
  QString reading;  // LblKN
  QString said;     // the list's description, after the count
  Qt::TextElideMode elision;
};

AddressAnswer answerOf(const Case& c) {
  AddressAnswer a;
  a.level = c.level;
  for (qint64 id : c.ids) {
    AddressCandidate candidate;
    candidate.id = id;
    a.candidates.push_back(candidate);
  }
  if (c.decided) a.code = QStringLiteral("0030003");
  for (R r : c.reasons) a.reasons.add(r);
  a.history = c.history;
  a.read = c.read;
  return a;
}

TEST(WindowFinding, EachAnswerIsSaidInTheWindowsWords) {
  const AddressHistory retired{H::RetiredCode, "0038577", "北海道札幌市白石区東札幌三条６丁目１－２０　ユアサ商事　株式会社",
                               "2025-11-26"};
  const QString retiredSaid =
      QStringLiteral("この郵便番号は2025年11月版まで使われていました: 北海道札幌市白石区東札幌三条６丁目１－２０　ユアサ商事　株式会社");
  const AddressHistory renamed{H::OldName, "浜松市中区", "浜松市中央区", "2023-10-23"};
  const QString renamedSaid = QStringLiteral("旧名称（2023年10月版まで）で読みました: 浜松市中区 → 浜松市中央区");
  const AddressReading hamamatsu{"静岡県", "浜松市中区→浜松市中央区", "元城町", "", "103-2"};
  const AddressReading chome{"北海道", "札幌市中央区", "大通西", "２５丁目", ""};
  const Case cases[] = {
      {"a retired code, today's code decided", AddressLevel::Retired, {410}, true, {R::RetiredCode}, retired, {},
       retiredSaid, retiredSaid, Qt::ElideRight},
      {"a retired code, today's records several", AddressLevel::Retired, {9186, 9212}, false, {R::RetiredCode}, retired,
       {}, retiredSaid + u'　' + kUndecided, retiredSaid + u'。' + kUndecided, Qt::ElideRight},
      {"a retired code, no record today", AddressLevel::Retired, {}, false, {R::RetiredCode}, retired, {}, retiredSaid,
       retiredSaid, Qt::ElideRight},
      {"a retired code with another reason", AddressLevel::Retired, {1, 2}, false, {R::SeveralPlaces, R::RetiredCode},
       retired, {}, retiredSaid + u"　複数の地域に当てはまります　"_qs + kUndecided,
       retiredSaid + u"。複数の地域に当てはまります: 候補を表示しています。"_qs + kUndecided, Qt::ElideRight},
      {"an old name", AddressLevel::Town, {64004}, true, {R::OldName}, renamed, hamamatsu, renamedSaid, renamedSaid,
       Qt::ElideMiddle},
      {"an old name that fits several places", AddressLevel::Town, {5, 4}, false, {R::SeveralPlaces, R::OldName},
       renamed, hamamatsu, u"複数の地域に当てはまります、"_qs + renamedSaid,
       u"複数の地域に当てはまります: 候補を表示しています。"_qs + renamedSaid, Qt::ElideMiddle},
      // a retired code written with an address is read as the address: its reading first
      {"a retired code with its address", AddressLevel::Town, {2}, true, {R::RetiredCode}, retired,
       {"兵庫県", "丹波篠山市", "北新町", "", ""}, u"兵庫県 丹波篠山市 北新町　この郵便番号は2025年11月版まで使われていました"_qs,
       u"この郵便番号は2025年11月版まで使われていました"_qs, Qt::ElideMiddle},
      {"a chome", AddressLevel::Chome, {7}, true, {}, std::nullopt, chome, u"北海道 札幌市中央区 大通西 ２５丁目"_qs, "",
       Qt::ElideMiddle},
      {"a town, nothing more", AddressLevel::Town, {8}, true, {}, std::nullopt, {"東京都", "新宿区", "西新宿", "", ""}, "",
       "", Qt::ElideMiddle},
      {"a town the data lacks", AddressLevel::City, {9}, true, {R::TownNotFound}, std::nullopt,
       {"東京都", "新宿区", "", "", "ほげ1"}, u"東京都 新宿区 ほげ1　町域なし（以下に掲載がない場合）"_qs,
       u"町域が見つかりません（この市区町村の「以下に掲載がない場合」の郵便番号です）"_qs, Qt::ElideMiddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowFinding shown = windowFindingOf(answerOf(c));
    EXPECT_EQ(shown.finding.ids, c.ids);
    EXPECT_EQ(shown.finding.decided, c.decided);
    EXPECT_EQ(shown.finding.reading.toStdString(), c.reading.toStdString());
    EXPECT_EQ(shown.finding.reasons.toStdString(), c.said.toStdString());
    EXPECT_EQ(shown.readingElision, c.elision);
  }
}

}  // namespace
}  // namespace telmaro
