// The main window driven as the user drives it: first start, navigation and the status bar,
// saving with and without Confirm Save, File/New, the question editor's effect on the view,
// the placement in the settings file, and what happens when a write fails.
#include <sys/stat.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextDocument>
#include <QtTest>

#include <filesystem>

#include "app/core/answer_store.h"
#include "app/ui/frm_edit_questions.h"
#include "app/ui/frm_main.h"
#include "app/ui/window_parts.h"
#include "test_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

const QByteArray kDefaultQuestionsFile =
    "1. What do I particularly want to discuss?\r\n"
    "2. What are the current objectives of my job?\r\n"
    "3. What have I accomplished in pursuit of my job's objectives?\r\n"
    "4. What didn't get done?\r\n"
    "5. What new opportunities have I identified for the business in the last month?\r\n"
    "6. How have I performed in my job (Key Performance Indicators)?\r\n"
    "7. What are the most important current issues relating to my KPIs?\r\n"
    "8. What are my most important objectives for next month and why?\r\n"
    "9. What is the most important decision I have to make in the next 30-60 days?\r\n"
    "10. As my manager, what are you doing to assist or hinder my progress?\r\n";

const QString kNoPrevious = QStringLiteral(" There is no previous entry for this question");
const QString kLastTime = QStringLiteral(" Last time you wrote...");

// The parts of the window a test looks at.
struct View {
  explicit View(TfrmMain& w)
      : window(w),
        question(w.centralWidget()->findChild<QLabel*>(QStringLiteral("question"))),
        editor(w.centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("Editor"))),
        caption(w.centralWidget()->findChild<QLabel*>(QStringLiteral("StaticText1"))),
        last(w.centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"))),
        back(w.centralWidget()->findChild<QPushButton*>(QStringLiteral("btnBack"))),
        next(w.centralWidget()->findChild<QPushButton*>(QStringLiteral("btnNext"))),
        panel0(w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"))),
        panel1(w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel1"))) {}

  QAction* action(const char* name) const { return window.findChild<QAction*>(QString::fromLatin1(name)); }
  bool modified() const { return editor->document()->isModified(); }
  // Types as the user does: the text goes in at the cursor and sets the modified flag.
  void type(const QString& text) const {
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(text);
  }

  TfrmMain& window;
  QLabel* question;
  QPlainTextEdit* editor;
  QLabel* caption;
  QPlainTextEdit* last;
  QPushButton* back;
  QPushButton* next;
  QLabel* panel0;
  QLabel* panel1;
};

QString position(int current, int count) {
  return QStringLiteral(" Question %1 of %2").arg(current).arg(count);
}

}  // namespace

class TestFrmMain : public QObject {
  Q_OBJECT

 private slots:
  void firstStartInEmptyFolder();
  void navigationThroughAllQuestionsAndBack();
  void statusPanelsShowTheirWholeText();
  void shortQuestionLists_data();
  void shortQuestionLists();
  void implicitSave_data();
  void implicitSave();
  void fileSave();
  void focusAfterSaveIsVisibleAndEnterRunsNext();
  void escapeOnSaveChangesStays_data();
  void escapeOnSaveChangesStays();
  void yesNoBoxesDefaultToWhatKeepsTheText();
  void questionsShowAsPlainText();
  void longQuestionsAreReadable();
  void answerTextIsStoredByteForByte();
  void everyScriptSurvivesSavingReloadingAndFileNew();
  void failedWriteKeepsTheText();
  void pipeAsAnswerFileIsRefusedByName();
  void readOnlyAnswerFileIsNotReplaced();
  void staleTemporariesAreRemovedAtStart();
  void fileNew_data();
  void fileNew();
  void fileNewReportsAnswersItCouldNotArchive();
  void confirmSaveOption_data();
  void confirmSaveOption();
  void damagedUserSectionIsReportedAndTheProgramGoesOn();
  void settingsWithoutUserSectionAreNoTrap();
  void editQuestions_data();
  void editQuestions();
  void editQuestionsSavesTypingFirst_data();
  void editQuestionsSavesTypingFirst();
  void clipboardCommandsActOnTheAnswerEditor();
  void placement_data();
  void placement();
  void closingSavesPlacementThenAnswer();
  void closingWithAFailedSaveAsksBeforeLosingTheText();
  void keyboardOnlyFlowWithTheRealBoxes();
  void noMenuGivesOneAccessLetterTwice();
};

namespace {
// The outward services with only a recording launcher.
OutwardServices withLauncher(std::shared_ptr<RecordingLauncher> launcher) {
  OutwardServices services;
  services.launcher = std::move(launcher);
  return services;
}
}  // namespace

void TestFrmMain::firstStartInEmptyFolder() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  QCOMPARE(dir.read("questions.txt"), kDefaultQuestionsFile);
  for (int n = 1; n <= 10; ++n) {
    QCOMPARE(dir.read(QStringLiteral("answer%1_this.txt").arg(n)), QByteArray());
    QVERIFY(!dir.exists(QStringLiteral("answer%1_last.txt").arg(n)));
  }
  QVERIFY(!dir.exists("answer11_this.txt"));

  // Seven lines: the four details enciphered (Base64 characters only), then the option.
  const QList<QByteArray> lines = dir.read("userSettings.ini").split('\n');
  QCOMPARE(lines.size(), 8);
  QCOMPARE(lines[0], QByteArray("[User]\r"));
  const char* keys[] = {"userName=", "jobTitle=", "companyName=", "lineManager="};
  for (int i = 0; i < 4; ++i) {
    QVERIFY2(lines[i + 1].startsWith(keys[i]), lines[i + 1].constData());
    const QByteArray value = lines[i + 1].mid(qstrlen(keys[i])).chopped(1);
    QVERIFY(!value.isEmpty());
    QCOMPARE(QByteArray::fromBase64(value).toBase64(), value);
  }
  QCOMPARE(lines[5], QByteArray("[Settings]\r"));
  QCOMPARE(lines[6], QByteArray("confirmSave=yes\r"));
  QCOMPARE(lines[7], QByteArray());

  QCOMPARE(v.question->text(), QStringLiteral("1. What do I particularly want to discuss?"));
  QCOMPARE(v.caption->text(), kNoPrevious);
  QCOMPARE(v.editor->toPlainText(), QString());
  QCOMPARE(v.panel0->text(), position(1, 10));
  QCOMPARE(v.panel1->text(), QString());
  QVERIFY(!v.back->isEnabled() && !v.action("actPreviousQuestion")->isEnabled());
  QVERIFY(v.next->isEnabled() && v.action("actNextQuestion")->isEnabled());
  QVERIFY(v.action("actConfirmSave")->isChecked());
  QCOMPARE(window->helpFile(), dir.file("Duetto Meetings.hlp"));
  QCOMPARE(window->windowTitle(), QStringLiteral("Duetto Meetings"));
  QCOMPARE(window->size(), QSize(800, 600));
  QVERIFY(dialogs.errors.isEmpty());
}

