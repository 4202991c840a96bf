// IniFile: a line-preserving INI reader and writer.

#include "app/core/ini_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "app/core/data_file.h"
#include "app/core/errors.h"

namespace duetto::workbook {
namespace {

// Strips only spaces and tabs; CR and LF never reach here because parse() splits them off into
// each line's ending.
std::string_view trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Folds ASCII A-Z only, so bytes outside that range, including UTF-8 letters, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The section name of a header line "[name]", if the line is one.
bool sectionName(std::string_view line, std::string_view& name) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  // Anything after the first ']' is ignored, and close is at least 1 because the line starts with
  // '['. For example "[ Main ] x" gives "Main", and "[]" gives an empty name.
  name = trim(line.substr(1, close - 1));
  return true;
}

// The key and value of an entry line "key=value", if the line is one.
bool entry(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view trimmed = trim(line);
  // Comments and headers are rejected before '=' is looked for, so a header such as "[a=b]" is
  // never read as an entry.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[') {
    return false;
  }
  // The split is at the first '=', so "a = b=c" gives key "a" and value "b=c".
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = trim(line.substr(0, equals));
  value = trim(line.substr(equals + 1));
  return true;
}

constexpr const char* kNewLine = "\r\n";

}  // namespace

// For example " -12 " gives -12 and "+5" gives 5, while "12abc", "+" and values outside int's
// range fail. On failure `value` is left untouched.
bool parseIniInteger(std::string_view text, int& value) {
  std::string_view digits = trim(text);
  // One sign at most: from_chars itself takes a '-', so after a '+' none may follow ("+-5").
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return false;
  }
  if (digits.empty()) return false;
  int parsed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  value = parsed;
  return true;
}

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {
  // Only a file that is not there reads as empty; one that cannot be looked at (a folder
  // without read permission) is an error that names it.
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw FileReadError("Cannot open file \"" + file_.string() + "\". " + std::strerror(errno));
  }
  parse(readWholeFile(file_));
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  ini.parse(text);
  return ini;
}

// Splits at CR LF, a lone CR or a lone LF and keeps each break, so "a\r\nb\rc\n" gives a(\r\n),
// b(\r), c(\n) and Text() rebuilds the bytes exactly. A final break adds no empty line, and empty
// text gives no lines.
void IniFile::parse(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      lines_.push_back({std::string(text.substr(start)), ""});
      break;
    }
    // CR LF counts as one break only when LF directly follows, so "\r\r\n" is a CR-ended empty
    // line followed by an empty line ended by CR LF.
    const size_t endLen = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
    lines_.push_back({std::string(text.substr(start, brk - start)), std::string(text.substr(brk, endLen))});
    start = brk + endLen;
  }
}

bool IniFile::findSection(std::string_view section, size_t& begin, size_t& end) const {
  std::string_view name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (sectionName(lines_[i].content, name) && equalsIgnoringCase(name, section)) {
      begin = i;
      end = i + 1;
      while (end < lines_.size() && !sectionName(lines_[end].content, name)) ++end;
      return true;
    }
  }
  return false;
}

bool IniFile::findKey(size_t begin, size_t end, std::string_view key, size_t& line) const {
  std::string_view k, v;
  // Starts after the header line, which is never an entry.
  for (size_t i = begin + 1; i < end; ++i) {
    if (entry(lines_[i].content, k, v) && equalsIgnoringCase(k, key)) {
      line = i;
      return true;
    }
  }
  return false;
}

bool IniFile::SectionExists(std::string_view section) const {
  size_t begin, end;
  return findSection(section, begin, end);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  size_t begin, end, line;
  return findSection(section, begin, end) && findKey(begin, end, key, line);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  size_t begin, end, line;
  if (!findSection(section, begin, end) || !findKey(begin, end, key, line)) {
    return std::string(defaultValue);
  }
  std::string_view k, value;
  // Cannot fail here, since findKey matched this line with entry().
  entry(lines_[line].content, k, value);
  return std::string(value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  int value = 0;
  // A missing key reads as "", which fails to parse and so gives defaultValue.
  return parseIniInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string newEntry = std::string(key) + "=" + std::string(value);
  size_t begin, end, line;
  if (findSection(section, begin, end)) {
    if (findKey(begin, end, key, line)) {
      std::string& content = lines_[line].content;
      // Keeps the stored key spelling and everything up to '=', then replaces the rest: "Name =
      // old" becomes "Name =new".
      content = content.substr(0, content.find('=') + 1) + std::string(value);
      return;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    size_t after = end;
    while (after > begin + 1 && trim(lines_[after - 1].content).empty()) --after;
    // A last line without a break gets CR LF, so the new entry does not join it.
    if (lines_[after - 1].ending.empty()) lines_[after - 1].ending = kNewLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after), Line{newEntry, kNewLine});
    return;
  }
  // Same reason for a file whose last line has no break before the section is appended.
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = kNewLine;
  lines_.push_back({"[" + std::string(section) + "]", kNewLine});
  lines_.push_back({newEntry, kNewLine});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  char buffer[32];
  // A long long needs at most 20 characters, so 32 bytes is enough for to_chars.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  WriteString(section, key, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.content + line.ending;
  return text;
}

void IniFile::Save() const { writeFileAtomically(file_, Text()); }

}  // namespace duetto::workbook
