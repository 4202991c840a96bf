// What assistive technology finds in each window: every editable text, list, button, picture
// and link named (and no name read as "less-than less-than"), decoration hidden, the answer
// editors named for the question on view and labelled by it, status changes announced, the
// focus order following the reading order, and every command in reach of the keyboard.
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QtTest>

#include "a11y_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

Q_DECLARE_METATYPE(Window)

namespace {

// Roles a screen reader announces by name; without one the user hears only "push button".
bool needsName(QAccessible::Role role) {
  switch (role) {
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Graphic:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
      return true;
    default:
      return false;
  }
}

// Walks the tree below `node`; what is invisible to assistive technology (decoration, a page
// not shown) is skipped with everything below it.
void walk(QAccessibleInterface* node, const QString& path, QStringList& problems, QStringList& seen) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (child == nullptr || child->state().invisible) continue;
    const QString name = child->text(QAccessible::Name);
    const QObject* object = child->object();
    const QString where = path + QStringLiteral(" / ") + QString::number(child->role(), 16) +
                          QStringLiteral(":") + (object ? object->objectName() : QString()) +
                          QStringLiteral(" \"") + name + QStringLiteral("\"");
    seen << where;
    if (needsName(child->role()) && name.trimmed().isEmpty()) problems << where + QStringLiteral(": no name");
    if (name.contains(QLatin1String("<<")) || name.contains(QLatin1String(">>")))
      problems << where + QStringLiteral(": arrows in the name");
    walk(child, where, problems, seen);
  }
}

QStringList treeProblems(QWidget* window, QStringList* seen = nullptr) {
  QStringList problems;
  QStringList all;
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  if (root == nullptr) return {QStringLiteral("no accessible interface")};
  walk(root, window->objectName(), problems, all);
  if (seen) *seen = all;
  return problems;
}

QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The name-change events assistive technology was sent, as "objectName: new name".
QStringList* announced = nullptr;
void recordEvent(QAccessibleEvent* event) {
  if (announced == nullptr || event->type() != QAccessible::NameChanged || event->object() == nullptr) return;
  const auto* widget = qobject_cast<QWidget*>(event->object());
  *announced << event->object()->objectName() + QStringLiteral(": ") +
                    (widget ? widget->accessibleName() : QString());
}

}  // namespace

class TestAccessibilityTree : public QObject {
  Q_OBJECT

 private slots:
  void everyControlIsNamed_data();
  void everyControlIsNamed();
  void messageBoxesAreNamed_data();
  void messageBoxesAreNamed();
  void answerEditorsFollowTheQuestion();
  void decorationIsHidden();
  void statusChangesAreAnnounced();
  void focusFollowsReadingOrder_data();
  void focusFollowsReadingOrder();
  void ctrlTabLeavesTheAnswerEditor();
  void webAddressIsALinkForTheKeyboard();
};

void TestAccessibilityTree::everyControlIsNamed_data() {
  QTest::addColumn<Window>("window");
  for (const Window window : kAllWindows) QTest::newRow(windowName(window)) << window;
}

void TestAccessibilityTree::everyControlIsNamed() {
  QFETCH(Window, window);
  ProgramWindows windows;
  QVERIFY(windows.main());
  QWidget* shown = windows.open(window);
  QStringList seen;
  const QStringList problems = treeProblems(shown, &seen);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  QVERIFY2(seen.size() > 3, qPrintable(seen.join(QLatin1Char('\n'))));  // the walk reached the controls
}

void TestAccessibilityTree::messageBoxesAreNamed_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("question") << 0;
  QTest::newRow("warning with details") << 1;
  QTest::newRow("error with details") << 2;
}

// The real message boxes: the icon says what kind of message it is, the details have a name.
void TestAccessibilityTree::messageBoxesAreNamed() {
  QFETCH(int, kind);
  QtDialogs dialogs;
  QStringList problems;
  QString iconName;
  auto fired = whenModal<QMessageBox>([&](QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().contains(QLatin1String("Details"))) button->click();  // show the details too
    }
    QApplication::processEvents();
    problems = treeProblems(box);
    if (auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
      iconName = icon->accessibleName();
    box->done(0);
  });
  switch (kind) {
    case 0:
      (void)dialogs.askYesNo(MessageIcon::kQuestion, QStringLiteral("Save Changes"),
                             QStringLiteral("Save changes?"), Answer::kYes);
      break;
    case 1:
      dialogs.showWarning(QStringLiteral("The update check failed."), QStringLiteral("Timeout"));
      break;
    default:
      dialogs.showError(QStringLiteral("The agenda could not be saved."), QStringLiteral("No space left"));
      break;
  }
  QVERIFY(*fired);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  QCOMPARE(iconName, QStringList({QStringLiteral("Question"), QStringLiteral("Warning"),
                                  QStringLiteral("Error")})[kind]);
}

