// TfrmSettings: the User Details dialog. Each showing loads the settings file afresh and puts
// the four details into the fields; "OK" enciphers and writes them, "Cancel" writes nothing.
// A detail that could not be read is shown empty and marked; it is written only when the user
// types a new one.
#pragma once

#include <QDialog>

#include <array>

class QLineEdit;

namespace duetto::workbook {
class SettingsFile;
struct UserSettings;
}  // namespace duetto::workbook

namespace duetto::ui {

class Dialogs;

class TfrmSettings : public QDialog {
  Q_OBJECT

 public:
  // `settings` is the program-wide copy of the loaded details and option; every showing of
  // the dialog replaces it.
  TfrmSettings(const workbook::SettingsFile& file, workbook::UserSettings& settings, Dialogs& dialogs,
               QWidget* parent);

  // Puts the loaded details into the four fields; a field whose detail could not be read is
  // left empty with a note in it.
  void ShowUserDetails();
  // "OK": writes the fields as typed, then closes; an unread detail whose field is still empty
  // keeps its stored value. A failed write is shown in the error box and the dialog stays open.
  void SaveAndClose();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const workbook::SettingsFile& file_;
  workbook::UserSettings& settings_;
  Dialogs& dialogs_;
  QLineEdit* userName_ = nullptr;
  QLineEdit* jobTitle_ = nullptr;
  QLineEdit* companyName_ = nullptr;
  QLineEdit* lineManager_ = nullptr;
  std::array<bool, 4> unread_{};  // per field: its detail could not be read at this showing
};

}  // namespace duetto::ui