void TestFrmMain::navigationThroughAllQuestionsAndBack() {
  ProgramDir dir;
  dir.write("answer3_this.txt", "third this");
  dir.write("answer3_last.txt", "third last\r\nsecond line");
  dir.write("answer4_last.txt", "");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  const QList<QByteArray> questions = kDefaultQuestionsFile.split('\n');

  auto expectAt = [&](int n, bool nextEnabled) {
    QCOMPARE(v.panel0->text(), position(n, 10));
    QCOMPARE(v.question->text(), QString::fromLatin1(questions[n - 1].chopped(1)));
    QCOMPARE(v.back->isEnabled(), n > 1);
    QCOMPARE(v.action("actPreviousQuestion")->isEnabled(), n > 1);
    QCOMPARE(v.next->isEnabled(), nextEnabled);
    QCOMPARE(v.action("actNextQuestion")->isEnabled(), nextEnabled);
    QCOMPARE(v.panel1->text(), QString());
  };

  for (int n = 2; n <= 10; ++n) {
    QTest::mouseClick(v.next, Qt::LeftButton);
    expectAt(n, n < 10);
    if (n == 3) {
      QCOMPARE(v.editor->toPlainText(), QStringLiteral("third this"));
      QCOMPARE(v.last->toPlainText(), QStringLiteral("third last\nsecond line"));
      QCOMPARE(v.caption->text(), kLastTime);
    } else {
      QCOMPARE(v.caption->text(), kNoPrevious);  // missing and 0-byte last-files alike
    }
  }
  v.action("actNextQuestion")->trigger();  // disabled: nothing happens
  expectAt(10, false);

  for (int n = 9; n >= 1; --n) {
    v.action("actPreviousQuestion")->trigger();
    expectAt(n, true);  // stepping back enables Next again
  }
  QCOMPARE(v.editor->toPlainText(), QString());
  QVERIFY(dialogs.questions.isEmpty() && dialogs.errors.isEmpty());
}

// The panels are 100 pixels wide, but a longer position text widens its panel instead of
// being cut off (" Question 120 of 120" in the font the machine has).
void TestFrmMain::statusPanelsShowTheirWholeText() {
  ProgramDir dir;
  QByteArray questions;
  for (int n = 1; n <= 120; ++n) questions += "Question number " + QByteArray::number(n) + "\r\n";
  dir.write("questions.txt", questions);
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  QCOMPARE(v.panel0->width(), 100);
  for (int n = 2; n <= 120; ++n) v.action("actNextQuestion")->trigger();
  v.type(QStringLiteral("x"));
  QCoreApplication::processEvents();

  QCOMPARE(v.panel0->text(), position(120, 120));
  QCOMPARE(v.panel1->text(), QStringLiteral(" Modified"));
  for (QLabel* panel : {v.panel0, v.panel1}) {
    QVERIFY2(panel->width() >= panel->sizeHint().width(), qPrintable(panel->text()));
    QVERIFY(panel->width() >= 100);
  }
  QVERIFY(v.panel1->geometry().left() >= v.panel0->geometry().right());
  QVERIFY(dialogs.errors.isEmpty());
}

void TestFrmMain::shortQuestionLists_data() {
  QTest::addColumn<QByteArray>("questionsFile");
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("count");

  QTest::newRow("one line") << QByteArray("Only question\r\n") << "Only question" << 1;
  QTest::newRow("empty list") << QByteArray() << "question" << 0;
}

void TestFrmMain::shortQuestionLists() {
  QFETCH(QByteArray, questionsFile);
  QFETCH(QString, label);
  QFETCH(int, count);
  ProgramDir dir;
  dir.write("questions.txt", questionsFile);
  dir.write("answer1_this.txt", "stored one");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actConfirmSave")->trigger();  // unchecked: saves without asking

  QCOMPARE(v.panel0->text(), position(1, count));
  QCOMPARE(v.question->text(), label);
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("stored one"));
  QVERIFY(v.next->isEnabled());  // nothing disables Next before the first Next

  v.type(QStringLiteral(" changed"));
  QTest::mouseClick(v.next, Qt::LeftButton);
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("stored one changed"));
  QCOMPARE(v.panel0->text(), position(1, count));
  QCOMPARE(v.question->text(), label);
  QCOMPARE(v.panel1->text(), QString());
  QCOMPARE(v.next->isEnabled(), count == 0);  // only a last question disables Next
  QVERIFY(!v.back->isEnabled());
  QVERIFY(!dir.exists("answer2_this.txt"));
}

void TestFrmMain::implicitSave_data() {
  QTest::addColumn<bool>("confirmSave");
  QTest::addColumn<bool>("answerYes");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<QByteArray>("stored");

  QTest::newRow("confirm, yes") << true << true << true << QByteArray("typed");
  QTest::newRow("confirm, no") << true << false << true << QByteArray();
  QTest::newRow("no confirm") << false << false << false << QByteArray("typed");
}

