// The main window: its widgets and menus, the question navigation, saving the answer, the
// first-activation session start, closing, and the placement kept in the settings file.
#include "app/ui/frm_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/core/about_info.h"
#include "app/core/window_placement.h"
#include "app/ui/about_box.h"
#include "app/ui/accessibility.h"
#include "app/ui/check_form.h"
#include "app/ui/dialogs.h"
#include "app/ui/format_settings.h"
#include "app/ui/frm_edit_questions.h"
#include "app/ui/frm_settings.h"
#include "app/ui/help_viewer.h"
#include "app/ui/history_window.h"
#include "app/ui/window_parts.h"
#include "config/build_config.h"
#include "net/curl_http_client.h"

namespace duetto::ui {
namespace {

using workbook::ShowState;

constexpr unsigned kWhite = 16777215;  // the window's background, 0x00BBGGRR

}  // namespace

TfrmMain::TfrmMain(std::filesystem::path dataFolder, Dialogs& dialogs, OutwardServices services,
                   QWidget* parent)
    : QMainWindow(parent),
      programDirectory_(std::move(dataFolder)),
      documentsFolder_(services.documentsFolder.empty() ? programDirectory_
                                                        : std::move(services.documentsFolder)),
      dialogs_(dialogs),
      store_(programDirectory_),
      settingsFile_(programDirectory_),
      history_(programDirectory_),
      launcher_(std::move(services.launcher)),
      httpClient_(std::move(services.httpClient)),
      webAddress_(std::move(services.webAddress)),
      clock_(std::move(services.clock)),
      formats_(services.formats ? std::move(*services.formats) : systemFormatSettings()),
      moveToTrash_(std::move(services.moveToTrash)) {
  if (!launcher_) launcher_ = std::make_shared<DesktopLauncher>();
  if (!httpClient_) httpClient_ = std::make_shared<net::CurlHttpClient>();
  if (webAddress_.empty()) webAddress_ = config::kWebAddress;
  if (!clock_) clock_ = std::make_shared<engine::TSystemClock>();

  setObjectName(QStringLiteral("frmMain"));
  BuildWidgets();
  BuildMenus();
  ApplyNavigationState();

  resize(800, 600);
  helpFile_ = QString::fromStdString((documentsFolder_ / "Duetto Meetings.hlp").string());
  runGuarded(dialogs_, [this] { CreationStep(); });
  runGuarded(dialogs_, [this] { AdoptLastMeeting(); });

  // The dialogs in the program's order of creation, all hidden until asked for.
  frmSettings_ = new TfrmSettings(settingsFile_, userSettings_, dialogs_, this);
  checkForm_ = new TCheckForm(this);
  frmEditQuestions_ = new TfrmEditQuestions(store_, dialogs_, this);
  aboutBox_ = new TAboutBox(
      workbook::aboutTexts(config::kVersion, webAddress_, *clock_),
      std::filesystem::path(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()),
      formats_, *launcher_, this);
  aboutBox_->ShowDataFolder(programDirectory_);
  helpViewer_ = new HelpViewer(*launcher_, this);
  historyWindow_ = new HistoryWindow(history_, settingsFile_, dialogs_, moveToTrash_, this);

  if (const QScreen* screen = this->screen()) {
    QRect centred = geometry();
    centred.moveCenter(screen->availableGeometry().center());
    move(centred.topLeft());
  }
  runGuarded(dialogs_, [this] { RestoreWindowPlacement(); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildWidgets() {
  setWindowTitle(QStringLiteral("Duetto Meetings"));
  setFont(makeFont("MS Sans Serif", 8));
  makeWhite(this);

  auto* central = new QWidget(this);
  makeWhite(central);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeBanner(central, kMainBanner, 60));

  auto* content = new QWidget(central);
  makeWhite(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(0);

  question_ = new QLabel(QStringLiteral("question"));
  question_->setObjectName(QStringLiteral("question"));
  question_->setFont(makeFont("Tahoma", 12, true));
  question_->setTextFormat(Qt::PlainText);  // a question is shown exactly as stored
  question_->setWordWrap(true);
  question_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // 60 pixels high, growing for a question of more lines (up to seven, then it scrolls).
  questionPanel_ = new TextPanel(question_, 60, 7, content);
  questionPanel_->setObjectName(QStringLiteral("questionPanel"));
  column->addWidget(questionPanel_);

  Editor_ = new QPlainTextEdit(content);
  Editor_->setObjectName(QStringLiteral("Editor"));
  Editor_->setFont(makeFont("Tahoma", 10));
  Editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor_->setTabChangesFocus(false);
  letCtrlTabLeave(Editor_);
  // The question reaches the answer editor as its description (NameAnswerEditors), not as a
  // buddy label: a label with a buddy would show a question's "&" as an access key.
  column->addWidget(Editor_, 1);
  column->addSpacing(16);

  StaticText1_ = new QLabel(content);
  StaticText1_->setObjectName(QStringLiteral("StaticText1"));
  StaticText1_->setFont(makeFont("Tahoma", 8));
  StaticText1_->setFixedHeight(std::max(17, StaticText1_->fontMetrics().height() + 2));
  StaticText1_->setTextFormat(Qt::PlainText);
  StaticText1_->setBackgroundRole(QPalette::Window);  // its own bar colour, not the base around it
  StaticText1_->setForegroundRole(QPalette::WindowText);
  StaticText1_->setAutoFillBackground(true);
  column->addWidget(StaticText1_);

  RichEdit2_ = new QPlainTextEdit(content);
  RichEdit2_->setObjectName(QStringLiteral("RichEdit2"));
  RichEdit2_->setReadOnly(true);
  RichEdit2_->setFrameShape(QFrame::NoFrame);
  // Read with the keyboard too: Tab reaches it and the arrows move a caret through it.
  RichEdit2_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RichEdit2_->setFont(makeFont("Tahoma", 10));
  // 100 pixels, or four lines where a large font needs more.
  RichEdit2_->setFixedHeight(std::max(100, RichEdit2_->fontMetrics().lineSpacing() * 4 + 12));
  RichEdit2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAccessible(RichEdit2_, QStringLiteral("Last meeting's answer"));
  StaticText1_->setBuddy(RichEdit2_);
  column->addWidget(RichEdit2_);
  layout->addWidget(content, 1);

  auto* buttonBar = new QWidget(central);
  buttonBar->setMinimumHeight(41);
  makeWhite(buttonBar);
  auto* buttons = new QHBoxLayout(buttonBar);
  buttons->setContentsMargins(0, 0, 10, 0);
  buttons->addStretch(1);
  btnBack_ = new QPushButton(QStringLiteral("<< Previous"), buttonBar);
  btnBack_->setObjectName(QStringLiteral("btnBack"));
  fitButton(btnBack_);
  // The arrows of the caption are not read out as "less-than less-than".
  setAccessible(btnBack_, QStringLiteral("Previous question"), QStringLiteral("Ctrl+Alt+P"));
  btnNext_ = new QPushButton(QStringLiteral("Next >>"), buttonBar);
  btnNext_->setObjectName(QStringLiteral("btnNext"));
  fitButton(btnNext_);
  setAccessible(btnNext_, QStringLiteral("Next question"), QStringLiteral("Ctrl+Alt+N"));
  // Enter on a focused button presses it, as Space does (outside a dialog Qt ignores Enter).
  btnBack_->setAutoDefault(true);
  btnNext_->setAutoDefault(true);
  buttons->addWidget(btnBack_);
  buttons->addWidget(btnNext_);
  layout->addWidget(buttonBar);
  setCentralWidget(central);

  // Each panel is 100 pixels wide; a text that needs more (" Question 120 of 120", or a
  // wider font than the classic one) widens its panel rather than being cut off.
  auto makePanel = [this](const char* name) {
    auto* panel = new QLabel(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setMinimumWidth(100);
    panel->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(panel);
    return panel;
  };
  statusPanel0_ = makePanel("StatusPanel0");
  statusPanel1_ = makePanel("StatusPanel1");
  ApplyColours();

  // checkModified: the modified panel follows every change of the answer editor.
  connect(Editor_, &QPlainTextEdit::textChanged, this,
          [this] { runGuarded(dialogs_, [this] { UpdateModifiedPanel(); }); });
  connect(Editor_, &QPlainTextEdit::modificationChanged, this,
          [this] { runGuarded(dialogs_, [this] { UpdateModifiedPanel(); }); });
  connect(btnBack_, &QPushButton::clicked, this,
          [this] { runGuarded(dialogs_, [this] { PreviousQuestion(); }); });
  connect(btnNext_, &QPushButton::clicked, this,
          [this] { runGuarded(dialogs_, [this] { NextQuestion(); }); });
}

QAction* TfrmMain::AddCommand(QMenu* menu, const QString& caption, void (TfrmMain::*command)(),
                              const QKeySequence& shortcut) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this,
          [this, command] { runGuarded(dialogs_, [this, command] { (this->*command)(); }); });
  return action;
}

void TfrmMain::BuildMenus() {
  auto named = [](QAction* action, const char* name) {
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  QMenuBar* bar = menuBar();

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  named(AddCommand(file, QStringLiteral("&New"), &TfrmMain::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N)),
        "actNew");
  named(AddCommand(file, QStringLiteral("&Save"), &TfrmMain::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S)),
        "actSave");
  file->addSeparator();
  named(AddCommand(file, QStringLiteral("Save to &RTF"), &TfrmMain::PrintDoc), "actPrintDoc");
  named(AddCommand(file, QStringLiteral("Save to &PDF"), &TfrmMain::CreatePDF), "actCreatePDF");
  named(AddCommand(file, QStringLiteral("Save to Mark&down"), &TfrmMain::SaveMarkdown), "actSaveMarkdown");
  file->addSeparator();
  named(AddCommand(file, QStringLiteral("Past &Meetings..."), &TfrmMain::PastMeetings,
                   QKeySequence(Qt::CTRL | Qt::Key_H)),
        "actPastMeetings");
  file->addSeparator();
  named(AddCommand(file, QStringLiteral("&User Details"), &TfrmMain::UserDetails), "actUserDetails");
  file->addSeparator();
  named(AddCommand(file, QStringLiteral("E&xit"), &TfrmMain::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)),
        "actExit");

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  named(AddCommand(edit, QStringLiteral("Cut"), &TfrmMain::Cut, QKeySequence(Qt::CTRL | Qt::Key_X)),
        "actCut");
  named(AddCommand(edit, QStringLiteral("Copy"), &TfrmMain::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)),
        "actCopy");
  named(AddCommand(edit, QStringLiteral("Paste"), &TfrmMain::Paste, QKeySequence(Qt::CTRL | Qt::Key_V)),
        "actPaste");
  edit->addSeparator();
  named(AddCommand(edit, QStringLiteral("Copy Agenda as &Text"), &TfrmMain::CopyAgendaAsText),
        "actCopyAgendaAsText");

