// SHA-256 through Qt's digest.
#include "mkdb/Sha256.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

namespace telmaro::mkdb {

// Hands Qt a non-owning view, so the input is not copied, and turns the raw 32-byte digest into
// hex text.
std::string sha256Hex(std::string_view bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

}  // namespace telmaro::mkdb