// Next and Previous save a modified answer first, asking only when Confirm Save is checked;
// a No drops the typed text and the view still moves.
void TestFrmMain::implicitSave() {
  QFETCH(bool, confirmSave);
  QFETCH(bool, answerYes);
  QFETCH(bool, asked);
  QFETCH(QByteArray, stored);

  for (const char* command : {"actNextQuestion", "actPreviousQuestion"}) {
    ProgramDir dir;
    ScriptedDialogs dialogs;
    auto window = startWindow(dir, dialogs);
    QVERIFY(window);
    View v(*window);
    if (!confirmSave) v.action("actConfirmSave")->trigger();
    const bool backwards = qstrcmp(command, "actPreviousQuestion") == 0;
    if (backwards) v.action("actNextQuestion")->trigger();
    const int from = backwards ? 2 : 1;

    v.type(QStringLiteral("typed"));
    QCOMPARE(v.panel1->text(), QStringLiteral(" Modified"));
    dialogs.answers = {answerYes};
    v.action(command)->trigger();

    QCOMPARE(dialogs.questions.size(), asked ? 1 : 0);
    if (asked) {
      QCOMPARE(dialogs.questions[0].title, QStringLiteral("Save Changes"));
      QCOMPARE(dialogs.questions[0].text, QStringLiteral("Save changes?"));
    }
    QCOMPARE(dir.read(QStringLiteral("answer%1_this.txt").arg(from)), stored);
    QCOMPARE(v.panel0->text(), position(backwards ? 1 : 2, 10));
    QCOMPARE(v.editor->toPlainText(), QString());
    QVERIFY(!v.modified());
    QCOMPARE(v.panel1->text(), QString());
  }
}

// File/Save never asks; an unmodified answer writes nothing and leaves the focus alone.
void TestFrmMain::fileSave() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  QVERIFY(v.action("actConfirmSave")->isChecked());

  v.last->setFocus();
  v.action("actSave")->trigger();
  QVERIFY(v.last->hasFocus());
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray());

  v.type(QStringLiteral("plan"));
  QTest::keyClick(v.editor, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("plan"));
  QVERIFY(!v.modified());
  QCOMPARE(v.panel1->text(), QString());
  QVERIFY(v.next->hasFocus());
  QVERIFY(dialogs.questions.isEmpty());
}

// After File/Save the focus on "Next >>" is drawn (the style's focus frame), so the user sees
// where his next keys go; Enter on the button runs Next as Space does, and the answer editor
// then has the focus for the next answer.
void TestFrmMain::focusAfterSaveIsVisibleAndEnterRunsNext() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  const QImage withoutFocus = v.next->grab().toImage();

  const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
  for (int n = 1; n <= 3; ++n) {
    QVERIFY(v.editor->hasFocus());
    QTest::keyClicks(v.editor, QStringLiteral("answer %1").arg(n));
    QTest::keyClick(v.editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dir.read(QStringLiteral("answer%1_this.txt").arg(n)),
             QStringLiteral("answer %1").arg(n).toLatin1());
    QVERIFY(v.next->hasFocus());
    const QImage afterSave = v.next->grab().toImage();
    QVERIFY2(afterSave != withoutFocus, "the focus on Next >> is not drawn");

    QTest::keyClick(v.next, keys[n - 1]);
    QCOMPARE(v.panel0->text(), position(n + 1, 10));
  }
  QVERIFY(v.editor->hasFocus());
  QVERIFY(dialogs.questions.isEmpty() && dialogs.errors.isEmpty());
}

void TestFrmMain::escapeOnSaveChangesStays_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::newRow("Next") << QByteArray("actNextQuestion");
  QTest::newRow("Previous") << QByteArray("actPreviousQuestion");
  QTest::newRow("Edit Questions") << QByteArray("actEditQuestions");
  QTest::newRow("closing") << QByteArray("close");
}

// Escape or the close box on "Save changes?" is neither Yes nor No: the view stays where it
// is, nothing is written and the typed text stays in the editor, modified.
void TestFrmMain::escapeOnSaveChangesStays() {
  QFETCH(QByteArray, command);
  ProgramDir dir;
  dir.write("answer2_this.txt", "stored");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actNextQuestion")->trigger();
  v.type(QStringLiteral(" and typed"));
  // Should the question editor open, it is closed again and counted.
  QSignalSpy editorOpened(window->editQuestionsDialog(), &QDialog::finished);
  QTimer::singleShot(200, window->editQuestionsDialog(), [editor = window->editQuestionsDialog()] {
    if (editor->isVisible()) editor->reject();
  });

  dialogs.answers = {Answer::kStay};
  if (command == "close") {
    QVERIFY(!window->close());
  } else {
    v.action(command.constData())->trigger();
  }
  QCoreApplication::processEvents();

  QCOMPARE(dialogs.questions.size(), 1);
  QCOMPARE(dialogs.questions[0].text, QStringLiteral("Save changes?"));
  QCOMPARE(editorOpened.count(), 0);
  QVERIFY(window->isVisible());
  QCOMPARE(v.panel0->text(), position(2, 10));
  QCOMPARE(dir.read("answer2_this.txt"), QByteArray("stored"));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("stored and typed"));
  QVERIFY(v.modified());
  QCOMPARE(v.panel1->text(), QStringLiteral(" Modified"));
  QVERIFY(dialogs.errors.isEmpty());
}

// Each Yes/No box opens with the button that keeps the user's text as its default: Yes on
// "Save changes?", No on File/New's warning and on "Close anyway?". Escape on File/New's
// warning archives nothing and drops nothing.
void TestFrmMain::yesNoBoxesDefaultToWhatKeepsTheText() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  v.type(QStringLiteral("kept"));
  dialogs.answers = {true};
  v.action("actNextQuestion")->trigger();
  QCOMPARE(dialogs.questions.size(), 1);
  QCOMPARE(dialogs.questions.last().defaultAnswer, Answer::kYes);

  v.type(QStringLiteral("unsaved"));
  dialogs.answers = {Answer::kStay};
  v.action("actNew")->trigger();
  QCOMPARE(dialogs.questions.size(), 2);
  QCOMPARE(dialogs.questions.last().defaultAnswer, Answer::kNo);
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("unsaved"));
  QVERIFY(v.modified());
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("kept"));
  QVERIFY(!dir.exists("answer1_last.txt"));

  dir.remove("answer2_this.txt");
  dir.blockWithFolder("answer2_this.txt");
  v.action("actConfirmSave")->trigger();
  dialogs.answers = {Answer::kStay};
  QVERIFY(!window->close());
  QCOMPARE(dialogs.errors.size(), 1);
  QCOMPARE(dialogs.questions.size(), 3);
  QCOMPARE(dialogs.questions.last().defaultAnswer, Answer::kNo);
  QVERIFY(window->isVisible());
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("unsaved"));
}

