// The program's real message boxes, driven by keys as the user drives them: which button
// Enter presses, what Escape and the close box mean, and texts shown exactly as given.
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/ui/dialogs.h"
#include "test_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

// How the user leaves the box.
enum class Leave { kEnter, kTabThenEnter, kEscape, kCloseBox, kClickYes, kClickNo };

}  // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Leave)

class TestMessageBoxes : public QObject {
  Q_OBJECT

 private slots:
  void yesNo_data();
  void yesNo();
  void textsAreShownAsPlainText();
};

void TestMessageBoxes::yesNo_data() {
  QTest::addColumn<Answer>("defaultAnswer");
  QTest::addColumn<Leave>("leave");
  QTest::addColumn<Answer>("expected");

  for (const Answer def : {Answer::kYes, Answer::kNo}) {
    const Answer other = def == Answer::kYes ? Answer::kNo : Answer::kYes;
    const char* name = def == Answer::kYes ? "default Yes" : "default No";
    QTest::addRow("%s, Enter", name) << def << Leave::kEnter << def;
    QTest::addRow("%s, Tab and Enter", name) << def << Leave::kTabThenEnter << other;
    QTest::addRow("%s, Escape", name) << def << Leave::kEscape << Answer::kStay;
    QTest::addRow("%s, close box", name) << def << Leave::kCloseBox << Answer::kStay;
    QTest::addRow("%s, Yes", name) << def << Leave::kClickYes << Answer::kYes;
    QTest::addRow("%s, No", name) << def << Leave::kClickNo << Answer::kNo;
  }
}

// The box opens with the focus on its default button; Enter presses the focused button;
// Escape and the close box choose neither Yes nor No.
void TestMessageBoxes::yesNo() {
  QFETCH(Answer, defaultAnswer);
  QFETCH(Leave, leave);
  QFETCH(Answer, expected);
  QtDialogs dialogs;

  QString focusedAtOpen;
  QStringList buttons;
  auto fired = whenModal<QMessageBox>([&](QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
      if (button->isVisible()) buttons << button->text();
    }
    QWidget* focused = box->focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(focused)) focusedAtOpen = button->text();
    switch (leave) {
      case Leave::kEnter:
        QTest::keyClick(focused, Qt::Key_Return);
        break;
      case Leave::kTabThenEnter:
        QTest::keyClick(focused, Qt::Key_Tab);
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        break;
      case Leave::kEscape:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
      case Leave::kCloseBox:
        box->close();
        break;
      case Leave::kClickYes:
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        break;
      case Leave::kClickNo:
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        break;
    }
    if (box->isVisible()) box->done(QMessageBox::Abort);  // never leave the test waiting on it
  });
  const Answer answer = dialogs.askYesNo(MessageIcon::kQuestion, QStringLiteral("Save Changes"),
                                         QStringLiteral("Save changes?"), defaultAnswer);
  QVERIFY(*fired);
  QCOMPARE(buttons, (QStringList{"&Yes", "&No"}));
  QCOMPARE(focusedAtOpen, defaultAnswer == Answer::kYes ? QStringLiteral("&Yes") : QStringLiteral("&No"));
  QCOMPARE(answer, expected);
}

// Error, warning and question texts may hold file names or a system's message: whatever they
// hold is shown as it is, never as markup.
void TestMessageBoxes::textsAreShownAsPlainText() {
  const QString text = QStringLiteral("<b>C:\\Docs & more</b>\r\n<h1>Big</h1>");
  const QString shown = QStringLiteral("<b>C:\\Docs & more</b>\n<h1>Big</h1>");
  QtDialogs dialogs;
  for (int kind = 0; kind < 3; ++kind) {
    bool plain = false;
    QString label;
    auto fired = whenModal<QMessageBox>([&](QMessageBox* box) {
      const auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      label = message->text();
      plain = drawsAsPlainText(message);
      box->done(QMessageBox::Ok);
    });
    if (kind == 0) dialogs.showError(text);
    if (kind == 1) dialogs.showWarning(text);
    if (kind == 2)
      (void)dialogs.askYesNo(MessageIcon::kWarning, QStringLiteral("Warning"), text, Answer::kNo);
    QVERIFY(*fired);
    QCOMPARE(label, shown);
    QVERIFY2(plain, qPrintable(QString::number(kind)));
  }
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
