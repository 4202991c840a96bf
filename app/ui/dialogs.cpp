// The real dialogs: QMessageBox for questions, warnings and errors; QFileDialog for saving.
#include "app/ui/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextEdit>

#include "app/ui/accessibility.h"

namespace duetto::ui {
namespace {

QWidget* ownerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Message texts use "\r\n" for a line break, as the data files do.
QString shown(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QMessageBox::Icon toQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kInformation:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

QString iconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Question:
      return QStringLiteral("Question");
    case QMessageBox::Warning:
      return QStringLiteral("Warning");
    case QMessageBox::Critical:
      return QStringLiteral("Error");
    case QMessageBox::Information:
      return QStringLiteral("Information");
    case QMessageBox::NoIcon:
      break;
  }
  return {};
}

// A message box whose texts (file names, system messages) are shown exactly as they are,
// never read as markup. Its icon is read as what it means ("Warning"), and its details, when
// it has some, as "Details".
class MessageBox : public QMessageBox {
 public:
  MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
      : QMessageBox(icon, title, shown(text), buttons, ownerWindow()) {
    setTextFormat(Qt::PlainText);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    if (auto* picture = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
      setAccessible(picture, iconName(icon()));
    }
    for (QTextEdit* details : findChildren<QTextEdit*>()) setAccessible(details, QStringLiteral("Details"));
    QMessageBox::showEvent(event);
  }
};

// Yes and No, where Escape and the close box choose neither: QMessageBox would take them for
// No, the button that may throw away what the user wrote.
class YesNoBox final : public MessageBox {
 public:
  YesNoBox(Icon icon, const QString& title, const QString& text) : MessageBox(icon, title, text, Yes | No) {}

  bool stayed() const { return stayed_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      stayed_ = true;
      reject();
      return;
    }
    MessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (clickedButton() == nullptr) stayed_ = true;
    QDialog::closeEvent(event);  // not QMessageBox's, which would click No
  }

 private:
  bool stayed_ = false;
};

}  // namespace

Answer QtDialogs::askYesNo(MessageIcon icon, const QString& title, const QString& text,
                           Answer defaultAnswer) {
  YesNoBox box(toQt(icon), title, text);
  box.setDefaultButton(defaultAnswer == Answer::kYes ? QMessageBox::Yes : QMessageBox::No);
  box.exec();
  if (box.stayed()) return Answer::kStay;
  return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::kYes : Answer::kNo;
}

void QtDialogs::showError(const QString& text, const QString& details) {
  MessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
  if (!details.isEmpty()) box.setDetailedText(shown(details));
  box.exec();
}

void QtDialogs::showWarning(const QString& text, const QString& details) {
  MessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
  if (!details.isEmpty()) box.setDetailedText(shown(details));
  box.exec();
}

QString QtDialogs::chooseSaveFileName(const QString& proposedName, const QString& defaultSuffix,
                                      const QString& filter) {
  QFileDialog dialog(ownerWindow(), QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);  // appended to a name typed without an extension
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);  // asks before overwriting
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace duetto::ui
