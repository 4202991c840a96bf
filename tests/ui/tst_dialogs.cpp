// The User Details dialog and the question editor, opened from the main window's menu as the
// user opens them.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QtTest>

#include "app/ui/frm_edit_questions.h"
#include "app/ui/frm_main.h"
#include "app/ui/frm_settings.h"
#include "test_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

// The four field object names in the order the dialog puts them in its tab order; runUserDetails
// reads them, and the typed list fills them, in this order.
const char* const kFields[] = {"userName", "jobTitle", "companyName", "lineManager"};

// What one opening of the User Details dialog showed, recorded before anything is typed.
struct Details {
  QStringList values;
  // In the damaged-detail test the broken field shows empty with a non-empty placeholder, while
  // the readable ones have none.
  QStringList notes;  // each field's note (its placeholder) when it shows empty
  // Object names of the focused widget before each of six Tab presses, starting from the focus the
  // dialog opened with.
  QStringList focusOrder;
  QSize size;
  QString title;
};

// Opens File, "&User Details", reads the fields, optionally types `typed` over them, and
// leaves with `button` ("btnOK" or "btnCancel").
Details runUserDetails(TfrmMain& window, const QStringList& typed, const char* button) {
  Details seen;
  // Registered before the action fires, because triggering the action is what opens the dialog;
  // the dereferenced result says afterwards whether the callback ran.
  auto fired = whenModal<TfrmSettings>([&](TfrmSettings* dialog) {
    seen.size = dialog->size();
    seen.title = dialog->windowTitle();
    for (const char* name : kFields) {
      const auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
      seen.values << field->text();
      seen.notes << field->placeholderText();
    }
    // Six presses cover the four fields and both buttons, so a full lap of the tab order is
    // recorded.
    for (int i = 0; i < 6; ++i) {
      seen.focusOrder << dialog->focusWidget()->objectName();
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }
    // Typing comes after the reads, so values and notes show what was stored and not what this
    // call types; an empty list leaves every field as shown.
    for (int i = 0; i < typed.size(); ++i) {
      dialog->findChild<QLineEdit*>(QString::fromLatin1(kFields[i]))->setText(typed[i]);
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  });
  window.findChild<QAction*>(QStringLiteral("actUserDetails"))->trigger();
  // Only a warning, because QVERIFY returns nothing and cannot be used in a function that returns
  // Details; the caller's comparisons then fail on the empty record instead.
  if (!*fired) qWarning("the User Details dialog did not show");
  return seen;
}

// The answer editor of the main window, searched under the central widget only, so the question
// editor's widget of the same name is not picked up.
QPlainTextEdit* answerEditor(TfrmMain& window) {
  return window.centralWidget()->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
}

// The first status panel, which shows the question position.
QString panel0(TfrmMain& window) {
  return window.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
}

}  // namespace

class TestDialogs : public QObject {
  Q_OBJECT

 private slots:
  void userDetails_data();
  void userDetails();
  void userDetailsWithoutUserSection();
  void userDetailsWithADamagedDetail();
  void userDetailsKeyboard_data();
  void userDetailsKeyboard();
  void questionEditorKeyboard_data();
  void questionEditorKeyboard();
  void questionEditorOnMissingFile();
  void questionEditorKeepsOpenWhenSaveFails();
  void questionEditorKeepsEveryScript();
  void typingSurvivesMinimiseAndRestore_data();
  void typingSurvivesMinimiseAndRestore();
};

// Each row types a user name over the first field, leaves with one button, and says what the first
// field shows on the next opening.
void TestDialogs::userDetails_data() {
  QTest::addColumn<QString>("typedName");
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<QString>("shownAfter");
  QTest::addColumn<int>("warnings");

  // Leading and trailing spaces are stored and shown again, so nothing trims the name.
  QTest::newRow("OK keeps spaces") << "  Ann Smith  " << QByteArray("btnOK") << "  Ann Smith  " << 0;
  QTest::newRow("OK, letters of the code page")
      << QString::fromUtf8("Zo\u00eb M\u00fcller") << QByteArray("btnOK")
      << QString::fromUtf8("Zo\u00eb M\u00fcller") << 0;
  QTest::newRow("OK, a character outside it")
      << QString::fromUtf8("Ann \u263a") << QByteArray("btnOK") << QString::fromUtf8("Ann \u263a") << 0;
  QTest::newRow("OK, a Polish name") << QString::fromUtf8("\u0141ukasz \u017b\u00f3\u0142\u0107")
                                     << QByteArray("btnOK")
                                     << QString::fromUtf8("\u0141ukasz \u017b\u00f3\u0142\u0107") << 0;
  // Cancel leaves the default from the first start, so the reopened dialog still shows "Demo
  // User".
  QTest::newRow("Cancel writes nothing") << "Somebody Else" << QByteArray("btnCancel") << "Demo User" << 0;
}

