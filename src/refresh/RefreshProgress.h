// The progress lines that telmaro-mkdb --machine-progress writes on its standard output, and the
// text the progress dialog shows for each.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace telmaro {

struct RefreshProgress {
  enum class Stage {
    KenAll,    // the town-area archive: bytes downloaded
    Jigyosyo,  // the business-office archive: bytes downloaded
    Build,     // the database: rows read
  };
  Stage stage = Stage::KenAll;
  qint64 done = 0;
  qint64 total = 0;  // 0 when not known (no length sent, rows not counted yet)
};

// "PROGRESS <stage> <done> <total>" with stage ken_all, jigyosyo or build and two decimal
// counts, single blanks between; a trailing CR is allowed. std::nullopt for any other line
// (the change summary, an unknown stage, a malformed count), which is not progress.
std::optional<RefreshProgress> parseProgressLine(QByteArrayView line);

// What the progress dialog says, in Japanese: the stage, and the amount done (and of how much,
// when known), e.g. "住所の郵便番号データをダウンロードしています（1.2 / 3.4 MB）".
QString progressText(const RefreshProgress& progress);

// The share done in thousandths, 0 .. 1000; std::nullopt when the total is unknown.
std::optional<int> progressPermille(const RefreshProgress& progress);

}  // namespace telmaro
