// Shared pieces of the accessibility tests: a data folder with a last meeting (so the
// last-time panel, the history list and its hits have something to show), every window of
// the program opened for inspection, a light and a dark palette, and the reading order of
// the controls that take the focus.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QStyle>
#include <QTest>

#include <memory>
#include <vector>

#include "app/ui/about_box.h"
#include "app/ui/accessibility.h"
#include "app/ui/check_form.h"
#include "app/ui/frm_edit_questions.h"
#include "app/ui/frm_main.h"
#include "app/ui/frm_settings.h"
#include "app/ui/help_viewer.h"
#include "app/ui/history_window.h"
#include "test_support.h"

namespace duetto::ui::test {

// The windows a user meets, each shown (non-modally) for inspection.
enum class Window {
  kMain,
  kUserDetails,
  kEditQuestions,
  kCheckForUpdates,
  kAbout,
  kHelp,
  kPastMeetings,
  kPastMeetingHits
};

inline const char* windowName(Window window) {
  switch (window) {
    case Window::kMain:
      return "main window";
    case Window::kUserDetails:
      return "User Details";
    case Window::kEditQuestions:
      return "Edit Questions";
    case Window::kCheckForUpdates:
      return "Check For Updates";
    case Window::kAbout:
      return "About";
    case Window::kHelp:
      return "Help";
    case Window::kPastMeetings:
      return "Past Meetings";
    case Window::kPastMeetingHits:
      return "Past Meetings, search hits";
  }
  return "";
}

inline constexpr Window kAllWindows[] = {
    Window::kMain,  Window::kUserDetails, Window::kEditQuestions, Window::kCheckForUpdates,
    Window::kAbout, Window::kHelp,        Window::kPastMeetings,  Window::kPastMeetingHits};

// A main window on a data folder whose question 1 has this meeting's and last meeting's
// answers (the last one becomes a past meeting at the first start), with the program's help
// pages beside it.
class ProgramWindows {
 public:
  ProgramWindows() {
    dir_.write(QStringLiteral("answer1_this.txt"), "We agreed on the training budget.\r\n");
    dir_.write(QStringLiteral("answer1_last.txt"), "Ask about the budget for the course.\r\n");
    OutwardServices services;
    services.documentsFolder = std::filesystem::path(DUETTO_HELP_PAGES).parent_path();
    services.launcher = launcher_;
    main_ = startWindow(dir_, dialogs_, services);
  }
  ~ProgramWindows() {
    if (shown_ != nullptr && shown_ != main_.get()) shown_->hide();
  }

  TfrmMain* main() const { return main_.get(); }
  RecordingLauncher& launcher() const { return *launcher_; }

  // Shows `window` and returns it; the one shown before is hidden.
  QWidget* open(Window window) {
    if (shown_ != nullptr && shown_ != main_.get()) shown_->hide();
    shown_ = make(window);
    shown_->show();
    QApplication::processEvents();
    return shown_;
  }

 private:
  QWidget* make(Window window) {
    TfrmMain& m = *main_;
    switch (window) {
      case Window::kMain:
        return &m;
      case Window::kUserDetails:
        return m.userDetailsDialog();
      case Window::kEditQuestions:
        return m.editQuestionsDialog();
      case Window::kCheckForUpdates:
        m.checkForm()->SetVersions(QStringLiteral("Your version: 1.0.0.1"),
                                   QStringLiteral("Current version: 1.0.0.2"));
        return m.checkForm();
      case Window::kAbout:
        return m.aboutBox();
      case Window::kHelp:
        m.HelpContents();
        return m.helpViewer();
      case Window::kPastMeetings:
        m.historyWindow()->Reload(1);
        return m.historyWindow();
      case Window::kPastMeetingHits:
        m.historyWindow()->Reload(1);
        m.historyWindow()->searchField()->setText(QStringLiteral("budget"));
        return m.historyWindow();
    }
    return &m;
  }

  ProgramDir dir_;
  ScriptedDialogs dialogs_;
  std::shared_ptr<RecordingLauncher> launcher_ = std::make_shared<RecordingLauncher>();
  std::unique_ptr<TfrmMain> main_;
  QWidget* shown_ = nullptr;
};

// The default light palette, and a dark one as a dark desktop theme gives it.
inline QPalette lightPalette() { return QApplication::style()->standardPalette(); }

inline QPalette darkPalette() {
  QPalette dark;
  const auto set = [&dark](QPalette::ColorRole role, const char* colour, const char* disabled = nullptr) {
    dark.setColor(QPalette::Active, role, QColor(QLatin1String(colour)));
    dark.setColor(QPalette::Inactive, role, QColor(QLatin1String(colour)));
    dark.setColor(QPalette::Disabled, role, QColor(QLatin1String(disabled ? disabled : colour)));
  };
  set(QPalette::Window, "#2a2e32");
  set(QPalette::WindowText, "#fcfcfc", "#6e7175");
  set(QPalette::Base, "#1b1e20");
  set(QPalette::AlternateBase, "#232629");
  set(QPalette::Text, "#fcfcfc", "#6e7175");
  set(QPalette::PlaceholderText, "#7f8c8d");
  set(QPalette::Button, "#31363b");
  set(QPalette::ButtonText, "#fcfcfc", "#6e7175");
  set(QPalette::BrightText, "#ffffff");
  set(QPalette::Light, "#40464c");
  set(QPalette::Midlight, "#363b40");
  set(QPalette::Mid, "#24282b");
  set(QPalette::Dark, "#141618");
  set(QPalette::Shadow, "#0f1012");
  set(QPalette::Highlight, "#3daee9");
  set(QPalette::HighlightedText, "#fcfcfc");
  set(QPalette::Link, "#1d99f3");
  set(QPalette::ToolTipBase, "#31363b");
  set(QPalette::ToolTipText, "#fcfcfc");
  return dark;
}

// Sets the application's palette as the desktop would, made readable as the program does.
inline void useDesktopPalette(const QPalette& palette) {
  QApplication::setPalette(palette);
  applyReadablePalette();
}

// The controls of `window` that Tab visits, in the order it visits them.
inline QList<QWidget*> tabChain(QWidget* window) {
  QList<QWidget*> chain;
  QWidget* widget = window;
  do {
    widget = widget->nextInFocusChain();
    if (widget->window() == window && widget->isVisible() && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr &&
        !chain.contains(widget)) {
      chain << widget;
    }
  } while (widget != window);
  return chain;
}

}  // namespace duetto::ui::test
