// Program start: the toolkit, the application title, the main window (which creates the
// data files and its dialogs), the event loop.
#include <QApplication>
#include <QFile>

#include <filesystem>

#include "app/ui/application.h"
#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"

int main(int argc, char* argv[]) {
  duetto::ui::QtDialogs dialogs;
  duetto::ui::TDuettoApplication app(argc, argv, dialogs);

  // The data files live beside the executable, never in the working directory.
  const std::filesystem::path programDirectory(
      QFile::encodeName(QApplication::applicationDirPath()).toStdString());
  duetto::ui::TfrmMain window(programDirectory, dialogs);
  window.show();
  return QApplication::exec();
}