// "Answer to question n" with the question as description; the other editor is last
// meeting's answer, labelled by its caption bar; the buttons are read without their arrows, which stay on
// screen.
void TestAccessibilityTree::answerEditorsFollowTheQuestion() {
  ProgramWindows windows;
  TfrmMain* main = windows.main();
  QVERIFY(main);
  auto* editor = main->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  auto* last = main->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"));
  auto* question = main->findChild<QLabel*>(QStringLiteral("question"));
  auto* back = main->findChild<QPushButton*>(QStringLiteral("btnBack"));
  auto* next = main->findChild<QPushButton*>(QStringLiteral("btnNext"));

  for (int n = 1; n <= 3; ++n) {
    QAccessibleInterface* answer = accessible(editor);
    QCOMPARE(answer->text(QAccessible::Name), QStringLiteral("Answer to question %1").arg(n));
    QCOMPARE(answer->text(QAccessible::Description), question->text());
    QCOMPARE(accessible(last)->text(QAccessible::Name), QStringLiteral("Last meeting's answer"));
    // Its caption bar ("Last time you wrote...") labels it (AT-SPI: labelled-by).
    bool labelled = false;
    for (const auto& [other, relation] : accessible(last)->relations(QAccessible::Label)) {
      labelled = labelled || other->object() == main->findChild<QLabel*>(QStringLiteral("StaticText1"));
    }
    QVERIFY2(labelled, "the caption bar labels last meeting's answer");
    QVERIFY(accessible(last)->text(QAccessible::Description).endsWith(question->text()));
    main->NextQuestion();
  }
  QCOMPARE(accessible(back)->text(QAccessible::Name), QStringLiteral("Previous question"));
  QCOMPARE(accessible(next)->text(QAccessible::Name), QStringLiteral("Next question"));
  QCOMPARE(back->text(), QStringLiteral("<< Previous"));
  QCOMPARE(next->text(), QStringLiteral("Next >>"));
}

// The banners and the About box's artwork are decoration: invisible to assistive technology.
void TestAccessibilityTree::decorationIsHidden() {
  ProgramWindows windows;
  QVERIFY(windows.main());
  for (const Window window : {Window::kMain, Window::kUserDetails, Window::kEditQuestions,
                              Window::kCheckForUpdates, Window::kAbout}) {
    QWidget* shown = windows.open(window);
    const QList<QLabel*> pictures = shown->findChildren<QLabel*>(QStringLiteral("banner")) +
                                    shown->findChildren<QLabel*>(QStringLiteral("picture"));
    QVERIFY2(!pictures.isEmpty(), windowName(window));
    for (QLabel* picture : pictures) {
      if (picture->window() != shown) continue;  // in a dialog of the main window
      QVERIFY2(picture->isVisible(), windowName(window));
      QVERIFY2(accessible(picture)->state().invisible, windowName(window));
    }
  }
}

