// The question editor: banner, heading, a no-wrap text editor and the Cancel/Save bar.
#include "app/ui/frm_edit_questions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <string>

#include "app/core/answer_store.h"
#include "app/ui/accessibility.h"
#include "app/ui/dialogs.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {

// Builds the dialog top to bottom: banner, rule, heading, the editor inside 10-pixel margins, then
// the note and button bar. Only the editor's layout has stretch 1, so resizing the dialog grows
// the editor alone.
TfrmEditQuestions::TfrmEditQuestions(workbook::AnswerStore& store, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), store_(store), dialogs_(dialogs) {
  setObjectName(QStringLiteral("frmEditQuestions"));
  setWindowTitle(QStringLiteral(" Edit Questions"));
  setSizeGripEnabled(true);
  makeWhite(this);
  resize(600, 500);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeBanner(this, kDialogBanner, 57));
  layout->addWidget(makeLine(this));

  auto* heading = new QLabel(QStringLiteral(" Enter the questions you would like to use:"), this);
  heading->setFont(makeFont("Tahoma", 12, true));
  heading->setContentsMargins(0, 6, 0, 0);
  layout->addWidget(heading);

  Editor_ = new QPlainTextEdit(this);
  Editor_->setObjectName(QStringLiteral("Editor"));
  Editor_->setFont(makeFont("Tahoma", 10));
  // No wrapping, so each line on screen is one line of the file, which holds one question per
  // line; long questions scroll sideways instead.
  Editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab types a tab into the text instead of moving focus; letCtrlTabLeave is what lets the
  // keyboard leave the editor.
  Editor_->setTabChangesFocus(false);
  letCtrlTabLeave(Editor_);
  heading->setBuddy(Editor_);
  setAccessible(Editor_, QStringLiteral("Questions"),
                QStringLiteral("Enter the questions you would like to use, each on a single line."));
  auto* middle = new QVBoxLayout;
  middle->setContentsMargins(10, 10, 10, 10);
  middle->addWidget(Editor_);
  layout->addLayout(middle, 1);

  auto* bottomBar = new QWidget(this);
  bottomBar->setMinimumHeight(41);
  auto* bar = new QHBoxLayout(bottomBar);
  bar->setContentsMargins(10, 0, 10, 0);
  bar->addWidget(
      new QLabel(QStringLiteral("Please note: each question should be on a SINGLE LINE."), bottomBar));
  bar->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), bottomBar);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  fitButton(cancel);
  auto* save = new QPushButton(QStringLiteral("&Save"), bottomBar);
  save->setObjectName(QStringLiteral("btnSave"));
  fitButton(save);
  // No default button (Enter in the editor starts a new line); Enter on a focused button
  // presses that button.
  cancel->setAutoDefault(true);
  save->setAutoDefault(true);
  bar->addWidget(cancel);
  bar->addWidget(save);
  layout->addWidget(bottomBar);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Save runs under runGuarded: if the write throws, the error box appears and accept() in Save is
  // never reached, so the dialog stays open with the text.
  connect(save, &QPushButton::clicked, this, [this] { runGuarded(dialogs_, [this] { Save(); }); });
}

void TfrmEditQuestions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Restoring the minimised dialog sends a show event too; it must not reread the file over
  // the edited text.
  if (event->spontaneous()) return;
  // Guarded, so a failed read is shown in the error box. The editor then keeps whatever it held
  // before, and focus still moves to it.
  runGuarded(dialogs_, [this] { LoadText(); });
  Editor_->setFocus();
}

void TfrmEditQuestions::LoadText() {
  std::string text;
  store_.ReadQuestionsText(text);  // a missing file leaves `text` empty
  Editor_->setPlainText(qs(text));
}

void TfrmEditQuestions::Save() {
  // The write comes before accept(), so the dialog closes only after the whole text is stored.
  store_.WriteQuestionsText(utf8(editorText(Editor_)));
  accept();
}

}  // namespace duetto::ui
