// Helpers of the agenda tests: a temporary data folder holding a small meeting, a fixed
// moment, running external programs, and golden text files in tests/agenda/data.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/agenda_builder.h"
#include "app/core/answer_store.h"
#include "app/core/user_settings.h"
#include "engine/services.h"

namespace duetto::workbook::test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Thursday 5 March 2026, 14:30:00: the agenda's date reads "05/03/2026".
inline engine::TLocalDateTime FixedMoment() {
  engine::TLocalDateTime moment;
  moment.Year = 2026;
  moment.Month = 3;
  moment.Day = 5;
  moment.Hour = 14;
  moment.Minute = 30;
  moment.DayOfWeek = 4;
  return moment;
}

// A data folder of its own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "duetto-agenda-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The stored meeting: questions (one per line), this meeting's answers as file bytes by
// question number (a question without an entry has no answer file) and the user details.
struct Meeting {
  std::vector<std::string> questions;
  std::map<int, std::string> thisAnswers;
  std::map<int, std::string> lastAnswers;
  UserDetailsValues details;
};

// The small meeting of the golden files: a two-line answer, a three-line answer with an empty
// middle line, a question added without an answer file, last time's answers that must not
// appear, and a name outside ASCII.
inline Meeting SmallMeeting() {
  Meeting m;
  m.questions = {"1. What do I particularly want to discuss?", "4. What didn't get done?",
                 "11. Anything else?"};
  m.thisAnswers = {{1, "Budget for the training course\r\nHand-over of the Leeds account\r\n"},
                   {2, "Quarterly report\r\n\r\nSupplier review"}};
  m.lastAnswers = {{1, "An answer from last time\r\n"}};
  m.details = {"Zo\xC3\xAB Example", "Team Leader", "Harbour Freight Ltd", "Bob Manager"};
  return m;
}

// Writes the meeting's files into `dir`, as the program stores them.
inline void StoreMeeting(const fs::path& dir, const Meeting& meeting) {
  std::string questions;
  for (const std::string& q : meeting.questions) questions += q + "\r\n";
  WriteBytes(dir / "questions.txt", questions);
  for (const auto& [n, bytes] : meeting.thisAnswers) {
    WriteBytes(dir / ("answer" + std::to_string(n) + "_this.txt"), bytes);
  }
  for (const auto& [n, bytes] : meeting.lastAnswers) {
    WriteBytes(dir / ("answer" + std::to_string(n) + "_last.txt"), bytes);
  }
  SettingsFile settings(dir);
  settings.CreateDefaultSettings();
  settings.SaveUserDetails(meeting.details);
}

// Runs a shell command; returns its standard output and puts its exit status in `status`.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int raw = ::pclose(pipe);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

inline std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Compares with tests/agenda/data/<name>. DUETTO_UPDATE_GOLDEN=1 rewrites the golden file; on
// a mismatch the actual text is written beside it as <name>.actual.
inline void ExpectMatchesGolden(const std::string& name, const std::string& actual) {
  const fs::path golden = fs::path(DUETTO_AGENDA_TEST_DATA) / name;
  if (const char* update = std::getenv("DUETTO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    WriteBytes(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing golden file " << golden;
  const std::string expected = ReadBytes(golden);
  if (expected == actual) return;
  WriteBytes(fs::path(golden).concat(".actual"), actual);
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  ADD_FAILURE() << name << " differs from its golden file at byte " << at << " (expected size "
                << expected.size() << ", actual " << actual.size() << "); actual written to "
                << golden.string() << ".actual";
}

}  // namespace duetto::workbook::test
