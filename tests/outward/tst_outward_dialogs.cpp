// The update dialog, the About box and the help viewer, offscreen: the texts they show, what
// their buttons and links do, and the Check For Updates command around the update dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <sys/time.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/core/about_info.h"
#include "app/core/update_check.h"
#include "app/ui/about_box.h"
#include "app/ui/check_form.h"
#include "app/ui/dialogs.h"
#include "app/ui/help_viewer.h"
#include "config/build_config.h"
#include "net/http_client.h"
#include "tests/ui/test_support.h"

namespace duetto::ui {
namespace {

// Keeps every target passed to Open, in order, and opens nothing.
class RecordingLauncher final : public engine::ILauncher {
 public:
  QStringList opened;
  void Open(const std::string& target) override { opened.append(QString::fromStdString(target)); }
};

// askYesNo always answers No and chooseSaveFileName always returns an empty name; each error and
// warning is kept with its details at the same index.
class RecordingDialogs final : public Dialogs {
 public:
  QStringList warnings;
  QStringList errors;
  Answer askYesNo(MessageIcon, const QString&, const QString&, Answer) override { return Answer::kNo; }
  QStringList errorDetails;  // the details of each error, in the same order
  void showError(const QString& text, const QString& details = QString()) override {
    errors.append(text);
    errorDetails.append(details);
  }
  QStringList warningDetails;  // the details of each warning, in the same order
  void showWarning(const QString& text, const QString& details = QString()) override {
    warnings.append(text);
    warningDetails.append(details);
  }
  QString chooseSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Serves one canned answer (or throws) and notes the cursor shown while it "waits".
class FakeHttpClient final : public net::HttpClient {
 public:
  std::optional<net::HttpResponse> response;  // none: the transfer fails
  std::optional<Qt::CursorShape> cursorDuringRequest;
  net::HttpResponse get(const std::string&, const std::vector<net::HttpHeader>&,
                        const net::CancelFlag*) override {
    // The cursor is read at call time, and only when an override is set, so a test can tell that
    // the wait cursor was up while the request ran.
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) cursorDuringRequest = cursor->shape();
    // With no canned response, the call fails the way a refused connection would.
    if (!response) throw net::HttpError(net::HttpFailure::kConnectFailed, "refused");
    return *response;
  }
};

// Runs `action` on `dialog` once it is showing modally; the returned flag tells whether it ran.
std::shared_ptr<bool> whenShown(QDialog* dialog, std::function<void()> action) {
  // The flag is shared because the timer's lambda outlives this call. exec() blocks the test, so
  // the action has to run from a timer inside the dialog's own event loop, which checks every 5
  // ms.
  auto fired = std::make_shared<bool>(false);
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [=] {
    // The action waits until exec() has made the dialog the active modal widget and it is visible,
    // so its clicks and keys reach the running modal loop.
    if (QApplication::activeModalWidget() == dialog && dialog->isVisible()) {
      // The timer is stopped before the action runs, so a tick while the action processes events
      // cannot run it a second time.
      timer->stop();
      timer->deleteLater();
      *fired = true;
      action();
    }
  });
  timer->start();
  // A dialog that never shows must not leave the timer behind for the next test.
  QTimer::singleShot(2000, timer, [timer] { timer->deleteLater(); });
  return fired;
}

// Both times are set to the same whole second. QVERIFY here leaves only this helper, not the
// calling test, though the failure is still recorded.
void setModificationTime(const QString& file, time_t utcSeconds) {
  const timeval times[2] = {{utcSeconds, 0}, {utcSeconds, 0}};
  QVERIFY(::utimes(QFile::encodeName(file).constData(), times) == 0);
}

}  // namespace

class TestOutwardDialogs : public QObject {
  Q_OBJECT

