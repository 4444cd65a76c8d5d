// The batch window 一括変換 (object name frm_一括変換): a whole list at once. A list comes in by
// pasting (a block copied from a spreadsheet), by opening a CSV or TSV file, or by dropping one
// on the window; the column of addresses or postal codes is proposed and can be changed, and so
// is the column of the places' names (施設名, 会社名) given to the engine beside them; the preview
// shows each row with its added cells, coloured by what became of it; a row with several
// candidates can be settled by choosing one; the result goes out by copying it (tab-separated,
// as a spreadsheet pastes it) or by saving a CSV file. The conversion itself is a BatchRun,
// which the window shows.
#pragma once

#include "batch/BatchRun.h"
#include "batch/BatchTable.h"
#include "csv/CsvReader.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace telmaro {

class BatchTableModel;
class CandidateDialog;
class Clipboard;
class FileDialogs;
class MessageBoxes;
class OpenWindows;

class BatchWindow : public QWidget {
  Q_OBJECT

 public:
  // A top-level window without an owner, deleted when closed; it records itself in windows.
  // databasePath gives the database in use whenever a conversion starts, and engine the
  // resolver for it. The services outlive the window. Closed, it gives back the list's memory.
  BatchWindow(OpenWindows& windows, MessageBoxes& boxes, FileDialogs& files, Clipboard& clipboard,
              BatchResolverSource engine, std::function<QString()> databasePath);
  ~BatchWindow() override;

  // Input. Each replaces the list shown and starts its conversion on a worker thread; a
  // conversion still running is stopped first. Where a person has chosen candidates in the list
  // shown, it is replaced only after a Yes to a question that says how many would be lost.
  void BtnPaste_Click();                    // the clipboard's text
  void pasteText(const QString& text);      // text as a spreadsheet copies a block: TSV
  void BtnOpen_Click();                     // a file chosen in the file dialog
  // False when the file cannot be read (after a message saying why) or the answer was No.
  bool openFile(const QString& path);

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

  const BatchTable& table() const { return run_->table(); }
  BatchTableModel* model() const { return model_; }

  QPushButton* BtnPaste;
  QPushButton* BtnOpen;
  QLabel* LblSource;
  QLabel* LblColumn;
  QComboBox* cmbColumn;
  QLabel* LblNameColumn;
  QComboBox* cmbNameColumn;  // "（なし）", then each column: the names given to the engine beside the addresses
  QCheckBox* chkHeader;
  QLabel* LblFields;
  std::array<QCheckBox*, kBatchFieldCount> chkField;  // in the order of batchFieldNames()
  QTableView* ListBatch;
  QLabel* LblCounts;
  QCheckBox* chkNeedsLook;
  QComboBox* cmbReason;  // the rows of one reason only: "" (every reason) or each reason the list has
  QProgressBar* PrgBatch;
  QPushButton* BtnCancel;
  QLabel* LblStatus;
  QPushButton* BtnCopy;
  QLabel* LblSaveForm;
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
  void buildControls();
  void layOut();
  // Whether the list shown may be replaced: no choices of a person's would be lost, or a Yes.
  bool mayReplaceList();
  void startInput(QByteArray bytes, const CsvOptions& options, const QString& source, const QString& path,
                  bool pasted);
  void showRunning(const QString& status);
  void listRead();
  void rowsConverted(int first, int last);
  void showEnd(bool done, const QString& failure);
  void columnOrHeaderChanged();
  void fieldsChanged();
  void showCounts();
  // The reasons of the rows converted, each with its count, in cmbReason.
  void showReasons();
  void fitColumns();
  void enableControls();
  std::vector<BatchField> chosenFields() const;

  MessageBoxes& boxes_;
  FileDialogs& files_;
  Clipboard& clipboard_;
  std::function<QString()> databasePath_;

  BatchRun* run_;
  BatchTableModel* model_;
  QString inputPath_;  // the file the list came from; empty for pasted text
  QString source_;     // how LblSource names the list
  bool pasted_ = false;
  QPointer<CandidateDialog> candidates_;
};

}  // namespace telmaro
