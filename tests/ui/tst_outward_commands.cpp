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

#include <memory>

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
class RefusingHttpClient final : public net::IHttpClient {
 public:
  int requests = 0;
  net::HttpResponse get(const std::string&, const std::vector<net::HttpHeader>&) override {
    ++requests;
    throw net::EHttpError(net::HttpFailure::fhConnectFailed, "Connection refused");
  }
};

// The services of one test: a recording launcher, a refusing network, a fixed clock and
// date formats that differ from the engine's defaults, so that their use shows.
struct Outside {
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  std::shared_ptr<RefusingHttpClient> http = std::make_shared<RefusingHttpClient>();

  TOutwardServices services() const {
    TOutwardServices s;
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
  void unsavedEditorTextStaysOutOfTheAgenda();
  void checkForUpdatesWithoutNetworkWarns();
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
  QTest::newRow("Save to PDF") << "actCreatePDF" << "pdf" << "Portable Document Format (*.pdf)"
                               << QByteArray("%PDF-1.4");
  QTest::newRow("Save to RTF") << "actPrintDoc" << "rtf" << "Rich Text Format (*.rtf)"
                               << QByteArray("{\\rtf1");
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
    dialogs.saveFileName = dir.file(QStringLiteral("no such folder/agenda"));
    window->findChild<QAction*>(command)->trigger();
    QCOMPARE(dialogs.errors,
             QStringList{QStringLiteral("There was a problem creating the document.\r\nPlease try again.")});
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
  QVERIFY(!window->checkForm()->isVisible());
  QVERIFY(!dir.exists(QStringLiteral("temp.111")));
}

void TestOutwardCommands::linksGoToTheDesktop_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("target");  // "<dir>" stands for the data folder
  QTest::newRow("web site") << "actVisitWebSite" << "http://maker.test/";
  QTest::newRow("FAQ") << "actHelpFaq" << "http://maker.test/faq.php";
  QTest::newRow("technical support") << "actHelpTechnicalSupport" << "http://maker.test/faq.php";
  QTest::newRow("PDF reader")
      << "actDownloadAcrobatReader" << QString::fromLatin1(config::kReaderWebAddress) + "/reader";
  QTest::newRow("PDF user manual") << "actPdfUserManual" << "<dir>/Duetto Meetings.pdf";
  QTest::newRow("data folder") << "actOpenDataFolder" << "<dir>";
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
               .match(build).hasMatch(),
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
    QVERIFY(QFile::copy(QStringLiteral(DUETTO_HELP_PAGES "/") + page,
                        dir.file(QStringLiteral("help/") + page)));
  }
  ScriptedDialogs dialogs;
  Outside outside;
  auto window = startWindow(dir, dialogs, outside.services());
  QVERIFY(window);
  window->findChild<QAction*>(QStringLiteral("actHelpContents"))->trigger();
  THelpViewer* viewer = window->helpViewer();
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
  TOutwardServices services = outside.services();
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
