// The in-program help viewer and the desktop launcher.
#include "app/ui/help_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/web_links.h"
#include "app/ui/accessibility.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {
namespace {

bool isWebAddress(const QString& target) {
  return target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The path's narrow string is read as UTF-8 by QString::fromStdString.
QString fromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

void DesktopLauncher::Open(const std::string& target) {
  const QString text = qs(target);
  // A web address goes to the desktop as it is; any other text, such as "notes.pdf", is wrapped as
  // a file URL so its default application opens it. The result of openUrl is ignored.
  QDesktopServices::openUrl(isWebAddress(text) ? QUrl(text) : QUrl::fromLocalFile(text));
}

HelpViewer::HelpViewer(engine::ILauncher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Window), launcher_(launcher) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Duetto Meetings Help"));
  resize(640, 560);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QHBoxLayout;
  contents_ = new QPushButton(QStringLiteral("&Contents"), this);
  contents_->setObjectName(QStringLiteral("btnContents"));
  back_ = new QPushButton(QStringLiteral("&Back"), this);
  back_->setObjectName(QStringLiteral("btnBack"));
  forward_ = new QPushButton(QStringLiteral("&Forward"), this);
  forward_->setObjectName(QStringLiteral("btnForward"));
  // With autoDefault off, Enter pressed in the viewer does not click any of the three buttons.
  for (QPushButton* button : {contents_, back_, forward_}) {
    button->setAutoDefault(false);
    bar->addWidget(button);
  }
  bar->addStretch(1);
  layout->addLayout(bar);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("browser"));
  // Every link comes through FollowLink, so only local pages load in the viewer.
  browser_->setOpenLinks(false);
  setAccessible(browser_, QStringLiteral("Help page"));
  setAccessible(back_, QStringLiteral("Back"), QStringLiteral("The page shown before"));
  setAccessible(forward_, QStringLiteral("Forward"));
  setAccessible(contents_, QStringLiteral("Contents"), QStringLiteral("The help's first page"));
  layout->addWidget(browser_, 1);

  // Both start disabled; the backwardAvailable and forwardAvailable connections below enable them
  // once the browser's history allows a step.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  // home() returns to the first page of the browser's history, which ShowContents makes the
  // contents page.
  connect(contents_, &QPushButton::clicked, browser_, &QTextBrowser::home);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::UpdateTitle);
}

bool HelpViewer::ShowContents(const std::filesystem::path& page) {
  const QString file = fromPath(page);
  if (!QFileInfo(file).isFile()) return false;
  // Clearing the history first makes the contents page the history's first entry, which is where
  // Contents goes back to, and leaves Back disabled.
  browser_->clearHistory();
  browser_->setSource(QUrl::fromLocalFile(file));
  UpdateTitle();
  return true;
}

void HelpViewer::FollowLink(const QUrl& link) {
  const QUrl target = browser_->source().resolved(link);
  if (target.isLocalFile()) {
    // A link to a local file that does not exist does nothing and the current page stays.
    if (QFileInfo(target.toLocalFile()).isFile()) browser_->setSource(target);
    return;
  }
  // Every non-local target is handed to the launcher through openQuietly instead of loading in the
  // viewer.
  workbook::openQuietly(launcher_, utf8(target.toString()));
}

void HelpViewer::UpdateTitle() {
  const QString title = browser_->documentTitle();
  // A page without a title falls back to the program's help title.
  setWindowTitle(title.isEmpty() ? QStringLiteral("Duetto Meetings Help") : title);
  setAccessible(browser_, QStringLiteral("Help page"), title);
}

void ShowHelpContents(HelpViewer& viewer, const std::filesystem::path& programDirectory) {
  // Nothing is shown when the contents page is missing.
  if (!viewer.ShowContents(workbook::helpContentsFile(programDirectory))) return;
  // show, raise and activateWindow together bring an already open viewer to the front instead of
  // leaving it behind the main window.
  viewer.show();
  viewer.raise();
  viewer.activateWindow();
}

}  // namespace duetto::ui
