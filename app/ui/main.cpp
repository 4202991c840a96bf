// Program start: the toolkit, the application title, the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Duetto Meetings"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Duetto Meetings"));
  window.show();
  return QApplication::exec();
}
