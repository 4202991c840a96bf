// The history folder: recording a meeting atomically, adopting the last meeting once, listing,
// reading and setting aside past meetings.

#include "app/core/history_store.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <system_error>

#include "app/core/errors.h"
#include "app/core/ini_file.h"
#include "cipher/blowfish.h"
#include "codec/stored_text.h"
#include "config/build_config.h"
#include "fileio/atomic_file.h"

namespace duetto::workbook {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMeetingIni = "meeting.ini";
constexpr std::string_view kQuestionsFile = "questions.txt";
constexpr std::string_view kDeletedFolder = ".deleted";
constexpr std::array<std::string_view, 4> kDetailKeys{"userName", "jobTitle", "companyName", "lineManager"};
constexpr std::size_t kFirstWordsLength = 60;  // characters of the first answer in the list
// Same-day names run from the bare date up to sequence 999; MoveToDeleted uses the same bound for
// its "~n" names.
constexpr int kMostMeetingsADay = 999;         // names tried for one day before giving up

// Reading a meeting's files failed while writing the history: the reader's message.
struct HistoryFailure {
  std::string reason;
};

// Why writing the history failed, for the message: the file's name and the system's cause.
std::string reasonOf(const EFileCreateError& error) {
  // For example "questions.txt: " followed by the system's text, so the message names the file
  // without its folder.
  return error.path().filename().string() + ": " + error.cause();
}

// Writes a file of a meeting being recorded; the folder is new, so the name is free. Like
// every file of the data folder it is the user's alone (0600), whatever its source's
// permissions were: a copy is never more readable than the answers it copies.
void writeNewFile(const fs::path& file, std::string_view bytes) {
  if (!fileio::writeNew(file, bytes, fileio::FileAccess::kPrivate)) throw EFileCreateError(file, fileio::causeText(EEXIST));
}

// A folder of the history: the user's alone (0700), whatever the umask lets through.
void makeFolder(const fs::path& folder) {
  // An existing folder is accepted; the is_directory check then refuses an existing name that is
  // not a folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EFileCreateError(folder, fileio::causeText(errno));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw EFileCreateError(folder, fileio::causeText(ENOTDIR));
}

std::string folderNameFor(const HistoryDate& date, int sequence) {
  // Sequence 1 has no suffix: sequence 3 of 2026-03-05 is "2026-03-05-3".
  return sequence == 1 ? date.text() : date.text() + "-" + std::to_string(sequence);
}

// "2026-03-05" or "2026-03-05-<n>" with n >= 2.
bool parseFolderName(std::string_view name, HistoryDate& date, int& sequence) {
  if (name.size() < 10 || !parseHistoryDate(name.substr(0, 10), date)) return false;
  sequence = 1;
  if (name.size() == 10) return true;
  // A leading '0' and sequence 1 are refused, so each sequence has exactly one spelling and
  // parsing undoes folderNameFor; a sign or a number out of int range fails in from_chars.
  if (name[10] != '-' || name.size() == 11 || name[11] == '0') return false;
  const char* first = name.data() + 11;
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, sequence);
  return error == std::errc() && end == last && sequence >= 2;
}

