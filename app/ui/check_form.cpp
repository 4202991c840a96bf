// The update dialog and the Check For Updates command.
#include "app/ui/check_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/update_check.h"
#include "app/core/web_links.h"
#include "app/ui/dialogs.h"
#include "app/ui/window_parts.h"
#include "config/build_config.h"
#include "engine/services.h"

namespace duetto::ui {
namespace {

// The busy cursor for as long as the blocking request runs, whatever way it ends.
class TBusyCursor {
 public:
  TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

QLabel* makeVersionLine(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(makeFont("Tahoma", 12));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TCheckForm::TCheckForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("CheckForm"));
  setWindowTitle(QStringLiteral("Check For Updates"));
  makeWhite(this);
  setFixedSize(335, 220);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeBanner(this, kDialogBanner, 57));
  layout->addWidget(makeLine(this));

  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(16, 16, 16, 12);
  lines->setSpacing(10);
  nowVersion_ = makeVersionLine(this, "NOWVERSION");
  curVersion_ = makeVersionLine(this, "CURVERSION");
  lines->addWidget(nowVersion_);
  lines->addWidget(curVersion_);
  layout->addLayout(lines);
  layout->addStretch(1);
  layout->addWidget(makeLine(this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10, 8, 10, 8);
  buttons->addStretch(1);
  download_ = new QPushButton(QStringLiteral("&Go to Download Web Site"), this);
  download_->setObjectName(QStringLiteral("btnDownload"));
  download_->setFixedSize(170, 25);
  download_->setDefault(true);
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("btnClose"));
  close_->setFixedSize(75, 25);
  close_->setAutoDefault(false);
  buttons->addWidget(download_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  connect(download_, &QPushButton::clicked, this, &QDialog::accept);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TCheckForm::SetVersions(const QString& nowVersion, const QString& curVersion) {
  nowVersion_->setText(nowVersion);
  curVersion_->setText(curVersion);
}

void RunCheckForUpdates(TCheckForm& form, net::IHttpClient& client, const std::string& baseUrl,
                        const std::filesystem::path& programDirectory, IDialogs& dialogs,
                        engine::ILauncher& launcher) {
  workbook::TUpdateCheckResult result;
  {
    TBusyCursor busy;
    result = workbook::RunUpdateCheck(client, baseUrl, programDirectory, config::kVersion);
  }
  switch (result.status) {
    case workbook::TUpdateCheckStatus::ucNothing:
      return;
    case workbook::TUpdateCheckStatus::ucFailed:
      dialogs.showWarning(qs(workbook::kUpdateCheckFailedText));
      return;
    case workbook::TUpdateCheckStatus::ucShowVersions:
      break;
  }
  form.SetVersions(qs(result.nowVersion), qs(result.curVersion));
  if (form.exec() == QDialog::Accepted) {
    workbook::TWebAddresses sites = workbook::defaultWebAddresses();
    sites.maker = baseUrl;
    workbook::openQuietly(launcher, workbook::webLinkUrl(workbook::TWebLink::wlDownloadPage, sites));
  }
}

}  // namespace duetto::ui
