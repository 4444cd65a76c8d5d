// The Japanese texts of the answers' reasons.
#include "address/AddressReasonText.h"

namespace telmaro {
namespace {

// 2025-11-26 → 2025年11月
QString editionMonth(const QString& edition) {
  if (edition.size() < 7) return edition;
  return QStringLiteral("%1年%2月").arg(edition.left(4)).arg(edition.mid(5, 2).toInt());
}

QString hyphenated(const QString& code) { return code.size() == 7 ? code.left(3) + u'-' + code.mid(3) : code; }

}  // namespace

QString addressReasonText(AddressReason reason, const AddressAnswer& answer) {
  switch (reason) {
    case AddressReason::TownNotFound:
      return QStringLiteral("町域が見つかりません（この市区町村の「以下に掲載がない場合」の郵便番号です）");
    case AddressReason::NearTown:
      return QStringLiteral("町域が見つかりません（存在しない町）: 近い町域を候補に表示しています");
    case AddressReason::SeveralPlaces:
      return QStringLiteral("複数の地域に当てはまります: 候補を表示しています");
    case AddressReason::CodeDisagrees:
      if (!answer.givenCode) return QStringLiteral("書かれた郵便番号は住所と合いません");
      return QStringLiteral("〒%1 は住所と合いません").arg(hyphenated(*answer.givenCode));
    case AddressReason::ChomeOutsideNotes:
      return QStringLiteral("この町域にない丁目です: 候補を表示しています");
    case AddressReason::BanchiOutsideNotes:
      return QStringLiteral("この町域にない番地です: 候補を表示しています");
    case AddressReason::NumbersNeeded:
      return QStringLiteral("丁目・番地で郵便番号が分かれています: 候補を表示しています");
    case AddressReason::UnreadNote:
      return QStringLiteral("町域の注記を読み切れません: 候補を表示しています");
    case AddressReason::TextAfterAddress:
      return QStringLiteral("住所の後の文字は住所として読んでいません");
    case AddressReason::MunicipalityMissing:
      return QStringLiteral("市区町村名がありません: 都道府県内の町域から探しました");
    case AddressReason::NearMunicipality:
      return QStringLiteral("市区町村名が見つかりません: 近い名前の市区町村を候補に表示しています");
    case AddressReason::TownElsewhere:
      return QStringLiteral("この町域は書かれた市区町村にはなく、別の市区町村にあります: 候補を表示しています");
    case AddressReason::NameMatched:
      return QStringLiteral("名称から事業所の郵便番号に決めました");
    case AddressReason::SeveralOffices:
      return QStringLiteral("この名称の事業所はこの住所に郵便番号が複数あります: 候補を表示しています");
    case AddressReason::OldName:
      if (answer.history && answer.history->kind == AddressHistory::Kind::OldName) {
        return QStringLiteral("旧名称（%1版まで）で読みました: %2 → %3")
            .arg(editionMonth(answer.history->lastEdition), answer.history->written, answer.history->today);
      }
      return QStringLiteral("旧名称で読みました");
    case AddressReason::RetiredCode:
      if (answer.history && answer.history->kind == AddressHistory::Kind::RetiredCode) {
        return QStringLiteral("この郵便番号は%1版まで使われていました").arg(editionMonth(answer.history->lastEdition));
      }
      return QStringLiteral("この郵便番号は今は使われていません");
  }
  return QString();
}

QString addressReasonsLine(const AddressAnswer& answer) {
  QString line;
  for (AddressReason r : answer.reasons.list()) {
    if (!line.isEmpty()) line += u'。';
    line += addressReasonText(r, answer);
  }
  return line;
}

QString addressReasonShortText(AddressReason reason, const AddressAnswer& answer) {
  switch (reason) {
    case AddressReason::TownNotFound: return QStringLiteral("町域なし（以下に掲載がない場合）");
    case AddressReason::NearTown: return QStringLiteral("町域が見つかりません: 候補を表示");
    case AddressReason::SeveralPlaces: return QStringLiteral("複数の地域に当てはまります");
    case AddressReason::CodeDisagrees: return addressReasonText(reason, answer);
    case AddressReason::ChomeOutsideNotes: return QStringLiteral("この町域にない丁目");
    case AddressReason::BanchiOutsideNotes: return QStringLiteral("この町域にない番地");
    case AddressReason::NumbersNeeded: return QStringLiteral("丁目・番地で分かれています");
    case AddressReason::UnreadNote: return QStringLiteral("注記を読み切れません");
    case AddressReason::TextAfterAddress: return QStringLiteral("住所の後の文字は読んでいません");
    case AddressReason::MunicipalityMissing: return QStringLiteral("市区町村名なし");
    case AddressReason::NearMunicipality: return QStringLiteral("市区町村名が見つかりません");
    case AddressReason::TownElsewhere: return QStringLiteral("別の市区町村の町域です");
    case AddressReason::NameMatched: return QStringLiteral("名称で事業所に決めました");
    case AddressReason::SeveralOffices: return QStringLiteral("この名称の事業所は複数あります");
    case AddressReason::OldName:
    case AddressReason::RetiredCode: return addressReasonText(reason, answer);
  }
  return QString();
}

QString addressReasonsShortLine(const AddressAnswer& answer) {
  QString line;
  for (AddressReason r : answer.reasons.list()) {
    if (!line.isEmpty()) line += u'、';
    line += addressReasonShortText(r, answer);
  }
  return line;
}

QString addressReasonsText(AddressReasons reasons) {
  AddressAnswer answer;
  answer.reasons = reasons;
  return addressReasonsLine(answer);
}

}  // namespace telmaro
