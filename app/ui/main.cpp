// Program start: the toolkit, the application title, the folders (data and documents), the
// main window (which creates the data files and its dialogs), the event loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/core/program_folders.h"
#include "app/ui/application.h"
#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"
#include "config/build_config.h"

int main(int argc, char* argv[]) {
  duetto::ui::QtDialogs dialogs;
  duetto::ui::TDuettoApplication app(argc, argv, dialogs);
  QApplication::setApplicationVersion(QString::fromLatin1(duetto::config::kVersion));
  QApplication::setDesktopFileName(QString::fromLatin1(duetto::config::kAppId));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Prepare one-to-one meetings with your line manager."));
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption dataOption(
      QStringLiteral("data"),
      QStringLiteral("Keep the data files in <folder> (created when missing) instead of the usual place."),
      QStringLiteral("folder"));
  parser.addOption(dataOption);
  // Wrong arguments end the program with status 2, as duetto-agenda's do.
  QString argumentError;
  if (!parser.parse(QCoreApplication::arguments())) {
    argumentError = parser.errorText();
  } else if (parser.isSet(dataOption) && parser.value(dataOption).isEmpty()) {
    argumentError = QStringLiteral("'--data' needs a folder");
  } else if (!parser.positionalArguments().isEmpty()) {
    argumentError = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
  }
  if (!argumentError.isEmpty()) {
    std::fprintf(stderr, "duetto-meetings: %s\nTry 'duetto-meetings --help'.\n", qPrintable(argumentError));
    return 2;
  }
  if (parser.isSet(helpOption)) parser.showHelp(0);
  if (parser.isSet(versionOption)) parser.showVersion();

  // The documents (help, manual) and the data files; the working directory is never used.
  duetto::ui::TOutwardServices services;
  std::filesystem::path dataFolder;
  try {
    duetto::workbook::ProgramFolders folders = duetto::workbook::locateProgramFolders();
    services.documentsFolder = folders.documents;
    dataFolder = parser.isSet(dataOption)
                     ? std::filesystem::absolute(QFile::encodeName(parser.value(dataOption)).toStdString())
                     : folders.data;
    duetto::workbook::createDataFolder(dataFolder);
  } catch (const std::exception& error) {
    dialogs.showError(QString::fromUtf8(error.what()));
    return 1;
  }

  duetto::ui::TfrmMain window(dataFolder, dialogs, services);
  window.show();
  // For the tests of an installed program: close the window (as the user would) once the
  // session has started, which ends the program.
  if (qEnvironmentVariableIsSet("DUETTO_QUIT_AFTER_START")) {
    QTimer::singleShot(0, &window, &QWidget::close);
  }
  return QApplication::exec();
}
