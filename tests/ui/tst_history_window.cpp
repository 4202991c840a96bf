// Past meetings through the main window: File/New keeping each meeting in the history (or
// stopping when it cannot), the History window used from the keyboard alone (search, jump,
// Use This Answer, Delete, its size kept), and the agenda as text.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QtTest>

#include "app/core/history_store.h"
#include "app/core/ini_file.h"
#include "app/ui/frm_main.h"
#include "app/ui/history_window.h"
#include "test_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

duetto::engine::TLocalDateTime day(int year, int month, int dayOfMonth) {
  duetto::engine::TLocalDateTime moment;
  moment.Year = year;
  moment.Month = month;
  moment.Day = dayOfMonth;
  moment.Hour = 10;
  return moment;
}

QPlainTextEdit* editorOf(TfrmMain& window) {
  return window.centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
}

QAction* actionOf(TfrmMain& window, const char* name) {
  return window.findChild<QAction*>(QString::fromLatin1(name));
}

const QByteArray kQuestions = "1. Plans?\r\n2. Problems?\r\n3. Help needed?\r\n";

}  // namespace

class TestHistoryWindow : public QObject {
  Q_OBJECT

 private slots:
  // File/New three times in one day: three dated folders with the answers' exact bytes, and
  // the this/last files as File/New has always left them.
  void fileNewKeepsEveryMeeting() {
    ProgramDir dir;
    dir.write(QStringLiteral("questions.txt"), kQuestions);
    ScriptedDialogs dialogs;
    auto clock = std::make_shared<duetto::engine::TFixedClock>(day(2026, 3, 5));
    OutwardServices services;
    services.clock = clock;
    auto window = startWindow(dir, dialogs, services);
    QVERIFY(window);
    // The first start found no earlier meeting: the history exists and is empty.
    QVERIFY(QFileInfo(dir.file(QStringLiteral("history"))).isDir());

    const QList<QByteArray> first{"Budget\r\n\tfor r\xE9sum\xE9s", "", "\x93Quotes\x94"};
    const QList<QByteArray> second{"Second", "two\r\n\r\nlines", ""};
    const QList<QByteArray> third{"", "Third", "Last one"};
    for (const QList<QByteArray>* meeting : {&first, &second, &third}) {
      for (int q = 0; q < 3; ++q) dir.write(QStringLiteral("answer%1_this.txt").arg(q + 1), (*meeting)[q]);
      dialogs.answers.push_back(true);
      actionOf(*window, "actNew")->trigger();
    }
    QCOMPARE(dialogs.errors, QStringList());
    const QStringList folders{QStringLiteral("2026-03-05"), QStringLiteral("2026-03-05-2"),
                              QStringLiteral("2026-03-05-3")};
    QCOMPARE(QDir(dir.file(QStringLiteral("history"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    const QList<const QList<QByteArray>*> meetings{&first, &second, &third};
    for (int m = 0; m < 3; ++m) {
      const QString folder = QStringLiteral("history/") + folders[m] + QLatin1Char('/');
      QCOMPARE(dir.read(folder + QStringLiteral("questions.txt")), kQuestions);
      for (int q = 0; q < 3; ++q) {
        QCOMPARE(dir.read(folder + QStringLiteral("answer%1_this.txt").arg(q + 1)), (*meetings[m])[q]);
      }
      QVERIFY(
          dir.read(folder + QStringLiteral("meeting.ini")).startsWith("[Meeting]\r\ndate=2026-03-05\r\n"));
    }
    for (int q = 0; q < 3; ++q) {
      QCOMPARE(dir.read(QStringLiteral("answer%1_last.txt").arg(q + 1)), third[q]);
      QCOMPARE(dir.read(QStringLiteral("answer%1_this.txt").arg(q + 1)), QByteArray());
    }
  }

  // When the history cannot be written, File/New says so and moves nothing.
  void failedHistoryWriteLeavesEveryAnswerFile() {
    ProgramDir dir;
    dir.write(QStringLiteral("questions.txt"), kQuestions);
    dir.write(QStringLiteral("answer1_this.txt"), "This meeting");
    dir.write(QStringLiteral("answer2_this.txt"), "");
    dir.write(QStringLiteral("answer1_last.txt"), "Last meeting");
    dir.write(QStringLiteral("history"), "not a folder");
    ScriptedDialogs dialogs;
    auto window = startWindow(dir, dialogs);
    QVERIFY(window);
    dialogs.errors.clear();  // the first start could not adopt the last meeting either
    editorOf(*window)->insertPlainText(QStringLiteral("typed, not saved "));

    dialogs.answers.push_back(true);
    actionOf(*window, "actNew")->trigger();
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("Nothing was archived")),
             qPrintable(dialogs.errors[0]));
    QCOMPARE(dir.read(QStringLiteral("answer1_this.txt")), QByteArray("This meeting"));
    QCOMPARE(dir.read(QStringLiteral("answer2_this.txt")), QByteArray());
    QCOMPARE(dir.read(QStringLiteral("answer1_last.txt")), QByteArray("Last meeting"));
    QVERIFY(!dir.exists(QStringLiteral("answer2_last.txt")));
    QCOMPARE(dir.read(QStringLiteral("history")), QByteArray("not a folder"));
    // What the user typed is still there, unsaved.
    QVERIFY(editorOf(*window)->toPlainText().startsWith(QStringLiteral("typed, not saved ")));
    QVERIFY(editorOf(*window)->document()->isModified());
  }

  // Ctrl+H, type a word, Down into the hits, Enter into the viewer, Alt+U: the old answer is in
  // the editor, modified and not saved. Delete sets a meeting aside after asking; Escape closes;
  // the size is kept for the next time.
  void keyboardOnly() {
    ProgramDir dir;
    dir.write(QStringLiteral("questions.txt"), kQuestions);
    dir.write(QStringLiteral("answer2_this.txt"), "Training budget for spring");
    dir.write(QStringLiteral("answer2_last.txt"), "R\xE9sum\xE9 of the Leeds account");
    {
      // Written long ago: the first start keeps it as the meeting of that day.
      QFile last(dir.file(QStringLiteral("answer2_last.txt")));
      QVERIFY(last.open(QIODevice::ReadWrite));
      QVERIFY(
          last.setFileTime(QDateTime(QDate(2025, 1, 9), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    ScriptedDialogs dialogs;
    auto clock = std::make_shared<duetto::engine::TFixedClock>(day(2026, 3, 5));
    QStringList trashed;
    OutwardServices services;
    services.clock = clock;
    services.moveToTrash = [&trashed](const QString& path) {
      trashed << path;
      return false;  // no trash on this desktop: the meeting goes to history/.deleted
    };
    auto window = startWindow(dir, dialogs, services);
    QVERIFY(window);
    dialogs.answers.push_back(true);
    actionOf(*window, "actNew")->trigger();  // keeps 2026-03-05; the adopted one is older
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(duetto::workbook::HistoryStore(dir.path()).List().size(), size_t{2});

    // Back on question 2, whose answer we will fill from the past.
    window->NextQuestion();
    QPlainTextEdit* editor = editorOf(*window);
    QVERIFY(!editor->document()->isModified());

    bool checked = false;
    auto fired = whenModal<HistoryWindow>([&](HistoryWindow* w) {
      bool finished = false;
      const auto closeOnFailure = qScopeGuard([w, &finished] {
        if (!finished) w->reject();
      });
      QVERIFY(QTest::qWaitForWindowActive(w));
      QCOMPARE(w->meetingList()->count(), 2);
      QCOMPARE(w->meetingList()->item(0)->text(), QStringLiteral("2026-03-05   Training budget for spring"));
      QTRY_VERIFY(w->searchField()->hasFocus());
      // The newest meeting is shown with the current question's answer under the cursor.
      QCOMPARE(w->questionAtCursor(), 2);

      QTest::keyClicks(w->searchField(), QStringLiteral("RESUME leeds"));
      QCOMPARE(w->hitList()->count(), 1);
      QVERIFY(w->hitList()->isVisible());
      QVERIFY(w->viewer()->textCursor().block().text().startsWith(QStringLiteral("R\u00e9sum\u00e9")));
      QCOMPARE(w->viewer()->extraSelections().size(), 2);  // the two words, marked

      QTest::keyClick(w->searchField(), Qt::Key_Down);
      QVERIFY(w->hitList()->hasFocus());
      QTest::keyClick(w->hitList(), Qt::Key_Return);
      QVERIFY(w->viewer()->hasFocus());
      QVERIFY(w->useButton()->isEnabled());
      checked = true;
      finished = true;
      QTest::keyClick(w, Qt::Key_U, Qt::AltModifier);
    });
    QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(*fired);
    QVERIFY(checked);
    QCOMPARE(editor->toPlainText(), QStringLiteral("R\u00e9sum\u00e9 of the Leeds account"));
    QVERIFY(editor->document()->isModified());
    QCOMPARE(dir.read(QStringLiteral("answer2_this.txt")), QByteArray());

    // Delete, first declined, then confirmed; unreadable folders are never offered.
    QDir(dir.file(QStringLiteral("history"))).mkdir(QStringLiteral("photos"));
    fired = whenModal<HistoryWindow>([&](HistoryWindow* w) {
      bool finished = false;
      const auto closeOnFailure = qScopeGuard([w, &finished] {
        if (!finished) w->reject();
      });
      QVERIFY(QTest::qWaitForWindowActive(w));
      QCOMPARE(w->meetingList()->count(), 3);
      QTest::keyClick(w->searchField(), Qt::Key_Down);
      QVERIFY(w->meetingList()->hasFocus());
      QCOMPARE(w->meetingList()->currentRow(), 0);
      dialogs.answers.push_back(false);
      QTest::keyClick(w->meetingList(), Qt::Key_Delete);
      QCOMPARE(w->meetingList()->count(), 3);
      dialogs.answers.push_back(true);
      QTest::keyClick(w->meetingList(), Qt::Key_Delete);
      QCOMPARE(w->meetingList()->count(), 2);
      w->resize(640, 430);
      finished = true;
      QTest::keyClick(w->meetingList(), Qt::Key_Escape);
    });
    window->PastMeetings();
    QVERIFY(*fired);
    QCOMPARE(trashed.size(), 1);
    QVERIFY(trashed[0].endsWith(QStringLiteral("history/2026-03-05")));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("history/.deleted/2026-03-05/answer2_this.txt"))).isFile());
    QVERIFY(QFileInfo(dir.file(QStringLiteral("history/photos"))).isDir());
    // Escape left the editor as it was.
    QCOMPARE(editor->toPlainText(), QStringLiteral("R\u00e9sum\u00e9 of the Leeds account"));

    const duetto::workbook::IniFile ini(dir.path() / "userSettings.ini");
    QCOMPARE(ini.ReadInteger("THistoryForm", "Width", 0), 640);
    QCOMPARE(ini.ReadInteger("THistoryForm", "Height", 0), 430);
    const duetto::workbook::HistoryStore store(dir.path());
    const duetto::workbook::SettingsFile settings(dir.path());
    const HistoryWindow again(store, settings, dialogs);
    QCOMPARE(again.size(), QSize(640, 430));
  }

  // Edit, Copy Agenda as Text and File, Save to Markdown: the stored answers, not the typing.
  void agendaAsText() {
    ProgramDir dir;
    dir.write(QStringLiteral("questions.txt"), kQuestions);
    dir.write(QStringLiteral("answer1_this.txt"), "Ship the *beta*\r\nsee https://wiki.example/a_b");
    ScriptedDialogs dialogs;
    OutwardServices services;
    services.clock = std::make_shared<duetto::engine::TFixedClock>(day(2026, 3, 5));
    auto window = startWindow(dir, dialogs, services);
    QVERIFY(window);
    editorOf(*window)->insertPlainText(QStringLiteral("not saved "));

    actionOf(*window, "actCopyAgendaAsText")->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.contains(QStringLiteral("\n1. Plans?\nShip the *beta*\nsee https://wiki.example/a_b\n")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("not saved")));

    dialogs.saveFileName = dir.file(QStringLiteral("agenda"));
    actionOf(*window, "actSaveMarkdown")->trigger();
    QCOMPARE(dialogs.saveRequests.last(),
             (QStringList{QStringLiteral("Duetto Document"), QStringLiteral("md"),
                          QStringLiteral("Markdown (*.md)")}));
    const QByteArray markdown = dir.read(QStringLiteral("agenda.md"));
    QVERIFY2(markdown.contains("## 1. Plans?\n\nShip the \\*beta\\*  \nsee <https://wiki.example/a_b>\n"),
             markdown.constData());
    QCOMPARE(dialogs.errors, QStringList());
  }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
