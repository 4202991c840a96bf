// The answer store: questions.txt and the two answer files per question in the program
// directory. Files hold CR LF line breaks and their text in the stored form of
// codec/stored_text.h (Windows-1252 when it can hold the whole file, else the UTF-8
// byte-order mark and UTF-8); in memory every text is UTF-8 with "\n" line breaks (the Qt layer converts with
// QString::fromUtf8 / toUtf8). Answers belong to question numbers, never to question texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/data_file.h"

namespace duetto::workbook {

// Caption bar texts of the last-time panel (both begin with one space).
inline constexpr std::string_view kLastTimeCaption = " Last time you wrote...";
inline constexpr std::string_view kNoPreviousEntryCaption = " There is no previous entry for this question";

// Text of the File/New confirmation (warning icon, Yes and No); "\r\n" is a line break.
inline constexpr std::string_view kArchiveWarning =
    "WARNING: This will erase your existing\r\nDuetto and archive the entries!\r\n\r\nAre you sure?";

// The stored answers of one question, as LoadAnswers shows them.
struct StoredAnswers {
  std::string thisText;     // this meeting's answer; empty when the file is missing
  std::string lastText;     // last meeting's answer; empty when the file is missing
  std::string lastCaption;  // kLastTimeCaption when lastText is non-empty, else kNoPreviousEntryCaption
};

// Outcome of the file passes of File/New.
struct ArchiveResult {
  // Question numbers, ascending, whose answers could not be archived: the old last-file
  // could not be deleted or this meeting's answer could not be renamed onto it. Their
  // this-file is kept as it was (never deleted unarchived). Empty when all went well.
  std::vector<int> notArchived;
};

class AnswerStore {
 public:
  // `programDirectory` is the folder holding the data files (the executable's folder).
  explicit AnswerStore(std::filesystem::path programDirectory);

  const std::filesystem::path& programDirectory() const { return dir_; }
  std::filesystem::path questionsPath() const;               // <dir>/questions.txt
  std::filesystem::path thisAnswerPath(int question) const;  // <dir>/answer<n>_this.txt
  std::filesystem::path lastAnswerPath(int question) const;  // <dir>/answer<n>_last.txt

  // The ten built-in questions, in order, exactly as written to a new questions.txt.
  static const std::vector<std::string>& defaultQuestions();

  // Writes the ten default questions, each followed by CR LF, if questions.txt does not
  // exist. An existing file, even an empty one, is left alone. Throws EFileCreateError.
  void CreateDefaultQuestions();

  // Replaces questionList() by questions.txt read afresh (CR LF, CR and LF each end a line;
  // a final line break adds no question; an empty middle line is a question). A missing or
  // unreadable file gives an empty list. Never throws for a file problem.
  void LoadQuestions();
  // The same for a caller that must not go on without the list (the command-line tool):
  // throws FileReadError, naming the file, when it is missing or cannot be read, and then
  // leaves questionList() as it was.
  void LoadQuestionsOrThrow();

  const std::vector<std::string>& questionList() const { return questions_; }
  // Number of entries of questionList() at its last load.
  int questionCount() const { return static_cast<int>(questions_.size()); }

  // Creates an empty answer<n>_this.txt for n = 1..questionCount() where it is missing.
  // Never creates a last-file. Throws EFileCreateError.
  void CreateMissingAnswerFiles();

  // Reads both answer files of `question` (1-based). Missing files read as empty answers.
  // Throws FileReadError if a file exists but cannot be read.
  StoredAnswers LoadAnswers(int question) const;

  // Replaces answer<question>_this.txt with `utf8Text` ("\n", "\r\n" and "\r" are all
  // written as CR LF; nothing added). Atomic; throws EFileCreateError and then leaves the
  // old file whole.
  void WriteAnswer(int question, std::string_view utf8Text) const;

  // The file passes of File/New over n = 1..questionCount(), each pass complete before
  // the next: delete the last-files, rename the this-files to last-files, then (instead of
  // deleting a this-file that could not be renamed) keep it and report it; finally
  // CreateMissingAnswerFiles(). Deleting and renaming report nothing else. The dialog
  // before it and showing question 1 after it are the window's part. Throws only what
  // CreateMissingAnswerFiles throws.
  ArchiveResult ArchiveMeeting();

  // For the question editor: puts the text of questions.txt into `utf8Text` (UTF-8, "\n"
  // line breaks, otherwise exactly as stored) and returns true; returns false and clears
  // `utf8Text` when the file does not exist. Throws FileReadError if it cannot be read.
  bool ReadQuestionsText(std::string& utf8Text) const;

  // For the question editor: replaces questions.txt with `utf8Text` exactly (line breaks as
  // CR LF, nothing added after the last line). Atomic; throws EFileCreateError. Does not
  // reload questionList(); call LoadQuestions().
  void WriteQuestionsText(std::string_view utf8Text) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> questions_;
};

// The text of an answer or question file's bytes as the editor holds it: UTF-8 with "\n" line
// breaks. The history and the agenda read their files through this, as the store does.
std::string answerFileText(std::string_view bytes);

// Message telling the user which questions could not be archived, e.g.
// "The answers to questions 2 and 5 could not be archived ...". Empty for an empty list.
std::string notArchivedMessage(const std::vector<int>& questions);

}  // namespace duetto::workbook