// First start shows the placeholder details; OK stores the fields as typed, Cancel writes
// nothing; and the dialog leaves the main window's question and answer as they were.
void TestDialogs::userDetails() {
  QFETCH(QString, typedName);
  QFETCH(QByteArray, button);
  QFETCH(QString, shownAfter);
  QFETCH(int, warnings);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  // Moving to question 2 and typing a draft gives the window a state the dialog must not disturb:
  // position 2 of 10 and a modified "draft" are checked at the end.
  window->findChild<QAction*>(QStringLiteral("actNextQuestion"))->trigger();
  answerEditor(*window)->insertPlainText(QStringLiteral("draft"));
  // Snapshot of the settings file taken after start, so a Cancel can be checked to leave it byte
  // for byte.
  const QByteArray before = dir.read("userSettings.ini");

  const Details first =
      runUserDetails(*window, {typedName, "Analyst", "Acme", "Bo Boss"}, button.constData());
  // The caption starts with a space, as the main window's own status texts do.
  QCOMPARE(first.title, QStringLiteral(" User Details"));
  QCOMPARE(first.size, QSize(440, 280));
  QCOMPARE(first.values, (QStringList{"Demo User", "Your Job Title Here", "Your Company Name Here",
                                      "Your Line Manager Here"}));
  QCOMPARE(first.focusOrder,
           (QStringList{"userName", "jobTitle", "companyName", "lineManager", "btnOK", "btnCancel"}));
  // Only Cancel promises an unchanged file; OK rows check the stored values by reopening instead.
  if (button == "btnCancel") QCOMPARE(dir.read("userSettings.ini"), before);
  QCOMPARE(dialogs.warnings.size(), warnings);

  // Reopened with Cancel just to read what is stored now; value() yields an empty string if the
  // dialog never showed, so the check fails rather than crashes.
  const Details again = runUserDetails(*window, {}, "btnCancel");
  QCOMPARE(again.values.value(0), shownAfter);
  // After Cancel the line manager is still the default, so "Bo Boss" is expected only after OK.
  if (button == "btnOK") QCOMPARE(again.values.value(3), QStringLiteral("Bo Boss"));

  QCOMPARE(panel0(*window), QStringLiteral(" Question 2 of 10"));
  QCOMPARE(answerEditor(*window)->toPlainText(), QStringLiteral("draft"));
  QVERIFY(answerEditor(*window)->document()->isModified());
  QVERIFY(dialogs.errors.isEmpty());
  QVERIFY(dialogs.questions.isEmpty());
}

// A settings file without its User section (a script's, or one whose first start could not
// write the defaults) has empty details, without an error; OK writes four values.
void TestDialogs::userDetailsWithoutUserSection() {
  ProgramDir dir;
  // A settings file holding only its Settings section, with the file's own CRLF line breaks.
  dir.write("userSettings.ini", "[Settings]\r\nconfirmSave=yes\r\n");
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);

  const Details first = runUserDetails(*window, {"N", "J", "C", "L"}, "btnOK");
  QCOMPARE(first.values, (QStringList{"", "", "", ""}));
  // Empty placeholders too: a missing section is not reported as damage.
  QCOMPARE(first.notes, (QStringList{"", "", "", ""}));
  const QByteArray ini = dir.read("userSettings.ini");
  // OK adds the User section after the Settings section that was already there, leaving that first
  // section in place.
  QVERIFY2(ini.startsWith("[Settings]\r\nconfirmSave=yes\r\n[User]\r\nuserName="), ini.constData());

  const Details again = runUserDetails(*window, {}, "btnCancel");
  QCOMPARE(again.values, (QStringList{"N", "J", "C", "L"}));
  QVERIFY(dialogs.errors.isEmpty());
}

