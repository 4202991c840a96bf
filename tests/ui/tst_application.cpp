// The application object: its title, and its last-resort error handler (an exception escaping
// any event handler is shown in the standard error box and the event loop goes on).
#include <QtTest>

#include <stdexcept>

#include "app/ui/application.h"
#include "test_support.h"

using namespace duetto::ui;
using namespace duetto::ui::test;

namespace {

// Throws from its event handler when it receives a user event.
class Thrower : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Invalid file format");
    if (event->type() == QEvent::Type(QEvent::User + 1)) throw 42;
    if (event->type() == QEvent::Type(QEvent::User + 2)) ++handled;
    return QObject::event(event);
  }
  int handled = 0;
};

}  // namespace

class TestApplication : public QObject {
  Q_OBJECT

 public:
  explicit TestApplication(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  // The title is the application name only. A display name set besides it would be appended
  // to every window caption by the toolkit, so the display name must follow the name.
  void titleIsTheApplicationName() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Duetto Meetings"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Duetto Meetings"));
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString followed = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(QStringLiteral("Duetto Meetings"));
    QCOMPARE(followed, QStringLiteral("probe"));
  }

  void escapedErrorsAreShownAndTheLoopGoesOn() {
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 2)));
    QCoreApplication::processEvents();
    QCOMPARE(dialogs_.errors, (QStringList{"Invalid file format", "Unknown error"}));
    QCOMPARE(thrower.handled, 1);
  }

 private:
  ScriptedDialogs& dialogs_;
};

int main(int argc, char* argv[]) {
  ScriptedDialogs dialogs;
  DuettoApplication app(argc, argv, dialogs);
  TestApplication test(dialogs);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
