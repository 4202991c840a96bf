// TfrmMain: the program's main window. One question at a time, the editor for this meeting's
// answer, last time's answer below it, Previous/Next, and the menu from which everything else
// is reached. It owns the answer store, the question navigation and the loaded settings, and
// decides when an answer is written.
//
// Every menu command, button and window event runs under runGuarded: an error is shown in the
// standard error box and the program goes on. Each command is one member function below; the
// command wiring in the constructor binds each to its menu item (and button).
#pragma once

#include <QMainWindow>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/agenda_content.h"
#include "app/core/answer_store.h"
#include "app/core/history_store.h"
#include "app/core/navigation.h"
#include "app/core/user_settings.h"
#include "app/core/web_links.h"
#include "engine/services.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace duetto::net {
class HttpClient;
}

namespace duetto::ui {

class Dialogs;
class TAboutBox;
class TCheckForm;
class TfrmEditQuestions;
class TfrmSettings;
class HelpViewer;
class HistoryWindow;
class TextPanel;

// What the main window reaches outside itself. Empty members take the program's own: the
// desktop's default handlers, the libcurl client, the maker's web address of the build
// settings, the system clock and the system's date and time formats; the help pages and the
// manual are looked for in the data folder unless `documentsFolder` names their folder.
struct OutwardServices {
  std::filesystem::path documentsFolder;
  std::shared_ptr<engine::ILauncher> launcher;
  std::shared_ptr<net::HttpClient> httpClient;
  std::string webAddress;
  std::shared_ptr<engine::IClock> clock;
  std::optional<engine::TFormatSettings> formats;
  // Moves a past meeting's folder to the desktop's trash (QFile::moveToTrash when empty).
  std::function<bool(const QString&)> moveToTrash;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Creates the window (hidden) for the data files in `dataFolder`: builds the widgets,
  // creates the missing data files, loads the question list, creates the dialogs (hidden)
  // and applies the saved placement.
  TfrmMain(std::filesystem::path dataFolder, Dialogs& dialogs, OutwardServices services = {},
           QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The program's help file, set at creation (program directory + "Duetto Meetings.hlp").
  const QString& helpFile() const { return helpFile_; }
  TfrmSettings* userDetailsDialog() const { return frmSettings_; }
  TfrmEditQuestions* editQuestionsDialog() const { return frmEditQuestions_; }
  TCheckForm* checkForm() const { return checkForm_; }
  TAboutBox* aboutBox() const { return aboutBox_; }
  HelpViewer* helpViewer() const { return helpViewer_; }
  HistoryWindow* historyWindow() const { return historyWindow_; }

  // --- Commands of the window; each may throw, the wiring catches. ----------------------
  void FileNew();      // File, "&New": archive the meeting (ArchiveMeeting)
  void FileSave();     // File, "&Save": SaveAnswer(false)
  void UserDetails();  // File, "&User Details"
  void Exit();         // File, "E&xit": close the window (closeEvent does the rest)
  void Cut();          // Edit: always on the answer editor
  void Copy();
  void Paste();
  void NextQuestion();             // Questions, "Next Question" and "Next >>"
  void PreviousQuestion();         // Questions, "Previous Question" and "<< Previous"
  void EditQuestions();            // Questions, "&Edit Questions"
  void ConfirmSave(bool checked);  // Tools, "Confirm Save" (after the click toggled it)
  void PastMeetings();             // File, "Past &Meetings...": the History window
  void CopyAgendaAsText();         // Edit, "Copy Agenda as Text"

  // --- Commands of the agenda export, update check, help and web links. ---------------
  // They live in frm_main_outward.cpp.
  void PrintDoc();               // File, "Save to &RTF"
  void CreatePDF();              // File, "Save to &PDF"
  void SaveMarkdown();           // File, "Save to Mark&down"
  void CheckForUpdates();        // Tools, "Check For Updates"
  void OpenDataFolder();         // Tools, "Open &Data Folder": the data folder in the file manager
  void PdfUserManual();          // Help, "PDF User Manual"
  void HelpContents();           // Help, "Help Contents"
  void HelpFaq();                // Help on the web, "Frequently Asked Questions"
  void HelpTechnicalSupport();   // Help on the web, "Technical Support"
  void DownloadAcrobatReader();  // Help on the web, "&Download Acrobat Reader"
  void VisitWebSite();           // Help, "&Visit the Velmora web site..."
  void About();                  // Help, "&About..."

  // --- Operations of the window. -----------------------------------------------------
  void ShowQuestion();
  void LoadAnswers(int question);
  void UpdateNavigation();
  void UpdateModifiedPanel();
  // Stores the current answer; `ask` is true for the implicit saves (Next, Previous,
  // closing). A failed write throws and leaves the editor's text and modified flag alone.
  // Returns false when the user closed the "Save changes?" box without answering: nothing
  // was written or dropped, and the caller must not move on.
  [[nodiscard]] bool SaveAnswer(bool ask);
  // Runs once, when the window first becomes the active window (or, where the desktop never
  // activates it, right after it is first shown).
  void StartSession();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets();
  void BuildMenus();
  // Adds a menu item bound to `command` under the top-level error handler.
  QAction* AddCommand(QMenu* menu, const QString& caption, void (TfrmMain::*command)(),
                      const QKeySequence& shortcut = {});
  void CreationStep();
  void StartSessionOnce();
  void ApplyNavigationState();
  void ApplyColours();
  void NameAnswerEditors();
  void SaveWindowPlacement();
  void RestoreWindowPlacement();
  void ExportAgenda(const char* extension);
  // The current meeting's agenda content as the exports make it: stored answers, details
  // reloaded, today's date.
  workbook::AgendaContent CurrentAgenda();
  void AdoptLastMeeting();
  void OpenWebLink(workbook::WebLink link);

  std::filesystem::path programDirectory_;  // the data folder
  std::filesystem::path documentsFolder_;   // the help pages and the manual
  Dialogs& dialogs_;
  workbook::AnswerStore store_;
  workbook::SettingsFile settingsFile_;
  workbook::HistoryStore history_;
  workbook::UserSettings userSettings_;
  workbook::QuestionNavigator navigator_;
  QString helpFile_;
  bool sessionStarted_ = false;

  TextPanel* questionPanel_ = nullptr;
  QLabel* question_ = nullptr;
  QPlainTextEdit* Editor_ = nullptr;
  QLabel* StaticText1_ = nullptr;
  QPlainTextEdit* RichEdit2_ = nullptr;
  QPushButton* btnBack_ = nullptr;
  QPushButton* btnNext_ = nullptr;
  QLabel* statusPanel0_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QAction* actNextQuestion_ = nullptr;
  QAction* actPreviousQuestion_ = nullptr;
  QAction* actConfirmSave_ = nullptr;

  std::shared_ptr<engine::ILauncher> launcher_;
  std::shared_ptr<net::HttpClient> httpClient_;
  std::string webAddress_;
  std::shared_ptr<engine::IClock> clock_;
  engine::TFormatSettings formats_;

  TfrmSettings* frmSettings_ = nullptr;
  TCheckForm* checkForm_ = nullptr;
  TfrmEditQuestions* frmEditQuestions_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  HelpViewer* helpViewer_ = nullptr;
  HistoryWindow* historyWindow_ = nullptr;
  std::function<bool(const QString&)> moveToTrash_;
};

}  // namespace duetto::ui
