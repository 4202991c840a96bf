// The seam through which the windows ask the user something or tell him about a failure.
// QtDialogs shows the real message boxes and the file-save dialog; tests script the answers.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "fileio/file_error.h"

namespace duetto::ui {

enum class MessageIcon { kQuestion, kWarning, kError, kInformation };

// What the user chose in a Yes/No box. Stay: he closed the box with Escape or its close box,
// choosing neither button; the caller then writes nothing, drops nothing and stays where it was.
enum class Answer { kYes, kNo, kStay };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with Yes and No buttons; `defaultAnswer` (Yes or No) is the button that Enter
  // chooses when the box opens. A box that guards what the user wrote defaults to the button
  // that keeps it.
  virtual Answer askYesNo(MessageIcon icon, const QString& title, const QString& text,
                          Answer defaultAnswer) = 0;
  // The standard error box (error icon, OK button, the application title as its title).
  // `details`, when not empty, is what lies behind the text (the file concerned, the system's
  // error text): the box offers it as its details.
  virtual void showError(const QString& text, const QString& details = QString()) = 0;
  // A warning box with an OK button, with `details` as for showError.
  virtual void showWarning(const QString& text, const QString& details = QString()) = 0;
  // The file-save dialog with a proposed name, a default extension (without the dot), one
  // file-type entry and an overwrite prompt. An empty result means the user cancelled.
  virtual QString chooseSaveFileName(const QString& proposedName, const QString& defaultSuffix,
                                     const QString& filter) = 0;
};

// QMessageBox and QFileDialog, parented to whichever window of the program is active.
class QtDialogs final : public Dialogs {
 public:
  Answer askYesNo(MessageIcon icon, const QString& title, const QString& text, Answer defaultAnswer) override;
  void showError(const QString& text, const QString& details = QString()) override;
  void showWarning(const QString& text, const QString& details = QString()) override;
  QString chooseSaveFileName(const QString& proposedName, const QString& defaultSuffix,
                             const QString& filter) override;
};

// The top-level handler around every command and window event: runs `step`; an exception it
// throws is shown in the standard error box with the error's text (and its details, where it
// has any) and the program goes on (the rest of the step is skipped). Returns whether the
// step ran to its end.
template <class Step>
bool runGuarded(Dialogs& dialogs, Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::exception& e) {
    dialogs.showError(QString::fromUtf8(e.what()), QString::fromStdString(fileio::errorDetails(e)));
  } catch (...) {
    dialogs.showError(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace duetto::ui
