// Parsing telmaro-mkdb's progress lines and wording them for the dialog.
#include "refresh/RefreshProgress.h"

#include <QList>
#include <QLocale>

namespace telmaro {
namespace {

std::optional<qint64> count(QByteArrayView digits) {
  if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
  qint64 value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

}  // namespace

std::optional<RefreshProgress> parseProgressLine(QByteArrayView line) {
  if (line.endsWith('\r')) line.chop(1);
  const QList<QByteArrayView> words = [&] {
    QList<QByteArrayView> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == ' ') {
        out.append(line.sliced(start, i - start));
        start = i + 1;
      }
    }
    return out;
  }();
  if (words.size() != 4 || words[0] != "PROGRESS") return std::nullopt;
  RefreshProgress progress;
  if (words[1] == "ken_all") {
    progress.stage = RefreshProgress::Stage::KenAll;
  } else if (words[1] == "jigyosyo") {
    progress.stage = RefreshProgress::Stage::Jigyosyo;
  } else if (words[1] == "build") {
    progress.stage = RefreshProgress::Stage::Build;
  } else {
    return std::nullopt;
  }
  const std::optional<qint64> done = count(words[2]);
  const std::optional<qint64> total = count(words[3]);
  if (!done || !total) return std::nullopt;
  progress.done = *done;
  progress.total = *total;
  return progress;
}

QString progressText(const RefreshProgress& progress) {
  switch (progress.stage) {
    case RefreshProgress::Stage::KenAll:
    case RefreshProgress::Stage::Jigyosyo: {
      const QString what = progress.stage == RefreshProgress::Stage::KenAll
                               ? QStringLiteral("住所の郵便番号データをダウンロードしています")
                               : QStringLiteral("事業所の郵便番号データをダウンロードしています");
      const QString amount = progress.total > 0
                                 ? QStringLiteral("%1 / %2 MB").arg(megabytes(progress.done), megabytes(progress.total))
                                 : QStringLiteral("%1 MB").arg(megabytes(progress.done));
      return what + QStringLiteral("（") + amount + QStringLiteral("）");
    }
    case RefreshProgress::Stage::Build: {
      const QLocale c(QLocale::Japanese);
      const QString amount = progress.total > 0
                                 ? QStringLiteral("%1 / %2 件").arg(c.toString(progress.done), c.toString(progress.total))
                                 : QStringLiteral("%1 件").arg(c.toString(progress.done));
      return QStringLiteral("データベースを作成しています（") + amount + QStringLiteral("）");
    }
  }
  return QString();
}

std::optional<int> progressPermille(const RefreshProgress& progress) {
  if (progress.total <= 0) return std::nullopt;
  const qint64 done = std::min(progress.done, progress.total);
  return int(done * 1000 / progress.total);
}

}  // namespace telmaro
