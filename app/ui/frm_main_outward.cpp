// The main window's commands for the agenda export, the update check, the help and the About
// box. They are wired to their menu items already and do nothing yet.
#include "app/ui/frm_main.h"

namespace duetto::ui {

void TfrmMain::PrintDoc() {}
void TfrmMain::CreatePDF() {}
void TfrmMain::CheckForUpdates() {}
void TfrmMain::PdfUserManual() {}
void TfrmMain::HelpContents() {}
void TfrmMain::HelpFaq() {}
void TfrmMain::HelpTechnicalSupport() {}
void TfrmMain::DownloadAcrobatReader() {}
void TfrmMain::VisitWebSite() {}
void TfrmMain::About() {}

}  // namespace duetto::ui
