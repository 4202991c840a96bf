// The update dialog and the Check For Updates command.
#include "app/ui/check_form.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "app/core/update_check.h"
#include "app/core/web_links.h"
#include "app/ui/dialogs.h"
#include "app/ui/window_parts.h"
#include "config/build_config.h"
#include "engine/services.h"
#include "net/http_client.h"

namespace duetto::ui {
namespace {

constexpr QSize kFormSize(335, 220);  // the dialog's size, and its least size

// The busy cursor for as long as the blocking request runs, whatever way it ends.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// While the request runs the windows keep painting, but take no input: no command may start
// in the middle of the check. Escape cancels the request.
class RequestInputGuard : public QObject {
 public:
  explicit RequestInputGuard(net::CancelFlag& cancel) : cancel_(cancel) { qApp->installEventFilter(this); }
  ~RequestInputGuard() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancel_ = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

 private:
  net::CancelFlag& cancel_;
};

// Runs the check on a worker thread while this thread goes on painting in a local event loop.
workbook::UpdateCheckResult RunRequest(net::HttpClient& client, const std::string& baseUrl,
                                       const std::filesystem::path& programDirectory) {
  BusyCursor busy;
  net::CancelFlag cancel{false};
  RequestInputGuard guard(cancel);
  QEventLoop loop;
  workbook::UpdateCheckResult result;
  std::thread worker([&] {
    result = workbook::RunUpdateCheck(client, baseUrl, programDirectory, config::kVersion, &cancel);
    // Queued: the loop quits once it runs, even if the request ended before it started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  return result;
}

QLabel* makeVersionLine(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(makeFont("Tahoma", 12));
  label->setTextFormat(Qt::PlainText);  // the server's text exactly as it came
  label->setWordWrap(true);
  return label;
}

}  // namespace

TCheckForm::TCheckForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("CheckForm"));
  setWindowTitle(QStringLiteral("Check For Updates"));
  makeWhite(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeBanner(this, kDialogBanner, 57));
  layout->addWidget(makeLine(this));

  auto* linesWidget = new QWidget;
  makeWhite(linesWidget);
  auto* lines = new QVBoxLayout(linesWidget);
  lines->setContentsMargins(16, 16, 16, 12);
  lines->setSpacing(10);
  nowVersion_ = makeVersionLine(linesWidget, "NOWVERSION");
  curVersion_ = makeVersionLine(linesWidget, "CURVERSION");
  lines->addWidget(nowVersion_);
  lines->addWidget(curVersion_);
  lines->addStretch(1);
  lines_ = new QScrollArea(this);
  lines_->setFrameShape(QFrame::NoFrame);
  lines_->setFocusPolicy(Qt::NoFocus);
  lines_->setWidgetResizable(true);
  lines_->setWidget(linesWidget);
  makeWhite(lines_);
  layout->addWidget(lines_, 1);
  layout->addWidget(makeLine(this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10, 8, 10, 8);
  buttons->addStretch(1);
  download_ = new QPushButton(QStringLiteral("&Go to Download Web Site"), this);
  download_->setObjectName(QStringLiteral("btnDownload"));
  fitButton(download_, 170, 25);
  download_->setDefault(true);
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("btnClose"));
  fitButton(close_);
  close_->setAutoDefault(true);  // Enter on the focused Close closes; it never opens the page
  buttons->addWidget(download_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  fixDialogSize(this, kFormSize);

  connect(download_, &QPushButton::clicked, this, &QDialog::accept);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TCheckForm::SetVersions(const QString& nowVersion, const QString& curVersion) {
  nowVersion_->setText(nowVersion);
  curVersion_->setText(curVersion);

  // As wide as the longer line needs, then as high as the lines need at that width; never
  // smaller than the dialog's own size, never larger than the screen (beyond it, they scroll).
  QSize limit(1 << 16, 1 << 16);
  if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
    limit = screen->availableGeometry().size() * 9 / 10;
  }
  const auto* lines = static_cast<const QBoxLayout*>(lines_->widget()->layout());
  const QMargins margins = lines->contentsMargins();
  int textWidth = 0;
  for (const QLabel* line : {nowVersion_, curVersion_}) {
    textWidth = std::max(textWidth, line->fontMetrics().horizontalAdvance(line->text()) + 1);
  }
  const int wanted = textWidth + margins.left() + margins.right();
  // The least size: the dialog's own, or what the buttons need at a large font.
  const QSize least = kFormSize.expandedTo(layout()->totalMinimumSize());
  const int width = std::clamp(wanted, least.width(), std::max(least.width(), limit.width()));
  // Heights as wrapped beside a vertical scroll bar, the narrowest the lines may get: at their
  // full width they need no more.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int linesHeight = margins.top() + margins.bottom() + lines->spacing();
  for (const QLabel* line : {nowVersion_, curVersion_}) {
    linesHeight += line->heightForWidth(width - margins.left() - margins.right() - scrollBar);
  }
  if (wanted > width) linesHeight += scrollBar;  // a word wider than the screen scrolls sideways
  int fixedParts = 0;                            // the banner, the two lines and the buttons
  for (int i = 0; i < layout()->count(); ++i) {
    if (layout()->itemAt(i)->widget() != lines_) fixedParts += layout()->itemAt(i)->sizeHint().height();
  }
  const int height =
      std::clamp(fixedParts + linesHeight, least.height(), std::max(least.height(), limit.height()));
  setFixedSize(width, height);
}

void RunCheckForUpdates(TCheckForm& form, net::HttpClient& client, const std::string& baseUrl,
                        const std::filesystem::path& programDirectory, Dialogs& dialogs,
                        engine::ILauncher& launcher) {
  const workbook::UpdateCheckResult result = RunRequest(client, baseUrl, programDirectory);
  switch (result.status) {
    case workbook::UpdateCheckStatus::kNothing:
    case workbook::UpdateCheckStatus::kCancelled:
      return;
    case workbook::UpdateCheckStatus::kFailed:
      dialogs.showWarning(qs(workbook::kUpdateCheckFailedText), qs(result.failure));
      return;
    case workbook::UpdateCheckStatus::kShowVersions:
      break;
  }
  form.SetVersions(qs(result.nowVersion), qs(result.curVersion));
  if (form.exec() == QDialog::Accepted) {
    workbook::WebAddresses sites = workbook::defaultWebAddresses();
    sites.maker = baseUrl;
    workbook::openQuietly(launcher, workbook::webLinkUrl(workbook::WebLink::kDownloadPage, sites));
  }
}

}  // namespace duetto::ui
