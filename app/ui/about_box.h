// TAboutBox: the About box. Its texts (name, version, legal notice, web address) are fixed when
// it is created; the build line is read from the executable's modification time each time it
// is shown. A click on the web address opens the maker's home page. Below the legal notice it
// tells where the data files are kept.
#pragma once

#include <QDialog>
#include <QLabel>

#include <filesystem>
#include <functional>

#include "app/core/about_info.h"
#include "engine/services.h"

class QPushButton;

namespace duetto::ui {

// The web address label: a pointing hand while the mouse is over it, and a click runs
// `onClick`. It is a link for the keyboard too: Tab reaches it (with a focus frame), Enter or
// Space follows it, and assistive technology sees a link it can press.
class UrlLabel : public QLabel {
  Q_OBJECT

 public:
  explicit UrlLabel(QWidget* parent = nullptr);
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // `programFile` is the executable whose modification time the build line shows; `formats`
  // are the system's date and time formats; `launcher` opens the home page.
  TAboutBox(const workbook::AboutTexts& texts, std::filesystem::path programFile,
            engine::TFormatSettings formats, engine::ILauncher& launcher, QWidget* parent = nullptr);

  QLabel* appName() const { return appName_; }
  QLabel* version() const { return version_; }
  QLabel* Build() const { return build_; }
  UrlLabel* url() const { return url_; }
  QLabel* legalNotice() const { return legal_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* dataFolder() const { return dataFolder_; }

  // Shows the folder that holds the user's data files, below the legal notice; a long path is
  // shortened in the middle and shown whole in the label's tooltip.
  void ShowDataFolder(const std::filesystem::path& folder);

  // The tall picture at the left, drawn to the program's banner artwork, `width` x `height`
  // pixels at the device pixel ratio `ratio` (2: drawn at twice the resolution, sharp).
  static QPixmap drawPicture(int width, int height, qreal ratio = 1);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::filesystem::path programFile_;
  engine::TFormatSettings formats_;
  engine::ILauncher& launcher_;
  QLabel* appName_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* build_ = nullptr;
  UrlLabel* url_ = nullptr;
  QLabel* legal_ = nullptr;
  QLabel* dataCaption_ = nullptr;
  QLabel* dataFolder_ = nullptr;
  QPushButton* ok_ = nullptr;
  void ApplyColours();
};

}  // namespace duetto::ui