// One detail that does not decipher: the error is shown once, the other three show, the
// damaged one is empty with a note. OK keeps its stored text until the user types a new one.
void TestDialogs::userDetailsWithADamagedDetail() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  {
    // The scope closes this first window before the file is edited, so the second window reads the
    // edited file.
    auto first = startWindow(dir, dialogs);  // writes the default settings
    QVERIFY(first);
  }
  QByteArray ini = dir.read("userSettings.ini");
  // 9 is the length of "jobTitle=", so at points just past the key and the replace below swaps the
  // job title's value, up to its CRLF, for text that does not decipher.
  const int at = ini.indexOf("jobTitle=") + 9;
  ini.replace(at, ini.indexOf("\r\n", at) - at, "AAAA");
  dir.write("userSettings.ini", ini);
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  // The damage is reported once while the window starts.
  QCOMPARE(dialogs.errors, QStringList{"Invalid file format"});  // at start
  const QByteArray damaged = dir.read("userSettings.ini");

  // Opening the dialog reads the details again, so the same error is shown a second time.
  const Details shown = runUserDetails(*window, {}, "btnOK");
  QCOMPARE(dialogs.errors, (QStringList{"Invalid file format", "Invalid file format"}));
  QCOMPARE(shown.values, (QStringList{"Demo User", "", "Your Company Name Here", "Your Line Manager Here"}));
  QCOMPARE(shown.notes.value(0), QString());
  QVERIFY(!shown.notes.value(1).isEmpty());
  // OK with the damaged field left empty writes nothing, because the user typed no new value
  // there.
  QCOMPARE(dir.read("userSettings.ini"), damaged);  // nothing the user saw has changed

  // Only the job title differs from what was shown, so this OK stores a new job title; the dialog
  // still opens on the damaged file, which is the third error.
  const Details retyped = runUserDetails(
      *window, {"Demo User", "Analyst", "Your Company Name Here", "Your Line Manager Here"}, "btnOK");
  // Values are read before typing, so this opening shows the same as the previous one.
  QCOMPARE(retyped.values, shown.values);
  QCOMPARE(dialogs.errors.size(), 3);
  const Details repaired = runUserDetails(*window, {}, "btnCancel");
  QCOMPARE(repaired.values,
           (QStringList{"Demo User", "Analyst", "Your Company Name Here", "Your Line Manager Here"}));
  // With the job title rewritten, no field is empty any more, so no placeholder shows and no
  // fourth error is raised.
  QCOMPARE(repaired.notes, (QStringList{"", "", "", ""}));
  QCOMPARE(dialogs.errors.size(), 3);
}

void TestDialogs::userDetailsKeyboard_data() {
  // Counted in the focus order checked by userDetails: 0 stays in userName, 3 reaches lineManager,
  // 4 btnOK and 5 btnCancel.
  QTest::addColumn<int>("tabs");  // Tab presses after typing in the first field
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("saved");

  QTest::newRow("Enter in a field") << 0 << int(Qt::Key_Return) << true;
  QTest::newRow("keypad Enter in the last field") << 3 << int(Qt::Key_Enter) << true;
  QTest::newRow("Enter on the focused OK") << 4 << int(Qt::Key_Return) << true;
  QTest::newRow("Enter on the focused Cancel") << 5 << int(Qt::Key_Return) << false;
  QTest::newRow("keypad Enter on the focused Cancel") << 5 << int(Qt::Key_Enter) << false;
  QTest::newRow("Space on the focused Cancel") << 5 << int(Qt::Key_Space) << false;
  QTest::newRow("Escape in a field") << 0 << int(Qt::Key_Escape) << false;
}

// Enter activates the focused button and only that one; in a field it activates OK, the
// default. Cancel writes nothing, whatever key activates it.
void TestDialogs::userDetailsKeyboard() {
  QFETCH(int, tabs);
  QFETCH(int, key);
  QFETCH(bool, saved);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  const QByteArray before = dir.read("userSettings.ini");

  bool closed = false;
  auto fired = whenModal<TfrmSettings>([&](TfrmSettings* dialog) {
    // The dialog's focus, whether or not the offscreen desktop has activated it yet.
    auto focused = [dialog] { return dialog->focusWidget(); };
    // Ctrl+A selects the default "Demo User" so the typing replaces it rather than adding to it.
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), QStringLiteral("Typed Name"));
    for (int i = 0; i < tabs; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key(key));
    // Recorded before any clean-up, and the dialog is rejected only if the key left it open, so a
    // key that fails to close it still lets the trigger return.
    closed = !dialog->isVisible();
    if (!closed) dialog->reject();
  });
  window->findChild<QAction*>(QStringLiteral("actUserDetails"))->trigger();
  QVERIFY(*fired);
  QVERIFY(closed);
  // The file changes exactly when the key saved, whether it did so by the default button or by a
  // focused OK.
  QCOMPARE(dir.read("userSettings.ini") != before, saved);
  // Reopening shows the typed name only if it was saved; otherwise the default from the first
  // start is still there.
  QCOMPARE(runUserDetails(*window, {}, "btnCancel").values.value(0),
           saved ? QStringLiteral("Typed Name") : QStringLiteral("Demo User"));
  QVERIFY(dialogs.errors.isEmpty());
}

