// The real dialogs: QMessageBox for questions, warnings and errors; QFileDialog for saving.
#include "app/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

bool QtDialogs::askYesNo(MessageIcon icon, const QString& title, const QString& text) {
  QMessageBox box(toQt(icon), title, shown(text), QMessageBox::Yes | QMessageBox::No, ownerWindow());
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::showError(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), shown(text), QMessageBox::Ok,
                  ownerWindow());
  if (!details.isEmpty()) box.setDetailedText(shown(details));
  box.exec();
}

void QtDialogs::showWarning(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown(text), QMessageBox::Ok,
                  ownerWindow());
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
