// Random questions.txt and answer files through the answer store. Checks: nothing but the
// store's own errors; the question list has one entry per stored line; text the editor reads
// and writes back unchanged reads back the same and gives the same list, and a Windows-1252
// file (one without the UTF-8 byte-order mark) keeps its bytes (line breaks as CR LF); an
// answer read and written back behaves the same way; File/New moves this meeting's answer to
// last time's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/answer_store.h"
#include "codec/stored_text.h"
#include "fuzz/workbook/fuzz_support.h"

using namespace duetto::workbook;
using duetto::workbook::fuzzing::readBytes;
using duetto::workbook::fuzzing::require;
using duetto::workbook::fuzzing::writeBytes;

namespace {

// CR LF, CR and LF each become CR LF.
std::string withCrLf(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      out += "\r\n";
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

size_t lineCount(const std::string& crLfBytes) {
  size_t lines = 0;
  size_t start = 0;
  for (size_t at; (at = crLfBytes.find("\r\n", start)) != std::string::npos; start = at + 2) ++lines;
  return lines + (start < crLfBytes.size() ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool withLastFile = input.ConsumeBool();
  const std::string questions = input.ConsumeRandomLengthString(4096);
  const std::string thisAnswer = input.ConsumeRandomLengthString(4096);
  const std::string lastAnswer = input.ConsumeRemainingBytesAsString();

  const fuzzing::ScratchFolder folder;
  AnswerStore store(folder.path());
  writeBytes(store.questionsPath(), questions);
  writeBytes(store.thisAnswerPath(1), thisAnswer);
  if (withLastFile) writeBytes(store.lastAnswerPath(1), lastAnswer);

  store.LoadQuestions();
  const std::vector<std::string> list = store.questionList();
  // The byte-order mark of a UTF-8 file is not text; line breaks are the same bytes in both forms.
  const std::string body = questions.starts_with(duetto::codec::kUtf8Mark)
                               ? questions.substr(duetto::codec::kUtf8Mark.size())
                               : questions;
  require(list.size() == lineCount(withCrLf(body)));

  std::string text;
  require(store.ReadQuestionsText(text));
  store.WriteQuestionsText(text);
  if (!questions.starts_with(duetto::codec::kUtf8Mark)) {
    require(readBytes(store.questionsPath()) == withCrLf(questions));
  }
  std::string again;
  require(store.ReadQuestionsText(again) && again == text);
  store.LoadQuestions();
  require(store.questionList() == list);

  const StoredAnswers answers = store.LoadAnswers(1);
  require(answers.lastCaption == (answers.lastText.empty() ? kNoPreviousEntryCaption : kLastTimeCaption));
  require(withLastFile || answers.lastText.empty());
  store.WriteAnswer(1, answers.thisText);
  if (!thisAnswer.starts_with(duetto::codec::kUtf8Mark)) {
    require(readBytes(store.thisAnswerPath(1)) == withCrLf(thisAnswer));
  }
  require(store.LoadAnswers(1).thisText == answers.thisText);

  // File/New, kept to short lists so that one run stays quick.
  if (store.questionCount() >= 1 && store.questionCount() <= 4) {
    require(store.ArchiveMeeting().notArchived.empty());
    const StoredAnswers archived = store.LoadAnswers(1);
    require(archived.thisText.empty() && archived.lastText == answers.thisText);
  }
  return 0;
}
