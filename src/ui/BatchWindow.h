// The batch window 一括変換 (object name frm_一括変換): a whole list at once. A list comes in by
// pasting (a block copied from a spreadsheet), by opening a CSV or TSV file, or by dropping one
// on the window; the column of addresses or postal codes is proposed and can be changed; the
// preview shows each row with its added cells, coloured by what became of it; a row with
// several candidates can be settled by choosing one; the result goes out by copying it
// (tab-separated, as a spreadsheet pastes it) or by saving a CSV file.
#pragma once

#include "batch/BatchTable.h"
#include "batch/ColumnProposal.h"
#include "db/DbError.h"
#include "csv/CsvReader.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;

namespace telmaro {

class BatchTableModel;
class CandidateDialog;
class Clipboard;
class FileDialogs;
class MessageBoxes;
class OpenWindows;

// The engine a conversion resolves with, for the database at a path: AddressIndex::resolve of
// its index (see AddressIndexCache), or the engine's failure. Called on the worker thread.
using BatchResolverSource = std::function<DbResult<AddressResolver>(const QString& databasePath)>;

class BatchWindow : public QWidget {
  Q_OBJECT

 public:
  // A top-level window without an owner, deleted when closed; it records itself in windows.
  // databasePath gives the database in use whenever a conversion starts, and engine the
  // resolver for it. The services outlive the window.
  BatchWindow(OpenWindows& windows, MessageBoxes& boxes, FileDialogs& files, Clipboard& clipboard,
              BatchResolverSource engine, std::function<QString()> databasePath);
  ~BatchWindow() override;

  // Input. Each replaces the list shown and starts its conversion on a worker thread; a
  // conversion still running is stopped first.
  void BtnPaste_Click();                    // the clipboard's text
  void pasteText(const QString& text);      // text as a spreadsheet copies a block: TSV
  void BtnOpen_Click();                     // a file chosen in the file dialog
  bool openFile(const QString& path);       // false (and a message) when it cannot be read

  // Output: the whole result on the clipboard, or saved through the file dialog. A file that
  // exists is replaced only after a Yes, and the list's own file only after a Yes to a question
  // that says so; the file is written beside the target under another name and then renamed.
  void BtnCopy_Click();
  void BtnSave_Click();
  bool saveTo(const QString& path);

  // Stops the conversion running; the rows converted so far stay, the rest show 未変換.
  void BtnCancel_Click();
  bool isRunning() const;

  // The candidates of a table row, in a dialog: the one chosen is kept for that row.
  void chooseFor(int tableRow);
  // The candidate dialog while it is shown, or null.
  CandidateDialog* candidateDialog() const;

  const BatchTable& table() const { return table_; }
  BatchTableModel* model() const { return model_; }

  QPushButton* BtnPaste;
  QPushButton* BtnOpen;
  QLabel* LblSource;
  QLabel* LblColumn;
  QComboBox* cmbColumn;
  QCheckBox* chkHeader;
  QLabel* LblFields;
  std::array<QCheckBox*, 9> chkField;  // in the order of batchFieldNames()
  QTableView* ListBatch;
  QLabel* LblCounts;
  QCheckBox* chkNeedsLook;
  QProgressBar* PrgBatch;
  QPushButton* BtnCancel;
  QLabel* LblStatus;
  QPushButton* BtnCopy;
  QComboBox* cmbSaveForm;
  QPushButton* BtnSave;
  QPushButton* BtnEND;

 signals:
  // A conversion has ended: done, stopped, or failed (its message shown).
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Job;
  void buildControls();
  void startInput(QByteArray bytes, const CsvOptions& options, const QString& source, const QString& path,
                  bool pasted);
  void startRun(std::shared_ptr<Job> job);
  void stopJob();
  void inputRead(const std::shared_ptr<Job>& job, std::shared_ptr<const BatchInput> input, int column, bool header);
  void chunkArrived(const std::shared_ptr<Job>& job, BatchChunk& chunk);
  void jobEnded(const std::shared_ptr<Job>& job, bool done, const QString& failure);
  void columnOrHeaderChanged();
  void fieldsChanged();
  void showCounts();
  void fitColumns();
  void enableControls();
  std::vector<BatchField> chosenFields() const;

  MessageBoxes& boxes_;
  FileDialogs& files_;
  Clipboard& clipboard_;
  BatchResolverSource engine_;
  std::function<QString()> databasePath_;

  BatchTable table_;
  BatchTableModel* model_;
  AddressResolver resolve_;  // the one the last run used, for the candidates
  std::shared_ptr<Job> job_;
  QThread* thread_ = nullptr;
  QString inputPath_;  // the file the list came from; empty for pasted text
  QString source_;     // how LblSource names the list
  bool pasted_ = false;
  QPointer<CandidateDialog> candidates_;
};

}  // namespace telmaro