  QMenu* questions = bar->addMenu(QStringLiteral("&Questions"));
  actNextQuestion_ = named(AddCommand(questions, QStringLiteral("Next Question"), &TfrmMain::NextQuestion,
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)),
                           "actNextQuestion");
  actPreviousQuestion_ =
      named(AddCommand(questions, QStringLiteral("Previous Question"), &TfrmMain::PreviousQuestion,
                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)),
            "actPreviousQuestion");
  questions->addSeparator();
  named(AddCommand(questions, QStringLiteral("&Edit Questions"), &TfrmMain::EditQuestions),
        "actEditQuestions");

  QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
  named(AddCommand(tools, QStringLiteral("Check For Updates"), &TfrmMain::CheckForUpdates),
        "actCheckForUpdates");
  named(AddCommand(tools, QStringLiteral("Open &Data Folder"), &TfrmMain::OpenDataFolder),
        "actOpenDataFolder");
  actConfirmSave_ = named(tools->addAction(QStringLiteral("Confirm Save")), "actConfirmSave");
  actConfirmSave_->setCheckable(true);
  actConfirmSave_->setChecked(true);  // as created, before the settings are loaded
  connect(actConfirmSave_, &QAction::triggered, this,
          [this](bool checked) { runGuarded(dialogs_, [this, checked] { ConfirmSave(checked); }); });

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  named(AddCommand(help, QStringLiteral("PDF User Manual"), &TfrmMain::PdfUserManual), "actPdfUserManual");
  named(AddCommand(help, QStringLiteral("Help Contents"), &TfrmMain::HelpContents), "actHelpContents");
  help->addSeparator();
  QMenu* web = help->addMenu(QStringLiteral("Help on the web..."));
  named(AddCommand(web, QStringLiteral("Frequently Asked Questions"), &TfrmMain::HelpFaq), "actHelpFaq");
  named(AddCommand(web, QStringLiteral("Technical Support"), &TfrmMain::HelpTechnicalSupport),
        "actHelpTechnicalSupport");
  web->addSeparator();
  named(AddCommand(web, QStringLiteral("&Download Acrobat Reader"), &TfrmMain::DownloadAcrobatReader),
        "actDownloadAcrobatReader");
  named(AddCommand(help, QStringLiteral("&Visit the Velmora web site..."), &TfrmMain::VisitWebSite),
        "actVisitWebSite");
  help->addSeparator();
  named(AddCommand(help, QStringLiteral("&About..."), &TfrmMain::About), "actAbout");
}

