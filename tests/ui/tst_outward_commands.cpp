// The main window's outward commands as the user runs them: Save to PDF and Save to RTF through
// the save dialog to a file the desktop is asked to open, the update check's warning, the web
// links and documents handed to the desktop, the About box and the help contents.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

#include <QStatusBar>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/core/agenda_builder.h"
#include "app/core/update_check.h"
#include "app/ui/about_box.h"
#include "app/ui/check_form.h"
#include "app/ui/frm_main.h"
#include "app/ui/help_viewer.h"
#include "app/ui/window_parts.h"
#include "config/build_config.h"
#include "net/http_client.h"
#include "test_support.h"

using namespace duetto;
using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

// Fails every request as a refused connection would.
class RefusingHttpClient final : public net::HttpClient {
 public:
  int requests = 0;
  net::HttpResponse get(const std::string&, const std::vector<net::HttpHeader>&,
                        const net::CancelFlag*) override {
    ++requests;
    throw net::HttpError(net::HttpFailure::kConnectFailed, "Connection refused");
  }
};

// Waits, as a silent server makes the request wait, until the request is cancelled (or a
// long time has passed).
class WaitingHttpClient final : public net::HttpClient {
 public:
  std::atomic<bool> sawCancel{false};
  net::HttpResponse get(const std::string&, const std::vector<net::HttpHeader>&,
                        const net::CancelFlag* cancel) override {
    for (int i = 0; i < 2000 && !(cancel && cancel->load()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (cancel && cancel->load()) {
      sawCancel = true;
      throw net::HttpError(net::HttpFailure::kCancelled, "The request was cancelled");
    }
    return {200, "[DuettoMeetings]\r\nCurrentVersion=9\r\n"};
  }
};

// The services of one test: a recording launcher, a refusing network, a fixed clock and
// date formats that differ from the engine's defaults, so that their use shows.
struct Outside {
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  std::shared_ptr<RefusingHttpClient> http = std::make_shared<RefusingHttpClient>();

  OutwardServices services() const {
    OutwardServices s;
    s.launcher = launcher;
    s.httpClient = http;
    s.webAddress = "http://maker.test";
    engine::TLocalDateTime moment;
    moment.Year = 2024;
    moment.Month = 3;
    moment.Day = 5;
    moment.Hour = 9;
    s.clock = std::make_shared<engine::TFixedClock>(moment);
    engine::TFormatSettings formats;
    formats.ShortDateFormat = u"yyyy-mm-dd";
    formats.LongTimeFormat = u"hh.nn.ss";
    s.formats = formats;
    return s;
  }
};

QString pdfText(const QString& pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!run.waitForFinished(30000) || run.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(run.readAllStandardOutput());
}

QStringList folderListing(const ProgramDir& dir) {
  return QDir(dir.file(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestOutwardCommands : public QObject {
  Q_OBJECT

 private slots:
  void saveAgenda_data();
  void saveAgenda();
  void cancelledSaveWritesAndSaysNothing();
  void unwritablePathShowsTheExportError();
  void exportIntoAPipeShowsTheCause();
  void unsavedEditorTextStaysOutOfTheAgenda();
  void checkForUpdatesWithoutNetworkWarns();
  void checkForUpdatesStaysResponsiveAndEscapeCancels();
  void linksGoToTheDesktop_data();
  void linksGoToTheDesktop();
  void aboutBoxShows();
  void helpContentsShowsTheContentsPage();
  void documentsComeFromTheDocumentsFolder();
};

void TestOutwardCommands::saveAgenda_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("extension");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QByteArray>("magic");
  // "Save to &RTF" runs PrintDoc, "Save to &PDF" runs CreatePDF.
  QTest::newRow("Save to PDF") << "actCreatePDF"
                               << "pdf"
                               << "Portable Document Format (*.pdf)" << QByteArray("%PDF-1.4");
  QTest::newRow("Save to RTF") << "actPrintDoc"
                               << "rtf"
                               << "Rich Text Format (*.rtf)" << QByteArray("{\\rtf1");
}

// The save dialog is asked with the proposed name, the extension and its one file-type entry;
// the file is written at the chosen path and handed to the desktop to open.
void TestOutwardCommands::saveAgenda() {
  QFETCH(QString, command);
  QFETCH(QString, extension);
  QFETCH(QString, filter);
  QFETCH(QByteArray, magic);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  const QString chosen = dir.file(QStringLiteral("agenda.") + extension);
  dialogs.saveFileName = chosen;

  window->findChild<QAction*>(command)->trigger();

  QCOMPARE(dialogs.saveRequests,
           QList<QStringList>({{QStringLiteral("Duetto Document"), extension, filter}}));
  QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('|')));
  QVERIFY(dir.read(QStringLiteral("agenda.") + extension).startsWith(magic));
  QCOMPARE(outside.launcher->opened, QStringList{chosen});
}

void TestOutwardCommands::cancelledSaveWritesAndSaysNothing() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  const QStringList before = folderListing(dir);
  for (const char* command : {"actCreatePDF", "actPrintDoc"}) {
    window->findChild<QAction*>(command)->trigger();
  }
  QCOMPARE(dialogs.saveRequests.size(), 2);
  QCOMPARE(folderListing(dir), before);
  QVERIFY(dialogs.errors.isEmpty());
  QVERIFY(dialogs.warnings.isEmpty());
  QVERIFY(outside.launcher->opened.isEmpty());
}

// A path in a folder that does not exist cannot be written: the one export message, and
// nothing is opened.
void TestOutwardCommands::unwritablePathShowsTheExportError() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  for (const char* command : {"actCreatePDF", "actPrintDoc"}) {
    dialogs.errors.clear();
    dialogs.errorDetails.clear();
    dialogs.saveFileName = dir.file(QStringLiteral("no such folder/agenda"));
    window->findChild<QAction*>(command)->trigger();
    QCOMPARE(dialogs.errors,
             QStringList{QStringLiteral("There was a problem creating the document.\r\nPlease try again.")});
    // The details say what the system said, about which file.
    const QString details = dialogs.errorDetails.value(0);
    QVERIFY2(details.startsWith(QStringLiteral("File could not be created!")), qPrintable(details));
    const QString extension = QString::fromLatin1(command == std::string("actCreatePDF") ? "pdf" : "rtf");
    QVERIFY2(details.contains(dir.file(QStringLiteral("no such folder/agenda.") + extension)),
             qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("No such file or directory")), qPrintable(details));
  }
  QVERIFY(outside.launcher->opened.isEmpty());
}

