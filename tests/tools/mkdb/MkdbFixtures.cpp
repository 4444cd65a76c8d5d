// Fixtures for the database builder's tests.
#include "tools/mkdb/MkdbFixtures.h"

#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"
#include "support/Fixtures.h"

#include <QFile>

#include <iconv.h>
#include <sqlite3.h>
#include <zip.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace telmaro::mkdb {

void PrintTo(const PostalRecord& rec, std::ostream* os) {
  const auto o = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("Null"); };
  *os << "{" << rec.zipCode << " " << rec.prefKanji << " " << rec.cityKanji << " town " << o(rec.townKanji) << " "
      << rec.cityCode << " kana " << o(rec.prefKana) << "/" << o(rec.cityKana) << "/" << o(rec.townKana) << " company "
      << o(rec.companyKanji) << "/" << o(rec.companyKana) << " comment " << o(rec.commentKanji) << "/"
      << o(rec.commentKana) << "}";
}

}  // namespace telmaro::mkdb

namespace telmaro::mkdb::test {

std::string cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
    std::fprintf(stderr, "no CP932 form for: %s\n", utf8.c_str());
    std::abort();
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

namespace {
std::string q(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

std::string kenRow(const std::string& code, const std::string& zip, const std::string& prefKana,
                   const std::string& cityKana, const std::string& townKana, const std::string& pref,
                   const std::string& city, const std::string& town) {
  return code + "," + q(zip.substr(0, 3) + "  ") + "," + q(zip) + "," + q(prefKana) + "," + q(cityKana) + "," +
         q(townKana) + "," + q(pref) + "," + q(city) + "," + q(town) + ",0,0,0,0,0,0\r\n";
}

std::string jigyosyoRow(const std::string& code, const std::string& nameKana, const std::string& name,
                        const std::string& pref, const std::string& city, const std::string& town,
                        const std::string& block, const std::string& zip) {
  return code + "," + q(nameKana) + "," + q(name) + "," + q(pref) + "," + q(city) + "," + q(town) + "," + q(block) +
         "," + q(zip) + "," + q(zip.substr(0, 3) + "  ") + "," + q("") + ",0,0,0\r\n";
}

void writeZip(const std::string& path, const std::string& entryName, const std::string& bytes,
              std::time_t modified) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_source_t* src = z ? zip_source_buffer(z, bytes.data(), bytes.size(), 0) : nullptr;
  const zip_int64_t index = src ? zip_file_add(z, entryName.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0 || (modified != 0 && zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), modified, 0) != 0) ||
      zip_close(z) != 0) {
    std::fprintf(stderr, "cannot write the zip archive %s\n", path.c_str());
    std::abort();
  }
}

void writeZipEntries(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  bool ok = z != nullptr;
  std::string failed;
  for (const auto& [name, bytes] : entries) {
    if (!ok) break;
    failed = name.substr(0, 40);
    if (name.ends_with('/')) {
      ok = zip_dir_add(z, name.c_str(), ZIP_FL_ENC_GUESS) >= 0;
      continue;
    }
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    // Encoding guessed: libzip refuses control characters in a name flagged UTF-8.
    ok = src && zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_GUESS) >= 0;
  }
  if (!ok || zip_close(z) != 0) {
    std::fprintf(stderr, "cannot write the zip archive %s (%s): %s\n", path.c_str(), failed.c_str(), z ? zip_strerror(z) : "");
    std::abort();
  }
}

std::string writePreviousDatabase(const std::string& path) {
  const QString file = QString::fromStdString(path);
  QFile::remove(file);
  telmaro::test::makeDatabase(file, "CREATE TABLE previous (x TEXT); INSERT INTO previous VALUES ('previous database');");
  return telmaro::test::readFile(file).toStdString();
}

std::vector<std::vector<std::string>> query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "query failed on %s: %s\n%s\n", path.c_str(), sqlite3_errmsg(db), sql.c_str());
    std::abort();
  }
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = sqlite3_column_text(stmt, i);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

namespace {
template <class Reader>
std::vector<PostalRecord> readAll(Reader reader, const std::string& bytes, std::string* error) {
  std::vector<PostalRecord> out;
  const auto e = reader(bytes, "TEST.CSV", [&](const PostalRecord& r) { out.push_back(r); });
  if (error) *error = e ? e->text() : "";
  return out;
}
}  // namespace

std::vector<PostalRecord> readTowns(const std::string& bytes, std::string* error) {
  return readAll(&readKenAll, bytes, error);
}

std::vector<PostalRecord> readBusinesses(const std::string& bytes, std::string* error) {
  return readAll(&readJigyosyo, bytes, error);
}

std::time_t localTime(int year, int month, int day, int hour) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TerminalRun runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          const std::string& tmpdir) {
  TerminalRun run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    if (!tmpdir.empty()) ::setenv("TMPDIR", tmpdir.c_str(), 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  run.ran = true;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(master, buffer, sizeof buffer)) > 0) run.seen.append(buffer, static_cast<size_t>(n));
  ::close(master);
  ::waitpid(pid, &run.status, 0);
  return run;
}

BuildResult buildBundled(const std::string& path, const std::string& townArchive, bool history) {
  BuildOptions options;
  options.output = path;
  options.kenAll = TELMARO_DATA_DIR "/" + townArchive;
  options.jigyosyo = TELMARO_DATA_DIR "/jigyosyo.zip";
  if (history) options.historyDir = TELMARO_DATA_DIR "/history";
  return buildMdb(options);
}

}  // namespace telmaro::mkdb::test