// Question texts are shown exactly as stored, never read as markup.
void TestFrmMain::questionsShowAsPlainText() {
  ProgramDir dir;
  dir.write("questions.txt", "<b>Budget</b> for Q3 &amp; Q4\r\n<h1>Big</h1>\r\n");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  QCOMPARE(v.question->text(), QStringLiteral("<b>Budget</b> for Q3 &amp; Q4"));
  QVERIFY(drawsAsPlainText(v.question));
  v.action("actNextQuestion")->trigger();
  QCOMPARE(v.question->text(), QStringLiteral("<h1>Big</h1>"));
  QVERIFY(drawsAsPlainText(v.question));
  QVERIFY(drawsAsPlainText(v.caption));
}

// The question panel is 60 pixels high for a short question, grows with a longer one so that
// every line shows, and scrolls a very long one; the answer editor keeps room to type.
void TestFrmMain::longQuestionsAreReadable() {
  const QByteArray sentence = "How did the project go, what did I learn, and what would I do differently? ";
  ProgramDir dir;
  dir.write("questions.txt",
            "Short question\r\n" + sentence.repeated(6) + "\r\n" + sentence.repeated(60) + "\r\n");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  auto* panel = window->centralWidget()->findChild<QScrollArea*>(QStringLiteral("questionPanel"));
  QVERIFY(panel);
  const int editorHeight = v.editor->height();

  QCOMPARE(panel->height(), 60);

  v.action("actNextQuestion")->trigger();
  QCoreApplication::processEvents();
  const int lines = v.question->heightForWidth(v.question->width()) / v.question->fontMetrics().lineSpacing();
  QVERIFY2(lines > 3, qPrintable(QString::number(lines)));
  QVERIFY(panel->height() > 60);
  QVERIFY(!panel->verticalScrollBar()->isVisible());
  QVERIFY(panel->viewport()->height() >= v.question->heightForWidth(v.question->width()));
  QCOMPARE(v.question->height(), panel->viewport()->height());

  v.action("actNextQuestion")->trigger();
  QCoreApplication::processEvents();
  QVERIFY(panel->verticalScrollBar()->isVisible());
  QCOMPARE(panel->verticalScrollBar()->maximum() + panel->viewport()->height(),
           v.question->heightForWidth(v.question->width()));
  QVERIFY2(v.editor->height() >= editorHeight / 2, qPrintable(QString::number(v.editor->height())));

  v.action("actPreviousQuestion")->trigger();
  v.action("actPreviousQuestion")->trigger();
  QCoreApplication::processEvents();
  QCOMPARE(panel->height(), 60);
  QCOMPARE(v.editor->height(), editorHeight);
}

void TestFrmMain::answerTextIsStoredByteForByte() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  // Tabs, blank lines, a no-break space and Windows-1252 letters survive the round trip.
  const QString typed = QString::fromUtf8("a\tb\n\n  c\u00a0d caf\u00e9 \u20ac5\n");
  v.type(typed);
  v.action("actSave")->trigger();
  const QByteArray expected =
      "a\tb\r\n\r\n  c\xa0"
      "d caf\xe9 \x80"
      "5\r\n";
  QCOMPARE(dir.read("answer1_this.txt"), expected);

  // Loaded back and saved again, the file stays the same.
  v.action("actNextQuestion")->trigger();
  v.action("actPreviousQuestion")->trigger();
  QCOMPARE(editorText(v.editor), typed);
  QVERIFY(!v.modified());
  v.editor->document()->setModified(true);
  v.action("actSave")->trigger();
  QCOMPARE(dir.read("answer1_this.txt"), expected);
  QVERIFY(dialogs.warnings.isEmpty());
}

// Typed, pasted and loaded text in any script is kept: the answer file holds it as UTF-8
// after the byte-order mark, without a warning, and it comes back on reloading, in the
// question text and, after File/New, in the last-time panel.
void TestFrmMain::everyScriptSurvivesSavingReloadingAndFileNew() {
  ProgramDir dir;
  dir.write("questions.txt",
            "\xef\xbb\xbf"
            "1. \xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1?\r\n2. "
            "\xe4\xb8\xad\xe6\x96\x87\r\n");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  QCOMPARE(v.question->text(),
           QString::fromUtf8("1. \xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1?"));

  // Typed as a keyboard layout delivers it: key events that carry the character's text.
  v.editor->setFocus();
  for (const QChar ch : QString::fromUtf8("\xc5\x81ukasz \xd0\x94\xd0\xbc ")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(v.editor, &press);
  }
  QApplication::clipboard()->setText(QString::fromUtf8(
      "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e \xf0\x9f\x8e\x89\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
  v.action("actPaste")->trigger();
  const QString typed = QString::fromUtf8(
      "\xc5\x81ukasz \xd0\x94\xd0\xbc \xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e "
      "\xf0\x9f\x8e\x89\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
  QCOMPARE(editorText(v.editor), typed);
  v.action("actSave")->trigger();
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("\xef\xbb\xbf") + typed.toUtf8().replace("\n", "\r\n"));
  QVERIFY(dialogs.warnings.isEmpty());

  v.action("actNextQuestion")->trigger();
  QCOMPARE(v.question->text(), QString::fromUtf8("2. \xe4\xb8\xad\xe6\x96\x87"));
  v.action("actPreviousQuestion")->trigger();
  QCOMPARE(editorText(v.editor), typed);
  QVERIFY(!v.modified());

  dialogs.answers = {true};
  v.action("actNew")->trigger();
  QCOMPARE(v.last->toPlainText(), typed);
  QCOMPARE(v.caption->text(), kLastTime);
  QVERIFY(dialogs.warnings.isEmpty() && dialogs.errors.isEmpty());
}

// A write that fails shows the error; the editor keeps the text and its modified flag, and
// Next does not move away from it.
void TestFrmMain::failedWriteKeepsTheText() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actConfirmSave")->trigger();
  dir.remove("answer1_this.txt");
  dir.blockWithFolder("answer1_this.txt");

  v.type(QStringLiteral("precious"));
  v.action("actSave")->trigger();
  QCOMPARE(dialogs.errors.size(), 1);
  QVERIFY(v.modified());
  QCOMPARE(v.panel1->text(), QStringLiteral(" Modified"));

  QTest::mouseClick(v.next, Qt::LeftButton);
  QCOMPARE(dialogs.errors.size(), 2);
  QCOMPARE(v.panel0->text(), position(1, 10));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("precious"));
  QVERIFY(v.modified());
  QVERIFY(window->isVisible());
}

