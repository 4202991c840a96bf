// TCheckForm: the update dialog of Check For Updates, showing the program's version above the
// published one, with "&Go to Download Web Site" (accepts) and "&Close" (rejects).
// RunCheckForUpdates is the whole menu command: the request under a busy cursor, then the
// dialog, the download page or the one warning.
#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;

namespace duetto::engine {
class ILauncher;
}
namespace duetto::net {
class HttpClient;
}

namespace duetto::ui {

class Dialogs;

class TCheckForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCheckForm(QWidget* parent = nullptr);

  // Sets the two lines, NOWVERSION (upper) and CURVERSION (lower). The dialog is 335 × 220
  // pixels, or larger when a line needs it (up to the screen's size; beyond it they scroll).
  void SetVersions(const QString& nowVersion, const QString& curVersion);

  QLabel* NOWVERSION() const { return nowVersion_; }
  QLabel* CURVERSION() const { return curVersion_; }
  QPushButton* downloadButton() const { return download_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QLabel* nowVersion_ = nullptr;
  QLabel* curVersion_ = nullptr;
  QScrollArea* lines_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Tools, "Check For Updates": GETs the version file from `baseUrl` with a busy cursor, then
// shows `form` modally with both versions; "&Go to Download Web Site" opens the maker's
// download page through `launcher`. An empty answer shows nothing; any failure shows the
// warning through `dialogs`, with what happened as its details. While the request runs the
// windows repaint but take no input, and Escape cancels the request (nothing is shown then).
void RunCheckForUpdates(TCheckForm& form, net::HttpClient& client, const std::string& baseUrl,
                        const std::filesystem::path& programDirectory, Dialogs& dialogs,
                        engine::ILauncher& launcher);

}  // namespace duetto::ui
