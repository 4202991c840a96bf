// The date and time formats of every locale the desktop toolkit knows, as the engine's
// TFormatSettings, generated at build time from the toolkit itself (make_locale_table) so that
// duetto-agenda reads the same formats as the desktop program without loading the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/services.h"

namespace duetto::locale_formats {

// The generated data: every distinct text once in one UTF-16 blob, settings records as text
// numbers, and the sorted locale names (canonicalLocaleName form) with their record. Offsets,
// not pointers, so the table costs no relocations at start.
namespace table {
// Short/long date, short/long time, date and time separator, AM, PM, 12 short and 12 long
// month names, 7 short and 7 long day names (Sunday first).
inline constexpr std::size_t kFieldCount = 4 + 2 + 2 + 12 + 12 + 7 + 7;

struct TData {
  std::u16string_view texts;
  std::span<const std::uint32_t> textStarts;  // text i is texts[textStarts[i], textStarts[i + 1])
  std::span<const std::uint16_t> records;     // kFieldCount text numbers a record
  std::string_view names;                     // the names, one after the other, sorted
  std::span<const std::uint32_t> nameStarts;  // name i is names[nameStarts[i], nameStarts[i + 1])
  std::span<const std::uint16_t> nameRecords;
};
extern const TData kData;
}  // namespace table

// The formats of the locale `localeName` names (any spelling the toolkit reads, e.g.
// "de_DE.UTF-8"); nothing when the table does not hold it.
std::optional<engine::TFormatSettings> tableFormatSettings(std::string_view localeName);

// The names the table holds, in canonicalLocaleName form (for tests).
std::size_t tableNameCount();
std::string_view tableName(std::size_t index);

}  // namespace duetto::locale_formats
