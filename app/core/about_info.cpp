// About box texts: legal notice, version and the build line.
#include "app/core/about_info.h"

#include <sys/stat.h>

#include "codec/cp1252.h"
#include "config/build_config.h"

namespace duetto::workbook {

std::string composeLegalNotice(std::string_view makerName, int firstYear, int currentYear) {
  std::string years = std::to_string(firstYear);
  // A range appears only when the current year is later: first year 2019 and current year 2024
  // give "2019-2024", while a current year of 2019 or earlier gives "2019" alone.
  if (currentYear > firstYear) years += "-" + std::to_string(currentYear);
  return "Copyright \u00A9 " + years + " " + std::string(makerName) + ". All rights reserved.";
}

std::string legalNotice(int currentYear) {
  return composeLegalNotice(config::kMakerName, config::kMakerFirstYear, currentYear);
}

AboutTexts aboutTexts(std::string_view programVersion, std::string_view webAddress,
                      const engine::IClock& clock) {
  AboutTexts texts;
  texts.appName = std::string(kAppName);
  texts.version = "Version " + std::string(programVersion);
  texts.webAddress = std::string(webAddress);
  // Only the year of the clock's current moment is read, so a fixed clock fixes the notice.
  texts.legalNotice = legalNotice(clock.Now().Year);
  return texts;
}

std::string buildLine(const std::optional<engine::TLocalDateTime>& modified,
                      const engine::TFormatSettings& formats) {
  std::string line = "Build: ";
  // An unknown moment returns the bare prefix, with no trailing space.
  if (!modified) return line;
  std::u16string when = engine::FormatDateTime(formats.ShortDateFormat, *modified, formats);
  // The time is dropped only when hour, minute and second are all zero; 00:00:01 still shows its
  // time.
  const bool midnight = modified->Hour == 0 && modified->Minute == 0 && modified->Second == 0;
  if (!midnight) {
    when += u' ';
    when += engine::FormatDateTime(formats.LongTimeFormat, *modified, formats);
  }
  return line + codec::utf16ToUtf8(when);
}

std::optional<engine::TLocalDateTime> fileModificationTime(const std::filesystem::path& file) {
  struct stat status {};
  // Any stat failure gives no value instead of an error, and st_mtime carries whole seconds only.
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  return engine::LocalDateTimeOf(status.st_mtime);
}

}  // namespace duetto::workbook