// A final '\n' adds no empty last line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives
// no lines.
std::vector<std::string> splitText(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string answerFileName(int n) { return "answer" + std::to_string(n) + "_this.txt"; }

// The beginning of an answer on one line: line breaks and tabs as spaces, cut at a word
// boundary after about kFirstWordsLength characters.
std::string firstWords(const std::string& answer) {
  std::string line;
  std::size_t characters = 0;
  bool space = false;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(answer[i]);
    if (c == '\n' || c == '\t' || c == ' ' || c == '\r') {
      if (characters >= kFirstWordsLength) return line + "\xE2\x80\xA6";  // …
      space = !line.empty();
      continue;
    }
    if (space) {
      line += ' ';
      ++characters;
      space = false;
    }
    line += static_cast<char>(c);
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return line;
}

// Checks a folder as a meeting: its name, meeting.ini with the same date, questions.txt.
// Returns the reason it is not one, or "".
std::string problemOf(const fs::path& folder, HistoryDate& date, int& sequence) {
  // Checks run cheapest first: the name, then that both files are regular files, then the date
  // inside meeting.ini, which must equal the name's date.
  const std::string name = folder.filename().string();
  if (!parseFolderName(name, date, sequence)) return "not a meeting folder";
  std::error_code ec;
  if (!fs::is_regular_file(folder / kQuestionsFile, ec)) return "questions.txt is missing";
  if (!fs::is_regular_file(folder / kMeetingIni, ec)) return "meeting.ini is missing";
  try {
    const IniFile ini(folder / kMeetingIni);
    HistoryDate stored;
    if (!parseHistoryDate(ini.ReadString("Meeting", "date", ""), stored) || !(stored == date)) {
      return "meeting.ini does not hold the folder's date";
    }
  } catch (const std::exception&) {
    return "meeting.ini cannot be read";
  }
  return "";
}

}  // namespace

std::string HistoryDate::text() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

// Digits are checked before from_chars, so it only ever sees digits. February allows 29 in the
// table and the leap rule then narrows it: 2000-02-29 passes, 1900-02-29 fails, and year 0000 is
// refused.
bool parseHistoryDate(std::string_view text, HistoryDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto number = [&](std::size_t at, std::size_t length, int& value) {
    for (std::size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
    }
    value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return true;
  };
  HistoryDate d;
  if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1]) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.month == 2 && d.day == 29 && !leap) return false;
  date = d;
  return true;
}

HistoryStore::HistoryStore(fs::path dataFolder) : dir_(std::move(dataFolder)) {}

fs::path HistoryStore::folder() const { return dir_ / "history"; }

fs::path HistoryStore::entryPath(std::string_view folderName) const {
  return folder() / std::string(folderName);
}

