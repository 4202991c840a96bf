// The application object and its last-resort error handler.
#include "app/ui/application.h"

#include "app/ui/dialogs.h"

namespace duetto::ui {

TDuettoApplication::TDuettoApplication(int& argc, char** argv, IDialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs) {}

bool TDuettoApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runGuarded(dialogs_, [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace duetto::ui
