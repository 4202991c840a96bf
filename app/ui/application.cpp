// The application object and its last-resort error handler.
#include "app/ui/application.h"

#include "app/ui/accessibility.h"
#include "app/ui/dialogs.h"

namespace duetto::ui {

DuettoApplication::DuettoApplication(int& argc, char** argv, Dialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs) {
  // The application title. No display name is set besides it: the toolkit would append a
  // display name to every window caption (" User Details — Duetto Meetings").
  setApplicationName(QStringLiteral("Duetto Meetings"));
  applyReadablePalette();
}

bool DuettoApplication::event(QEvent* event) {
  const bool handled = QApplication::event(event);
  if (event->type() == QEvent::ApplicationPaletteChange) applyReadablePalette();
  return handled;
}

bool DuettoApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runGuarded(dialogs_, [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace duetto::ui