// An answer file that is a pipe would hang an ordinary read for ever: the window names the
// file, goes on, and never writes in its place.
void TestFrmMain::pipeAsAnswerFileIsRefusedByName() {
  ProgramDir dir;
  QVERIFY(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("answer2_this.txt"))).constData(), 0644) == 0);
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actConfirmSave")->trigger();

  v.action("actNextQuestion")->trigger();
  QCOMPARE(dialogs.errors.size(), 1);
  QVERIFY2(dialogs.errors[0].contains(dir.file(QStringLiteral("answer2_this.txt"))),
           qPrintable(dialogs.errors[0]));
  QVERIFY(dialogs.errors[0].contains(QStringLiteral("not a regular file")));
  QCOMPARE(v.editor->toPlainText(), QString());

  v.type(QStringLiteral("typed here"));
  v.action("actSave")->trigger();
  QCOMPARE(dialogs.errors.size(), 2);
  QVERIFY2(dialogs.errors[1].contains(QStringLiteral("not a regular file")), qPrintable(dialogs.errors[1]));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("typed here"));
  QVERIFY(v.modified());
  QVERIFY(std::filesystem::is_fifo(dir.path() / "answer2_this.txt"));
  QVERIFY(window->isVisible());
}

// A read-only answer file is not replaced: the save fails with the system's message and the
// text stays in the editor.
void TestFrmMain::readOnlyAnswerFileIsNotReplaced() {
  ProgramDir dir;
  dir.write(QStringLiteral("answer1_this.txt"), "kept");
  QFile::setPermissions(dir.file(QStringLiteral("answer1_this.txt")), QFile::ReadOwner | QFile::ReadGroup);
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  v.type(QStringLiteral(" and more"));
  v.action("actSave")->trigger();
  QCOMPARE(dialogs.errors.size(), 1);
  QVERIFY2(dialogs.errors[0].contains(QStringLiteral("Permission denied")), qPrintable(dialogs.errors[0]));
  QCOMPARE(dir.read(QStringLiteral("answer1_this.txt")), QByteArray("kept"));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("kept and more"));
  QVERIFY(v.modified());
  QCOMPARE(QDir(dir.file(QString())).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")),
           QStringList());
}

// A save killed half-way leaves its temporary; the next start removes it, and only it.
void TestFrmMain::staleTemporariesAreRemovedAtStart() {
  ProgramDir dir;
  const QString stale = QStringLiteral(".answer1_this.txt.tmp999999999-0-123");
  const QStringList kept{QStringLiteral(".answer1_this.txt.tmp999999999-0-123.mine"),
                         QStringLiteral("answer1_this.txt.tmp999999999-0-123"),
                         QStringLiteral(".notes.tmp1-0-1")};
  dir.write(stale, QByteArray(1000, 'x'));
  for (const QString& name : kept) dir.write(name, "mine");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  QVERIFY(!dir.exists(stale));
  for (const QString& name : kept) QCOMPARE(dir.read(name), QByteArray("mine"));
  QVERIFY(dialogs.errors.isEmpty());
}

void TestFrmMain::fileNew_data() {
  QTest::addColumn<bool>("answerYes");
  QTest::newRow("yes") << true;
  QTest::newRow("no") << false;
}

void TestFrmMain::fileNew() {
  QFETCH(bool, answerYes);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actConfirmSave")->trigger();
  v.type(QStringLiteral("first"));
  v.action("actNextQuestion")->trigger();
  v.type(QStringLiteral("second"));
  v.action("actNextQuestion")->trigger();
  dir.write("answer3_last.txt", "old third");
  dir.remove("answer5_this.txt");
  v.type(QStringLiteral("unsaved"));

  dialogs.answers = {answerYes};
  v.action("actNew")->trigger();
  QCOMPARE(dialogs.questions.size(), 1);
  QCOMPARE(dialogs.questions[0].icon, MessageIcon::kWarning);
  QCOMPARE(dialogs.questions[0].text,
           QStringLiteral("WARNING: This will erase your existing\r\nDuetto and archive the "
                          "entries!\r\n\r\nAre you sure?"));

  if (answerYes) {
    QCOMPARE(dir.read("answer1_last.txt"), QByteArray("first"));
    QCOMPARE(dir.read("answer2_last.txt"), QByteArray("second"));
    QCOMPARE(dir.read("answer3_last.txt"), QByteArray());  // "unsaved" was never written
    QVERIFY(!dir.exists("answer5_last.txt"));
    for (int n = 1; n <= 10; ++n)
      QCOMPARE(dir.read(QStringLiteral("answer%1_this.txt").arg(n)), QByteArray());
    QCOMPARE(v.panel0->text(), position(1, 10));
    QCOMPARE(v.last->toPlainText(), QStringLiteral("first"));
    QCOMPARE(v.caption->text(), kLastTime);
    QVERIFY(!v.back->isEnabled() && v.next->isEnabled());
  } else {
    QCOMPARE(dir.read("answer1_this.txt"), QByteArray("first"));
    QCOMPARE(dir.read("answer3_last.txt"), QByteArray("old third"));
    QVERIFY(!dir.exists("answer1_last.txt") && !dir.exists("answer5_this.txt"));
    QCOMPARE(v.panel0->text(), position(3, 10));
    QCOMPARE(v.last->toPlainText(), QStringLiteral("old third"));
  }
  QCOMPARE(v.editor->toPlainText(), QString());  // typing dropped either way
  QVERIFY(!v.modified());
  QCOMPARE(v.panel1->text(), QString());
  QVERIFY(dialogs.warnings.isEmpty() && dialogs.errors.isEmpty());
}

