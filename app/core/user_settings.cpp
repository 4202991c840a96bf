#include "app/core/user_settings.h"

#include <stdexcept>

namespace duetto::workbook {
namespace { [[noreturn]] void todo() { throw std::logic_error("not yet implemented"); } }
TSettingsFile::TSettingsFile(std::filesystem::path d) : dir_(std::move(d)) {}
std::filesystem::path TSettingsFile::path() const { return dir_ / "userSettings.ini"; }
void TSettingsFile::CreateDefaultSettings() const { todo(); }
void TSettingsFile::LoadUserSettings(TUserSettings&) const { todo(); }
TSaveResult TSettingsFile::SaveUserDetails(const TUserDetails&) const { todo(); }
void TSettingsFile::WriteConfirmSave(bool) const { todo(); }
void TSettingsFile::SaveWindowPlacement(const TWindowPlacement&) const { todo(); }
TPlacementRestore TSettingsFile::RestoreWindowPlacement(const TCurrentWindow&) const { return {}; }
TPlacementRestore planPlacementRestore(const TIniFile&, const TCurrentWindow&) { return {}; }
}  // namespace duetto::workbook
