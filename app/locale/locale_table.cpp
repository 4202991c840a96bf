// Looking a locale up in the generated table.
#include "app/locale/locale_table.h"

#include <algorithm>
#include <string>

#include "app/locale/locale_name.h"

namespace duetto::locale_formats {
namespace {

// textStarts holds one more entry than there are texts, so text n always has an end offset. The
// text is copied out of the blob into an owned string.
std::u16string text(std::size_t number) {
  const auto& d = table::kData;
  return std::u16string(
      d.texts.substr(d.textStarts[number], d.textStarts[number + 1] - d.textStarts[number]));
}

// Records lie back to back, kFieldCount text numbers each, so record 3 starts at element 3 * 52.
// The fields are read in the order the generator's fieldsOf writes them. Each separator keeps only
// the first UTF-16 unit of its text.
engine::TFormatSettings settingsOfRecord(std::size_t record) {
  const std::uint16_t* field = table::kData.records.data() + record * table::kFieldCount;
  engine::TFormatSettings s;
  s.ShortDateFormat = text(*field++);
  s.LongDateFormat = text(*field++);
  s.ShortTimeFormat = text(*field++);
  s.LongTimeFormat = text(*field++);
  s.DateSeparator = text(*field++).at(0);
  s.TimeSeparator = text(*field++).at(0);
  s.TimeAMString = text(*field++);
  s.TimePMString = text(*field++);
  for (auto& name : s.ShortMonthNames) name = text(*field++);
  for (auto& name : s.LongMonthNames) name = text(*field++);
  for (auto& name : s.ShortDayNames) name = text(*field++);
  for (auto& name : s.LongDayNames) name = text(*field++);
  return s;
}

}  // namespace

// Each name has exactly one entry in nameRecords, so that span's size is the name count.
std::size_t tableNameCount() { return table::kData.nameRecords.size(); }

std::string_view tableName(std::size_t index) {
  const auto& d = table::kData;
  return d.names.substr(d.nameStarts[index], d.nameStarts[index + 1] - d.nameStarts[index]);
}

// Binary search over the names, which are sorted in plain byte order. The key is the canonical
// name, so "de_DE.UTF-8" is looked up as "de_DE". A name with no language tag becomes "C", which
// the generator always includes.
std::optional<engine::TFormatSettings> tableFormatSettings(std::string_view localeName) {
  const std::string key = canonicalLocaleName(localeName);
  std::size_t low = 0;
  std::size_t high = tableNameCount();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::string_view name = tableName(middle);
    // Several names may share one record, so the record comes from nameRecords.
    if (name == key) return settingsOfRecord(table::kData.nameRecords[middle]);
    if (name < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

}  // namespace duetto::locale_formats