// A last-file that cannot be deleted keeps this meeting's answer where it is, and the user is
// told once which questions were not archived.
void TestFrmMain::fileNewReportsAnswersItCouldNotArchive() {
  ProgramDir dir;
  dir.write("answer2_this.txt", "keep me");
  dir.write("answer4_this.txt", "archive me");
  dir.blockWithFolder("answer2_last.txt");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  dialogs.answers = {true};
  v.action("actNew")->trigger();
  QCOMPARE(dir.read("answer2_this.txt"), QByteArray("keep me"));
  QCOMPARE(dir.read("answer4_last.txt"), QByteArray("archive me"));
  QCOMPARE(dialogs.warnings.size(), 1);
  QCOMPARE(dialogs.warnings[0], QString::fromStdString(duetto::workbook::notArchivedMessage({2})));
  QCOMPARE(v.panel0->text(), position(1, 10));
}

void TestFrmMain::confirmSaveOption_data() {
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<bool>("checked");
  QTest::newRow("yes") << QByteArray("yes") << true;
  QTest::newRow("Yes") << QByteArray("Yes") << false;
  QTest::newRow("no") << QByteArray("no") << false;
}

// Only exactly "yes" checks the item; a click writes the new state.
void TestFrmMain::confirmSaveOption() {
  QFETCH(QByteArray, stored);
  QFETCH(bool, checked);
  ProgramDir dir;
  {
    ScriptedDialogs first;
    auto window = startWindow(dir, first);  // writes the default settings
    QVERIFY(window);
  }
  QByteArray ini = dir.read("userSettings.ini");
  ini.replace("confirmSave=yes", "confirmSave=" + stored);
  dir.write("userSettings.ini", ini);

  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  QCOMPARE(v.action("actConfirmSave")->isChecked(), checked);

  v.action("actConfirmSave")->trigger();
  QCOMPARE(v.action("actConfirmSave")->isChecked(), !checked);
  QVERIFY(dir.read("userSettings.ini").contains(checked ? "confirmSave=no\r\n" : "confirmSave=yes\r\n"));
  QVERIFY(dialogs.errors.isEmpty());
}

void TestFrmMain::damagedUserSectionIsReportedAndTheProgramGoesOn() {
  ProgramDir dir;
  const QByteArray damaged = "[User]\r\nuserName=AAAA\r\n[Settings]\r\nconfirmSave=no\r\n";
  dir.write("userSettings.ini", damaged);
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);

  QCOMPARE(dialogs.errors, QStringList{QStringLiteral("Invalid file format")});
  QCOMPARE(dir.read("userSettings.ini"), damaged);
  QCOMPARE(v.panel0->text(), position(1, 10));  // the question was shown before the failure
  v.action("actNextQuestion")->trigger();
  QCOMPARE(v.panel0->text(), position(2, 10));

  QEvent activate(QEvent::WindowActivate);  // as after a dialog closes: no second session
  QApplication::sendEvent(window.get(), &activate);
  QCOMPARE(dialogs.errors.size(), 1);
  QCOMPARE(v.panel0->text(), position(2, 10));
}

// A settings file without the User section (here: the file was gone when the window closed,
// as after a first start that could not write it, so closing wrote only the placement) starts
// without an error, and the agenda export works.
void TestFrmMain::settingsWithoutUserSectionAreNoTrap() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto launcher = std::make_shared<RecordingLauncher>();
  {
    auto window = startWindow(dir, dialogs, withLauncher(launcher));
    QVERIFY(window);
    dir.remove("userSettings.ini");
    QVERIFY(window->close());
  }
  QVERIFY(dir.read("userSettings.ini").startsWith("[TMainForm]\r\n"));

  auto window = startWindow(dir, dialogs, withLauncher(launcher));
  QVERIFY(window);
  View v(*window);
  QVERIFY(v.action("actConfirmSave")->isChecked());
  dialogs.saveFileName = dir.file("agenda.pdf");
  v.action("actCreatePDF")->trigger();
  QVERIFY(dir.read("agenda.pdf").startsWith("%PDF-1.4"));
  QCOMPARE(launcher->opened, QStringList{dir.file("agenda.pdf")});
  QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
}

void TestFrmMain::editQuestions_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<QString>("newText");
  QTest::addColumn<QByteArray>("expectedFile");  // empty: the file must be unchanged
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("count");

  QTest::newRow("cancel") << false << "changed" << QByteArray()
                          << "1. What do I particularly want to discuss?" << 10;
  // With no questions the label keeps the text it had (the view was on question 3).
  QTest::newRow("empty list") << true << "" << QByteArray("")
                              << "3. What have I accomplished in pursuit of my job's objectives?" << 0;
  QTest::newRow("blank middle line, no final break")
      << true << "A\n\nC" << QByteArray("A\r\n\r\nC") << "A" << 3;
  QTest::newRow("third moved to top") << true << "Third\nFirst\nSecond\n"
                                      << QByteArray("Third\r\nFirst\r\nSecond\r\n") << "Third" << 3;
}

// After the editor closes, whatever the button, the list is reloaded and question 1 shown
// with the answers stored under number 1.
void TestFrmMain::editQuestions() {
  QFETCH(bool, save);
  QFETCH(QString, newText);
  QFETCH(QByteArray, expectedFile);
  QFETCH(QString, label);
  QFETCH(int, count);
  ProgramDir dir;
  dir.write("answer1_this.txt", "answer one");
  dir.write("answer1_last.txt", "last one");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actNextQuestion")->trigger();
  v.action("actNextQuestion")->trigger();

  QString shownText;
  auto fired = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
    shownText = text->toPlainText();
    text->setPlainText(newText);
    QTest::mouseClick(editor->findChild<QPushButton*>(save ? "btnSave" : "btnCancel"), Qt::LeftButton);
  });
  v.action("actEditQuestions")->trigger();
  QVERIFY(*fired);

  QCOMPARE(shownText, QString::fromLatin1(kDefaultQuestionsFile).replace("\r\n", "\n"));
  QCOMPARE(dir.read("questions.txt"), save ? expectedFile : kDefaultQuestionsFile);
  QCOMPARE(v.panel0->text(), position(1, count));
  QCOMPARE(v.question->text(), label);
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("answer one"));
  QCOMPARE(v.last->toPlainText(), QStringLiteral("last one"));
  QVERIFY(!v.back->isEnabled());
  QVERIFY(dialogs.errors.isEmpty());
}

