// DuettoApplication: the toolkit's application object, titled "Duetto Meetings", with the
// program's last-resort error handler. Commands and window events catch their own errors
// (runGuarded); anything that still escapes an event handler is shown in the standard error
// box here instead of ending the program.
#pragma once

#include <QApplication>

namespace duetto::ui {

class Dialogs;

class DuettoApplication : public QApplication {
 public:
  DuettoApplication(int& argc, char** argv, Dialogs& dialogs);
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  // Keeps the palette readable (applyReadablePalette) when the desktop's palette changes.
  bool event(QEvent* event) override;

 private:
  Dialogs& dialogs_;
};

}  // namespace duetto::ui