void TestDialogs::questionEditorKeyboard_data() {
  // The button given the focus, the key pressed on it, and whether questions.txt is expected to be
  // rewritten.
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("saved");

  QTest::newRow("Enter on the focused Cancel") << QByteArray("btnCancel") << int(Qt::Key_Return) << false;
  QTest::newRow("Space on the focused Cancel") << QByteArray("btnCancel") << int(Qt::Key_Space) << false;
  QTest::newRow("Enter on the focused Save") << QByteArray("btnSave") << int(Qt::Key_Return) << true;
  QTest::newRow("keypad Enter on the focused Save") << QByteArray("btnSave") << int(Qt::Key_Enter) << true;
}

// The question editor has no default button: Enter in the text starts a new line, and Enter
// on a focused button presses that button.
void TestDialogs::questionEditorKeyboard() {
  QFETCH(QByteArray, button);
  QFETCH(int, key);
  QFETCH(bool, saved);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  const QByteArray before = dir.read("questions.txt");

  bool closed = false;
  bool textFocused = false;
  bool openAfterEnterInText = false;
  auto fired = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    // The question text editor; the dialog is expected to open with the focus on it.
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
    textFocused = editor->focusWidget() == text;
    // Select-all replaces the loaded questions, so a saved file holds exactly the two typed lines.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("One"));
    // Return inside the text must add a line break, not close the dialog, since there is no
    // default button.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Two"));
    openAfterEnterInText = editor->isVisible();
    auto* target = editor->findChild<QPushButton*>(QString::fromLatin1(button));
    // The focus is moved with a tab reason, as keyboard navigation would move it, before the key
    // goes to that button.
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key(key));
    closed = !editor->isVisible();
    if (!closed) editor->reject();
  });
  window->findChild<QAction*>(QStringLiteral("actEditQuestions"))->trigger();
  QVERIFY(*fired);
  QVERIFY(textFocused);
  QVERIFY(openAfterEnterInText);
  QVERIFY(closed);
  // A save writes the two lines joined by CRLF with no final break, and the main window then
  // counts 2 questions instead of the default 10.
  QCOMPARE(dir.read("questions.txt"), saved ? QByteArray("One\r\nTwo") : before);
  QCOMPARE(panel0(*window), QStringLiteral(" Question 1 of %1").arg(saved ? 2 : 10));
}

// Without questions.txt the editor opens empty; Cancel creates nothing.
void TestDialogs::questionEditorOnMissingFile() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  // Removed only after the window has started, because the start creates a default questions.txt.
  dir.remove("questions.txt");

  // A sentinel, so a dialog that never showed is told apart from one that showed empty text.
  QString shown = QStringLiteral("<not shown>");
  QString title;
  QSize size;
  auto fired = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    shown = editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"))->toPlainText();
    title = editor->windowTitle();
    size = editor->size();
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  window->findChild<QAction*>(QStringLiteral("actEditQuestions"))->trigger();
  QVERIFY(*fired);
  QCOMPARE(shown, QString());
  QCOMPARE(title, QStringLiteral(" Edit Questions"));
  QCOMPARE(size, QSize(600, 500));
  // Cancel must not create the file it found missing.
  QVERIFY(!dir.exists("questions.txt"));
  // With no file the main window has no questions, so the position reads 1 of 0.
  QCOMPARE(panel0(*window), QStringLiteral(" Question 1 of 0"));
  QVERIFY(dialogs.errors.isEmpty());
}