void TestFrmMain::editQuestionsSavesTypingFirst_data() {
  QTest::addColumn<bool>("confirmSave");
  QTest::addColumn<bool>("answerYes");
  QTest::addColumn<bool>("failWrite");
  QTest::addColumn<QByteArray>("stored");  // answer2_this.txt afterwards
  QTest::addColumn<bool>("editorOpens");

  QTest::newRow("no confirmation: saved") << false << false << false << QByteArray("typed") << true;
  QTest::newRow("confirmed with Yes: saved") << true << true << false << QByteArray("typed") << true;
  QTest::newRow("declined with No: dropped") << true << false << false << QByteArray() << true;
  QTest::newRow("failed write: editor stays shut")
      << false << false << true << QByteArray("<missing>") << false;
}

// Typing in the answer editor is saved, as moving to another question saves it, before the
// question editor opens; the view then reloads question 1. When that save fails, the question
// editor does not open and the typing stays where it is.
void TestFrmMain::editQuestionsSavesTypingFirst() {
  QFETCH(bool, confirmSave);
  QFETCH(bool, answerYes);
  QFETCH(bool, failWrite);
  QFETCH(QByteArray, stored);
  QFETCH(bool, editorOpens);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  if (!confirmSave) v.action("actConfirmSave")->trigger();
  v.action("actNextQuestion")->trigger();
  if (failWrite) {
    dir.remove("answer2_this.txt");
    dir.blockWithFolder("answer2_this.txt");
  }
  v.type(QStringLiteral("typed"));
  dialogs.answers = {answerYes};

  auto fired = whenModal<TfrmEditQuestions>([](TfrmEditQuestions* editor) {
    QTest::mouseClick(editor->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  });
  v.action("actEditQuestions")->trigger();
  QCoreApplication::processEvents();

  QCOMPARE(*fired, editorOpens);
  QCOMPARE(dialogs.questions.size(), confirmSave ? 1 : 0);
  QCOMPARE(dir.read("answer2_this.txt"), stored);
  QCOMPARE(dialogs.errors.size(), failWrite ? 1 : 0);
  if (failWrite) {
    QCOMPARE(v.panel0->text(), position(2, 10));
    QCOMPARE(v.editor->toPlainText(), QStringLiteral("typed"));
    QVERIFY(v.modified());
  } else {
    QCOMPARE(v.panel0->text(), position(1, 10));
    QVERIFY(!v.modified());
  }
}

// Cut, Copy and Paste work on the answer editor even when another control has the focus.
void TestFrmMain::clipboardCommandsActOnTheAnswerEditor() {
  ProgramDir dir;
  dir.write("answer1_last.txt", "last time text");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.type(QStringLiteral("alpha beta"));
  QTextCursor cursor = v.editor->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  v.editor->setTextCursor(cursor);

  v.last->setFocus();
  v.last->selectAll();
  QTest::keyClick(v.last, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha"));

  v.next->setFocus();
  QTest::keyClick(v.next, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(v.editor->toPlainText(), QStringLiteral(" beta"));
  v.editor->moveCursor(QTextCursor::End);
  QTest::keyClick(v.next, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(v.editor->toPlainText(), QStringLiteral(" betaalpha"));
  QCOMPARE(v.last->toPlainText(), QStringLiteral("last time text"));
}

void TestFrmMain::placement_data() {
  QTest::addColumn<QByteArray>("section");  // $dpi: the current pixels per inch, $other: not it
  QTest::addColumn<QRect>("expected");      // null: centred at 800 x 600
  QTest::addColumn<bool>("maximized");

  QTest::newRow("normal") << QByteArray(
                                 "Flags=0\r\nShowCmd=1\r\nNormalPos=100,50,700,500\r\nPixelsPerInch=$dpi\r\n")
                          << QRect(100, 50, 600, 450) << false;
  QTest::newRow("other dpi")
      << QByteArray("Flags=0\r\nShowCmd=1\r\nNormalPos=100,50,700,500\r\nPixelsPerInch=$other\r\n") << QRect()
      << false;
  QTest::newRow("no NormalPos") << QByteArray("ShowCmd=3\r\nPixelsPerInch=$dpi\r\n") << QRect() << false;
  QTest::newRow("maximized") << QByteArray("ShowCmd=3\r\nNormalPos=120,80,920,680\r\nPixelsPerInch=$dpi\r\n")
                             << QRect(120, 80, 800, 600) << true;
  // $off: a rectangle far outside every screen; it comes back centred on the primary screen.
  QTest::newRow("off every screen") << QByteArray("ShowCmd=1\r\nNormalPos=$off\r\nPixelsPerInch=$dpi\r\n")
                                    << QRect(-1, -1, 640, 480) << false;
  QTest::newRow("runs of commas") << QByteArray(
                                         "ShowCmd=1\r\nNormalPos=30,,40,,630,,,520\r\nPixelsPerInch=$dpi\r\n")
                                  << QRect(30, 40, 600, 480) << false;
}

void TestFrmMain::placement() {
  QFETCH(QByteArray, section);
  QFETCH(QRect, expected);
  QFETCH(bool, maximized);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  int dpi = 0;
  QRect centred;
  {
    TfrmMain first(dir.path(), dialogs);  // creates the default files
    dpi = first.logicalDpiY();
    centred = first.geometry();
  }
  QCOMPARE(centred.size(), QSize(800, 600));
  section.replace("$dpi", QByteArray::number(dpi)).replace("$other", QByteArray::number(dpi + 24));
  section.replace("$off", "50000,50000,50640,50480");
  const QByteArray ini = dir.read("userSettings.ini") + "[TMainForm]\r\n" + section;
  dir.write("userSettings.ini", ini);

  TfrmMain window(dir.path(), dialogs);
  QCOMPARE(window.isMaximized(), maximized);
  const QRect normal = maximized ? window.normalGeometry() : window.geometry();
  if (expected.topLeft() == QPoint(-1, -1)) {  // brought back: its size kept, its centre the screen's
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(normal.size(), expected.size().boundedTo(area.size()));
    QVERIFY(area.contains(normal.center()));
  } else {
    QCOMPARE(normal, expected.isNull() ? centred : expected);
  }
  QVERIFY(dialogs.errors.isEmpty());
}

// Closing writes the placement (normal state at the current pixels per inch) before the
// answer, and the next start opens where the window was.
void TestFrmMain::closingSavesPlacementThenAnswer() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  window->setGeometry(110, 70, 640, 480);
  v.type(QStringLiteral("closing words"));
  dialogs.answers = {true};
  QVERIFY(window->close());

  QCOMPARE(dialogs.questions.size(), 1);  // Confirm Save is checked
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("closing words"));
  const QByteArray ini = dir.read("userSettings.ini");
  const QByteArray section = ini.mid(ini.indexOf("[TMainForm]"));
  QCOMPARE(section, "[TMainForm]\r\nFlags=0\r\nShowCmd=1\r\nNormalPos=110,70,750,550\r\nPixelsPerInch=" +
                        QByteArray::number(window->logicalDpiY()) + "\r\nColor=16777215\r\n");

  TfrmMain again(dir.path(), dialogs);
  QCOMPARE(again.geometry(), QRect(110, 70, 640, 480));
}

void TestFrmMain::closingWithAFailedSaveAsksBeforeLosingTheText() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  View v(*window);
  v.action("actConfirmSave")->trigger();
  dir.remove("answer1_this.txt");
  dir.blockWithFolder("answer1_this.txt");
  v.type(QStringLiteral("do not lose"));

  dialogs.answers = {false};  // do not close
  QVERIFY(!window->close());
  QCOMPARE(dialogs.errors.size(), 1);
  QCOMPARE(dialogs.questions.last().defaultAnswer, Answer::kNo);
  QVERIFY(window->isVisible());
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("do not lose"));

  dialogs.answers = {true};  // close anyway
  QVERIFY(window->close());
  QVERIFY(!window->isVisible());
}