 private slots:
  // Build lines come from file times read as local time, so UTC is set once for every test in the
  // class.
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void checkFormShowsTheTwoLines() {
    TCheckForm form;
    form.SetVersions(QStringLiteral("Your Version: 1.0.0.1"),
                     QStringLiteral("Currently Available Version: 1.0.0.2"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Check For Updates"));
    // The minimum and maximum sizes are equal, so the form cannot be resized.
    QCOMPARE(form.size(), QSize(335, 220));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.NOWVERSION()->text(), QStringLiteral("Your Version: 1.0.0.1"));
    QCOMPARE(form.CURVERSION()->text(), QStringLiteral("Currently Available Version: 1.0.0.2"));
    for (QLabel* line : {form.NOWVERSION(), form.CURVERSION()}) {
      QCOMPARE(line->font().family(), QStringLiteral("Tahoma"));
      QCOMPARE(line->font().pointSize(), 12);
    }
    QCOMPARE(form.downloadButton()->text(), QStringLiteral("&Go to Download Web Site"));
    QCOMPARE(form.closeButton()->text(), QStringLiteral("&Close"));
  }

  void checkFormKeys_data() {
    QTest::addColumn<QByteArray>("button");  // the focused button; empty: the first version line
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("download");
    QTest::newRow("Enter on the focused download button")
        << QByteArray("btnDownload") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on the focused Close") << QByteArray("btnClose") << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter on the focused Close")
        << QByteArray("btnClose") << int(Qt::Key_Enter) << false;
    QTest::newRow("Space on the focused Close") << QByteArray("btnClose") << int(Qt::Key_Space) << false;
    QTest::newRow("Escape") << QByteArray("btnDownload") << int(Qt::Key_Escape) << false;
  }
  // Enter presses the focused button and only that one: on "&Close" it closes without the
  // download page (the dialog is rejected; only an accepted dialog opens the page).
  void checkFormKeys() {
    QFETCH(QByteArray, button);
    QFETCH(int, key);
    QFETCH(bool, download);
    TCheckForm form;
    form.SetVersions(QStringLiteral("Your Version: 1.0.0.1"),
                     QStringLiteral("Currently Available Version: 1.0.0.2"));
    bool closed = false;
    // exec() blocks, so the focus change and the key press run from whenShown inside the modal
    // loop.
    const auto fired = whenShown(&form, [&] {
      auto* focused = form.findChild<QPushButton*>(QString::fromLatin1(button));
      focused->setFocus(Qt::TabFocusReason);
      QTest::keyClick(focused, Qt::Key(key));
      // If the key left the dialog open, done(-1) ends exec() so the test fails on closed instead
      // of hanging.
      closed = !form.isVisible();
      if (!closed) form.done(-1);
    });
    const int result = form.exec();
    QVERIFY(*fired);
    QVERIFY(closed);
    // Only an accepted result stands for the download page; Escape rejects the dialog even with
    // the download button focused.
    QCOMPARE(result == QDialog::Accepted, download);
  }

