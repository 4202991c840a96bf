// The User Details dialog: banner, four labelled fields, Cancel and OK.
#include "app/ui/frm_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/core/user_settings.h"
#include "app/ui/accessibility.h"
#include "app/ui/dialogs.h"
#include "app/ui/window_parts.h"

namespace duetto::ui {

// Builds the dialog once and reads nothing here. The fields are filled from the settings file on
// each showing (showEvent), and OK writes them back through SaveAndClose under runGuarded. An
// exception from the save comes before accept(), so it shows the error box and leaves the dialog
// open.
TfrmSettings::TfrmSettings(const workbook::SettingsFile& file, workbook::UserSettings& settings,
                           Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      file_(file),
      settings_(settings),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("frmSettings"));
  setWindowTitle(QStringLiteral(" User Details"));
  makeWhite(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeBanner(this, kDialogBanner, 57));
  layout->addWidget(makeLine(this));

  auto* rows = new QGridLayout;
  rows->setContentsMargins(24, 14, 24, 10);
  rows->setHorizontalSpacing(12);
  rows->setVerticalSpacing(8);
  const QFont labelFont = makeFont("Tahoma", 10);
  const QFont fieldFont = makeFont("MS Sans Serif", 10);
  // Puts the caption in column 0 and the field, left-aligned, in column 1, and uses the caption as
  // the field's accessible name. Rows 0 to 3 must keep the order name, job title, company, line
  // manager, because ShowUserDetails and SaveAndClose index unread_ and their field arrays in that
  // order.
  auto addRow = [&](int row, const char* caption, const char* name) {
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    label->setFont(labelFont);  // in the palette's text colour: black on white by default
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setFont(fieldFont);
    field->setMinimumWidth(289);
    setAccessible(field, QString::fromLatin1(caption));
    label->setBuddy(field);
    rows->addWidget(label, row, 0);
    rows->addWidget(field, row, 1, Qt::AlignLeft);
    return field;
  };
  userName_ = addRow(0, "Your Name", "userName");
  jobTitle_ = addRow(1, "Job Title", "jobTitle");
  companyName_ = addRow(2, "Company", "companyName");
  lineManager_ = addRow(3, "Line Manager", "lineManager");
  // Column 2 holds nothing and takes all the stretch, so extra width goes to the right of the
  // fields instead of widening them.
  rows->setColumnStretch(2, 1);
  layout->addLayout(rows);
  layout->addStretch(1);
  layout->addWidget(makeLine(this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10, 8, 10, 8);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  fitButton(cancel);
  cancel->setAutoDefault(true);  // Enter on the focused Cancel cancels; OK is only the default
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  fitButton(ok);
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  // Tab runs down the four fields, then to OK before Cancel, although Cancel sits to the left of
  // OK.
  setTabOrder(userName_, jobTitle_);
  setTabOrder(jobTitle_, companyName_);
  setTabOrder(companyName_, lineManager_);
  setTabOrder(lineManager_, ok);
  setTabOrder(ok, cancel);
  // 440 x 280, or larger where a large desktop font needs it.
  fixDialogSize(this, QSize(440, 280));

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, [this] { runGuarded(dialogs_, [this] { SaveAndClose(); }); });
}

void TfrmSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window system also sends a show event when a minimised dialog is restored; that is
  // no new showing and must not load the file over what the user has typed.
  if (event->spontaneous()) return;
  // Clearing the details and marking all four unread comes before the read. If LoadEachUserDetail
  // throws, runGuarded returns false and unread_ stays all true, so every field shows empty with
  // the "could not be read" placeholder.
  userName_->setFocus();
  // Until the file is read, nothing in the fields is a stored detail.
  settings_.details = {};
  unread_.fill(true);
  workbook::DetailsReading reading;
  const bool read = runGuarded(dialogs_, [this, &reading] { reading = file_.LoadEachUserDetail(settings_); });
  // After a successful read, the per-detail damage flags replace the all-true default. For
  // example, only the job title damaged gives {false, true, false, false}.
  if (read) unread_ = reading.damaged;
  ShowUserDetails();
  // The error box comes after the fields are filled, so the dialog behind it already shows
  // whatever was read.
  if (read && reading.anyDamaged()) dialogs_.showError(qs(reading.error));
}

void TfrmSettings::ShowUserDetails() {
  const std::array<QLineEdit*, 4> fields{userName_, jobTitle_, companyName_, lineManager_};
  const std::array<const std::string*, 4> details{&settings_.details.userName, &settings_.details.jobTitle,
                                                  &settings_.details.companyName,
                                                  &settings_.details.lineManager};
  // Text always comes from settings_. The placeholder and tooltip are set only for an unread
  // detail and are cleared otherwise, so a later showing drops them once the detail reads.
  for (size_t i = 0; i < fields.size(); ++i) {
    fields[i]->setText(qs(*details[i]));
    fields[i]->setPlaceholderText(unread_[i] ? QStringLiteral("Could not be read: type it again")
                                             : QString());
    fields[i]->setToolTip(unread_[i] ? QStringLiteral("This detail in userSettings.ini could not be "
                                                      "deciphered. Type it again to replace it; left "
                                                      "empty, the stored value is kept as it is.")
                                     : QString());
  }
}

void TfrmSettings::SaveAndClose() {
  const std::array<QLineEdit*, 4> fields{userName_, jobTitle_, companyName_, lineManager_};
  workbook::DetailFlags keepStored{};
  // A damaged detail left empty keeps its stored value. For example, unread_[1] true with Job
  // Title empty sets keepStored[1]. An undamaged field left empty is saved as empty.
  for (size_t i = 0; i < fields.size(); ++i) keepStored[i] = unread_[i] && fields[i]->text().isEmpty();
  const workbook::UserDetailsValues details{utf8(userName_->text()), utf8(jobTitle_->text()),
                                            utf8(companyName_->text()), utf8(lineManager_->text())};
  file_.SaveUserDetails(details, keepStored);
  accept();
}

}  // namespace duetto::ui
