// A random userSettings.ini through the settings calls the main window makes. Checks: loading
// raises nothing but the cipher's two errors, restoring the placement raises nothing and
// gives a consistent plan; saved details, the Confirm Save option and a saved placement read
// back as saved, and each write leaves the other values as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/user_settings.h"
#include "cipher/blowfish.h"
#include "codec/cp1252.h"
#include "fuzz/workbook/fuzz_support.h"

using namespace duetto::workbook;
using duetto::workbook::fuzzing::require;

namespace {

bool samePlan(const PlacementRestore& a, const PlacementRestore& b) {
  return a.restore == b.restore && a.stopCentring == b.stopCentring && a.applyRect == b.applyRect &&
         a.normalRect == b.normalRect && a.flags == b.flags && a.showState == b.showState;
}

PlacementRestore restoreChecked(const SettingsFile& settings, const CurrentWindow& window) {
  const PlacementRestore plan = settings.RestoreWindowPlacement(window);
  if (!plan.restore) {
    require(samePlan(plan, PlacementRestore{}));
  } else {
    require(plan.stopCentring);
    if (plan.applyRect) require(plan.normalRect.right > plan.normalRect.left);
  }
  return plan;
}

// Loads the settings; returns false when a detail did not decipher.
bool load(const SettingsFile& settings, UserSettings& loaded) {
  try {
    settings.LoadUserSettings(loaded);
    return true;
  } catch (const duetto::cipher::ECipherException&) {
  } catch (const duetto::cipher::Base64Error&) {
  }
  return false;
}

// What a saved detail must read back as: the text itself, malformed UTF-8 made well-formed.
std::string asStored(const std::string& utf8) {
  return duetto::codec::utf16ToUtf8(duetto::codec::utf8ToUtf16(utf8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CurrentWindow window;
  window.left = input.ConsumeIntegral<std::int16_t>();
  window.top = input.ConsumeIntegral<std::int16_t>();
  window.width = input.ConsumeIntegralInRange(0, 4000);
  window.height = input.ConsumeIntegralInRange(0, 4000);
  window.pixelsPerInch = input.PickValueInArray({96, 120, 144, 192});
  window.resizable = !input.ConsumeBool();
  WindowPlacement placement;
  placement.flags = input.ConsumeIntegral<int>();
  placement.showState =
      input.PickValueInArray({ShowState::kNormal, ShowState::kMinimized, ShowState::kMaximized});
  placement.normalRect = {input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(),
                          input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>()};
  placement.pixelsPerInch = window.pixelsPerInch;
  const bool confirmSave = input.ConsumeBool();
  const std::string fileText = input.ConsumeRandomLengthString(8192);
  UserDetailsValues details;
  for (std::string* detail :
       {&details.userName, &details.jobTitle, &details.companyName, &details.lineManager}) {
    *detail = input.ConsumeRandomLengthString(64);
  }

  const fuzzing::ScratchFolder folder;
  const SettingsFile settings(folder.path());
  fuzzing::writeBytes(settings.path(), fileText);
  const std::string storedConfirmSave = duetto::codec::decodeCp1252ToUtf8(
      IniFile::FromText(fileText).ReadString("Settings", "confirmSave", "yes"));

  UserSettings loaded;
  load(settings, loaded);
  require(loaded.confirmSave == storedConfirmSave);
  const PlacementRestore planBefore = restoreChecked(settings, window);

  // Details saved over whatever the file held read back exactly; nothing else moves.
  settings.SaveUserDetails(details);
  UserSettings reloaded;
  require(load(settings, reloaded));
  const UserDetailsValues expected{asStored(details.userName), asStored(details.jobTitle),
                                   asStored(details.companyName), asStored(details.lineManager)};
  require(reloaded.details == expected);
  require(reloaded.confirmSave == storedConfirmSave);
  require(samePlan(restoreChecked(settings, window), planBefore));

  settings.WriteConfirmSave(confirmSave);
  require(load(settings, reloaded));
  require(reloaded.confirmSave == (confirmSave ? "yes" : "no"));
  require(reloaded.details == expected);
  require(samePlan(restoreChecked(settings, window), planBefore));

  // A saved placement is what the next start restores.
  settings.SaveWindowPlacement(placement);
  const PlacementRestore plan = restoreChecked(settings, window);
  require(plan.restore && plan.flags == placement.flags && plan.showState == placement.showState);
  const PlacementRect& r = placement.normalRect;
  if (window.resizable) {
    require(plan.applyRect == (r.right > r.left));
    if (plan.applyRect) require(plan.normalRect == r);
  }
  require(load(settings, reloaded));
  require(reloaded.details == expected);
  require(reloaded.confirmSave == (confirmSave ? "yes" : "no"));
  return 0;
}
