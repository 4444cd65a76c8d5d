// Fuzz target: the address engine over arbitrary text (UTF-8, invalid sequences replaced),
// against the whole country built once from the bundled data with the bundled earlier editions'
// history. What follows a first tab is the name given beside the address, as a list's name
// column gives it. Checks the answer's promises besides not crashing: a decided code comes first
// among the candidates, no code without candidates, seven-digit codes, a disagreeing 〒 code
// decides nothing, an old name or a retired code said with its history, and the same answer twice.
#include "address/AddressIndex.h"
#include "mkdb/BuildMdb.h"
#include "db/Database.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const telmaro::AddressIndex& index() {
  static std::shared_ptr<const telmaro::AddressIndex> built = [] {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TELMARO.MDB"));
    telmaro::mkdb::BuildOptions options;
    options.output = path.toStdString();
    options.kenAll = TELMARO_DATA_DIR "/ken_all.zip";
    options.jigyosyo = TELMARO_DATA_DIR "/jigyosyo.zip";
    options.historyDir = TELMARO_DATA_DIR "/history";
    const telmaro::mkdb::BuildResult result = telmaro::mkdb::buildMdb(options);
    if (result.error) {
      std::fprintf(stderr, "%s\n", result.error->c_str());
      std::abort();
    }
    telmaro::Connection conn;
    if (conn.open(path)) std::abort();
    auto index = telmaro::AddressIndex::build(conn);
    if (!index) std::abort();
    return *index;
  }();
  return *built;
}

bool sevenDigits(const QString& code) {
  if (code.size() != 7) return false;
  for (QChar c : code) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

std::string summary(const telmaro::AddressAnswer& a) {
  std::string out = telmaro::addressLevelName(a.level).toStdString() + (a.code ? a.code->toStdString() : "-");
  for (const telmaro::AddressCandidate& c : a.candidates) out += c.code.toStdString();
  return out + a.read.joined().toStdString();
}

}  // namespace

// The country is built before the first input, whose time limit it would otherwise use up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  index();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype tab = input.indexOf(u'\t');
  const QString text = tab < 0 ? input : input.left(tab);
  const QString name = tab < 0 ? QString() : input.mid(tab + 1);
  const telmaro::AddressAnswer a = index().resolve(text, name);
  if (a.level == telmaro::AddressLevel::None && (a.code || !a.candidates.empty())) std::abort();
  if (a.code && (a.candidates.empty() || a.candidates.front().code != *a.code || !sevenDigits(*a.code))) std::abort();
  for (const telmaro::AddressCandidate& c : a.candidates) {
    if (!sevenDigits(c.code) || c.prefecture.isEmpty() || c.city.isEmpty()) std::abort();
  }
  if (a.givenCodeDisagrees && (!a.givenCode || a.code)) std::abort();
  if (a.givenCode && !sevenDigits(*a.givenCode)) std::abort();
  using Reason = telmaro::AddressReason;
  if (a.reasons.has(Reason::OldName) && (!a.history || a.history->kind != telmaro::AddressHistory::Kind::OldName)) {
    std::abort();
  }
  if (a.level == telmaro::AddressLevel::Retired &&
      (!a.history || a.history->kind != telmaro::AddressHistory::Kind::RetiredCode || !sevenDigits(a.history->written))) {
    std::abort();
  }
  if (summary(index().resolve(text, name)) != summary(a)) std::abort();
  return 0;
}
