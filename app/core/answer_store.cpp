// The answer store: question list and answer files in the program directory.

#include "app/core/answer_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/core/errors.h"
#include "codec/stored_text.h"
#include "fileio/atomic_file.h"

namespace duetto::workbook {
namespace fs = std::filesystem;

namespace {

// Splits text into lines: CR LF, CR and LF each end a line; a break after the last
// line adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Turns every CR LF and every lone CR of `text` into "\n", in place, moving whole lines.
void normaliseLineBreaks(std::string& text) {
  char* const begin = text.data();
  const char* const end = begin + text.size();
  char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (cr == nullptr) return;
  char* out = cr;
  const char* in = cr;
  while (in != end) {  // *in is a CR
    *out++ = '\n';
    if (++in != end && *in == '\n') ++in;
    const void* next = std::memchr(in, '\r', static_cast<size_t>(end - in));
    const char* lineEnd = next ? static_cast<const char*>(next) : end;
    std::memmove(out, in, static_cast<size_t>(lineEnd - in));
    out += lineEnd - in;
    in = lineEnd;
  }
  text.resize(static_cast<size_t>(out - begin));
}

// File bytes to editor text: UTF-8 with every CR LF, CR or LF turned into "\n". Decoding
// first gives the same: it keeps CR and LF as they are and no encoded character holds them.
std::string fileToText(std::string_view bytes) {
  std::string text = codec::decodeStoredText(bytes);
  normaliseLineBreaks(text);
  return text;
}

// Editor text to file bytes: every line break written as CR LF, nothing added.
std::string textToFile(std::string_view utf8) {
  std::string withCrLf;
  withCrLf.reserve(utf8.size() + utf8.size() / 16);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' || utf8[i] == '\n') {
      withCrLf += "\r\n";
      if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      withCrLf += utf8[i];
    }
  }
  return codec::encodeStoredText(withCrLf);
}

// A data file in the sense of the store: something that exists and is not a folder.
bool fileExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return fs::exists(status) && !fs::is_directory(status);
}

// Deletes a file; never a folder. Returns whether it is gone.
bool deleteFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Creates an empty file unless the name is taken.
void createEmptyFile(const fs::path& path) {
  try {
    fileio::writeNew(path, "", fileio::FileAccess::kPrivate);
  } catch (const EFileCreateError& error) {
    throw fileio::cannotCreateError(path, error.cause());
  }
}

std::string readAnswer(const fs::path& path) {
  return fileExists(path) ? fileToText(readWholeFile(path)) : std::string();
}

}  // namespace

AnswerStore::AnswerStore(fs::path programDirectory) : dir_(std::move(programDirectory)) {}

fs::path AnswerStore::questionsPath() const { return dir_ / "questions.txt"; }

fs::path AnswerStore::thisAnswerPath(int question) const {
  return dir_ / ("answer" + std::to_string(question) + "_this.txt");
}

fs::path AnswerStore::lastAnswerPath(int question) const {
  return dir_ / ("answer" + std::to_string(question) + "_last.txt");
}

const std::vector<std::string>& AnswerStore::defaultQuestions() {
  static const std::vector<std::string> questions{
      "1. What do I particularly want to discuss?",
      "2. What are the current objectives of my job?",
      "3. What have I accomplished in pursuit of my job's objectives?",
      "4. What didn't get done?",
      "5. What new opportunities have I identified for the business in the last month?",
      "6. How have I performed in my job (Key Performance Indicators)?",
      "7. What are the most important current issues relating to my KPIs?",
      "8. What are my most important objectives for next month and why?",
      "9. What is the most important decision I have to make in the next 30-60 days?",
      "10. As my manager, what are you doing to assist or hinder my progress?",
  };
  return questions;
}

void AnswerStore::CreateDefaultQuestions() {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(questionsPath(), ec))) return;
  std::string bytes;
  for (const std::string& question : defaultQuestions()) bytes += question + "\r\n";
  writeFileAtomically(questionsPath(), bytes);
}

