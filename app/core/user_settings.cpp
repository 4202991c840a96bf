// userSettings.ini: user details, the Confirm Save option and the main window's placement.

#include "app/core/user_settings.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cipher/base64.h"
#include "cipher/blowfish.h"
#include "codec/cp1252.h"
#include "codec/stored_text.h"
#include "config/build_config.h"
#include "fileio/file_error.h"

namespace duetto::workbook {
namespace {

constexpr std::string_view kUser = "User";
constexpr std::string_view kSettings = "Settings";
constexpr std::string_view kMainForm = "TMainForm";
constexpr std::string_view kHistoryForm = "THistoryForm";
// The order of these keys must match fields() below and the indexes of DetailsReading::damaged and
// DetailFlags, because every loop pairs them by position.
constexpr std::array<std::string_view, 4> kDetailKeys{"userName", "jobTitle", "companyName", "lineManager"};

// A cipher keyed with the settings passphrase; one per load or save.
cipher::TLbBlowfish settingsCipher() {
  cipher::TLbBlowfish cipher;
  // Every load and save derives the key from the same passphrase; values enciphered under another
  // one no longer decipher.
  cipher.GenerateKey(config::kSettingsPassphrase);
  return cipher;
}

// Pointers in kDetailKeys order, so one index walks both the keys and the fields of `d`.
std::array<std::string*, 4> fields(UserDetailsValues& d) {
  return {&d.userName, &d.jobTitle, &d.companyName, &d.lineManager};
}

std::array<const std::string*, 4> fields(const UserDetailsValues& d) {
  return {&d.userName, &d.jobTitle, &d.companyName, &d.lineManager};
}

// The details of a detail that did not decipher: the file and which value is wrong.
std::string whyNotDeciphered(const std::filesystem::path& path, std::string_view key) {
  return "\"" + path.string() + "\": the value of " + std::string(key) +
         " in section User cannot be deciphered";
}

// A stored detail as text: a missing key or an empty value is the empty detail (only an
// empty text was never stored: enciphering it gives 12 characters); any other value must
// decipher, or this throws.
std::string decipherDetail(cipher::TLbBlowfish& cipher, const std::string& stored) {
  // No cipher call for an empty value, so an empty or missing key never throws.
  if (stored.empty()) return {};
  // DecryptString can throw ECipherException or Base64Error; the callers catch exactly those two.
  return codec::decodeStoredText(cipher.DecryptString(stored));
}

// Reads the four stored details and confirmSave, with the details still enciphered.
std::array<std::string, 4> readStored(const std::filesystem::path& file, UserSettings& settings) {
  std::array<std::string, 4> stored;
  const IniFile ini(file);
  // A missing key reads as "", which decipherDetail turns into the empty detail.
  for (size_t i = 0; i < kDetailKeys.size(); ++i) stored[i] = ini.ReadString(kUser, kDetailKeys[i], "");
  // confirmSave is kept as text, not parsed: any value is passed on, and a missing key gives
  // "yes".
  settings.confirmSave = codec::decodeCp1252ToUtf8(ini.ReadString(kSettings, "confirmSave", "yes"));
  return stored;
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path programDirectory) : dir_(std::move(programDirectory)) {}

std::filesystem::path SettingsFile::path() const { return dir_ / "userSettings.ini"; }

void SettingsFile::CreateDefaultSettings() const {
  std::error_code ec;
  // symlink_status makes a dangling symlink count as present, so the file it names is not created
  // through it; an existing file is never overwritten.
  if (std::filesystem::exists(std::filesystem::symlink_status(path(), ec))) return;
  // The placeholders are enciphered like entered details, so the loaders read them back the same
  // way.
  const UserDetailsValues placeholders{"Demo User", "Your Job Title Here", "Your Company Name Here",
                                       "Your Line Manager Here"};
  cipher::TLbBlowfish cipher = settingsCipher();
  std::string text = "[User]\r\n";
  const auto values = fields(placeholders);
  for (size_t i = 0; i < kDetailKeys.size(); ++i) {
    text += std::string(kDetailKeys[i]) + "=" + cipher.EncryptString(codec::encodeStoredText(*values[i])) +
            "\r\n";
  }
  text += "[Settings]\r\nconfirmSave=yes\r\n";
  writeFileAtomically(path(), text);
}

void SettingsFile::LoadUserSettings(UserSettings& settings) const {
  const std::array<std::string, 4> stored = readStored(path(), settings);
  const auto targets = fields(settings.details);
  // This first pass is what leaves a detail that fails, and every detail after it, holding its raw
  // stored text decoded from Windows-1252.
  for (size_t i = 0; i < stored.size(); ++i) *targets[i] = codec::decodeCp1252ToUtf8(stored[i]);

  // One after the other: a detail that fails leaves itself and those after it as stored.
  cipher::TLbBlowfish cipher = settingsCipher();
  for (size_t i = 0; i < stored.size(); ++i) {
    try {
      *targets[i] = decipherDetail(cipher, stored[i]);
    } catch (const cipher::ECipherException& error) {
      // The same exception type is rethrown, with the file and the key added as details.
      throw fileio::WithDetails<cipher::ECipherException>(error, whyNotDeciphered(path(), kDetailKeys[i]));
    } catch (const cipher::Base64Error& error) {
      throw fileio::WithDetails<cipher::Base64Error>(error, whyNotDeciphered(path(), kDetailKeys[i]));
    }
  }
}

// Unlike LoadUserSettings this never throws for a cipher failure: it clears the failed detail,
// flags it, and goes on with the rest.
DetailsReading SettingsFile::LoadEachUserDetail(UserSettings& settings) const {
  const std::array<std::string, 4> stored = readStored(path(), settings);
  const auto targets = fields(settings.details);
  DetailsReading reading;
  cipher::TLbBlowfish cipher = settingsCipher();
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string failure;
    try {
      *targets[i] = decipherDetail(cipher, stored[i]);
      continue;
    } catch (const cipher::ECipherException& e) {
      failure = e.what();
    } catch (const cipher::Base64Error& e) {
      failure = e.what();
    }
    targets[i]->clear();
    reading.damaged[i] = true;
    // Only the first failure's message is kept: if jobTitle and lineManager both fail, error holds
    // the jobTitle message.
    if (reading.error.empty()) reading.error = failure;
  }
  return reading;
}

// All four details are enciphered first; a detail flagged in keepStored keeps whatever value the
// file already holds.
void SettingsFile::SaveUserDetails(const UserDetailsValues& details, const DetailFlags& keepStored) const {
  std::array<std::string, 4> enciphered;
  {
    cipher::TLbBlowfish cipher = settingsCipher();
    const auto values = fields(details);
    for (size_t i = 0; i < values.size(); ++i) {
      enciphered[i] = cipher.EncryptString(codec::encodeStoredText(*values[i]));
    }
  }
  // The existing file is loaded, so the other sections and keys survive the Save, which writes the
  // whole file back.
  IniFile ini(path());
  for (size_t i = 0; i < kDetailKeys.size(); ++i) {
    if (!keepStored[i]) ini.WriteString(kUser, kDetailKeys[i], enciphered[i]);
  }
  ini.Save();
}

void SettingsFile::WriteConfirmSave(bool checked) const {
  IniFile ini(path());
  // These are the same "yes"/"no" strings that CreateDefaultSettings writes and readStored passes
  // on unchanged.
  ini.WriteString(kSettings, "confirmSave", checked ? "yes" : "no");
  ini.Save();
}

void SettingsFile::SaveWindowPlacement(const WindowPlacement& placement) const {
  IniFile ini(path());
  const PlacementRect& r = placement.normalRect;
  ini.WriteInteger(kMainForm, "Flags", placement.flags);
  ini.WriteInteger(kMainForm, "ShowCmd", static_cast<int>(placement.showState));
  // Stored as "left,top,right,bottom", the form planPlacementRestore parses back.
  ini.WriteString(kMainForm, "NormalPos",
                  std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                      std::to_string(r.bottom));
  ini.WriteInteger(kMainForm, "PixelsPerInch", placement.pixelsPerInch);
  ini.WriteInteger(kMainForm, "Color", placement.color);
  ini.Save();
}

void SettingsFile::SaveHistoryWindowSize(int width, int height) const {
  IniFile ini(path());
  ini.WriteInteger(kHistoryForm, "Width", width);
  ini.WriteInteger(kHistoryForm, "Height", height);
  ini.Save();
}

bool SettingsFile::ReadHistoryWindowSize(int& width, int& height) const {
  const IniFile ini(path());
  const int w = ini.ReadInteger(kHistoryForm, "Width", 0);
  const int h = ini.ReadInteger(kHistoryForm, "Height", 0);
  // Both sides must lie in 100..20000; a missing key (read as 0) or an out-of-range value returns
  // false and leaves width and height untouched.
  if (w < 100 || h < 100 || w > 20000 || h > 20000) return false;
  width = w;
  height = h;
  return true;
}

PlacementRestore SettingsFile::RestoreWindowPlacement(const CurrentWindow& current) const {
  return planPlacementRestore(IniFile(path()), current);
}

PlacementRestore planPlacementRestore(const IniFile& ini, const CurrentWindow& current) {
  PlacementRestore plan;
  // The default is the current value, so a missing PixelsPerInch passes this check.
  if (ini.ReadInteger(kMainForm, "PixelsPerInch", current.pixelsPerInch) != current.pixelsPerInch) {
    return plan;  // saved at another resolution: the window opens as created
  }
  const int flags = ini.ReadInteger(kMainForm, "Flags", current.flags);
  const std::string normalPos = ini.ReadString(kMainForm, "NormalPos", "");
  // Without NormalPos the plan stays default-constructed, so nothing is restored.
  if (normalPos.empty()) return plan;

  plan.restore = true;
  plan.stopCentring = true;
  plan.flags = flags;

  // Fields separated by commas, a run of commas counting as one separator.
  std::array<int, 4> values{current.left, current.top, current.left + current.width,
                            current.top + current.height};
  // A field that does not parse keeps the current window's value but still counts: "10,,20,x,40"
  // gives left 10, top 20, the current right and bottom 40.
  size_t field = 0;
  size_t start = 0;
  // The loop stops after four fields, so any further fields are ignored.
  while (field < values.size() && start <= normalPos.size()) {
    size_t comma = normalPos.find(',', start);
    if (comma == std::string::npos) comma = normalPos.size();
    if (comma > start) {
      int value = 0;
      if (parseIniInteger(std::string_view(normalPos).substr(start, comma - start), value)) {
        values[field] = value;
      }
      ++field;
    }
    start = comma + 1;
  }
  PlacementRect rect{values[0], values[1], values[2], values[3]};
  // A window that cannot be resized keeps its current size; only the saved left and top are used.
  if (!current.resizable) {
    // Wraps like a 32-bit sum instead of overflowing: a hand-edited left or top near the
    // limit gives an empty rectangle, which is then not applied.
    const auto wrappingSum = [](int a, int b) {
      return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
    };
    rect.right = wrappingSum(rect.left, current.width);
    rect.bottom = wrappingSum(rect.top, current.height);
  }
  // Only the width is checked: "0,0,0,100" gives right equal to left, so the rectangle is not
  // applied.
  if (rect.right > rect.left) {
    plan.applyRect = true;
    plan.normalRect = rect;
  }
  // ShowCmd 2 or 6 gives minimized and 3 gives maximized; any other value, including a missing key
  // (read as 0), gives normal.
  switch (ini.ReadInteger(kMainForm, "ShowCmd", 0)) {
    case 2:
    case 6:
      plan.showState = ShowState::kMinimized;
      break;
    case 3:
      plan.showState = ShowState::kMaximized;
      break;
    default:
      plan.showState = ShowState::kNormal;
      break;
  }
  return plan;
}

}  // namespace duetto::workbook