// The meeting is built in a hidden ".new-<pid>-<counter>" folder, which List skips because of its
// leading dot, and appears under its date name in one rename. The pid separates running copies and
// the atomic counter separates calls in one process.
std::string HistoryStore::WriteEntry(const fs::path& sourceFolder,
                                     const std::vector<std::pair<std::string, std::string>>& answerFiles,
                                     const SettingsFile& settings, const HistoryDate& date) const {
  static std::atomic<unsigned> counter{0};
  const fs::path history = folder();
  makeFolder(history);
  fileio::syncFolder(dir_);
  const fs::path incoming =
      history / (".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::error_code ec;
  // A folder of that name left by an earlier run is cleared before it is made again.
  fs::remove_all(incoming, ec);
  makeFolder(incoming);
  try {
    // Everything is read before anything counts as written: an unreadable answer stops
    // the record, and with it File/New.
    std::string ini = "[Meeting]\r\ndate=" + date.text() + "\r\n[User]\r\n";
    {
      const IniFile stored(settings.path());
      for (std::string_view key : kDetailKeys) {
        // The details are copied as the settings store them, so they stay as stored; Load decrypts
        // them when the meeting is read.
        ini += std::string(key) + "=" + stored.ReadString("User", key, "") + "\r\n";
      }
    }
    const fs::path questions = sourceFolder / kQuestionsFile;
    // Without questions.txt an empty one is written, since problemOf requires the file to exist.
    if (fs::is_regular_file(questions, ec))
      writeNewFile(incoming / kQuestionsFile, readWholeFile(questions));
    else
      writeNewFile(incoming / kQuestionsFile, "");
    for (const auto& [target, source] : answerFiles) {
      writeNewFile(incoming / target, readWholeFile(sourceFolder / source));
    }
    writeNewFile(incoming / kMeetingIni, ini);
    // The new folder's entries are synced before the rename makes the meeting visible.
    fileio::syncFolder(incoming);

    // renameNoReplace takes the first free name: with "2026-03-05" and "2026-03-05-2" present, the
    // meeting becomes "2026-03-05-3".
    for (int sequence = 1; sequence <= kMostMeetingsADay; ++sequence) {
      const std::string name = folderNameFor(date, sequence);
      if (fileio::renameNoReplace(incoming, history / name)) {
        fileio::syncFolder(history);
        return name;
      }
    }
    throw EFileCreateError(history / folderNameFor(date, kMostMeetingsADay), fileio::causeText(EEXIST));
  } catch (const FileReadError& error) {
    fs::remove_all(incoming, ec);
    throw HistoryFailure{error.what()};
  } catch (...) {
    fs::remove_all(incoming, ec);
    throw;
  }
}

std::string HistoryStore::RecordMeeting(const AnswerStore& store, const SettingsFile& settings,
                                        const HistoryDate& date) const {
  std::vector<std::pair<std::string, std::string>> files;
  // Only questions whose answer exists as a regular file are copied, under the same name.
  for (int n = 1; n <= store.questionCount(); ++n) {
    std::error_code ec;
    if (fs::is_regular_file(store.thisAnswerPath(n), ec))
      files.emplace_back(answerFileName(n), answerFileName(n));
  }
  try {
    return WriteEntry(store.programDirectory(), files, settings, date);
  } catch (const HistoryFailure& failure) {
    throw HistoryWriteError(historyWriteErrorText(folder(), failure.reason));
  } catch (const EFileCreateError& error) {
    throw HistoryWriteError(historyWriteErrorText(folder(), reasonOf(error)));
  }
}

std::string HistoryStore::AdoptLastMeeting(const AnswerStore& store, const SettingsFile& settings) const {
  std::error_code ec;
  // Adoption runs only while no history folder exists; symlink_status makes even a dangling link
  // at that name count as present.
  if (fs::exists(fs::symlink_status(folder(), ec))) return "";
  std::vector<std::pair<std::string, std::string>> files;
  std::time_t newest = 0;
  for (int n = 1; n <= store.questionCount(); ++n) {
    struct stat info {};
    const fs::path last = store.lastAnswerPath(n);
    if (::stat(last.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.emplace_back(answerFileName(n), last.filename().string());
    // The meeting's date is the local day of the newest last-answer file's modification time.
    newest = std::max(newest, info.st_mtime);
  }
  const auto adoptionFailed = [&](const std::string& reason) {
    fs::remove_all(folder(), ec);  // it was made just now: try again next start
    return HistoryWriteError("Last time's answers could not be kept in the history folder \"" +
                             folder().string() + "\" (" + reason +
                             ").\r\n\r\nThey are still in place as last time's answers; the program tries "
                             "again at its next start.");
  };
  try {
    // With no last answers, an empty history folder is still made, so adoption is not tried again
    // at the next start.
    if (files.empty()) {
      makeFolder(folder());
      fileio::syncFolder(dir_);
      return "";
    }
    std::tm local{};
    ::localtime_r(&newest, &local);
    const HistoryDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    return WriteEntry(store.programDirectory(), files, settings, date);
  } catch (const HistoryFailure& failure) {
    throw adoptionFailed(failure.reason);
  } catch (const EFileCreateError& error) {
    throw adoptionFailed(reasonOf(error));
  }
}

std::vector<HistoryEntry> HistoryStore::List() const {
  std::vector<HistoryEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder(), ec);
  // A missing or unreadable history folder lists as empty.
  if (ec) return entries;
  for (const fs::directory_entry& item : it) {
    const std::string name = item.path().filename().string();
    // Names starting with '.' (.deleted and the .new- folders) are skipped, as is anything that is
    // not a folder.
    if (name.empty() || name[0] == '.' || !item.is_directory(ec)) continue;
    HistoryEntry entry;
    entry.folderName = name;
    entry.problem = problemOf(item.path(), entry.date, entry.sequence);
    entry.readable = entry.problem.empty();
    if (entry.readable) {
      // The first answer that says something.
      for (int n = 1;; ++n) {
        const fs::path answer = item.path() / answerFileName(n);
        if (!fs::is_regular_file(answer, ec)) break;
        try {
          entry.firstWords = firstWords(answerFileText(readWholeFile(answer)));
        } catch (const FileReadError&) {
          break;
        }
        if (!entry.firstWords.empty()) break;
      }
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
    // Readable meetings come first, newest date first and then the higher sequence; the
    // zero-padded date text orders like the date. Unreadable ones follow, by name.
    if (a.readable != b.readable) return a.readable;
    if (!a.readable) return a.folderName < b.folderName;
    const std::string da = a.date.text(), db = b.date.text();
    if (da != db) return da > db;
    return a.sequence > b.sequence;
  });
  return entries;
}

PastMeeting HistoryStore::Load(std::string_view folderName) const {
  const fs::path path = entryPath(folderName);
  PastMeeting meeting;
  meeting.folderName = std::string(folderName);
  int sequence = 1;
  if (const std::string problem = problemOf(path, meeting.date, sequence); !problem.empty()) {
    throw FileReadError("Cannot read the meeting \"" + path.string() + "\". " + problem);
  }
  // The question count decides how many answers are read; a missing answer becomes an empty string
  // and answer files beyond the questions are ignored.
  meeting.questions = splitText(answerFileText(readWholeFile(path / kQuestionsFile)));
  for (std::size_t i = 0; i < meeting.questions.size(); ++i) {
    const fs::path answer = path / answerFileName(static_cast<int>(i + 1));
    std::error_code ec;
    meeting.answers.push_back(fs::exists(answer, ec) ? answerFileText(readWholeFile(answer)) : std::string());
  }
  const IniFile ini(path / kMeetingIni);
  cipher::TLbBlowfish cipher;
  cipher.GenerateKey(config::kSettingsPassphrase);
  std::string* targets[] = {&meeting.details.userName, &meeting.details.jobTitle,
                            &meeting.details.companyName, &meeting.details.lineManager};
  for (std::size_t i = 0; i < kDetailKeys.size(); ++i) {
    // A detail that cannot be decrypted or decoded is left empty rather than failing the whole
    // meeting.
    try {
      *targets[i] = codec::decodeStoredText(cipher.DecryptString(ini.ReadString("User", kDetailKeys[i], "")));
    } catch (const std::exception&) {
      targets[i]->clear();
    }
  }
  return meeting;
}

std::string HistoryStore::Find(std::string_view dateOrFolder) const {
  std::string firstOfDay;
  for (const HistoryEntry& entry : List()) {
    if (!entry.readable) continue;
    // An exact folder name wins; a bare date gives that day's lowest sequence, and no match gives
    // an empty string.
    if (entry.folderName == dateOrFolder) return entry.folderName;
    // The list is newest first: the last one of the date seen is the day's first meeting.
    if (entry.date.text() == dateOrFolder) firstOfDay = entry.folderName;
  }
  return firstOfDay;
}

fs::path HistoryStore::MoveToDeleted(std::string_view folderName) const {
  const fs::path source = entryPath(folderName);
  const fs::path deleted = folder() / kDeletedFolder;
  try {
    makeFolder(deleted);
    for (int n = 1; n <= kMostMeetingsADay; ++n) {
      const fs::path target =
          deleted / (n == 1 ? std::string(folderName) : std::string(folderName) + "~" + std::to_string(n));
      if (fileio::renameNoReplace(source, target)) {
        fileio::syncFolder(deleted);
        fileio::syncFolder(folder());
        return target;
      }
    }
    throw EFileCreateError(source, fileio::causeText(EEXIST));
  } catch (const EFileCreateError& error) {
    const std::string reason = reasonOf(error);
    // Any failure, including all names being taken, is reported as a move from the meeting to
    // .deleted.
    throw EFileCreateError(
        "Cannot move \"" + source.string() + "\" to \"" + deleted.string() + "\". " + reason, source, reason);
  }
}

std::string historyWriteErrorText(const fs::path& where, const std::string& reason) {
  // Used by RecordMeeting for every failure, whether reading the meeting or writing the history.
  return "The meeting could not be kept in the history folder \"" + where.string() + "\" (" + reason +
         ").\r\n\r\nNothing was archived: this meeting's answers are still in place.";
}

}  // namespace duetto::workbook
