// make_locale_table OUTPUT [NAMES_FILE]: writes the C++ source of the locale table
// (locale_table.h) from the desktop toolkit's own locale data. The table holds every locale the
// toolkit knows under its language, language_territory, language_script and
// language_script_territory names, the C locale, and the names listed in NAMES_FILE (one a
// line: system locale names the toolkit maps onto one of its locales). Each name's formats are
// those the toolkit gives for that very name, so the table answers exactly as the toolkit.
#include <QLocale>
#include <QString>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/locale/locale_name.h"
#include "app/locale/locale_table.h"
#include "app/ui/format_settings.h"

namespace {

using duetto::locale_formats::canonicalLocaleName;

std::vector<std::u16string> fieldsOf(const duetto::engine::TFormatSettings& s) {
  std::vector<std::u16string> fields{s.ShortDateFormat,
                                     s.LongDateFormat,
                                     s.ShortTimeFormat,
                                     s.LongTimeFormat,
                                     std::u16string(1, s.DateSeparator),
                                     std::u16string(1, s.TimeSeparator),
                                     s.TimeAMString,
                                     s.TimePMString};
  for (const auto* names : {s.ShortMonthNames, s.LongMonthNames})
    fields.insert(fields.end(), names, names + 12);
  for (const auto* names : {s.ShortDayNames, s.LongDayNames}) fields.insert(fields.end(), names, names + 7);
  return fields;
}

// A UTF-16 string literal's body: printable ASCII as it is, everything else as a universal
// character name (a code point beyond the BMP becomes its surrogate pair in a u"" literal).
std::string literalBody(const std::u16string& text) {
  std::string out;
  char buffer[16];
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

template <typename Number>
void writeNumbers(std::ostream& out, const std::vector<Number>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    out << numbers[i] << (i + 1 == numbers.size() ? "" : ",") << ((i + 1) % 16 == 0 ? "\n" : "");
  }
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_locale_table OUTPUT [NAMES_FILE]\n";
    return 2;
  }
  std::set<std::string> names{"C"};
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    const std::string language = QLocale::languageToCode(locale.language()).toStdString();
    const std::string script = QLocale::scriptToCode(locale.script()).toStdString();
    const std::string territory = QLocale::territoryToCode(locale.territory()).toStdString();
    for (const std::string& name : {language, language + "_" + territory, language + "_" + script,
                                    language + "_" + script + "_" + territory}) {
      names.insert(canonicalLocaleName(name));
    }
  }
  if (argc == 3) {
    std::ifstream list(argv[2]);
    if (!list) {
      std::cerr << "make_locale_table: cannot read " << argv[2] << "\n";
      return 1;
    }
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line[0] != '#') names.insert(canonicalLocaleName(line));
    }
  }

  std::map<std::u16string, std::uint16_t> textNumbers;
  std::vector<std::u16string> texts;
  std::map<std::vector<std::uint16_t>, std::uint16_t> recordNumbers;
  std::vector<std::uint16_t> records;
  std::vector<std::uint16_t> nameRecords;
  for (const std::string& name : names) {
    const QLocale locale(QString::fromStdString(name));
    std::vector<std::uint16_t> record;
    for (const std::u16string& field : fieldsOf(duetto::ui::formatSettingsOf(locale))) {
      const auto [it, added] = textNumbers.emplace(field, static_cast<std::uint16_t>(texts.size()));
      if (added) texts.push_back(field);
      record.push_back(it->second);
    }
    const auto [it, added] = recordNumbers.emplace(record, static_cast<std::uint16_t>(recordNumbers.size()));
    if (added) records.insert(records.end(), record.begin(), record.end());
    nameRecords.push_back(it->second);
  }
  if (texts.size() > 0xFFFF || recordNumbers.size() > 0xFFFF) {
    std::cerr << "make_locale_table: more texts or records than 16-bit numbers hold\n";
    return 1;
  }
  if (fieldsOf({}).size() != duetto::locale_formats::table::kFieldCount) {
    std::cerr << "make_locale_table: the field count does not match locale_table.h\n";
    return 1;
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Generated by make_locale_table from the toolkit's locale data (Qt " << qVersion()
      << "); do not edit.\n"
      << "// " << names.size() << " names, " << recordNumbers.size() << " distinct settings, " << texts.size()
      << " distinct texts.\n"
      << "#include \"app/locale/locale_table.h\"\n\n"
      << "namespace duetto::locale_formats::table {\nnamespace {\n\n"
      << "const char16_t kTexts[] =\n";
  std::vector<std::uint32_t> textStarts{0};
  for (const std::u16string& text : texts) {
    out << "    u\"" << literalBody(text) << "\"\n";
    textStarts.push_back(textStarts.back() + static_cast<std::uint32_t>(text.size()));
  }
  out << "    ;\nconst std::uint32_t kTextStarts[] = {\n";
  writeNumbers(out, textStarts);
  out << "};\nconst std::uint16_t kRecords[] = {\n";
  writeNumbers(out, records);
  out << "};\nconst char kNames[] =\n";
  std::vector<std::uint32_t> nameStarts{0};
  for (const std::string& name : names) {
    out << "    \"" << name << "\"\n";
    nameStarts.push_back(nameStarts.back() + static_cast<std::uint32_t>(name.size()));
  }
  out << "    ;\nconst std::uint32_t kNameStarts[] = {\n";
  writeNumbers(out, nameStarts);
  out << "};\nconst std::uint16_t kNameRecords[] = {\n";
  writeNumbers(out, nameRecords);
  out << "};\n\n}  // namespace\n\n"
      << "const TData kData{std::u16string_view(kTexts, sizeof kTexts / sizeof kTexts[0] - 1), kTextStarts,\n"
      << "                  kRecords, std::string_view(kNames, sizeof kNames - 1), kNameStarts, "
         "kNameRecords};\n\n"
      << "}  // namespace duetto::locale_formats::table\n";
  out.close();
  if (!out) {
    std::cerr << "make_locale_table: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
