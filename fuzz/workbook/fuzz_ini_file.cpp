// IniFile on arbitrary text. Checks: parsing keeps the text byte for byte; every section and
// key the text names can be read; a key written (to a section and name from the input, or to
// an entry already in the text) reads back, also after the text is parsed again, and every
// other key reads as before; integers written read back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/ini_file.h"

using duetto::workbook::IniFile;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// Names a caller may write: one line, no blanks around, and nothing that makes the written
// line mean something else (a ']' closing the header early, an '=' inside the key, a key
// that reads as a comment or a header).
bool writableSection(std::string_view s) { return !hasLineBreak(s) && s.find(']') == s.npos && trim(s) == s; }
bool writableKey(std::string_view k) {
  return !hasLineBreak(k) && k.find('=') == k.npos && trim(k) == k &&
         (k.empty() || (k.front() != ';' && k.front() != '#' && k.front() != '['));
}
bool writableValue(std::string_view v) { return !hasLineBreak(v) && trim(v) == v; }

// Whether `text` is one optional sign and decimal digits, blanks around, within int.
bool wholeInteger(std::string_view text, long long& value) {
  text = trim(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > 1LL << 32) return false;
  }
  if (negative) value = -value;
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

using Name = std::pair<std::string, std::string>;  // section, key

// Every section and key the text names, as a loose scan: headers "[...]" and lines with '='.
// Pairs that IniFile does not see as an entry simply read as the default on both sides.
std::vector<Name> namesIn(std::string_view text) {
  std::vector<Name> names;
  std::string section;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == text.npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.find(']');
      section = std::string(trim(line.substr(1, close == line.npos ? line.npos : close - 1)));
      names.emplace_back(section, std::string());
    } else if (const size_t equals = line.find('='); equals != line.npos) {
      names.emplace_back(section, std::string(trim(line.substr(0, equals))));
    }
    start = end + 1;
  }
  return names;
}

struct Reading {
  bool sectionExists;
  bool valueExists;
  std::string value;
  friend bool operator==(const Reading&, const Reading&) = default;
};

Reading read(const IniFile& ini, const Name& name) {
  return {ini.SectionExists(name.first), ini.ValueExists(name.first, name.second),
          ini.ReadString(name.first, name.second, "\x01missing")};
}

// Writes `value` under `name` and checks the write against every other name.
void writeAndCheck(IniFile& ini, const std::vector<Name>& names, const Name& name, const std::string& value) {
  std::vector<Reading> before;
  for (const Name& other : names) before.push_back(read(ini, other));

  ini.WriteString(name.first, name.second, value);
  const IniFile reparsed = IniFile::FromText(ini.Text());
  require(reparsed.Text() == ini.Text());
  for (const IniFile* view : {static_cast<const IniFile*>(&ini), &reparsed}) {
    require(view->SectionExists(name.first));
    require(view->ValueExists(name.first, name.second));
    require(view->ReadString(name.first, name.second, "\x01missing") == value);
    for (size_t i = 0; i < names.size(); ++i) {
      const Name& other = names[i];
      const auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t j = 0; j < a.size(); ++j) {
          const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
          if (lower(a[j]) != lower(b[j])) return false;
        }
        return true;
      };
      if (sameIgnoringCase(other.first, name.first) && sameIgnoringCase(other.second, name.second)) {
        continue;
      }
      Reading now = read(*view, other);
      // Writing may create the section the other name belongs to; nothing else may change.
      if (sameIgnoringCase(other.first, name.first)) now.sectionExists = before[i].sectionExists;
      require(now == before[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string value = input.ConsumeRandomLengthString(48);
  const long long number = input.ConsumeIntegral<long long>();
  const size_t pick = input.ConsumeIntegral<std::uint8_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();

  IniFile ini = IniFile::FromText(text);
  require(ini.Text() == text);

  std::vector<Name> names = namesIn(text);
  for (const Name& name : names) {
    read(ini, name);
    const std::string stored = ini.ReadString(name.first, name.second, "");
    int parsed = 0;
    const bool accepted = duetto::workbook::parseIniInteger(stored, parsed);
    long long expected = 0;
    require(accepted == wholeInteger(stored, expected));
    if (accepted) require(parsed == expected);
    require(ini.ReadInteger(name.first, name.second, 7) == (accepted ? parsed : 7));
  }
  if (!writableValue(value)) return 0;

  if (writableSection(section) && writableKey(key)) {
    names.emplace_back(section, key);
    writeAndCheck(ini, names, {section, key}, value);

    ini.WriteInteger(section, key, number);
    const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    require(ini.ReadInteger(section, key, 7) == (fits ? static_cast<int>(number) : 7));
  }

  // Overwrite an entry that is already there (what the program does with its own files).
  if (!names.empty()) {
    const Name& existing = names[pick % names.size()];
    if (writableSection(existing.first) && writableKey(existing.second)) {
      writeAndCheck(ini, names, existing, value);
    }
  }
  return 0;
}