// A pipe is no file to replace: every export, Markdown as well, shows the one message with the
// file and the reason as its details, and the pipe stays.
void TestOutwardCommands::exportIntoAPipeShowsTheCause() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  const std::pair<const char*, const char*> exports[] = {
      {"actCreatePDF", "agenda.pdf"}, {"actPrintDoc", "agenda.rtf"}, {"actSaveMarkdown", "agenda.md"}};
  for (const auto& [command, name] : exports) {
    const QString pipe = dir.file(QString::fromLatin1(name));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    dialogs.errors.clear();
    dialogs.errorDetails.clear();
    dialogs.saveFileName = pipe;
    window->findChild<QAction*>(command)->trigger();
    QCOMPARE(dialogs.errors,
             QStringList{QStringLiteral("There was a problem creating the document.\r\nPlease try again.")});
    const QString details = dialogs.errorDetails.value(0);
    QVERIFY2(details.contains(pipe), qPrintable(QString::fromLatin1(command) + QStringLiteral(": ") + details));
    QVERIFY2(details.contains(QStringLiteral("is not a regular file")), qPrintable(details));
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
  }
  QVERIFY(outside.launcher->opened.isEmpty());
}

// The agenda is made from the answer files: what is typed and not saved is not in it, and it
// is not saved by the export either. The date comes from the clock in the system's format.
void TestOutwardCommands::unsavedEditorTextStaysOutOfTheAgenda() {
  ProgramDir dir;
  dir.write(QStringLiteral("answer1_this.txt"), "Saved line one\r\n\r\nSaved line three\r\n");
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  auto* editor = window->centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  editor->moveCursor(QTextCursor::End);
  editor->insertPlainText(QStringLiteral("Unsaved words"));
  dialogs.saveFileName = dir.file(QStringLiteral("agenda.pdf"));

  window->findChild<QAction*>(QStringLiteral("actCreatePDF"))->trigger();

  const QString text = pdfText(dir.file(QStringLiteral("agenda.pdf")));
  QVERIFY2(text.contains(QStringLiteral("Saved line one")), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("Saved line three")));
  QVERIFY(text.contains(QStringLiteral("Date: 2024-03-05")));
  QVERIFY(!text.contains(QStringLiteral("Unsaved")));
  QVERIFY(editor->document()->isModified());
  QCOMPARE(dir.read(QStringLiteral("answer1_this.txt")),
           QByteArray("Saved line one\r\n\r\nSaved line three\r\n"));
  QVERIFY(dialogs.questions.isEmpty());
}

