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
#include "app/core/data_file.h"
#include "app/ui/about_box.h"
#include "app/ui/check_form.h"
#include "app/ui/dialogs.h"
#include "app/ui/frm_main.h"
#include "app/ui/help_viewer.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {

// The agenda as a file of type `extension` ("pdf" or "rtf"). It reads the answer files as they
// are on disk: text typed in the editor and not saved stays out of it. Cancelling the save
// dialog, or an engine that does not begin, says nothing; any failure shows the one message,
// with what went wrong (the file, the system's error text) as its details.
void TfrmMain::ExportAgenda(const char* extension) {
  const workbook::TChooseSaveFile chooseFile =
      [this](const workbook::TSaveFileRequest& request) -> std::optional<std::string> {
    const QString chosen = dialogs_.chooseSaveFileName(qs(request.proposedName), qs(request.defaultExtension),
                                                       qs(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return utf8(chosen);
  };
  const workbook::TPrepareEngine prepare = [this](engine::TgtCustomDocumentEngine& reportEngine) {
    reportEngine.SetLauncher(launcher_);
    reportEngine.SetClock(clock_);
    reportEngine.FormatSettings() = formats_;
  };
  const workbook::TAgendaResult result =
      workbook::ExportAgenda(extension, {store_, settingsFile_, userSettings_}, chooseFile, prepare);
  if (result.outcome == workbook::TAgendaOutcome::Failed) {
    dialogs_.showError(qs(workbook::kAgendaErrorMessage), qs(result.errorDetail));
  }
}

workbook::TAgendaContent TfrmMain::CurrentAgenda() {
  settingsFile_.LoadUserSettings(userSettings_);
  return workbook::CurrentMeetingContent({store_, settingsFile_, userSettings_})(clock_->Now(), formats_);
}

// The agenda as a Markdown file (UTF-8), from the stored answers like the PDF; a name without
// extension gets ".md". Cancelling says nothing; a failure shows the export's one message.
void TfrmMain::SaveMarkdown() {
  QString chosen = dialogs_.chooseSaveFileName(QStringLiteral("Duetto Document"), QStringLiteral("md"),
                                               QStringLiteral("Markdown (*.md)"));
  if (chosen.isEmpty()) return;
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".md");
  try {
    workbook::writeFileAtomically(std::filesystem::path(QFile::encodeName(chosen).toStdString()),
                                  workbook::agendaMarkdown(CurrentAgenda()));
  } catch (const std::exception&) {
    dialogs_.showError(qs(workbook::kAgendaErrorMessage));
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

void TfrmMain::OpenWebLink(workbook::TWebLink link) {
  workbook::TWebAddresses sites = workbook::defaultWebAddresses();
  sites.maker = webAddress_;
  workbook::openQuietly(*launcher_, workbook::webLinkUrl(link, sites));
}

void TfrmMain::HelpFaq() { OpenWebLink(workbook::TWebLink::wlFaq); }
void TfrmMain::HelpTechnicalSupport() { OpenWebLink(workbook::TWebLink::wlTechnicalSupport); }
void TfrmMain::DownloadAcrobatReader() { OpenWebLink(workbook::TWebLink::wlDownloadReader); }
void TfrmMain::VisitWebSite() { OpenWebLink(workbook::TWebLink::wlHomePage); }

void TfrmMain::About() { aboutBox_->exec(); }

}  // namespace duetto::ui
