// The texts of the About box, composed without the windows: the program's name and version,
// the build line from the executable's modification time, and the maker's legal notice.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services.h"

namespace duetto::workbook {

// The program's name as its version resource describes it.
inline constexpr std::string_view kAppName = "Duetto Meetings";
// Caption of the About box (with its leading space) and the line above the web address.
inline constexpr std::string_view kAboutCaption = " About this program";
inline constexpr std::string_view kVisitWebSiteText = "Visit the Velmora web site at:";

// "Copyright © <first>[-<current>] <maker>. All rights reserved." (UTF-8); the year range
// appears only when `currentYear` is later than `firstYear`.
std::string composeLegalNotice(std::string_view makerName, int firstYear, int currentYear);
// The same for the maker and first year of the build settings.
std::string legalNotice(int currentYear);

// The texts fixed when the About box is created.
struct AboutTexts {
  std::string appName;      // kAppName
  std::string version;      // "Version " + the program's version
  std::string webAddress;   // the maker's home page, shown in the web address label
  std::string legalNotice;  // legalNotice(current year)
};

AboutTexts aboutTexts(std::string_view programVersion, std::string_view webAddress,
                      const engine::IClock& clock);

// "Build: " + the moment in the short date format, then a space and the long time format;
// at exactly midnight (to the second) the time is left out. An unknown moment gives
// "Build: " alone.
std::string buildLine(const std::optional<engine::TLocalDateTime>& modified,
                      const engine::TFormatSettings& formats);

// The modification time of `file` in local time, to the whole second; none when the file
// cannot be examined.
std::optional<engine::TLocalDateTime> fileModificationTime(const std::filesystem::path& file);

}  // namespace duetto::workbook
