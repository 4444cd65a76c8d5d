// Writing an answer as a tab-separated line or as a JSON object.
#include "lookup/AnswerLines.h"

#include <array>
#include <charconv>

namespace telmaro::lookup {
namespace {

// C0, DEL and C1: characters that would break a line or a column, or steer a terminal.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendNumber(std::string& out, std::size_t n) {
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
  out.append(digits.data(), end);
}

// What a candidate shows in the note column: its note, or a business office's name.
QStringView noteColumn(const AddressCandidate& c) { return c.business.isEmpty() ? QStringView(c.note) : QStringView(c.business); }

// The names that every candidate of the answer carrying code shares (all candidates when code
// is nullopt); a name on which they differ is left empty.
struct SharedNames {
  QStringView prefecture, city, town, note;
};

SharedNames sharedNames(const AddressAnswer& answer) {
  SharedNames shared;
  bool first = true;
  const auto share = [](QStringView& into, QStringView value) {
    if (into != value) into = QStringView();
  };
  for (const AddressCandidate& c : answer.candidates) {
    if (answer.code && c.code != *answer.code) continue;
    if (first) {
      shared = {c.prefecture, c.city, c.town, noteColumn(c)};
      first = false;
      continue;
    }
    share(shared.prefecture, c.prefecture);
    share(shared.city, c.city);
    share(shared.town, c.town);
    share(shared.note, noteColumn(c));
  }
  return shared;
}

void appendUtf8(std::string& out, QStringView text, QStringEncoder& encoder) {
  if (text.isEmpty()) return;
  const std::size_t old = out.size();
  out.resize(old + std::size_t(encoder.requiredSpace(text.size())));
  char* end = encoder.appendToBuffer(out.data() + old, text);
  out.resize(std::size_t(end - out.data()));
}

}  // namespace

void appendJsonString(std::string& out, QStringView text) {
  thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  out += '"';
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // U+FEFF is escaped as well: a decoder of UTF-8 may take one that begins a string's text
    // for a byte-order mark and drop it (Qt's does).
    if (!isControl(c) && c != u'"' && c != u'\\' && c != u'\uFEFF') continue;
    appendUtf8(out, text.sliced(from, i - from), encoder);
    from = i + 1;
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
      }
    }
  }
  appendUtf8(out, text.sliced(from), encoder);
  out += '"';
}

AnswerLines::AnswerLines(Form form, bool asciiNumbers)
    : form_(form), asciiNumbers_(asciiNumbers), encoder_(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {}

void AnswerLines::append(std::string& out, QStringView input, const AddressAnswer& answer) {
  if (form_ == Form::Json) {
    appendJson(out, input, answer);
  } else {
    appendPlain(out, input, answer);
  }
  out += '\n';
}

void AnswerLines::utf8(std::string& out, QStringView text) { appendUtf8(out, text, encoder_); }

void AnswerLines::plainColumn(std::string& out, QStringView text) {
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isControl(text[i].unicode())) continue;
    utf8(out, text.sliced(from, i - from));
    out += ' ';
    from = i + 1;
  }
  utf8(out, text.sliced(from));
}

void AnswerLines::jsonString(std::string& out, QStringView text) { appendJsonString(out, text); }

void AnswerLines::appendPlain(std::string& out, QStringView input, const AddressAnswer& answer) {
  const SharedNames names = sharedNames(answer);
  plainColumn(out, input);
  out += '\t';
  utf8(out, addressLevelName(answer.level));
  out += '\t';
  if (answer.code) plainColumn(out, *answer.code);
  // Where no candidate shares them, the prefecture and municipality the text was read to name.
  const QStringView prefecture = answer.candidates.empty() ? QStringView(answer.read.prefecture) : names.prefecture;
  const QStringView city = answer.candidates.empty() ? QStringView(answer.read.city) : names.city;
  for (QStringView name : {prefecture, city, names.town, names.note}) {
    out += '\t';
    plainColumn(out, name);
  }
  out += '\t';
  appendNumber(out, answer.candidates.size());
  out += '\t';
  plainColumn(out, answer.reasons.names().join(u','));
  out += '\t';
  plainColumn(out, answer.read.rest);
}

void AnswerLines::appendJson(std::string& out, QStringView input, const AddressAnswer& answer) {
  const auto key = [&](const char* name) {
    out += '"';
    out += name;
    out += "\": ";
  };
  const auto orNull = [&](const std::optional<QString>& text) {
    if (text) {
      jsonString(out, *text);
    } else {
      out += "null";
    }
  };
  out += '{';
  key("input");
  jsonString(out, input);
  out += ", ";
  key("level");
  jsonString(out, addressLevelName(answer.level));
  out += ", ";
  key("code");
  orNull(answer.code);
  out += ", ";
  key("read");
  const AddressReading& read = answer.read;
  out += '{';
  for (const auto& [name, part] : {std::pair{"prefecture", &read.prefecture}, std::pair{"city", &read.city},
                                   std::pair{"town", &read.town}, std::pair{"chome", &read.chome},
                                   std::pair{"rest", &read.rest}}) {
    key(name);
    jsonString(out, *part);
    out += ", ";
  }
  key("code");
  orNull(answer.givenCode);
  out += ", ";
  key("code_disagrees");
  out += answer.givenCodeDisagrees ? "true" : "false";
  out += "}, ";
  key("candidates");
  out += '[';
  bool first = true;
  for (const AddressCandidate& c : answer.candidates) {
    if (!first) out += ", ";
    first = false;
    out += '{';
    for (const auto& [name, value] : {std::pair{"code", &c.code}, std::pair{"prefecture", &c.prefecture},
                                      std::pair{"city", &c.city}, std::pair{"town", &c.town},
                                      std::pair{"note", &c.note}}) {
      key(name);
      jsonString(out, *value);
      out += ", ";
    }
    key("business");
    if (c.business.isEmpty()) {
      out += "null";
    } else {
      jsonString(out, c.business);
    }
    out += '}';
  }
  out += "], ";
  key("reasons");
  out += '[';
  first = true;
  for (AddressReason r : answer.reasons.list()) {
    if (!first) out += ", ";
    first = false;
    jsonString(out, addressReasonName(r));
  }
  out += "], ";
  key("normalized");
  jsonString(out, normalizedAddress(answer, asciiNumbers_));
  out += ", ";
  key("history");
  if (!answer.history) {
    out += "null";
  } else {
    // An old name with the name that replaced it; a retired code with its last address.
    const AddressHistory& h = *answer.history;
    const bool oldName = h.kind == AddressHistory::Kind::OldName;
    out += '{';
    key("kind");
    jsonString(out, oldName ? QStringLiteral("old-name") : QStringLiteral("retired-code"));
    out += ", ";
    key("written");
    jsonString(out, h.written);
    out += ", ";
    key(oldName ? "today" : "last_address");
    jsonString(out, h.today);
    out += ", ";
    key("last_edition");
    jsonString(out, h.lastEdition);
    out += '}';
  }
  out += '}';
}

}  // namespace telmaro::lookup
