// IniFile: reader and writer of the INI text of userSettings.ini.
//
// Written here rather than taken from a library because the file must stay byte-exact: a
// write replaces one value in place, or appends the key after the last entry of its section,
// or appends the section at the end, and every other byte of the file (comments, blank lines,
// spacing, each line's own line ending, a missing final line break) is kept. inih only
// reads; SimpleIni rewrites the whole file from its data model on save (its own spacing and
// line endings), so neither keeps the file as it was.
//
// Semantics: section and key names match regardless of ASCII case; on reading, spaces and
// tabs around names and values are ignored; lines starting with ';' or '#' and lines without
// '=' are not entries; of duplicate sections or keys the first one counts. New lines are
// written with CR LF. Values are bytes (the caller converts text).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace duetto::workbook {

// Parses a decimal integer as INI values hold it: optional sign, spaces and tabs around.
bool parseIniInteger(std::string_view text, int& value);

class IniFile {
 public:
  // Reads `file` if it exists; a missing file is an empty INI. Throws FileReadError if the
  // file exists but cannot be read.
  explicit IniFile(std::filesystem::path file);

  // An INI held in memory only (Save() needs a file name; use the other constructor).
  static IniFile FromText(std::string_view text);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // The value as a decimal integer (optional sign, surrounding spaces allowed); anything
  // else, or a missing key, gives `defaultValue`.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  // Changes the text in memory; Save() writes it.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, long long value);

  // The whole file text as it would be saved.
  std::string Text() const;

  // Replaces the file atomically with Text(). Throws EFileCreateError.
  void Save() const;

 private:
  struct Line {
    std::string content;  // without the line ending
    std::string ending;   // "\r\n", "\n", "\r" or "" (last line without a break)
  };
  IniFile() = default;
  void parse(std::string_view text);
  // Index range [begin, end) of the first section named `section`: begin is the header line.
  bool findSection(std::string_view section, size_t& begin, size_t& end) const;
  bool findKey(size_t begin, size_t end, std::string_view key, size_t& line) const;

  std::filesystem::path file_;
  std::vector<Line> lines_;
};

}  // namespace duetto::workbook