  void checkFormShowsLongVersionsWhole_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<bool>("scrolls");  // sideways: a word wider than the screen
    QTest::newRow("short") << QStringLiteral("1.0.0.2") << false << false;
    // The tags are shown as literal text, which is longer than the rendered text would be, so the
    // form grows.
    QTest::newRow("markup") << QStringLiteral("<b>2.0</b> &amp; <h1>more</h1>") << true << false;
    QTest::newRow("long") << QStringLiteral("2.0.0.17 beta (12 December 2026), with the new history window")
                          << true << false;
    QTest::newRow("many words") << QStringLiteral("2.0 ") +
                                       QStringLiteral("and a long note from the server ").repeated(12)
                                << true << false;
    // Sixty copies of "2.0-" hold no space, so the line cannot wrap and must scroll sideways.
    QTest::newRow("one long word") << QStringLiteral("2.0-").repeated(60) << true << true;
  }
  // The dialog keeps 335 x 220 as its least size and grows (up to the screen, then scrolls)
  // so that both lines show whole; their texts are shown as sent, never as markup.
  void checkFormShowsLongVersionsWhole() {
    QFETCH(QString, version);
    QFETCH(bool, grows);
    QFETCH(bool, scrolls);
    TCheckForm form;
    form.SetVersions(QStringLiteral("Your Version: 1.0.0.1"),
                     QStringLiteral("Currently Available Version: ") + version);
    form.show();
    // Sizes are checked only once the window is exposed, after layout has given the labels their
    // real sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.minimumSize(), form.maximumSize());  // a fixed border, as before
    QVERIFY(form.width() >= 335 && form.height() >= 220);
    QCOMPARE(form.size() != QSize(335, 220), grows);
    QVERIFY(form.width() <= form.screen()->availableGeometry().width());
    for (QLabel* line : {form.NOWVERSION(), form.CURVERSION()}) {
      QVERIFY(test::drawsAsPlainText(line));
      // Every word fits the line's width, and all its wrapped lines its height; what lies
      // outside the dialog's view can be scrolled to.
      int widestWord = 0;
      // Words are split at spaces and measured with the label's own font, because wrapping can
      // only break between them.
      for (const QString& word : line->text().split(' ')) {
        widestWord = std::max(widestWord, line->fontMetrics().horizontalAdvance(word));
      }
      QVERIFY2(line->width() >= widestWord, qPrintable(line->objectName()));
      QVERIFY(line->height() >= line->heightForWidth(line->width()));
      // The label must sit three parents below a QScrollArea; if that nesting changes, this check
      // fails.
      auto* area = qobject_cast<QScrollArea*>(line->parentWidget()->parentWidget()->parentWidget());
      QVERIFY(area);
      // The label's rectangle, in the content widget's coordinates, must lie inside that widget,
      // so scrolling can bring every part of it into view.
      const QRect inView = QRect(line->mapTo(area->widget(), QPoint()), line->size());
      QVERIFY(QRect(QPoint(), area->widget()->size()).contains(inView));
      QCOMPARE(area->horizontalScrollBar()->isVisible(), scrolls);
      // The width may scroll, but the height must always fit without a vertical bar.
      QVERIFY(!area->verticalScrollBar()->isVisible());
    }
  }

  void checkForUpdatesShowsVersionsAndOpensTheDownloadPage_data() {
    QTest::addColumn<bool>("goToDownload");
    QTest::newRow("go to download") << true;
    QTest::newRow("close") << false;
  }
  void checkForUpdatesShowsVersionsAndOpensTheDownloadPage() {
    QFETCH(bool, goToDownload);
    QTemporaryDir dir;
    TCheckForm form;
    FakeHttpClient client;
    client.response = net::HttpResponse{200, "[DuettoMeetings]\r\nCurrentVersion=1.0.0.2\r\n"};
    RecordingDialogs dialogs;
    RecordingLauncher launcher;
    QString shownNow, shownCur;
    // Starts as true, so the later check also fails if the action never ran.
    bool tempFileWhileShown = true;
    const auto fired = whenShown(&form, [&] {
      shownNow = form.NOWVERSION()->text();
      shownCur = form.CURVERSION()->text();
      // Checked while the dialog is up: the temporary file must already be gone before the form
      // shows, not only after the command ends.
      tempFileWhileShown = QFile::exists(dir.filePath(QStringLiteral("temp.111")));
      (goToDownload ? form.downloadButton() : form.closeButton())->click();
    });
    // Fetches through the fake client, fills the form and shows it modally; the whenShown action
    // reads both labels and presses one of the two buttons.
    RunCheckForUpdates(form, client, "http://maker.test", dir.path().toStdString(), dialogs, launcher);

    QVERIFY(*fired);
    QCOMPARE(shownNow, QStringLiteral("Your Version: ") + QString::fromLatin1(config::kVersion));
    QCOMPARE(shownCur, QStringLiteral("Currently Available Version: 1.0.0.2"));
    QVERIFY(!tempFileWhileShown);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("temp.111"))));
    QVERIFY(dialogs.warnings.isEmpty());
    // Only the download button leads to Open, with the purchase page's path added to the base
    // address given to RunCheckForUpdates.
    QCOMPARE(launcher.opened, goToDownload
                                  ? QStringList{QStringLiteral("http://maker.test/tools/purchase.html")}
                                  : QStringList{});
    QCOMPARE(client.cursorDuringRequest, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    // The wait cursor was up during the request and has been removed afterwards.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void checkForUpdatesWithoutVersionsShowsNoDialog_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<long>("status");
    QTest::addColumn<QString>("expectedWarning");
    const QString warning = QStringLiteral(
        "There was an error connecting to the\r\nVelmora web site!\r\n\r\n"
        "Please check your internet\r\nconnection and try again.");
    // A 200 with an empty body shows neither the dialog nor a warning; an error status or a failed
    // transfer gives exactly one warning with this text.
    QTest::newRow("empty body") << false << 200L << QString();
    QTest::newRow("error status") << false << 404L << warning;
    QTest::newRow("no connection") << true << 0L << warning;
  }
  void checkForUpdatesWithoutVersionsShowsNoDialog() {
    QFETCH(bool, fails);
    QFETCH(long, status);
    QFETCH(QString, expectedWarning);
    QTemporaryDir dir;
    TCheckForm form;
    FakeHttpClient client;
    // For "no connection" no response is set, so the fake client throws.
    if (!fails) client.response = net::HttpResponse{status, ""};
    RecordingDialogs dialogs;
    RecordingLauncher launcher;
    const auto fired = whenShown(&form, [&] { form.closeButton()->click(); });
    RunCheckForUpdates(form, client, "http://maker.test", dir.path().toStdString(), dialogs, launcher);

    // The flag stays false because the form never became modal; whenShown's single shot removes
    // its timer later.
    QVERIFY(!*fired);
    QCOMPARE(dialogs.warnings, expectedWarning.isEmpty() ? QStringList{} : QStringList{expectedWarning});
    QVERIFY(launcher.opened.isEmpty());
    // An empty folder shows that no temporary file was left behind.
    QVERIFY(QDir(dir.path()).isEmpty());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void aboutBoxShowsItsTexts_data() {
    QTest::addColumn<qint64>("modified");
    QTest::addColumn<QString>("expectedBuild");
    // Both times fall on the same UTC day, at 14:07:09 and at midnight, and the midnight one shows
    // the date alone.
    QTest::newRow("afternoon") << qint64(1709647629) << QStringLiteral("Build: 05/03/2024 14:07:09");
    QTest::newRow("midnight") << qint64(1709596800) << QStringLiteral("Build: 05/03/2024");
  }
  void aboutBoxShowsItsTexts() {
    QFETCH(qint64, modified);
    QFETCH(QString, expectedBuild);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("duetto-meetings"));
    {
      QFile f(program);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    setModificationTime(program, static_cast<time_t>(modified));
    // The fixed clock makes 2026 the current year for the legal notice.
    const engine::TFixedClock clock(engine::TLocalDateTime{2026, 1, 2, 10, 0, 0, 0, 5, 0});
    const workbook::AboutTexts texts = workbook::aboutTexts("1.0.0.1", "http://www.maker.test", clock);
    RecordingLauncher launcher;
    TAboutBox box(texts, program.toStdString(), engine::TFormatSettings{}, launcher);

    QCOMPARE(box.windowTitle(), QStringLiteral(" About this program"));
    QCOMPARE(box.size(), QSize(450, 340));
    QCOMPARE(box.appName()->text(), QStringLiteral("Duetto Meetings"));
    QVERIFY(box.appName()->font().bold());
    QCOMPARE(box.version()->text(), QStringLiteral("Version 1.0.0.1"));
    QCOMPARE(box.url()->text(), QStringLiteral("http://www.maker.test"));
    QCOMPARE(box.legalNotice()->text(), QString::fromUtf8(workbook::composeLegalNotice(
                                            config::kMakerName, config::kMakerFirstYear, 2026)));
    QCOMPARE(box.url()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(box.cursor().shape(), Qt::ArrowCursor);
    // The address is drawn in RGB 0,0,128 with a pointing-hand cursor, while the rest of the box
    // keeps the arrow.
    QCOMPARE(box.url()->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    QString shownBuild;
    // The build line is read while the box is showing, since it is filled in on each showing.
    const auto fired = whenShown(&box, [&] {
      shownBuild = box.Build()->text();
      QTest::mouseClick(box.url(), Qt::LeftButton);
      box.okButton()->click();
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(*fired);
    QCOMPARE(shownBuild, expectedBuild);
    // The click hands the address to the launcher with a trailing slash added.
    QCOMPARE(launcher.opened, QStringList{QStringLiteral("http://www.maker.test/")});

    // The build line is read again at each showing.
    setModificationTime(program, 1709647629 + 60);
    // The new time is 60 seconds after 14:07:09, so the line reading 14:08:09 proves the file was
    // read again.
    const auto again = whenShown(&box, [&] {
      shownBuild = box.Build()->text();
      QTest::keyClick(&box, Qt::Key_Escape);  // OK is also the cancel button
    });
    // Only the closing is checked here, not the dialog's result.
    box.exec();
    QVERIFY(*again);
    QVERIFY(!box.isVisible());
    QCOMPARE(shownBuild, QStringLiteral("Build: 05/03/2024 14:08:09"));
  }

  void helpViewerFollowsLocalLinksAndHandsWebLinksOn() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("help")));
    auto write = [&](const QString& name, const QByteArray& html) {
      QFile f(dir.filePath(QStringLiteral("help/") + name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(html);
    };
    write(QStringLiteral("index.html"),
          "<html><head><title>Contents page</title></head><body>"
          "<a href=\"second.html\">second</a> <a href=\"http://maker.test/faq.php\">faq</a>"
          " <a href=\"gone.html\">gone</a></body></html>");
    write(QStringLiteral("second.html"),
          "<html><head><title>Second page</title></head><body>2</body></html>");
    RecordingLauncher launcher;
    HelpViewer viewer(launcher);

    // Loads help/index.html under the given folder and shows the viewer; the window title follows
    // each page's title element.
    ShowHelpContents(viewer, dir.path().toStdString());
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Contents page"));

    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("second.html")));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Second page"));
    // backward() returns to the page before, and the title goes back with it.
    viewer.browser()->backward();
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Contents page"));

    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("gone.html")));  // stays put
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Contents page"));
    // A web link is handed to the launcher instead of being loaded, so the title does not change.
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("http://maker.test/faq.php")));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Contents page"));
    QCOMPARE(launcher.opened, QStringList{QStringLiteral("http://maker.test/faq.php")});
  }

  void helpContentsWithoutHelpFolderShowsNothing() {
    QTemporaryDir dir;
    RecordingLauncher launcher;
    HelpViewer viewer(launcher);
    ShowHelpContents(viewer, dir.path().toStdString());
    // Without a help folder, the viewer is never shown.
    QVERIFY(!viewer.isVisible());
  }

  // The help pages that ship with the program: every page loads with a title and every link
  // between them leads to a page that exists.
  void shippedHelpPagesLinkOnlyToPagesThatExist() {
    const QDir help(QStringLiteral(DUETTO_HELP_PAGES));
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    // The capture stops at the first quote or '#', so href="second.html#top" yields "second.html".
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)[^\"]*\""));
    for (const QString& page : pages) {
      QFile f(help.filePath(page));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(f.readAll());
      for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.isEmpty() || target.contains(QLatin1Char(':'))) continue;  // anchor or web page
        QVERIFY2(help.exists(target), qPrintable(page + QStringLiteral(" links to missing ") + target));
      }
    }
    RecordingLauncher launcher;
    HelpViewer viewer(launcher);
    // ShowContents must report success for the shipped index page, and the title must be the one
    // given.
    QVERIFY(viewer.ShowContents((help.filePath(QStringLiteral("index.html"))).toStdString()));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Duetto Meetings Help"));
  }
};

}  // namespace duetto::ui

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot; the
// moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(duetto::ui::TestOutwardDialogs)
#include "tst_outward_dialogs.moc"
