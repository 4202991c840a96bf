// Locale names as the desktop toolkit reads them on Linux: which environment variable names
// the date and time locale, and how a name splits into language, script and territory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duetto::locale_formats {

// The date and time locale's name: LC_ALL, else LC_TIME, else LANG, else "C" (the first that
// is set and not empty). `getEnvironment` is getenv or a stand-in.
std::string timeLocaleName(const char* (*getEnvironment)(const char*));

// A name's tags: "de_DE.UTF-8" is de + DE, "sr_Latn_RS@latin" is sr + Latn + RS. Tags end at
// '_', '-', '.' or '@'; the first must be a language of two or three letters or digits, a
// four-letter tag after it is taken as a script, the next as the territory, and the rest of
// the name (codeset, modifier) is ignored. Nothing when the name has no valid language tag
// ("C", "POSIX", "C.UTF-8", ""): the toolkit reads all of them as the C locale.
struct TLocaleTags {
  std::string_view language;
  std::string_view script;
  std::string_view territory;
};
std::optional<TLocaleTags> splitLocaleName(std::string_view name);

// The tags joined by '_' ("de_DE", "sr_Latn_RS", "de"); "C" for a name without language.
std::string canonicalLocaleName(std::string_view name);

}  // namespace duetto::locale_formats
