// One run of telmaro-mkdb --download as a child process, watched from the window thread: its
// progress lines, its last message, its end.
#pragma once

#include "refresh/RefreshProgress.h"

#include <QObject>
#include <QProcess>
#include <QString>

namespace telmaro {

struct RefreshOutcome {
  enum class Kind {
    Replaced,   // exit status 0: the target has been replaced by the new database
    Failed,     // the target is as it was; message says why
    Cancelled,  // ended by cancel(); the target is as it was
  };
  Kind kind = Kind::Failed;
  // For Failed: the child's last line on standard error ("telmaro-mkdb: ..."), or what is
  // known when it wrote none (it could not be started, it crashed); for a full disk, which the
  // child announces on its standard output, "FOLDER の空き容量が足りません。". Empty otherwise.
  QString message;
  // For Replaced: what the child wrote on standard output besides progress lines (the change
  // summary), lines joined with "\n".
  QString summary;
};

class RefreshRun : public QObject {
  Q_OBJECT

 public:
  explicit RefreshRun(QObject* parent = nullptr);
  // A child still running is asked to end (SIGTERM, which makes it remove its temporary files)
  // and waited for a short while; only one that will not end is killed.
  ~RefreshRun() override;

  // Starts `tool [--base-url baseUrl] --machine-progress --download target`; baseUrl empty means
  // the tool's own. Returns at once; the end always arrives as finished(), also when the tool
  // cannot be started. Precondition: not running.
  void start(const QString& tool, const QString& baseUrl, const QString& target);

  // Asks the child to end (SIGTERM). Its end arrives as finished() with Kind::Cancelled, unless
  // it had already replaced the target, which then is reported as done.
  void cancel();

  bool isRunning() const { return running_; }

 signals:
  void progressed(const telmaro::RefreshProgress& progress);
  void finished(const telmaro::RefreshOutcome& outcome);

 private:
  void readOutput();
  void readErrors();
  void ended(int exitCode, QProcess::ExitStatus status);
  void failedToStart();
  void finish(RefreshOutcome outcome);

  QProcess* process_ = nullptr;
  QByteArray outBuffer_;
  QByteArray errBuffer_;
  QStringList summary_;
  QString lastError_;
  QString diskFullFolder_;
  QString tool_;
  bool running_ = false;
  bool cancelled_ = false;
};

}  // namespace telmaro
