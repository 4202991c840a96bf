// The history of past meetings: one folder per meeting in history/ inside the data folder,
// named by the meeting's date (2026-03-05, then 2026-03-05-2 for a second meeting that day).
// Each holds questions.txt and the answer<n>_this.txt files exactly as they were, and
// meeting.ini with the date and the four user details enciphered as in userSettings.ini. The
// files are the only record; nothing else is kept about a meeting.
//
// A meeting is written into a hidden folder beside its final place, synced, and renamed into
// place, so a folder with a meeting's name is always complete. Folders whose names start with
// '.' (the one being written, .deleted) are not meetings.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/answer_store.h"
#include "app/core/user_settings.h"

namespace duetto::workbook {

// The history could not be written; the message says so in full and that nothing was
// archived.
class HistoryWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date as the history names it.
struct HistoryDate {
  int year = 0;
  int month = 0;
  int day = 0;
  std::string text() const;  // "YYYY-MM-DD"
  friend bool operator==(const HistoryDate&, const HistoryDate&) = default;
};

// Parses "YYYY-MM-DD" (a real calendar date); false otherwise.
bool parseHistoryDate(std::string_view text, HistoryDate& date);

// One folder of history/ as the list shows it.
struct HistoryEntry {
  std::string folderName;  // "2026-03-05" or "2026-03-05-2"; the entry's identity
  HistoryDate date;        // from meeting.ini
  int sequence = 1;        // 1, 2, 3 ... for the meetings of one day
  bool readable = false;   // false: damaged or foreign; listed, skipped, never deleted
  std::string firstWords;  // the beginning of the first answer, one line, UTF-8
  std::string problem;     // why it is unreadable
};

// A past meeting read back: the question texts and, for each, its answer (UTF-8, "\n").
struct PastMeeting {
  std::string folderName;
  HistoryDate date;
  UserDetailsValues details;  // deciphered; a detail that does not decipher stays empty
  std::vector<std::string> questions;
  std::vector<std::string> answers;  // answers[i] belongs to questions[i]; missing file: ""
};

class HistoryStore {
 public:
  explicit HistoryStore(std::filesystem::path dataFolder);

  std::filesystem::path folder() const;  // <data>/history
  std::filesystem::path entryPath(std::string_view folderName) const;

  // File/New: copies the meeting of `store` (questions.txt and answer<n>_this.txt for
  // n = 1..questionCount, those that exist) with the stored details of userSettings.ini into
  // a new folder for `date`; returns its name. Everything is on disk (files and folders
  // synced) when it returns. Throws HistoryWriteError and then leaves no trace.
  std::string RecordMeeting(const AnswerStore& store, const SettingsFile& settings,
                            const HistoryDate& date) const;

  // The first start with a history: if history/ does not exist yet, makes it and, when any
  // answer<n>_last.txt exists, records them as one meeting (as its answers), dated by the
  // newest of those files' modification times. Returns the new folder's name, or "" when
  // there was nothing to record or the history already existed. Throws HistoryWriteError
  // and then leaves history/ absent so that the next start tries again.
  std::string AdoptLastMeeting(const AnswerStore& store, const SettingsFile& settings) const;

  // Every folder of history/ except the hidden ones, newest first; unreadable ones after
  // the readable ones, by name. A missing history/ gives an empty list.
  std::vector<HistoryEntry> List() const;

  // Reads a meeting. Throws FileReadError when it is damaged or missing.
  PastMeeting Load(std::string_view folderName) const;

  // Finds the folder of a meeting by its date ("2026-03-05", the first of that day) or its
  // folder name ("2026-03-05-2"); empty when there is none.
  std::string Find(std::string_view dateOrFolder) const;

  // Moves a meeting's folder into history/.deleted/ (the place of deleted meetings where the
  // desktop has no trash). Throws EFileCreateError when it cannot be moved.
  std::filesystem::path MoveToDeleted(std::string_view folderName) const;

 private:
  std::string WriteEntry(const std::filesystem::path& sourceFolder,
                         const std::vector<std::pair<std::string, std::string>>& answerFiles,
                         const SettingsFile& settings, const HistoryDate& date) const;

  std::filesystem::path dir_;
};

// Text of the error shown when File/New cannot keep the meeting in the history.
std::string historyWriteErrorText(const std::filesystem::path& where, const std::string& reason);

}  // namespace duetto::workbook