void AnswerStore::LoadQuestions() {
  try {
    LoadQuestionsOrThrow();
  } catch (const FileReadError&) {
    questions_.clear();  // a missing or unreadable list is an empty one, without a word
  }
}

void AnswerStore::LoadQuestionsOrThrow() {
  std::vector<std::string> fresh;
  const std::string text = codec::decodeStoredText(readWholeFile(questionsPath()));
  for (std::string_view line : splitLines(text)) fresh.emplace_back(line);
  questions_ = std::move(fresh);
}

void AnswerStore::CreateMissingAnswerFiles() {
  for (int n = 1; n <= questionCount(); ++n) {
    std::error_code ec;
    if (!fs::exists(thisAnswerPath(n), ec)) createEmptyFile(thisAnswerPath(n));
  }
}

StoredAnswers AnswerStore::LoadAnswers(int question) const {
  StoredAnswers answers;
  answers.thisText = readAnswer(thisAnswerPath(question));
  answers.lastText = readAnswer(lastAnswerPath(question));
  answers.lastCaption =
      answers.lastText.empty() ? std::string(kNoPreviousEntryCaption) : std::string(kLastTimeCaption);
  return answers;
}

void AnswerStore::WriteAnswer(int question, std::string_view utf8Text) const {
  writeFileAtomically(thisAnswerPath(question), textToFile(utf8Text));
}

ArchiveResult AnswerStore::ArchiveMeeting() {
  const int count = questionCount();
  // failed[n]: question n's answers are not (yet) archived as they should be.
  std::vector<bool> failed(static_cast<size_t>(count) + 1, false);
  std::error_code ec;

  // Pass 1: the previous meeting's answers go.
  for (int n = 1; n <= count; ++n) {
    const fs::path last = lastAnswerPath(n);
    if (fs::exists(fs::symlink_status(last, ec)) && !deleteFile(last)) failed[n] = true;
  }
  // Pass 2: this meeting's answers become last time's. A rename that replaces a last-file
  // pass 1 could not delete still archives correctly.
  for (int n = 1; n <= count; ++n) {
    const fs::path current = thisAnswerPath(n);
    if (!fileExists(current)) continue;
    failed[n] = ::rename(current.c_str(), lastAnswerPath(n).c_str()) != 0;
  }
  // Pass 3: a this-file still here could not be archived. It is kept rather than deleted,
  // so nothing the user wrote is lost, and reported.
  for (int n = 1; n <= count; ++n) {
    if (fileExists(thisAnswerPath(n))) failed[n] = true;
  }

  ArchiveResult result;
  for (int n = 1; n <= count; ++n) {
    if (failed[n]) result.notArchived.push_back(n);
  }
  CreateMissingAnswerFiles();
  return result;
}

bool AnswerStore::ReadQuestionsText(std::string& utf8Text) const {
  utf8Text.clear();
  if (!fileExists(questionsPath())) return false;
  utf8Text = fileToText(readWholeFile(questionsPath()));
  return true;
}

void AnswerStore::WriteQuestionsText(std::string_view utf8Text) const {
  writeFileAtomically(questionsPath(), textToFile(utf8Text));
}

std::string answerFileText(std::string_view bytes) { return fileToText(bytes); }

std::string notArchivedMessage(const std::vector<int>& questions) {
  if (questions.empty()) return {};
  std::string list;
  for (size_t i = 0; i < questions.size(); ++i) {
    if (i > 0) list += (i + 1 == questions.size()) ? " and " : ", ";
    list += std::to_string(questions[i]);
  }
  const bool several = questions.size() > 1;
  return std::string("The answers to question") + (several ? "s " : " ") + list +
         " could not be archived, because an answer file could not be deleted or renamed."
         "\r\n\r\nNothing was deleted: " +
         (several ? "these answers are" : "this answer is") + " still in place.";
}

}  // namespace duetto::workbook
