// The terminal bar and the machine-readable lines.
#include "download/ProgressDisplay.h"

namespace telmaro::download {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

void ProgressDisplay::report(const char* stage, qint64 done, qint64 total) {
  if (mode_ == Mode::None) return;
  const auto now = std::chrono::steady_clock::now();
  // The first report of a stage is drawn at once; within a stage, reports less than kInterval
  // after the last drawing are only stored.
  const bool newStage = stage_ != stage;
  if (newStage) endLine();  // the last stage's last figures, which the rate limit may have held back
  stage_ = stage;
  done_ = done;
  total_ = total;
  // Marks the new figures as not yet shown, so that endLine can still draw them if the interval
  // holds them back.
  drawn_ = false;
  if (!newStage && now - last_ < kInterval) return;
  last_ = now;
  draw();
}

void ProgressDisplay::draw() {
  drawn_ = true;
  if (mode_ == Mode::Machine) {
    std::fprintf(out_, "PROGRESS %s %lld %lld\n", stage_.c_str(), static_cast<long long>(done_),
                 static_cast<long long>(total_));
  } else if (stage_ == "build") {
    lineOpen_ = true;
    std::fprintf(out_, "\rtelmaro-mkdb: building   %lld rows read", static_cast<long long>(done_));
  } else if (total_ > 0) {
    lineOpen_ = true;
    // done is capped at total so that the count of dots cannot go negative: 5 of 20 fills 7 of 30
    // places, 25 of 20 fills all 30.
    const int filled = static_cast<int>(kBarWidth * (done_ < total_ ? done_ : total_) / total_);
    std::fprintf(out_, "\rtelmaro-mkdb: %-10s [%s%s] %.1f of %.1f MB", stage_.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '.').c_str(), done_ / 1e6, total_ / 1e6);
  } else {
    lineOpen_ = true;
    std::fprintf(out_, "\rtelmaro-mkdb: %-10s %.1f MB", stage_.c_str(), done_ / 1e6);
  }
  std::fflush(out_);
}

void ProgressDisplay::endLine() {
  if (mode_ == Mode::None || stage_.empty()) return;
  if (!drawn_) draw();
  // Machine lines bring their own line break; only a bar redrawn with a carriage return leaves a
  // line open.
  if (lineOpen_) std::fputc('\n', out_);
  lineOpen_ = false;
}

}  // namespace telmaro::download