void TfrmMain::CreationStep() {
  // Temporaries left by a save that was killed half-way (the data files themselves are whole).
  workbook::removeStaleTemporaries(programDirectory_);
  settingsFile_.CreateDefaultSettings();
  store_.CreateDefaultQuestions();
  store_.LoadQuestions();
  navigator_.SetQuestionList(static_cast<int>(store_.questionList().size()), store_.questionCount());
  store_.CreateMissingAnswerFiles();
}

// --- Window events -----------------------------------------------------------------------

bool TfrmMain::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate) StartSessionOnce();
  return handled;
}

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && StaticText1_ != nullptr) ApplyColours();
}

// The colours the window sets itself, worked out from the palette so that they read well in a
// light and in a dark one: the caption bar of last time's answer is light text on a grey
// (white on medium grey in the default palette), last time's answer is grey text on the base.
void TfrmMain::ApplyColours() {
  const QPalette base = palette();
  const QColor designGrey(128, 128, 128);
  const QColor light =
      relativeLuminance(base.color(QPalette::Base)) > relativeLuminance(base.color(QPalette::Text))
          ? base.color(QPalette::Base)
          : base.color(QPalette::Text);
  QPalette caption = StaticText1_->palette();
  caption.setColor(QPalette::WindowText, light);
  caption.setColor(QPalette::Window, readableColour(designGrey, light));
  StaticText1_->setPalette(caption);
  QPalette grey = RichEdit2_->palette();
  grey.setColor(QPalette::Text, readableColour(designGrey, base.color(QPalette::Base)));
  RichEdit2_->setPalette(grey);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A desktop without a window manager never activates the window; start the session once
  // the first showing is complete all the same.
  if (!sessionStarted_) QTimer::singleShot(0, this, [this] { StartSessionOnce(); });
}

