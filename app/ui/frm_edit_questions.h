// TfrmEditQuestions: the question editor, a plain text editor over questions.txt (one
// question per line). Shown modally from the main window, which reloads the list afterwards.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace duetto::workbook {
class AnswerStore;
}

namespace duetto::ui {

class Dialogs;

class TfrmEditQuestions : public QDialog {
  Q_OBJECT

 public:
  TfrmEditQuestions(workbook::AnswerStore& store, Dialogs& dialogs, QWidget* parent);

  // "&Save": writes the editor's whole text to questions.txt and closes. A failed write is
  // shown in the error box and the dialog stays open with the text as it is.
  void Save();

 protected:
  // Each showing reads questions.txt afresh (an empty editor when the file is missing).
  void showEvent(QShowEvent* event) override;

 private:
  void LoadText();

  workbook::AnswerStore& store_;
  Dialogs& dialogs_;
  QPlainTextEdit* Editor_ = nullptr;
};

}  // namespace duetto::ui
