#include "app/core/answer_store.h"

#include <stdexcept>

namespace duetto::workbook {
namespace { [[noreturn]] void todo() { throw std::logic_error("not yet implemented"); } }
TAnswerStore::TAnswerStore(std::filesystem::path d) : dir_(std::move(d)) {}
std::filesystem::path TAnswerStore::questionsPath() const { return dir_ / "questions.txt"; }
std::filesystem::path TAnswerStore::thisAnswerPath(int n) const { return dir_ / ("answer" + std::to_string(n) + "_this.txt"); }
std::filesystem::path TAnswerStore::lastAnswerPath(int n) const { return dir_ / ("answer" + std::to_string(n) + "_last.txt"); }
const std::vector<std::string>& TAnswerStore::defaultQuestions() { static const std::vector<std::string> q; return q; }
void TAnswerStore::CreateDefaultQuestions() { todo(); }
void TAnswerStore::LoadQuestions() { questions_.clear(); }
void TAnswerStore::CreateMissingAnswerFiles() { todo(); }
TStoredAnswers TAnswerStore::LoadAnswers(int) const { todo(); }
TSaveResult TAnswerStore::WriteAnswer(int, std::string_view) const { todo(); }
TArchiveResult TAnswerStore::ArchiveMeeting() { todo(); }
bool TAnswerStore::ReadQuestionsText(std::string&) const { todo(); }
TSaveResult TAnswerStore::WriteQuestionsText(std::string_view) const { todo(); }
std::string notArchivedMessage(const std::vector<int>&) { return {}; }
}  // namespace duetto::workbook