void TfrmMain::StartSessionOnce() {
  if (sessionStarted_) return;
  sessionStarted_ = true;  // once only, even if the session start fails
  runGuarded(dialogs_, [this] { StartSession(); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  runGuarded(dialogs_, [this] { SaveWindowPlacement(); });
  if (Editor_->document()->isModified()) {
    bool goOn = true;
    const bool saved = runGuarded(dialogs_, [this, &goOn] { goOn = SaveAnswer(true); });
    if (saved && !goOn) {  // "Save changes?" closed without an answer: stay open
      event->ignore();
      return;
    }
    // A failed write keeps the text in the editor; closing now would lose it without asking.
    // Only an explicit Yes closes: Enter chooses No, which keeps the text.
    if (!saved && dialogs_.askYesNo(MessageIcon::kWarning, QStringLiteral("Duetto Meetings"),
                                    QStringLiteral("The answer could not be saved.\r\n\r\n"
                                                   "Close anyway and lose the changes?"),
                                    Answer::kNo) != Answer::kYes) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

// --- Operations --------------------------------------------------------------------------

void TfrmMain::StartSession() {
  navigator_.GoToFirst();
  ShowQuestion();
  LoadAnswers(navigator_.currentQuestion());
  UpdateNavigation();
  UpdateModifiedPanel();
  settingsFile_.LoadUserSettings(userSettings_);
  actConfirmSave_->setChecked(workbook::confirmSaveChecked(userSettings_));
}

void TfrmMain::ShowQuestion() {
  try {
    const int index = navigator_.questionIndex();
    const auto& list = store_.questionList();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
      question_->setText(qs(list[index]));
      questionPanel_->FitText();
    }
    NameAnswerEditors();
  } catch (...) {
    // Showing the question text never reports anything.
  }
}

void TfrmMain::LoadAnswers(int question) {
  workbook::StoredAnswers answers;
  try {
    answers = store_.LoadAnswers(question);
  } catch (...) {
    // Never leave the previous question's text in the editor, where a later save would
    // write it under this question's number.
    Editor_->clear();
    Editor_->document()->setModified(false);
    RichEdit2_->clear();
    StaticText1_->setText(qs(workbook::kNoPreviousEntryCaption));
    throw;
  }
  Editor_->setPlainText(qs(answers.thisText));
  Editor_->document()->setModified(false);
  RichEdit2_->setPlainText(qs(answers.lastText));
  StaticText1_->setText(qs(answers.lastCaption));
  NameAnswerEditors();
}

// The editors' names follow the question on view: "Answer to question 3", its text as the
// description; last time's answer is labelled by its caption bar (a buddy).
void TfrmMain::NameAnswerEditors() {
  const QString questionText = question_->text();
  setAccessible(Editor_, QStringLiteral("Answer to question %1").arg(navigator_.currentQuestion()),
                questionText);
  setAccessible(RichEdit2_, QStringLiteral("Last meeting's answer"),
                StaticText1_->text().trimmed() + QStringLiteral(": ") + questionText);
}

void TfrmMain::ApplyNavigationState() {
  const QString position = qs(navigator_.positionText());
  setStatusText(statusPanel0_, position, position.trimmed());
  btnNext_->setEnabled(navigator_.nextEnabled());
  actNextQuestion_->setEnabled(navigator_.nextEnabled());
  btnBack_->setEnabled(navigator_.previousEnabled());
  actPreviousQuestion_->setEnabled(navigator_.previousEnabled());
}

void TfrmMain::UpdateNavigation() {
  navigator_.UpdateNavigation();
  ApplyNavigationState();
}

void TfrmMain::UpdateModifiedPanel() {
  const bool modified = Editor_->document()->isModified();
  const QString text = qs(workbook::modifiedPanelText(modified));
  setStatusText(statusPanel1_, text, modified ? text.trimmed() : QStringLiteral("Not modified"));
}

bool TfrmMain::SaveAnswer(bool ask) {
  const workbook::SaveAnswerSteps steps =
      workbook::saveAnswerSteps(Editor_->document()->isModified(), ask, actConfirmSave_->isChecked());
  bool write = steps.write;
  if (write && steps.askUser) {
    const Answer answer = dialogs_.askYesNo(MessageIcon::kQuestion, qs(workbook::kSaveChangesTitle),
                                            qs(workbook::kSaveChangesText), Answer::kYes);
    if (answer == Answer::kStay) return false;
    write = answer == Answer::kYes;
  }
  if (write) {
    store_.WriteAnswer(navigator_.currentQuestion(), utf8(editorText(Editor_)));
    Editor_->document()->setModified(false);
  }
  UpdateModifiedPanel();
  if (steps.focusNext && btnNext_->isEnabled()) giveVisibleFocus(btnNext_);
  return true;
}

// --- Commands ----------------------------------------------------------------------------

void TfrmMain::FileNew() {
  // Enter chooses No: nothing is archived by a keystroke meant for the editor.
  const Answer answer = dialogs_.askYesNo(MessageIcon::kWarning, QStringLiteral("Warning"),
                                          qs(workbook::kArchiveWarning), Answer::kNo);
  if (answer == Answer::kStay) return;  // closed without an answer: nothing happens at all
  if (answer == Answer::kNo) {
    LoadAnswers(navigator_.currentQuestion());
    UpdateModifiedPanel();
    return;
  }
  // The meeting is kept in the history before any answer file moves; if it cannot be, the
  // error stops File/New here and every file stays as it was.
  const engine::TLocalDateTime today = clock_->Now();
  history_.RecordMeeting(store_, settingsFile_, {today.Year, today.Month, today.Day});
  const workbook::ArchiveResult result = store_.ArchiveMeeting();
  navigator_.GoToFirst();
  ShowQuestion();
  LoadAnswers(navigator_.currentQuestion());
  UpdateNavigation();
  UpdateModifiedPanel();
  if (!result.notArchived.empty()) {
    dialogs_.showWarning(qs(workbook::notArchivedMessage(result.notArchived)));
  }
}

void TfrmMain::FileSave() { (void)SaveAnswer(false); }  // never asks, so never stays

void TfrmMain::UserDetails() { frmSettings_->exec(); }

void TfrmMain::Exit() { close(); }

void TfrmMain::Cut() { Editor_->cut(); }
void TfrmMain::Copy() { Editor_->copy(); }
void TfrmMain::Paste() { Editor_->paste(); }

void TfrmMain::NextQuestion() {
  if (!SaveAnswer(true)) return;
  const bool moved = navigator_.Next();
  ApplyNavigationState();
  if (moved) {
    ShowQuestion();
    LoadAnswers(navigator_.currentQuestion());
    // Ready for the answer: what the user types next belongs to the question now shown, not
    // to the button that brought him here.
    Editor_->setFocus(Qt::OtherFocusReason);
  }
  UpdateModifiedPanel();
}

void TfrmMain::PreviousQuestion() {
  if (!SaveAnswer(true)) return;
  const bool moved = navigator_.Previous();
  ApplyNavigationState();
  if (moved) {
    ShowQuestion();
    LoadAnswers(navigator_.currentQuestion());
    Editor_->setFocus(Qt::OtherFocusReason);  // as after Next
  }
  UpdateModifiedPanel();
}

void TfrmMain::EditQuestions() {
  // The list is reloaded and question 1 shown afterwards, which would drop unsaved typing:
  // save it first as moving to another question does. A failed or unanswered save keeps the
  // editor shut.
  if (!SaveAnswer(true)) return;
  frmEditQuestions_->exec();
  store_.LoadQuestions();
  navigator_.SetQuestionList(static_cast<int>(store_.questionList().size()), store_.questionCount());
  navigator_.GoToFirst();
  ShowQuestion();
  LoadAnswers(navigator_.currentQuestion());
  UpdateNavigation();
  UpdateModifiedPanel();
}

void TfrmMain::ConfirmSave(bool checked) { settingsFile_.WriteConfirmSave(checked); }

// The first start with a history keeps the last meeting's answers as a past meeting too.
void TfrmMain::AdoptLastMeeting() { history_.AdoptLastMeeting(store_, settingsFile_); }

// The chosen answer goes in at the cursor as if typed (replacing a selection): the answer is
// modified and not saved, and Undo takes it back.
void TfrmMain::PastMeetings() {
  historyWindow_->Reload(navigator_.currentQuestion());
  if (historyWindow_->exec() != QDialog::Accepted || historyWindow_->chosenAnswer().isEmpty()) return;
  QTextCursor cursor = Editor_->textCursor();
  cursor.insertText(historyWindow_->chosenAnswer());
  Editor_->setTextCursor(cursor);
  Editor_->setFocus();
  UpdateModifiedPanel();
}

// --- Placement ---------------------------------------------------------------------------

void TfrmMain::SaveWindowPlacement() {
  workbook::WindowPlacement placement;
  placement.flags = 0;
  if (isMinimized()) {
    placement.showState = ShowState::kMinimized;
  } else if (isMaximized()) {
    placement.showState = ShowState::kMaximized;
  } else {
    placement.showState = ShowState::kNormal;
  }
  QRect normal = geometry();
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
    if (normalGeometry().isValid()) normal = normalGeometry();
  }
  placement.normalRect = {normal.x(), normal.y(), normal.x() + normal.width(), normal.y() + normal.height()};
  placement.pixelsPerInch = logicalDpiY();
  placement.color = kWhite;
  settingsFile_.SaveWindowPlacement(placement);
}

// A saved rectangle may lie on a screen that is no longer attached (or be hand-edited far
// away): like the desktop does when it restores a placement, a window that would not touch any
// screen is brought back, centred on the primary screen and no larger than it.
static void KeepOnAScreen(QWidget& window) {
  const QRect frame = window.geometry();
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(frame)) return;
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return;
  const QRect area = primary->availableGeometry();
  QRect moved(QPoint(), frame.size().boundedTo(area.size()));
  moved.moveCenter(area.center());
  window.setGeometry(moved);
}

void TfrmMain::RestoreWindowPlacement() {
  workbook::CurrentWindow current;
  current.left = geometry().x();
  current.top = geometry().y();
  current.width = width();
  current.height = height();
  current.pixelsPerInch = logicalDpiY();
  current.flags = 0;
  current.resizable = true;
  const workbook::PlacementRestore plan = settingsFile_.RestoreWindowPlacement(current);
  if (!plan.restore) return;
  if (plan.applyRect) {
    setGeometry(plan.normalRect.left, plan.normalRect.top, plan.normalRect.width(), plan.normalRect.height());
    KeepOnAScreen(*this);
  }
  switch (plan.showState) {
    case ShowState::kMinimized:
      setWindowState(Qt::WindowMinimized);
      break;
    case ShowState::kMaximized:
      setWindowState(Qt::WindowMaximized);
      break;
    case ShowState::kNormal:
      setWindowState(Qt::WindowNoState);
      break;
  }
}

}  // namespace duetto::ui