void TestOutwardCommands::checkForUpdatesWithoutNetworkWarns() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  window->findChild<QAction*>(QStringLiteral("actCheckForUpdates"))->trigger();
  QCOMPARE(outside.http->requests, 1);
  QCOMPARE(dialogs.warnings, QStringList{qs(workbook::kUpdateCheckFailedText)});
  QCOMPARE(dialogs.warningDetails,
           QStringList{QStringLiteral("http://maker.test/tools/velmora_version.txt: Connection refused")});
  QVERIFY(!window->checkForm()->isVisible());
  QVERIFY(!dir.exists(QStringLiteral("temp.111")));
}

// While the request waits on the server the window goes on (timers run, so it repaints), the
// busy cursor shows, typing and clicks do nothing, and Escape cancels the request: nothing is
// shown, nothing written.
void TestOutwardCommands::checkForUpdatesStaysResponsiveAndEscapeCancels() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto waiting = std::make_shared<WaitingHttpClient>();
  OutwardServices services = outside.services();
  services.httpClient = waiting;
  auto window = startWindow(dir, dialogs, std::move(services));
  QVERIFY(window);
  auto* editor = window->centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  auto* next = window->centralWidget()->findChild<QPushButton*>(QStringLiteral("btnNext"));
  auto* panel0 = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  const QString position = panel0->text();

  int ticks = 0;
  bool busyCursor = false;
  QTimer user;
  user.setInterval(10);
  connect(&user, &QTimer::timeout, [&] {
    ++ticks;
    if (ticks == 3) {
      busyCursor =
          QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
      QTest::keyClick(editor, Qt::Key_X);
      QTest::mouseClick(next, Qt::LeftButton);
      QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    }
    if (ticks == 6) QTest::keyClick(window.get(), Qt::Key_Escape);
  });
  user.start();
  window->findChild<QAction*>(QStringLiteral("actCheckForUpdates"))->trigger();
  user.stop();

  QVERIFY(ticks >= 6);
  QVERIFY(waiting->sawCancel);
  QVERIFY(busyCursor);
  QVERIFY(!QGuiApplication::overrideCursor());
  QCOMPARE(editor->toPlainText(), QString());
  QCOMPARE(panel0->text(), position);
  QVERIFY(dialogs.warnings.isEmpty());
  QVERIFY(dialogs.questions.isEmpty());
  QVERIFY(!window->checkForm()->isVisible());
  QVERIFY(!dir.exists(QStringLiteral("temp.111")));
}

void TestOutwardCommands::linksGoToTheDesktop_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("target");  // "<dir>" stands for the data folder
  QTest::newRow("web site") << "actVisitWebSite"
                            << "http://maker.test/";
  QTest::newRow("FAQ") << "actHelpFaq"
                       << "http://maker.test/faq.php";
  QTest::newRow("technical support") << "actHelpTechnicalSupport"
                                     << "http://maker.test/faq.php";
  QTest::newRow("PDF reader") << "actDownloadAcrobatReader"
                              << QString::fromLatin1(config::kReaderWebAddress) + "/reader";
  QTest::newRow("PDF user manual") << "actPdfUserManual"
                                   << "<dir>/Duetto Meetings.pdf";
  QTest::newRow("data folder") << "actOpenDataFolder"
                               << "<dir>";
}

