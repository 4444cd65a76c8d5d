// The address engine over the whole country, built once for a test program from the bundled
// data, and the helpers its tables of cases share: a case's text, level, code and a code that
// must be offered, each failure naming its input and the answer.
#pragma once

#include "address/AddressIndex.h"

#include "tools/mkdb/MkdbFixtures.h"
#include "db/Database.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace telmaro::test {

// The whole country, built once for the program from one edition of the town file (and with the
// earlier editions' history, once more).
class Country {
 public:
  static const AddressIndex& index(const char* kenAll = "ken_all.zip") { return built(kenAll, false); }
  // With the history of the bundled earlier editions.
  static const AddressIndex& withHistory() { return built("ken_all.zip", true); }
  static QString path() {
    index();
    return pathOf("ken_all.zip");
  }

 private:
  static const AddressIndex& built(const std::string& kenAll, bool history) {
    static std::map<std::string, std::unique_ptr<Country>> made;
    std::unique_ptr<Country>& c = made[kenAll + (history ? "+history" : "")];
    if (!c) c.reset(new Country(kenAll, history));
    return *c->index_;
  }
  static QString pathOf(const std::string& kenAll, bool history = false) {
    return dir().file(QString::fromStdString(kenAll + (history ? "-history" : "") + ".mdb"));
  }
  static TempDir& dir() {
    static TempDir d;
    return d;
  }
  Country(const std::string& kenAll, bool history) {
    const QString path = pathOf(kenAll, history);
    const mkdb::BuildResult result = mkdb::test::buildBundled(path.toStdString(), kenAll, history);
    if (result.error) throw std::runtime_error(*result.error);
    Connection conn;
    if (DbStatus failed = conn.open(path)) throw std::runtime_error(failed->description.toStdString());
    DbResult<std::shared_ptr<const AddressIndex>> index = AddressIndex::build(conn);
    if (!index) throw std::runtime_error(index.error().description.toStdString());
    index_ = *index;
  }
  std::shared_ptr<const AddressIndex> index_;
};

inline std::string codeOf(const AddressAnswer& a) { return a.code ? a.code->toStdString() : "-"; }

inline std::string describe(const AddressAnswer& a) {
  std::string out = addressLevelName(a.level).toStdString() + " " + codeOf(a) + " [";
  for (std::size_t i = 0; i < a.candidates.size() && i < 6; ++i) {
    const AddressCandidate& c = a.candidates[i];
    out += (i ? ", " : "") + (c.code + u' ' + c.town + c.note + c.business).toStdString();
  }
  return out + (a.candidates.size() > 6 ? ", ...]" : "]");
}

inline bool offers(const AddressAnswer& a, const char* code) {
  return std::any_of(a.candidates.begin(), a.candidates.end(),
                     [&](const AddressCandidate& c) { return c.code == QLatin1String(code); });
}

// Checks one answer for input: its level, its code ("-": none), its reasons' names joined by ",",
// the decided code first among the candidates, and offered (when given) among them.
inline void expectAnswer(const AddressAnswer& a, const std::string& input, AddressLevel level, const char* code,
                         const char* reasons, const char* offered) {
  EXPECT_EQ(a.level, level) << input << " → " << describe(a);
  EXPECT_EQ(codeOf(a), code) << input << " → " << describe(a);
  EXPECT_EQ(a.reasons.names().join(u',').toStdString(), reasons) << input << " → " << describe(a);
  if (a.code) {
    ASSERT_FALSE(a.candidates.empty()) << input;
    EXPECT_EQ(a.candidates.front().code, *a.code) << input << ": the decided code comes first";
  }
  if (offered) EXPECT_TRUE(offers(a, offered)) << input << " → " << describe(a) << " lacks " << offered;
}

struct Case {
  const char16_t* text;
  AddressLevel level;
  const char* code;             // "-": no code
  const char* offered = nullptr;  // a code that must be among the candidates
};

using L = AddressLevel;

inline void expectAll(std::initializer_list<Case> cases, const char* kenAll = "ken_all.zip") {
  const AddressIndex& index = Country::index(kenAll);
  for (const Case& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    const std::string input = QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(a.level, c.level) << input << " → " << describe(a);
    EXPECT_EQ(codeOf(a), c.code) << input << " → " << describe(a);
    if (a.code && !a.candidates.empty()) {
      EXPECT_EQ(a.candidates.front().code, *a.code) << input << ": the decided code comes first";
    }
    if (a.code) {
      EXPECT_FALSE(a.candidates.empty()) << input;
    }
    if (c.offered) {
      EXPECT_TRUE(offers(a, c.offered)) << input << " → " << describe(a) << " lacks " << c.offered;
    }
  }
}

}  // namespace telmaro::test
