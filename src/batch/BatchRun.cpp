// The run on its worker thread: read, propose, convert; and what it hands over.
#include "batch/BatchRun.h"

#include "batch/ColumnProposal.h"
#include "platform/FreedMemory.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>

namespace telmaro {
namespace {

// The sample proposeColumn reads: the first records with their cells.
std::vector<CsvRecord> sampleOf(const BatchInput& input) {
  std::vector<CsvRecord> sample;
  for (int r = 0; r < input.recordCount() && r < kProposalSample; ++r) {
    CsvRecord record;
    record.number = r + 1;
    record.fault = input.fault(r);
    record.cells = input.cells(r);
    sample.push_back(std::move(record));
  }
  return sample;
}

}  // namespace

// One run: what it reads and how far it has gone. The worker thread holds it as long as it
// runs; the object drops whatever arrives from a job that is no longer its own.
struct BatchRun::Job {
  std::atomic<bool> cancel{false};
  QByteArray bytes;                         // to read, when input is not set
  CsvOptions options;
  std::shared_ptr<const BatchInput> input;  // already read
  std::optional<BatchColumns> columns;      // unset: proposed
  QString databasePath;
};

BatchRun::BatchRun(BatchResolverSource engine, QObject* parent) : QObject(parent), engine_(std::move(engine)) {}

BatchRun::~BatchRun() { clear(); }

void BatchRun::startList(QByteArray bytes, const CsvOptions& options, const QString& databasePath) {
  stop();
  table_.setInput(nullptr);
  giveBackFreedMemory();
  auto job = std::make_shared<Job>();
  job->bytes = std::move(bytes);
  job->options = options;
  job->databasePath = databasePath;
  start(std::move(job));
}

void BatchRun::convertAgain(const BatchColumns& columns, const QString& databasePath) {
  if (!table_.input()) return;
  stop();
  auto job = std::make_shared<Job>();
  job->input = table_.input();
  job->columns = columns;
  job->databasePath = databasePath;
  start(std::move(job));
}

void BatchRun::cancel() {
  if (job_) job_->cancel = true;  // the worker stops at its next record and says so
}

bool BatchRun::cancelling() const { return job_ && job_->cancel.load(); }

void BatchRun::choose(int row, const AddressCandidate& candidate) { table_.choose(row, candidate); }

void BatchRun::clear() {
  stop();
  table_.setInput(nullptr);
  table_.setResolver(nullptr);
  resolve_ = nullptr;
  giveBackFreedMemory();
}

void BatchRun::stop() {
  if (job_) job_->cancel = true;
  job_.reset();
  if (thread_) {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
  }
}

void BatchRun::start(std::shared_ptr<Job> job) {
  job_ = job;
  thread_ = QThread::create([this, job, engine = engine_] {
    // Everything the run hands over goes through the object's event loop; a job it has dropped
    // is ignored there.
    auto post = [this, job](std::function<void()> step) {
      QMetaObject::invokeMethod(this, [this, job, step = std::move(step)] {
        if (job == job_) step();
      }, Qt::QueuedConnection);
    };
    std::shared_ptr<const BatchInput> input = job->input;
    if (!input) {
      input = readBatchInput(std::move(job->bytes), job->options, &job->cancel);
      if (!input) {
        post([this] { end(false, QString()); });
        return;
      }
    }
    DbResult<AddressResolver> resolver = engine(job->databasePath);
    if (!resolver) {
      post([this, input] { read(input, BatchColumns{}); });
      const QString failure =
          QStringLiteral("郵便番号データを読めないため、変換できません。") + u'\r' + resolver.error().description;
      post([this, failure] { end(false, failure); });
      return;
    }
    const AddressResolver resolve = *resolver;
    BatchColumns columns = job->columns.value_or(BatchColumns{});
    if (!job->columns) {
      const ColumnProposal proposal = proposeColumn(sampleOf(*input), resolve);
      columns.address = proposal.column.value_or(0);
      columns.header = proposal.header;
      if (columns.header) {
        const std::vector<QString> header = input->cells(0);
        columns.name = proposeNameColumn(header, columns.address).value_or(-1);
      }
    }
    post([this, input, columns, resolve] {
      resolve_ = resolve;
      table_.setResolver(resolve);
      read(input, columns);
    });
    // A few threads convert at once, leaving cores for the window and the rest. Each more thread
    // costs the allocator's own few MB; past three they buy little.
    const int threads = std::clamp(QThread::idealThreadCount() - 2, 1, 3);
    const bool done = convertBatch(*input, columns, resolve, job->cancel, [&](BatchChunk&& chunk) {
      auto shared = std::make_shared<BatchChunk>(std::move(chunk));
      post([this, shared] { take(*shared); });
    }, 2000, threads);
    post([this, done] { end(done, QString()); });
  });
  thread_->start();
}

void BatchRun::read(std::shared_ptr<const BatchInput> input, const BatchColumns& columns) {
  if (table_.input() != input) table_.setInput(std::move(input));
  table_.beginRun(columns);
  emit listRead();
}

void BatchRun::take(BatchChunk& chunk) {
  const int first = chunk.firstRow;
  const int last = first + int(chunk.rows.size()) - 1;
  table_.apply(std::move(chunk));
  emit rowsConverted(first, last);
}

void BatchRun::end(bool done, const QString& failure) {
  stop();  // this was the worker's last step: it ends without anything left to cancel
  emit ended(done, failure);
}

}  // namespace telmaro