// A failed write is shown and the editor stays open with the text as typed.
void TestDialogs::questionEditorKeepsOpenWhenSaveFails() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);

  bool openAfterSave = false;
  QString textAfterSave;
  // -1 until the callback runs, so a dialog that never showed fails the comparison with 1.
  qsizetype errorsFromSave = -1;
  auto fired = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
    text->setPlainText(QStringLiteral("New question"));
    // The file is swapped for a folder only after the editor has loaded it, so the failure hits
    // the save alone.
    dir.remove("questions.txt");
    dir.blockWithFolder("questions.txt");
    // Counting from here isolates the errors raised by the Save click.
    const qsizetype before = dialogs.errors.size();
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    errorsFromSave = dialogs.errors.size() - before;
    openAfterSave = editor->isVisible();
    textAfterSave = text->toPlainText();
    // Rejected explicitly, because a failed save is expected to leave the editor open.
    editor->reject();
  });
  window->findChild<QAction*>(QStringLiteral("actEditQuestions"))->trigger();
  QVERIFY(*fired);
  QCOMPARE(errorsFromSave, 1);
  QVERIFY(openAfterSave);
  QCOMPARE(textAfterSave, QStringLiteral("New question"));
}

// Questions in any script are saved as UTF-8 after the byte-order mark, shown by the main
// window and opened again as typed.
void TestDialogs::questionEditorKeepsEveryScript() {
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);
  // A two-line text in scripts outside a single code page; the second line matters because the
  // main window counts lines as questions.
  const QString typed = QString::fromUtf8("\u03a4\u03b9 \u03bd\u03ad\u03b1;\n\u4e0b\u4e00\u6b65\uff1f");

  auto saved = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"))->setPlainText(typed);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
  });
  window->findChild<QAction*>(QStringLiteral("actEditQuestions"))->trigger();
  QVERIFY(*saved);
  // The expected file is the UTF-8 byte-order mark, then the text as UTF-8 with each line break
  // written as CRLF.
  QCOMPARE(dir.read("questions.txt"), QByteArray("\xef\xbb\xbf") + typed.toUtf8().replace("\n", "\r\n"));
  // Two lines saved give two questions.
  QCOMPARE(panel0(*window), QStringLiteral(" Question 1 of 2"));
  QCOMPARE(window->centralWidget()->findChild<QLabel*>(QStringLiteral("question"))->text(),
           typed.section(QLatin1Char('\n'), 0, 0));

  QString shown;
  auto reopened = whenModal<TfrmEditQuestions>([&](TfrmEditQuestions* editor) {
    shown = editor->findChild<QPlainTextEdit*>(QStringLiteral("Editor"))->toPlainText();
    editor->reject();
  });
  window->findChild<QAction*>(QStringLiteral("actEditQuestions"))->trigger();
  QVERIFY(*reopened);
  QCOMPARE(shown, typed);
  QVERIFY(dialogs.warnings.isEmpty() && dialogs.errors.isEmpty());
}

void TestDialogs::typingSurvivesMinimiseAndRestore_data() {
  // The menu action that opens the dialog and the object name of the input typed into.
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QString>("field");
  QTest::newRow("User Details") << QByteArray("actUserDetails") << "userName";
  QTest::newRow("question editor") << QByteArray("actEditQuestions") << "Editor";
}

// Restoring a minimised dialog is no new showing: the files are not read again over what the
// user has typed.
void TestDialogs::typingSurvivesMinimiseAndRestore() {
  QFETCH(QByteArray, command);
  QFETCH(QString, field);
  ProgramDir dir;
  ScriptedDialogs dialogs;
  auto window = startWindow(dir, dialogs);
  QVERIFY(window);

  QString afterRestore = QStringLiteral("<not shown>");
  // Caught as the QDialog base so one callback serves both dialog types.
  auto fired = whenModal<QDialog>([&](QDialog* dialog) {
    // The casts below pick the widget type: a line edit in User Details, a plain text editor in
    // the question editor.
    QWidget* input = dialog->findChild<QWidget*>(field);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->setText(QStringLiteral("typed"));
    if (auto* text = qobject_cast<QPlainTextEdit*>(input)) text->setPlainText(QStringLiteral("typed"));
    // Minimise and then restore; restoring must not reload the files over the typed text.
    dialog->setWindowState(Qt::WindowMinimized);
    dialog->setWindowState(Qt::WindowNoState);
    if (auto* line = qobject_cast<QLineEdit*>(input)) afterRestore = line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(input)) afterRestore = text->toPlainText();
    dialog->reject();
  });
  window->findChild<QAction*>(QString::fromLatin1(command))->trigger();
  QVERIFY(*fired);
  QCOMPARE(afterRestore, QStringLiteral("typed"));
  QVERIFY(dialogs.errors.isEmpty());
}

// Runs the slots in declaration order, each data function feeding its test rows.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
