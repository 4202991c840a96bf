// Program start: the command line (read before the toolkit starts, so that --help, --version
// and wrong arguments need no display), the toolkit, the folders (data and documents), the
// main window (which creates the data files and its dialogs), the event loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "app/core/program_folders.h"
#include "app/ui/application.h"
#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"
#include "config/build_config.h"

namespace {

// The text of --help; the manual page duetto-meetings(1) says the same (the install tests
// compare the options of both).
constexpr const char* kUsage =
    "Usage: duetto-meetings [--data FOLDER]\n"
    "       duetto-meetings --help | --version\n"
    "\n"
    "Prepare one-to-one meetings with your line manager: a short list of questions, this\n"
    "meeting's answer to each beside last time's, the agenda as PDF, RTF or Markdown, and the\n"
    "past meetings kept in the data folder's history/ to read and search.\n"
    "\n"
    "  --data FOLDER     keep the data files in FOLDER (created when missing) instead of the\n"
    "                    usual data folder\n"
    "  -h, --help        show this text and exit\n"
    "  -v, --version     show the version and exit\n"
    "\n"
    "The toolkit's usual options, such as -platform NAME, are accepted too.\n"
    "Without --data the data folder is the program's own folder when it is a portable copy or\n"
    "a build tree you may write, else $XDG_DATA_HOME/duetto-meetings (default\n"
    "~/.local/share/duetto-meetings), made readable by you alone.\n"
    "Exit status: 0 the program ended normally (or --help, --version), 1 the data folder\n"
    "cannot be made, 2 wrong arguments.\n";

// The toolkit's own options, which QApplication takes out of the arguments later: those that
// take a value and those that do not.
constexpr const char* kToolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger", "name",    "title"};
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct Arguments {
  std::optional<QString> dataFolder;
  bool help = false;
  bool version = false;
};

// Reads the arguments; the error text when they are wrong.
std::optional<QString> parseArguments(int argc, char** argv, Arguments& arguments) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  // -platform offscreen as the toolkit writes it; --data and -data alike.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(
      QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  const QCommandLineOption data(QStringLiteral("data"), QString(), QStringLiteral("folder"));
  parser.addOptions({help, version, data});
  for (const char* name : kToolkitOptionsWithValue) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  }
  for (const char* name : kToolkitFlags) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

  if (!parser.parse(list)) return parser.errorText();
  arguments.help = parser.isSet(help);
  arguments.version = parser.isSet(version);
  if (parser.isSet(data)) {
    if (parser.values(data).size() > 1) return QStringLiteral("'--data' given twice");
    if (parser.value(data).isEmpty()) return QStringLiteral("'--data' needs a folder");
    arguments.dataFolder = parser.value(data);
  }
  if (!parser.positionalArguments().isEmpty()) {
    return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  Arguments arguments;
  // Wrong arguments end the program with status 2, as duetto-agenda's do.
  if (const std::optional<QString> error = parseArguments(argc, argv, arguments)) {
    std::fprintf(stderr, "duetto-meetings: %s\nTry 'duetto-meetings --help'.\n", qPrintable(*error));
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.version) {
    std::printf("duetto-meetings %s\n", duetto::config::kVersion);
    return 0;
  }

  duetto::ui::QtDialogs dialogs;
  duetto::ui::DuettoApplication app(argc, argv, dialogs);
  QApplication::setApplicationVersion(QString::fromLatin1(duetto::config::kVersion));
  QApplication::setDesktopFileName(QString::fromLatin1(duetto::config::kAppId));

  // The documents (help, manual) and the data files; the working directory is never used.
  duetto::ui::OutwardServices services;
  std::filesystem::path dataFolder;
  try {
    duetto::workbook::ProgramFolders folders = duetto::workbook::locateProgramFolders();
    services.documentsFolder = folders.documents;
    if (arguments.dataFolder) {
      dataFolder = std::filesystem::absolute(QFile::encodeName(*arguments.dataFolder).toStdString());
      duetto::workbook::createDataFolder(dataFolder);
    } else {
      dataFolder = folders.data;
      duetto::workbook::createDataFolder(dataFolder);
      // Only the user's own data folder: a build tree or portable copy is the program's folder.
      if (folders.installed || dataFolder != folders.documents) {
        duetto::workbook::keepDataFolderPrivate(dataFolder);
      }
    }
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
