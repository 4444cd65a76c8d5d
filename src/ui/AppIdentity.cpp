// The application name, desktop file name and window icon.
#include "ui/AppIdentity.h"

#include <QApplication>
#include <QString>

namespace telmaro {
namespace {

// Names the application and assembles its icon: each size listed here becomes one resource path
// built with the id, so 16 leads to 16x16/apps, and the same id serves as the desktop file name.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

QString appId() { return QStringLiteral(TELMARO_APP_ID); }

QIcon appIcon() {
  QIcon icon;
  for (const int size : kIconSizes) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(size).arg(appId()), QSize(size, size));
  }
  return icon;
}

void installAppIdentity() {
  QApplication::setApplicationName(QStringLiteral("telmaro"));
  QGuiApplication::setDesktopFileName(appId());
  QApplication::setWindowIcon(appIcon());
}

}  // namespace telmaro
