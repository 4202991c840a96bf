// userSettings.ini: the enciphered user details (section User), the Confirm Save option
// (section Settings) and the main window's placement (section TMainForm). Every call opens the
// file afresh and closes it again; every write replaces the file atomically. Texts in memory
// are UTF-8; the file holds Windows-1252 bytes, the details enciphered with TLbBlowfish under
// the key made from the build's settings passphrase. A detail is enciphered from its stored
// form (codec/stored_text.h): its Windows-1252 bytes when the code page holds it, else the
// UTF-8 byte-order mark and UTF-8.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/core/data_file.h"
#include "app/core/ini_file.h"
#include "app/core/window_placement.h"

namespace duetto::workbook {

// The four details that head every agenda.
struct UserDetailsValues {
  std::string userName;
  std::string jobTitle;
  std::string companyName;
  std::string lineManager;
  friend bool operator==(const UserDetailsValues&, const UserDetailsValues&) = default;
};

// The program-wide values LoadUserSettings fills.
struct UserSettings {
  UserDetailsValues details;
  std::string confirmSave = "yes";  // as stored; only exactly "yes" checks Confirm Save
};

// One flag per detail, in the order userName, jobTitle, companyName, lineManager.
using DetailFlags = std::array<bool, 4>;

// What LoadEachUserDetail found wrong: the details that are stored but do not decipher, and
// the failure of the first of them ("Invalid file format"), empty when all deciphered.
struct DetailsReading {
  DetailFlags damaged{};
  std::string error;
  bool anyDamaged() const { return damaged != DetailFlags{}; }
};

// Whether the menu item Confirm Save starts checked: exactly "yes", case-sensitive.
inline bool confirmSaveChecked(const UserSettings& s) { return s.confirmSave == "yes"; }

class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path programDirectory);

  std::filesystem::path path() const;  // <dir>/userSettings.ini

  // Writes the seven default lines ([User] with the four enciphered placeholder details,
  // [Settings] confirmSave=yes), CR LF each, if the file does not exist. An existing file
  // is never touched. Throws EFileCreateError.
  void CreateDefaultSettings() const;

  // Reads the four stored details and confirmSave (default "yes") into `settings`, then
  // deciphers the details in the order userName, jobTitle, companyName, lineManager, each
  // result replacing its stored text. A missing key or an empty value is an empty detail.
  // A stored value that does not decipher throws duetto::cipher::ECipherException
  // ("Invalid file format") or the Base64 error: the details before it are deciphered, it
  // and those after it keep their stored (enciphered) text, confirmSave is loaded. Throws
  // FileReadError if the file exists but cannot be read, or its folder cannot be looked
  // into. The deciphering error keeps its fixed text and carries, as fileio::errorDetails,
  // the file's name and which value is damaged.
  void LoadUserSettings(UserSettings& settings) const;

  // As LoadUserSettings, but one damaged detail does not hold back the others: every
  // detail that deciphers is loaded, a damaged one is left empty and reported in the
  // result instead of thrown. Throws FileReadError if the file cannot be read.
  DetailsReading LoadEachUserDetail(UserSettings& settings) const;

  // Enciphers and writes the four details, as typed (no trimming), to section User; a
  // detail flagged in `keepStored` is not written, and the file keeps what it holds for it.
  // Throws EFileCreateError (the file is then unchanged).
  void SaveUserDetails(const UserDetailsValues& details, const DetailFlags& keepStored = {}) const;

  // The Confirm Save menu item: writes confirmSave "yes" (checked) or "no".
  void WriteConfirmSave(bool checked) const;

  // Writes Flags, ShowCmd, NormalPos ("%d,%d,%d,%d"), PixelsPerInch and Color, in that
  // order, to section TMainForm.
  void SaveWindowPlacement(const WindowPlacement& placement) const;

  // Reads section TMainForm and works out what to restore on `current`: nothing when the
  // stored PixelsPerInch differs from the window's or NormalPos is missing or empty.
  // Never throws for missing or malformed values.
  PlacementRestore RestoreWindowPlacement(const CurrentWindow& current) const;

  // The History window's size, section THistoryForm (Width, Height in pixels); the other
  // sections are left as they are. Reading gives nothing when it is missing or not a size.
  void SaveHistoryWindowSize(int width, int height) const;
  bool ReadHistoryWindowSize(int& width, int& height) const;

 private:
  std::filesystem::path dir_;
};

// The restore worked out from section TMainForm of `ini`; what
// SettingsFile::RestoreWindowPlacement returns.
PlacementRestore planPlacementRestore(const IniFile& ini, const CurrentWindow& current);

}  // namespace duetto::workbook
