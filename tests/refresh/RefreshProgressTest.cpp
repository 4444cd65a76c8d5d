// The progress lines of telmaro-mkdb --machine-progress: what is taken as progress and what is
// summary text, and how the dialog words each stage.
#include "refresh/RefreshProgress.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using Stage = RefreshProgress::Stage;

TEST(RefreshProgress, ParsesOnlyWellFormedLines) {
  const struct {
    const char* line;
    bool progress;
    Stage stage;
    qint64 done;
    qint64 total;
  } cases[] = {
      {"PROGRESS ken_all 1024 4096", true, Stage::KenAll, 1024, 4096},
      {"PROGRESS jigyosyo 0 0", true, Stage::Jigyosyo, 0, 0},
      {"PROGRESS build 147000 0", true, Stage::Build, 147000, 0},
      {"PROGRESS build 5 10\r", true, Stage::Build, 5, 10},
      {"PROGRESS ken_all 999999999999999 999999999999999", true, Stage::KenAll, 999999999999999, 999999999999999},
      {"PROGRESS ken_all 9999999999999999 1", false, {}, 0, 0},  // too long to be a size
      {"PROGRESS unpack 1 2", false, {}, 0, 0},
      {"PROGRESS KEN_ALL 1 2", false, {}, 0, 0},
      {"PROGRESS ken_all 1", false, {}, 0, 0},
      {"PROGRESS ken_all 1 2 3", false, {}, 0, 0},
      {"PROGRESS ken_all -1 2", false, {}, 0, 0},
      {"PROGRESS ken_all 1.5 2", false, {}, 0, 0},
      {"PROGRESS  ken_all 1 2", false, {}, 0, 0},
      {"PROGRESS ken_all 1 2 ", false, {}, 0, 0},
      {"progress ken_all 1 2", false, {}, 0, 0},
      {"", false, {}, 0, 0},
      {"北海道: 12 added, 3 removed", false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const std::optional<RefreshProgress> got = parseProgressLine(QByteArrayView(c.line));
    ASSERT_EQ(got.has_value(), c.progress) << '"' << c.line << '"';
    if (!got) continue;
    EXPECT_EQ(got->stage, c.stage) << c.line;
    EXPECT_EQ(got->done, c.done) << c.line;
    EXPECT_EQ(got->total, c.total) << c.line;
  }
}

TEST(RefreshProgress, WordsEachStageWithItsAmount) {
  const struct {
    RefreshProgress progress;
    const char* text;
    std::optional<int> permille;
  } cases[] = {
      {{Stage::KenAll, 1572864, 3145728}, "住所の郵便番号データをダウンロードしています（1.5 / 3.0 MB）", 500},
      {{Stage::Jigyosyo, 524288, 0}, "事業所の郵便番号データをダウンロードしています（0.5 MB）", std::nullopt},
      {{Stage::Build, 123456, 147000}, "データベースを作成しています（123,456 / 147,000 件）", 839},
      {{Stage::Build, 12, 0}, "データベースを作成しています（12 件）", std::nullopt},
      // A count past its total (a server that sent a wrong length) keeps the bar full.
      {{Stage::KenAll, 5000, 4000}, "住所の郵便番号データをダウンロードしています（0.0 / 0.0 MB）", 1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressText(c.progress).toStdString(), c.text);
    EXPECT_EQ(progressPermille(c.progress), c.permille) << c.text;
  }
}

}  // namespace
}  // namespace telmaro
