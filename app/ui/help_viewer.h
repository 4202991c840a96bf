// The program's help: HTML pages in the help folder beside the executable, shown in an
// in-program viewer. Links between the pages stay in the viewer; a link to a web page goes to
// the desktop's browser. DesktopLauncher is the launcher that hands web addresses and
// documents to the desktop's default handlers.
#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

#include "engine/services.h"

class QPushButton;
class QTextBrowser;
class QUrl;

namespace duetto::ui {

// Opens an http(s) address in the default browser and anything else as a local file in its
// default application. Reports nothing when the desktop cannot open it.
class DesktopLauncher final : public engine::ILauncher {
 public:
  void Open(const std::string& target) override;
};

class HelpViewer : public QDialog {
  Q_OBJECT

 public:
  HelpViewer(engine::ILauncher& launcher, QWidget* parent = nullptr);

  // Shows `page` (an HTML file) and remembers it as the contents page. Returns false, and
  // shows nothing, when the page does not exist.
  bool ShowContents(const std::filesystem::path& page);

  QTextBrowser* browser() const { return browser_; }

 private:
  void FollowLink(const QUrl& link);
  void UpdateTitle();

  engine::ILauncher& launcher_;
  QTextBrowser* browser_ = nullptr;
  QPushButton* contents_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
};

// Help, "Help Contents": shows the contents page of the help beside the program in `viewer`
// (non-modal, raised if already open). A missing help folder shows nothing.
void ShowHelpContents(HelpViewer& viewer, const std::filesystem::path& programDirectory);

}  // namespace duetto::ui
