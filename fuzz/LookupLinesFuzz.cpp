// Fuzz target: telmaro-lookup's input lines and answer lines over arbitrary bytes. The first
// byte sets how many bytes each read delivers; the rest is the input. Checks besides not
// crashing: one query per line (ended by LF, CR LF or a lone CR), each within the length limit,
// and each answer line whole: ten columns in the plain form, JSON that gives the query back
// exactly.
#include "lookup/AnswerLines.h"
#include "lookup/QueryLines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

qsizetype codePoints(const QString& text) {
  qsizetype n = 0;
  for (QChar c : text) n += c.isLowSurrogate() ? 0 : 1;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmaro;
  using namespace telmaro::lookup;
  if (size == 0) return 0;
  const std::size_t piece = std::max<std::size_t>(1, data[0]);
  const char* input = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  std::size_t at = 0;
  QueryLines lines(
      [&](char* buffer, std::size_t room) -> long {
        const std::size_t n = std::min({room, piece, length - at});
        std::memcpy(buffer, input + at, n);
        at += n;
        return long(n);
      },
      16);

  // Line ends: LF, CR LF and a lone CR, one each.
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (input[i] == '\n' || (input[i] == '\r' && (i + 1 == length || input[i + 1] != '\n'))) ++breaks;
  }
  const bool ended = length > 0 && (input[length - 1] == '\n' || input[length - 1] == '\r');
  const std::size_t expected = breaks + (length > 0 && !ended ? 1 : 0);
  AnswerLines plain(AnswerLines::Form::Plain), json(AnswerLines::Form::Json);
  std::size_t queries = 0;
  while (const auto query = lines.next()) {
    ++queries;
    if (codePoints(query->text) > kMaxQueryChars) std::abort();
    AddressAnswer answer;
    answer.level = AddressLevel::Town;
    AddressCandidate candidate;
    candidate.town = query->text;
    answer.candidates = {candidate, candidate};
    answer.read.rest = query->text;

    std::string out;
    plain.append(out, query->text, answer);
    if (out.find('\n') != out.size() - 1 || std::count(out.begin(), out.end(), '\t') != 9) std::abort();
    out.clear();
    json.append(out, query->text, answer);
    if (out.find('\n') != out.size() - 1) std::abort();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    if (error.error != QJsonParseError::NoError || o["input"].toString() != query->text ||
        o["candidates"].toArray()[1].toObject()["town"].toString() != query->text)
      std::abort();
  }
  if (queries != expected || lines.readError() != 0) std::abort();
  return 0;
}
