// The refresh: addresses tried in order, archives checked, the build, the summary.
#include "download/Refresh.h"

#include "download/UrlRules.h"
#include "mkdb/BuildMdb.h"
#include "mkdb/HistoryInfo.h"
#include "mkdb/InputFile.h"
#include "mkdb/MdbChanges.h"
#include "mkdb/SignalCleanup.h"
#include "mkdb/TempOutput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslSocket>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace telmaro::download {
namespace {

using mkdb::CleanupSlot;

// One file to download: its addresses relative to the base folder, tried in order, with the
// CSV each archive must hold.
struct Source {
  const char* stage;
  struct Address {
    const char* path;
    const char* entry;
  };
  std::vector<Address> addresses;
  CleanupSlot slot;
};

const std::vector<Source>& sources() {
  static const std::vector<Source> list = {
      {"ken_all",
       {{"utf/zip/utf_ken_all.zip", "UTF_KEN_ALL.CSV"}, {"kogaki/zip/ken_all.zip", "KEN_ALL.CSV"}},
       CleanupSlot::Download1},
      {"jigyosyo", {{"office/zip/jigyosyo.zip", "JIGYOSYO.CSV"}}, CleanupSlot::Download3},
  };
  return list;
}

// The download folder, beside the output under a temporary name of the output's own, removed
// with what is in it however the refresh ends; after a SIGKILL, by the next run for the output.
class DownloadFolder {
 public:
  ~DownloadFolder() {
    for (const QString& file : files_) QFile::remove(file);
    for (CleanupSlot slot : {CleanupSlot::Download1, CleanupSlot::Download2, CleanupSlot::Download3,
                             CleanupSlot::DownloadFolder})
      mkdb::keepOnSignal(slot);
  }
  std::optional<std::string> create(const std::string& output) {
    if (auto e = folder_.create(output)) return e;
    mkdb::removeOnSignal(CleanupSlot::DownloadFolder, folder_.path());
    return std::nullopt;
  }
  // A path in the folder for name, removed at the end (and on a signal, through slot).
  QString file(const QString& name, CleanupSlot slot) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(folder_.path())) + QLatin1Char('/') + name;
    files_.push_back(path);
    mkdb::removeOnSignal(slot, QFile::encodeName(path).toStdString());
    return path;
  }

 private:
  mkdb::TempFolder folder_;  // declared first: removed after the files
  std::vector<QString> files_;
};

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Downloads source into folder and checks it; path receives the file, url the address that
// served. diskFull is set when the folder had no room for it.
std::optional<QString> download(QNetworkAccessManager& network, const RefreshOptions& options, const QUrl& base,
                                const QDeadlineTimer& deadline, const Source& source, DownloadFolder& folder,
                                QString& path, QUrl& url, bool& diskFull) {
  std::optional<QString> lastError;
  for (size_t i = 0; i < source.addresses.size(); ++i) {
    const auto& address = source.addresses[i];
    url = base.resolved(QUrl(QString::fromLatin1(address.path)));
    const QString name = url.fileName();
    path = folder.file(name, i == 0 ? source.slot : CleanupSlot::Download2);
    const FetchResult got = fetch(
        network, url, path, options.limits,
        [&](qint64 done, qint64 total) {
          if (options.progress) options.progress(source.stage, done, total);
        },
        deadline);
    if (got.diskFull) {
      diskFull = true;
      return got.error;
    }
    bool wrongFile = got.answeredWrongly;
    std::optional<QString> error = got.error;
    if (!error) error = checkArchive(path, shown(url), QString::fromLatin1(address.entry), wrongFile);
    if (!error) return std::nullopt;
    QFile::remove(path);
    lastError = error;
    const bool another = i + 1 < source.addresses.size();
    if (!wrongFile || !another) return lastError;
    if (options.note)
      options.note(*error + QStringLiteral("; trying ") +
                   shown(base.resolved(QUrl(QString::fromLatin1(source.addresses[i + 1].path)))));
  }
  return lastError;
}

}  // namespace

std::optional<std::string> refuseToReplace(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return path + ": " + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return path + ": is a folder";
  if (!S_ISREG(st.st_mode)) return path + ": not an ordinary file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": cannot read: " + std::strerror(errno);
  char header[16] = {};
  const ssize_t n = ::read(fd, header, sizeof header);
  ::close(fd);
  if (n != 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
    return path + ": not an SQLite database, so it is not replaced (give another file, or remove it first)";
  return std::nullopt;
}

std::optional<QString> checkArchive(const QString& path, const QString& from, const QString& expected,
                                    bool& missingEntry) {
  missingEntry = false;
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return QStringLiteral("%1: not a complete zip archive: %2").arg(from, text);
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    names.emplace_back(raw ? raw : "");
  }
  // The same choice as the build's, so that what passes here is what gets built.
  const std::string wanted = expected.toStdString();
  const std::string_view wantedNames[] = {wanted};
  const mkdb::EntryChoice choice = mkdb::chooseEntry(names, wantedNames);
  if (choice.index < 0) {
    missingEntry = std::none_of(names.begin(), names.end(),
                                [&](const std::string& n) { return mkdb::isEntryNamed(n, wantedNames); });
    return QStringLiteral("%1: %2").arg(from, QString::fromStdString(choice.problem));
  }
  const QString name = QString::fromStdString(names[static_cast<size_t>(choice.index)]);
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(choice.index), 0));
  if (!entry)
    return QStringLiteral("%1: cannot open %2: %3").arg(from, name, QString::fromUtf8(zip_strerror(archive.get())));
  // Reading to the end checks the entry's CRC.
  char buffer[1 << 16];
  zip_int64_t n;
  size_t total = 0;
  while ((n = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
    total += static_cast<size_t>(n);
    if (total > mkdb::kMaxCsvBytes) return QStringLiteral("%1: %2 is too large").arg(from, name);
  }
  if (n < 0)
    return QStringLiteral("%1: cannot unpack %2: %3").arg(from, name, QString::fromUtf8(zip_file_strerror(entry.get())));
  return std::nullopt;
}

