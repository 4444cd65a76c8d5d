// telmaro: Japanese postal-code look-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("TELMARO"));
  window.show();
  return app.exec();
}