// The whole keyboard path with the program's real message boxes: type, Ctrl+S, Enter on the
// focused "Next >>", type, Ctrl+Alt+P and Escape on "Save changes?" (nothing lost), then
// Ctrl+Q and Enter (Yes, the default) on "Save changes?". Every key goes to the widget that
// has the focus.
void TestFrmMain::keyboardOnlyFlowWithTheRealBoxes() {
  ProgramDir dir;
  QtDialogs realBoxes;
  auto window = startWindow(dir, realBoxes, withLauncher(std::make_shared<RecordingLauncher>()));
  QVERIFY(window);
  View v(*window);
  auto focused = [] { return QApplication::focusWidget(); };
  QCOMPARE(focused(), v.editor);

  QTest::keyClicks(focused(), QStringLiteral("First answer"));
  QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("First answer"));
  QCOMPARE(focused(), v.next);
  QTest::keyClick(focused(), Qt::Key_Return);
  QCOMPARE(v.panel0->text(), position(2, 10));
  QTest::keyClicks(focused(), QStringLiteral("Second answer"));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("Second answer"));

  QString boxText;
  auto escaped = whenModal<QMessageBox>([&](QMessageBox* box) {
    boxText = box->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  QTest::keyClick(focused(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  QVERIFY(*escaped);
  QCOMPARE(boxText, QStringLiteral("Save changes?"));
  QCOMPARE(v.panel0->text(), position(2, 10));
  QCOMPARE(v.editor->toPlainText(), QStringLiteral("Second answer"));
  QVERIFY(v.modified());
  QCOMPARE(dir.read("answer2_this.txt"), QByteArray());

  QString focusedButton;
  auto confirmed = whenModal<QMessageBox>([&](QMessageBox* box) {
    QWidget* inBox = box->focusWidget() ? box->focusWidget() : box;
    if (auto* button = qobject_cast<QAbstractButton*>(inBox)) focusedButton = button->text();
    QTest::keyClick(inBox, Qt::Key_Return);
    if (box->isVisible()) box->reject();  // never leave the test waiting on it
  });
  window->activateWindow();  // the offscreen desktop has no window manager to do it
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QCOMPARE(focused(), v.editor);
  QTest::keyClick(focused(), Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(*confirmed);
  QCOMPARE(focusedButton, QStringLiteral("&Yes"));
  QVERIFY(!window->isVisible());
  QCOMPARE(dir.read("answer1_this.txt"), QByteArray("First answer"));
  QCOMPARE(dir.read("answer2_this.txt"), QByteArray("Second answer"));
}

// Alt and a letter must reach exactly one item: within the menu bar and within each menu (its
// submenus' titles included) no access letter is given twice, whatever the case.
void TestFrmMain::noMenuGivesOneAccessLetterTwice() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  const auto checkLetters = [](const QString& where, const QList<QAction*>& actions) {
    QMap<QChar, QString> taken;
    for (const QAction* action : actions) {
      const QString text = action->text();
      for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
          ++i;  // "&&" is a plain ampersand
          continue;
        }
        const QChar letter = text[i + 1].toLower();
        QVERIFY2(!taken.contains(letter), qPrintable(where + QStringLiteral(": \"") + text +
                                                       QStringLiteral("\" and \"") + taken.value(letter) +
                                                       QStringLiteral("\" share ") + letter));
        taken.insert(letter, text);
        break;
      }
    }
  };
  QMenuBar* bar = window->menuBar();
  checkLetters(QStringLiteral("the menu bar"), bar->actions());
  const QList<QMenu*> menus = bar->findChildren<QMenu*>();
  QVERIFY(menus.size() >= 5);
  for (const QMenu* menu : menus) checkLetters(menu->title(), menu->actions());
  // The File menu's newer items: Save to Markdown has its own letter now.
  QCOMPARE(window->findChild<QAction*>(QStringLiteral("actSaveMarkdown"))->text(),
           QStringLiteral("Save to Mark&down"));
}

QTEST_MAIN(TestFrmMain)
#include "tst_frm_main.moc"
