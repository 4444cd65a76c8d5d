// The window's command that refreshes the postal data: telmaro-mkdb --download run in the
// background, its progress dialog, and the one message at the end.
#pragma once

#include "refresh/RefreshTarget.h"
#include "startup/AppLocations.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace telmaro {

class MessageBoxes;
class RefreshDialog;
class RefreshRun;
struct RefreshOutcome;
struct SettingsState;

class DataRefresh : public QObject {
  Q_OBJECT

 public:
  // window owns this object and the dialog. replaced is called after a refresh has replaced the
  // database, before the message, so that the window shows the new edition.
  DataRefresh(MessageBoxes& boxes, const SettingsState& settings, QWidget* window,
              std::function<void()> replaced);
  ~DataRefresh() override;

  // The command: starts the refresh of the database in use and shows the progress dialog; while
  // one runs, brings its dialog to the front instead. The end is told in one message box: the
  // new edition, the cancel, or the tool's own reason for a failure (the database unchanged).
  void F_Refresh();

  bool isRunning() const;
  // The progress dialog while a refresh runs, otherwise null.
  RefreshDialog* dialog() const;

  // The program run: telmaro-mkdb beside this program unless set otherwise.
  void setTool(const QString& path) { tool_ = path; }
  const QString& tool() const { return tool_; }
  // The download address given to the tool as --base-url; empty (the default) for its own.
  void setBaseUrl(const QString& url) { baseUrl_ = url; }
  // Where the program keeps its data. Unless set, it runs from its own folder and a refresh
  // replaces the database in use. Installed, a refresh writes TELMARO.MDB in the per-user data
  // folder, and then settings (the window's, outliving this object) point at it and are written
  // to the settings file.
  void setLocations(const AppLocations& where, SettingsState& settings);

 private:
  void ended(const RefreshOutcome& outcome);

  MessageBoxes& boxes_;
  const SettingsState& settings_;
  QWidget* window_;
  std::function<void()> replaced_;
  RefreshRun* run_;
  QPointer<RefreshDialog> dialog_;
  QString tool_;
  QString baseUrl_;
  AppLocations where_;
  SettingsState* movable_ = nullptr;
  RefreshTarget target_;
};

}  // namespace telmaro
