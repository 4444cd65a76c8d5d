// The batch window's conversion as an object of its own: a list read whole, its column of
// addresses or postal codes proposed, its rows converted on worker threads, and each step handed
// to the object's own thread through its event loop, where the table it fills is read. The
// window only shows the table and the run's progress.
#pragma once

#include "batch/BatchTable.h"
#include "csv/CsvReader.h"
#include "db/DbError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace telmaro {

// The engine a conversion resolves with, for the database at a path: AddressIndex::resolve of
// its index (see AddressIndexCache), or the engine's failure. Called on the worker thread.
using BatchResolverSource = std::function<DbResult<AddressResolver>(const QString& databasePath)>;

class BatchRun : public QObject {
  Q_OBJECT

 public:
  explicit BatchRun(BatchResolverSource engine, QObject* parent = nullptr);
  // Stops a run still going and waits for its thread; the table's memory goes back to the system.
  ~BatchRun() override;

  // A new list: the table is emptied at once, then bytes are read as CSV with options and
  // converted over the columns proposed for them (the address column and the header from the
  // records, the name column from the header: proposeNameColumn), with the engine of the
  // database at databasePath. A run still going is stopped first.
  void startList(QByteArray bytes, const CsvOptions& options, const QString& databasePath);
  // The list in the table converted again over columns; its choices are kept while the address
  // and name columns stay (see BatchTable::beginRun). Nothing without a list.
  void convertAgain(const BatchColumns& columns, const QString& databasePath);
  // Asks the run going to stop at its next record; ended follows with done false.
  void cancel();
  bool isRunning() const { return job_ != nullptr; }
  // Whether cancel has been asked of the run going.
  bool cancelling() const;

  const BatchTable& table() const { return table_; }
  // A person's choice of candidate for a converted row (BatchTable::choose).
  void choose(int row, const AddressCandidate& candidate);
  // The resolver the last run used, for a row's candidates; empty until a run has one.
  const AddressResolver& resolver() const { return resolve_; }
  // Drops the list, and gives the memory freed back to the system. A run going is stopped.
  void clear();

 signals:
  // The list is in the table, with the column and header it is converted over; its rows are
  // all pending.
  void listRead();
  // Rows first..last of the table have been converted.
  void rowsConverted(int first, int last);
  // The run has ended: done (every row converted), stopped, or failed (failure says why, for
  // the user). A list that could not be read at all ends done with its one faulty record.
  void ended(bool done, const QString& failure);

 private:
  struct Job;
  void start(std::shared_ptr<Job> job);
  void stop();
  void read(std::shared_ptr<const BatchInput> input, const BatchColumns& columns);
  void take(BatchChunk& chunk);
  void end(bool done, const QString& failure);

  BatchResolverSource engine_;
  BatchTable table_;
  AddressResolver resolve_;
  std::shared_ptr<Job> job_;
  QThread* thread_ = nullptr;
};

}  // namespace telmaro
