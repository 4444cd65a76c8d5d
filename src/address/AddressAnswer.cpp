// The names of the answer's levels and the reading joined for display.
#include "address/AddressAnswer.h"

namespace telmaro {

QString addressLevelName(AddressLevel level) {
  switch (level) {
    case AddressLevel::Code: return QStringLiteral("code");
    case AddressLevel::Retired: return QStringLiteral("retired");
    case AddressLevel::Business: return QStringLiteral("business");
    case AddressLevel::Building: return QStringLiteral("building");
    case AddressLevel::Chome: return QStringLiteral("chome");
    case AddressLevel::Banchi: return QStringLiteral("banchi");
    case AddressLevel::Town: return QStringLiteral("town");
    case AddressLevel::City: return QStringLiteral("city");
    case AddressLevel::Prefecture: return QStringLiteral("prefecture");
    case AddressLevel::None: break;
  }
  return QStringLiteral("none");
}

QString addressReasonName(AddressReason reason) {
  switch (reason) {
    case AddressReason::TownNotFound: return QStringLiteral("town-not-found");
    case AddressReason::NearTown: return QStringLiteral("near-town");
    case AddressReason::SeveralPlaces: return QStringLiteral("several-places");
    case AddressReason::CodeDisagrees: return QStringLiteral("code-disagrees");
    case AddressReason::ChomeOutsideNotes: return QStringLiteral("chome-outside-notes");
    case AddressReason::BanchiOutsideNotes: return QStringLiteral("banchi-outside-notes");
    case AddressReason::NumbersNeeded: return QStringLiteral("numbers-needed");
    case AddressReason::UnreadNote: return QStringLiteral("unread-note");
    case AddressReason::TextAfterAddress: return QStringLiteral("text-after-address");
    case AddressReason::MunicipalityMissing: return QStringLiteral("municipality-missing");
    case AddressReason::NearMunicipality: return QStringLiteral("near-municipality");
    case AddressReason::TownElsewhere: return QStringLiteral("town-elsewhere");
    case AddressReason::NameMatched: return QStringLiteral("name-matched");
    case AddressReason::SeveralOffices: return QStringLiteral("several-offices");
    case AddressReason::OldName: return QStringLiteral("old-name");
    case AddressReason::RetiredCode: return QStringLiteral("retired-code");
  }
  return QString();
}

std::vector<AddressReason> AddressReasons::list() const {
  std::vector<AddressReason> out;
  for (int r = 0; r < kAddressReasonCount; ++r) {
    if (bits_ & (1u << unsigned(r))) out.push_back(AddressReason(r));
  }
  return out;
}

QStringList AddressReasons::names() const {
  QStringList out;
  for (AddressReason r : list()) out << addressReasonName(r);
  return out;
}

QString normalizedAddress(const AddressAnswer& answer, bool ascii) {
  QString out = answer.normalized;
  if (!ascii) return out;
  const auto [from, to] = answer.normalizedNumbers;
  for (qsizetype i = from; i < to && i < out.size(); ++i) {
    const char16_t c = out[i].unicode();
    if (c >= u'０' && c <= u'９') out[i] = QChar(char16_t(c - u'０' + u'0'));
    if (c == u'－') out[i] = u'-';
  }
  return out;
}

QString AddressReading::joined() const {
  QString text;
  for (const QString* part : {&prefecture, &city, &town, &chome, &rest}) {
    if (part->isEmpty()) continue;
    if (!text.isEmpty()) text += u' ';
    text += *part;
  }
  return text;
}

}  // namespace telmaro
