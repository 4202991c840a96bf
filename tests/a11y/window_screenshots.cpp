// Writes the accessibility screenshots of docs/: the main window, Past Meetings and one dialog,
// in a dark palette or at a scale factor of 2. Not a test; run by hand when the windows change:
//   QT_QPA_PLATFORM=offscreen build/tests/a11y/window_screenshots docs dark
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/tests/a11y/window_screenshots docs scale2
#include <QtTest>

#include "a11y_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

class WindowScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void shoot() {
    const QStringList arguments = QCoreApplication::arguments();
    QVERIFY2(arguments.size() >= 3, "window_screenshots FOLDER dark|scale2");
    const QString folder = arguments.at(1);
    const QString mode = arguments.at(2);
    // The palette as the program sets it up (DuettoApplication): the desktop's, made readable.
    if (mode == QLatin1String("dark")) useDesktopPalette(darkPalette());
    applyReadablePalette();
    ProgramWindows windows;
    QVERIFY(windows.main());
    windows.main()->NextQuestion();
    windows.main()->PreviousQuestion();
    const auto save = [&](Window window, const char* name) {
      QWidget* shown = windows.open(window);
      QTest::qWait(50);
      const QString file = QStringLiteral("%1/a11y-%2-%3.png").arg(folder, mode, QLatin1String(name));
      QVERIFY2(shown->grab().save(file), qPrintable(file));
    };
    save(Window::kMain, "main");
    save(Window::kPastMeetingHits, "past-meetings");
    save(mode == QLatin1String("dark") ? Window::kUserDetails : Window::kAbout, "dialog");
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  WindowScreenshots shots;
  // The folder and mode are ours, not Qt Test's options.
  char* testArguments[] = {argv[0]};
  return QTest::qExec(&shots, 1, testArguments);
}
#include "window_screenshots.moc"
