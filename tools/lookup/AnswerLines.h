// telmaro-lookup's answer lines: eight tab-separated columns, or one JSON object, for one
// query and the engine's answer to it, as UTF-8.
#pragma once

#include "address/AddressAnswer.h"

#include <QString>
#include <QStringEncoder>
#include <QStringView>

#include <string>

namespace telmaro::lookup {

// Appends text to out as a JSON string, quotes included, as the Json form writes every text:
// '"', '\' and control characters escaped, the rest as UTF-8.
void appendJsonString(std::string& out, QStringView text);

class AnswerLines {
 public:
  enum class Form { Plain, Json };
  // asciiNumbers: the normalized address's chome and block numbers in ASCII (2丁目8-1), not
  // as Japan Post writes them (２丁目８－１).
  explicit AnswerLines(Form form, bool asciiNumbers = false);

  // Appends the line for answer to input, ended by LF, to out.
  //
  // Plain: input, level, code ("" when none), prefecture, municipality, town, note, the
  // number of candidates, the reasons (their names joined by ",") and what the text has after
  // the parts read (read.rest). The four names are those of the candidates that carry the
  // decided code, or when none is decided of all the candidates, each column holding the value
  // that they all share and "" where they differ (the prefecture and municipality read stand
  // where there are no candidates to share them); the note column holds a business office's
  // name for such a record. Control characters (tab, CR, LF, the rest of C0 and C1, DEL) in a
  // column are written as one U+0020 each.
  //
  // Json: {"input", "level", "code" (null when none), "read" {prefecture, city, town, chome,
  // rest, code (the postal code written in the text, or null), code_disagrees}, "candidates"
  // [{code, prefecture, city, town, note, business (null for a town record)}], "reasons"
  // [names], "normalized" (the address in one standard form, "" when the town was not read)},
  // every character kept: '"', '\' and control characters escaped, the rest as UTF-8.
  void append(std::string& out, QStringView input, const AddressAnswer& answer);

 private:
  void appendPlain(std::string& out, QStringView input, const AddressAnswer& answer);
  void appendJson(std::string& out, QStringView input, const AddressAnswer& answer);
  void utf8(std::string& out, QStringView text);
  void plainColumn(std::string& out, QStringView text);
  void jsonString(std::string& out, QStringView text);

  Form form_;
  bool asciiNumbers_;
  QStringEncoder encoder_;
};

}  // namespace telmaro::lookup