RefreshResult refresh(const RefreshOptions& options) {
  RefreshResult result;
  const QUrl base = asFolder(options.base.isEmpty() ? QUrl(QString::fromLatin1(kJapanPostBase)) : options.base);
  if (auto why = refuseBase(base)) {
    result.error = why;
    return result;
  }
  if (auto why = refuseToReplace(options.output)) {
    result.error = QString::fromStdString(*why);
    return result;
  }
  // The folder must take the new file; better said now than after the downloads.
  const std::string folderOfOutput = mkdb::directoryOf(options.output);
  if (::access(folderOfOutput.c_str(), W_OK | X_OK) != 0) {
    result.error = QString::fromStdString(folderOfOutput + ": cannot write the new database there: " + std::strerror(errno));
    return result;
  }
  if (base.scheme() == QLatin1String("https") && !QSslSocket::supportsSsl()) {
    result.error = QStringLiteral("cannot download over https: Qt Network finds no TLS library"
                                  " (Debian: libqt6network6 and libssl3; scripts/deps.sh installs them)");
    return result;
  }

  // What killed runs left beside the output goes first; then the folder of this one.
  mkdb::removeStaleTemps(options.output);
  DownloadFolder folder;
  if (auto e = folder.create(options.output)) {
    if (mkdb::isNoRoom(errno)) {
      result.diskFull = true;
      result.error = QString::fromStdString(mkdb::diskFullMessage(folderOfOutput));
    } else {
      result.error = QString::fromStdString(*e);
    }
    return result;
  }
  QNetworkAccessManager network;
  network.setAutoDeleteReplies(false);
  mkdb::BuildOptions build;
  build.output = options.output;
  build.force = true;
  build.edition = options.edition;
  build.historyDir = options.historyDir;
  build.carryHistory = true;
  build.note = [&](const std::string& text) {
    if (options.note) options.note(QString::fromStdString(text));
  };
  const QDeadlineTimer deadline(options.limits.totalMs);
  for (const Source& source : sources()) {
    QString path;
    QUrl url;
    bool diskFull = false;
    if (auto e = download(network, options, base, deadline, source, folder, path, url, diskFull)) {
      result.diskFull = diskFull;
      result.error = diskFull ? QString::fromStdString(mkdb::diskFullMessage(folderOfOutput)) : e;
      return result;
    }
    const bool town = source.slot == CleanupSlot::Download1;
    (town ? build.kenAll : build.jigyosyo) = QFile::encodeName(path).toStdString();
    (town ? build.kenAllShown : build.jigyosyoShown) = shown(url).toStdString();
    build.extraInfo.emplace_back(std::string(source.stage) + ".url", shown(url).toStdString());
  }
  if (auto why = refuseToReplace(options.output)) {  // changed while downloading
    result.error = QString::fromStdString(*why);
    return result;
  }

  // The records being replaced, read while the old file is settled and held, right before the
  // new one takes its place: with the log of an interrupted writer folded in, as it really was.
  std::optional<mkdb::RecordSnapshot> before;
  std::string beforeError;
  build.replacing = [&](const std::string& unreadable) {
    if (!unreadable.empty()) {
      beforeError = "it is damaged (" + unreadable + ")";
      return;
    }
    before = mkdb::readSnapshot(options.output, beforeError);
  };

  build.progress = [&](long rows) {
    if (options.progress) options.progress("build", rows, 0);
  };
  build.tempCreated = [](const std::string& path) { mkdb::removeOnSignal(CleanupSlot::BuildTemp, path); };
  const mkdb::BuildResult built = mkdb::buildMdb(build);
  mkdb::keepOnSignal(CleanupSlot::BuildTemp);
  if (built.error) {
    result.diskFull = built.diskFull;
    result.error = QString::fromStdString(*built.error);
    return result;
  }

  std::string historyLine = "History: " + mkdb::describeCounts(built.history);
  if (!built.history.carried.empty()) historyLine += " (" + built.history.carried + ")";
  historyLine += "\n";
  std::string afterError;
  auto after = mkdb::readSnapshot(options.output, afterError);
  if (!after) {
    result.summary = "Records: " + std::to_string(built.townRows + built.businessRows) + "\n" + historyLine;
    return result;
  }
  result.summary = mkdb::describeChanges(before, beforeError, *after) + historyLine;
  return result;
}

}  // namespace telmaro::download
