// The child process of a refresh: started, read line by line, cancelled, ended.
#include "refresh/RefreshRun.h"

#include <QPointer>
#include <QTimer>

namespace telmaro {
namespace {

// The line with which telmaro-mkdb --machine-progress says, before it fails, that the disk is
// full, followed by the folder.
constexpr QByteArrayView kDiskFullLine = "FAILED disk-full ";

// A child asked to end gets this long to remove its temporary files before it is killed.
constexpr int kCancelGraceMs = 10000;
// The same when the window itself goes away while a refresh runs.
constexpr int kTeardownGraceMs = 5000;

// Takes every complete line off the front of buffer. Standard error also ends a line at CR, so
// that a progress meter redrawn in place gives its latest state.
template <class F>
void takeLines(QByteArray& buffer, bool crEndsLine, F&& each) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < buffer.size(); ++i) {
    const char c = buffer[i];
    if (c == '\n' || (crEndsLine && c == '\r')) {
      QByteArrayView line(buffer.constData() + start, i - start);
      if (line.endsWith('\r')) line.chop(1);
      each(line);
      start = i + 1;
    }
  }
  buffer.remove(0, start);
}

}  // namespace

RefreshRun::RefreshRun(QObject* parent) : QObject(parent) {}

RefreshRun::~RefreshRun() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  process_->disconnect(this);
  process_->terminate();
  if (!process_->waitForFinished(kTeardownGraceMs)) {
    process_->kill();
    process_->waitForFinished(1000);
  }
}

void RefreshRun::start(const QString& tool, const QString& baseUrl, const QString& target) {
  Q_ASSERT(!running_);
  if (process_) {
    // Possibly the sender of the finished() being handled: deleted once that has returned.
    process_->disconnect(this);
    process_->deleteLater();
  }
  process_ = new QProcess(this);
  outBuffer_.clear();
  errBuffer_.clear();
  summary_.clear();
  lastError_.clear();
  diskFullFolder_.clear();
  tool_ = tool;
  cancelled_ = false;
  running_ = true;

  // The target right after --download, so that it reads the same whether --download is taken
  // as a switch followed later by OUTPUT or as the option that names OUTPUT.
  QStringList arguments;
  if (!baseUrl.isEmpty()) arguments << QStringLiteral("--base-url") << baseUrl;
  arguments << QStringLiteral("--machine-progress") << QStringLiteral("--download") << target;

  process_->setProgram(tool);
  process_->setArguments(arguments);
  process_->setStandardInputFile(QProcess::nullDevice());
  connect(process_, &QProcess::readyReadStandardOutput, this, &RefreshRun::readOutput);
  connect(process_, &QProcess::readyReadStandardError, this, &RefreshRun::readErrors);
  connect(process_, &QProcess::finished, this, &RefreshRun::ended);
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failedToStart();
  });
  process_->start();
}

void RefreshRun::cancel() {
  if (!running_ || !process_ || process_->state() == QProcess::NotRunning) return;
  cancelled_ = true;
  process_->terminate();
  QPointer<QProcess> child = process_;
  QTimer::singleShot(kCancelGraceMs, this, [child] {
    if (child && child->state() != QProcess::NotRunning) child->kill();
  });
}

void RefreshRun::readOutput() {
  outBuffer_ += process_->readAllStandardOutput();
  takeLines(outBuffer_, false, [this](QByteArrayView line) {
    if (const std::optional<RefreshProgress> progress = parseProgressLine(line)) {
      emit progressed(*progress);
    } else if (line.startsWith(kDiskFullLine)) {
      diskFullFolder_ = QString::fromUtf8(line.sliced(kDiskFullLine.size()));
    } else {
      summary_ << QString::fromUtf8(line);
    }
  });
}

void RefreshRun::readErrors() {
  errBuffer_ += process_->readAllStandardError();
  takeLines(errBuffer_, true, [this](QByteArrayView line) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty()) lastError_ = text;
  });
}

void RefreshRun::ended(int exitCode, QProcess::ExitStatus status) {
  // What is left in the pipes, and a last line without its line end.
  readOutput();
  readErrors();
  if (!outBuffer_.isEmpty()) {
    outBuffer_ += '\n';
    readOutput();
  }
  if (!errBuffer_.isEmpty()) {
    errBuffer_ += '\n';
    readErrors();
  }

  RefreshOutcome outcome;
  if (status == QProcess::NormalExit && exitCode == 0) {
    // Also after a cancel that came too late: the target has been replaced.
    outcome.kind = RefreshOutcome::Kind::Replaced;
    while (!summary_.isEmpty() && summary_.back().trimmed().isEmpty()) summary_.removeLast();
    outcome.summary = summary_.join(QLatin1Char('\n'));
  } else if (cancelled_) {
    outcome.kind = RefreshOutcome::Kind::Cancelled;
  } else {
    outcome.kind = RefreshOutcome::Kind::Failed;
    if (!diskFullFolder_.isEmpty()) {
      outcome.message = QStringLiteral("%1 の空き容量が足りません。").arg(diskFullFolder_);
    } else if (!lastError_.isEmpty()) {
      outcome.message = lastError_;
    } else if (status == QProcess::CrashExit) {
      outcome.message = QStringLiteral("telmaro-mkdb: 異常終了しました。");
    } else {
      outcome.message = QStringLiteral("telmaro-mkdb: 終了コード %1 で終わりました。").arg(exitCode);
    }
  }
  finish(std::move(outcome));
}

void RefreshRun::failedToStart() {
  RefreshOutcome outcome;
  outcome.kind = RefreshOutcome::Kind::Failed;
  outcome.message = QStringLiteral("telmaro-mkdb を起動できません（%1: %2）").arg(tool_, process_->errorString());
  finish(std::move(outcome));
}

void RefreshRun::finish(RefreshOutcome outcome) {
  if (!running_) return;
  running_ = false;
  emit finished(outcome);
}

}  // namespace telmaro
