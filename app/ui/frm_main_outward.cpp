// The main window's commands for the agenda export, the update check, the help, the web links
// and the About box. Whatever the desktop opens goes through the launcher.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>
#include <string>

#include "app/core/agenda_builder.h"
#include "app/core/agenda_content.h"
#include "app/ui/about_box.h"
#include "app/ui/check_form.h"
#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"
#include "app/ui/help_viewer.h"
#include "app/ui/window_parts.h"
#include "fileio/atomic_file.h"
#include "fileio/file_error.h"

namespace duetto::ui {

// The agenda as a file of type `extension` ("pdf" or "rtf"). It reads the answer files as they
// are on disk: text typed in the editor and not saved stays out of it. Cancelling the save
// dialog, or an engine that does not begin, says nothing; any failure shows the one message,
// with what went wrong (the file, the system's error text) as its details.
void TfrmMain::ExportAgenda(const char* extension) {
  const workbook::ChooseSaveFile chooseFile =
      [this](const workbook::SaveFileRequest& request) -> std::optional<std::string> {
    const QString chosen = dialogs_.chooseSaveFileName(qs(request.proposedName), qs(request.defaultExtension),
                                                       qs(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return utf8(chosen);
  };
  const workbook::PrepareEngine prepare = [this](engine::TgtCustomDocumentEngine& reportEngine) {
    reportEngine.SetLauncher(launcher_);
    reportEngine.SetClock(clock_);
    reportEngine.FormatSettings() = formats_;
  };
  const workbook::AgendaResult result =
      workbook::ExportAgenda(extension, {store_, settingsFile_, userSettings_}, chooseFile, prepare);
  if (result.outcome == workbook::AgendaOutcome::kFailed) {
    dialogs_.showError(qs(workbook::kAgendaErrorMessage), qs(result.errorDetail));
  }
}

workbook::AgendaContent TfrmMain::CurrentAgenda() {
  settingsFile_.LoadUserSettings(userSettings_);
  return workbook::CurrentMeetingContent({store_, settingsFile_, userSettings_})(clock_->Now(), formats_);
}

// The agenda as a Markdown file (UTF-8), from the stored answers like the PDF; a name without
// extension gets ".md". Cancelling says nothing; a failure shows the export's one message with
// what went wrong as its details, as the PDF and RTF exports do. A document the user saves
// gets the normal permissions of a new file, as they do.
void TfrmMain::SaveMarkdown() {
  QString chosen = dialogs_.chooseSaveFileName(QStringLiteral("Duetto Document"), QStringLiteral("md"),
                                               QStringLiteral("Markdown (*.md)"));
  if (chosen.isEmpty()) return;
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".md");
  try {
    fileio::writeReplace(std::filesystem::path(QFile::encodeName(chosen).toStdString()),
                         workbook::agendaMarkdown(CurrentAgenda()));
  } catch (const std::exception& error) {
    dialogs_.showError(qs(workbook::kAgendaErrorMessage), qs(fileio::errorTextWithDetails(error)));
  }
}

// The agenda as plain text on the clipboard, for mail and chat.
void TfrmMain::CopyAgendaAsText() {
  QGuiApplication::clipboard()->setText(qs(workbook::agendaPlainText(CurrentAgenda())));
}

void TfrmMain::PrintDoc() { ExportAgenda("rtf"); }
void TfrmMain::CreatePDF() { ExportAgenda("pdf"); }

void TfrmMain::CheckForUpdates() {
  RunCheckForUpdates(*checkForm_, *httpClient_, webAddress_, programDirectory_, dialogs_, *launcher_);
}

void TfrmMain::OpenDataFolder() { workbook::openQuietly(*launcher_, programDirectory_.string()); }

void TfrmMain::PdfUserManual() {
  workbook::openQuietly(*launcher_, workbook::userManualFile(documentsFolder_).string());
}

void TfrmMain::HelpContents() { ShowHelpContents(*helpViewer_, documentsFolder_); }

void TfrmMain::OpenWebLink(workbook::WebLink link) {
  workbook::WebAddresses sites = workbook::defaultWebAddresses();
  sites.maker = webAddress_;
  workbook::openQuietly(*launcher_, workbook::webLinkUrl(link, sites));
}

void TfrmMain::HelpFaq() { OpenWebLink(workbook::WebLink::kFaq); }
void TfrmMain::HelpTechnicalSupport() { OpenWebLink(workbook::WebLink::kTechnicalSupport); }
void TfrmMain::DownloadAcrobatReader() { OpenWebLink(workbook::WebLink::kDownloadReader); }
void TfrmMain::VisitWebSite() { OpenWebLink(workbook::WebLink::kHomePage); }

void TfrmMain::About() { aboutBox_->exec(); }

}  // namespace duetto::ui