void TestOutwardCommands::linksGoToTheDesktop() {
  QFETCH(QString, command);
  QFETCH(QString, target);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  window->findChild<QAction*>(command)->trigger();
  if (target == QStringLiteral("<dir>")) target = QString::fromStdString(dir.path().string());
  if (target.startsWith(QStringLiteral("<dir>/"))) target = dir.file(target.mid(6));
  QCOMPARE(outside.launcher->opened, QStringList{target});
  QVERIFY(dialogs.errors.isEmpty());
}

// The About box opens modally over the window with its texts, the build line in the system's
// formats, and closes with OK.
void TestOutwardCommands::aboutBoxShows() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  QVERIFY(!window->aboutBox()->isVisible());
  QString appName, version, build, url, dataFolder;
  bool dataFolderShown = false;
  auto fired = whenModal<TAboutBox>([&](TAboutBox* box) {
    appName = box->appName()->text();
    version = box->version()->text();
    build = box->Build()->text();
    url = box->url()->text();
    dataFolder = box->dataFolder()->toolTip();
    dataFolderShown = box->dataFolder()->isVisible() && !box->dataFolder()->text().isEmpty();
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
  });
  window->findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
  QVERIFY(*fired);
  QCOMPARE(appName, QStringLiteral("Duetto Meetings"));
  QCOMPARE(version, QStringLiteral("Version ") + QString::fromLatin1(config::kVersion));
  QVERIFY2(QRegularExpression(QStringLiteral(R"(^Build: \d{4}-\d{2}-\d{2}( \d{2}\.\d{2}\.\d{2})?$)"))
               .match(build)
               .hasMatch(),
           qPrintable(build));
  QCOMPARE(url, QStringLiteral("http://maker.test"));
  QVERIFY(dataFolderShown);
  QCOMPARE(dataFolder, QString::fromStdString(dir.path().string()));
  QVERIFY(!window->aboutBox()->isVisible());
}

void TestOutwardCommands::helpContentsShowsTheContentsPage() {
  ProgramDir dir;
  QVERIFY(QDir().mkpath(dir.file(QStringLiteral("help"))));
  for (const QString& page : QDir(QStringLiteral(DUETTO_HELP_PAGES)).entryList(QDir::Files)) {
    QVERIFY(
        QFile::copy(QStringLiteral(DUETTO_HELP_PAGES "/") + page, dir.file(QStringLiteral("help/") + page)));
  }
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  window->findChild<QAction*>(QStringLiteral("actHelpContents"))->trigger();
  HelpViewer* viewer = window->helpViewer();
  QVERIFY(viewer->isVisible());
  QCOMPARE(viewer->browser()->source(), QUrl::fromLocalFile(dir.file(QStringLiteral("help/index.html"))));
  QVERIFY(!viewer->browser()->toPlainText().isEmpty());
  QVERIFY(outside.launcher->opened.isEmpty());
}

// An installed program keeps its help and manual apart from the data: both are looked for in
// the documents folder, and nothing of them in the data folder.
void TestOutwardCommands::documentsComeFromTheDocumentsFolder() {
  ProgramDir dataDir;
  ProgramDir documents;
  QVERIFY(QDir().mkpath(documents.file(QStringLiteral("help"))));
  QVERIFY(QFile::copy(QStringLiteral(DUETTO_HELP_PAGES "/index.html"),
                      documents.file(QStringLiteral("help/index.html"))));
  ScriptedDialogs dialogs;
  Outside outside;
  OutwardServices services = outside.services();
  services.documentsFolder = documents.path();
  auto window = startWindow(dataDir, dialogs, services);
  QVERIFY(window);
  window->findChild<QAction*>(QStringLiteral("actHelpContents"))->trigger();
  QCOMPARE(window->helpViewer()->browser()->source(),
           QUrl::fromLocalFile(documents.file(QStringLiteral("help/index.html"))));
  window->findChild<QAction*>(QStringLiteral("actPdfUserManual"))->trigger();
  QCOMPARE(outside.launcher->opened, QStringList{documents.file(QStringLiteral("Duetto Meetings.pdf"))});
  QVERIFY(dataDir.exists(QStringLiteral("questions.txt")));
  QCOMPARE(QDir(documents.file(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("help")});
}

QTEST_MAIN(TestOutwardCommands)
#include "tst_outward_commands.moc"