// "Question n of m" and "Modified" reach assistive technology when they change.
void TestAccessibilityTree::statusChangesAreAnnounced() {
  ProgramWindows windows;
  TfrmMain* main = windows.main();
  QVERIFY(main);
  QStringList events;
  announced = &events;
  QAccessible::installUpdateHandler(recordEvent);
  QAccessible::setActive(true);  // where the platform has a bridge to assistive technology
  auto* editor = main->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  auto* position = main->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  auto* modified = main->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
  QStringList spoken;
  const auto hear = [&] {
    spoken << accessible(modified)->text(QAccessible::Name) + QStringLiteral(", ") +
                  accessible(position)->text(QAccessible::Name);
  };
  hear();
  QTest::keyClicks(editor, QStringLiteral("More"));
  hear();
  main->FileSave();
  hear();
  main->NextQuestion();
  hear();
  QAccessible::installUpdateHandler(nullptr);
  announced = nullptr;

  QCOMPARE(spoken, QStringList({QStringLiteral("Not modified, Question 1 of 10"),
                                QStringLiteral("Modified, Question 1 of 10"),
                                QStringLiteral("Not modified, Question 1 of 10"),
                                QStringLiteral("Not modified, Question 2 of 10")}));
  // The offscreen platform has no bridge and drops the events; under a desktop's bridge
  // each change is sent once (typing more letters says nothing new).
  if (QAccessible::isActive()) {
    QStringList statusEvents;
    for (const QString& event : events) {
      if (event.startsWith(QLatin1String("StatusPanel"))) statusEvents << event;
    }
    QCOMPARE(statusEvents, QStringList({QStringLiteral("StatusPanel1: Modified"),
                                        QStringLiteral("StatusPanel1: Not modified"),
                                        QStringLiteral("StatusPanel0: Question 2 of 10")}));
  }
}

void TestAccessibilityTree::focusFollowsReadingOrder_data() {
  QTest::addColumn<Window>("window");
  for (const Window window : kAllWindows) QTest::newRow(windowName(window)) << window;
}

// Tab visits the controls top to bottom and, within a row, left to right. The one exception
// the program keeps on purpose: in User Details the default button OK comes before Cancel.
void TestAccessibilityTree::focusFollowsReadingOrder() {
  QFETCH(Window, window);
  ProgramWindows windows;
  QVERIFY(windows.main());
  if (window == Window::kMain) windows.main()->NextQuestion();  // both buttons enabled
  QWidget* shown = windows.open(window);
  QList<QWidget*> chain = tabChain(shown);
  QVERIFY2(chain.size() >= 2, windowName(window));
  if (window == Window::kUserDetails) {
    QCOMPARE(chain.at(chain.size() - 2)->objectName(), QStringLiteral("btnOK"));
    chain.swapItemsAt(chain.size() - 2, chain.size() - 1);
  }
  QStringList order;
  for (QWidget* widget : chain) order << widget->objectName();
  for (qsizetype i = 1; i < chain.size(); ++i) {
    const QRect before(chain[i - 1]->mapTo(shown, QPoint()), chain[i - 1]->size());
    const QRect after(chain[i]->mapTo(shown, QPoint()), chain[i]->size());
    const bool sameRow = after.top() < before.bottom() && before.top() < after.bottom();
    const bool inOrder = sameRow ? after.left() >= before.right() : after.top() >= before.bottom();
    QVERIFY2(inOrder, qPrintable(order.join(QStringLiteral(" → "))));
  }
}

// Tab types a tab character in the answer; Ctrl+Tab and Ctrl+Shift+Tab leave the editor.
void TestAccessibilityTree::ctrlTabLeavesTheAnswerEditor() {
  ProgramWindows windows;
  TfrmMain* main = windows.main();
  QVERIFY(main);
  auto* editor = main->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Tab);
  QVERIFY(editor->toPlainText().contains(QLatin1Char('\t')));
  QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("RichEdit2"));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QApplication::focusWidget() != editor);

  auto* questions = main->editQuestionsDialog();
  questions->show();
  auto* list = questions->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(questions->focusWidget()->objectName(), QStringLiteral("btnCancel"));
  questions->hide();
}

// The About box's web address: Tab reaches it, Enter follows it; a screen reader sees a link
// it can press.
void TestAccessibilityTree::webAddressIsALinkForTheKeyboard() {
  ProgramWindows windows;
  QVERIFY(windows.main());
  auto* about = static_cast<TAboutBox*>(windows.open(Window::kAbout));
  QVERIFY(tabChain(about).contains(about->url()));
  about->url()->setFocus();
  QTest::keyClick(about->url(), Qt::Key_Return);
  QCOMPARE(windows.launcher().opened.size(), 1);
  QAccessibleInterface* link = accessible(about->url());
  QCOMPARE(link->role(), QAccessible::Link);
  QCOMPARE(link->text(QAccessible::Name), about->url()->text());
  QAccessibleActionInterface* actions = link->actionInterface();
  QVERIFY(actions != nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(windows.launcher().opened.size(), 2);
}

QTEST_MAIN(TestAccessibilityTree)
#include "tst_accessibility_tree.moc"
