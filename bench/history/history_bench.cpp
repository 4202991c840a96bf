// Ten years of weekly meetings: 520 meetings of 10 questions with answers of about 2 KB each,
// generated once into a temporary data folder. Times listing the history (what the History
// window shows when it opens), reading it into the search index, and single searches.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/history_search.h"
#include "app/core/history_store.h"

namespace {

namespace fs = std::filesystem;
using namespace duetto::workbook;

// 5200 answer files in all, each a little over 2048 bytes because the last word and its separator
// may pass the limit.
constexpr int kMeetings = 520;
constexpr int kQuestions = 10;
constexpr std::size_t kAnswerBytes = 2048;

// Binary mode keeps the CRLF line ends byte for byte, and trunc replaces any earlier content.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Words of everyday meetings, some with accents (Windows-1252 bytes as the files hold them).
const std::vector<std::string>& Vocabulary() {
  static const std::vector<std::string> words{
      "project",  "budget",   "deadline", "customer",     "review",   "team",       "training",  "report",
      "quality",  "supplier", "hiring",   "roadmap",      "release",  "meeting",    "objective", "progress",
      "risk",     "plan",     "contract", "invoice",      "support",  "migration",  "feedback",  "sales",
      "forecast", "launch",   "caf\xE9",  "r\xE9sum\xE9", "na\xEFve", "d\xE9j\xE0", "Z\xFCrich", "M\xFCnchen",
      "se\xF1or", "the",      "and",      "for",          "with",     "about",      "next",      "week",
      "month",    "quarter",  "agreed",   "open"};
  return words;
}

// A generated data folder with the history, removed at exit.
class GeneratedHistory {
 public:
  GeneratedHistory() {
    // mkdtemp replaces the trailing XXXXXX in the buffer in place, so the string itself becomes
    // the new folder's name; a failure aborts, since no benchmark can run without the data.
    std::string pattern = (fs::temp_directory_path() / "duetto-history-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    // A fixed seed makes every run write the same answers and the same rare-word placements, so
    // search timings and hit counts compare across runs.
    std::mt19937 random(2026);
    const auto& words = Vocabulary();
    std::string questions;
    for (int q = 1; q <= kQuestions; ++q)
      questions += std::to_string(q) + ". Question number " + std::to_string(q) + "?\r\n";
    for (int m = 0; m < kMeetings; ++m) {
      // Weekly from 2016-01-04: 7 days apart, in days of a simple calendar.
      const int day = m * 7;
      // Thirteen 28-day months to a 364-day year, so months run 1 to 13. For example, meeting 100
      // is day 700, which gives year offset 1, month 13 (336 / 28 = 12, plus 1) and day 1. Each
      // meeting gets a distinct date.
      HistoryDate date{2016 + day / 364, 1 + (day % 364) / 28, 1 + day % 28};
      const fs::path folder = dir_ / "history" / date.text();
      fs::create_directories(folder);
      WriteFile(folder / "questions.txt", questions);
      WriteFile(folder / "meeting.ini", "[Meeting]\r\ndate=" + date.text() + "\r\n[User]\r\n");
      for (int q = 1; q <= kQuestions; ++q) {
        std::string answer;
        std::size_t lineLength = 0;
        // Words are appended until the answer reaches kAnswerBytes. Only word lengths count toward
        // the 70-character break, so lines run a little longer than 70 bytes.
        while (answer.size() < kAnswerBytes) {
          const std::string& word = words[random() % words.size()];
          answer += word;
          lineLength += word.size();
          if (lineLength > 70) {
            answer += "\r\n";
            lineLength = 0;
          } else {
            answer += ' ';
          }
        }
        // One rare word in a few answers.
        if (random() % 500 == 0) answer += " zeppelin";
        WriteFile(folder / ("answer" + std::to_string(q) + "_this.txt"), answer);
      }
    }
  }
  ~GeneratedHistory() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing during exit.
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

const GeneratedHistory& History() {
  // Built on first use and shared by every benchmark, so the files are generated once per process.
  static const GeneratedHistory history;
  return history;
}

const HistoryIndex& Index() {
  // Built on the first search benchmark's call, before its timed loop, so searches never pay for
  // indexing.
  static const HistoryIndex index = HistoryIndex::Build(HistoryStore(History().dir()));
  return index;
}

void BM_ListMeetings(benchmark::State& state) {
  const HistoryStore store(History().dir());
  for (auto _ : state) {
    auto list = store.List();
    if (list.size() != kMeetings) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListMeetings)->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State& state) {
  const HistoryStore store(History().dir());
  // Each iteration reads every meeting's files again into a fresh index; only the store is made
  // once.
  for (auto _ : state) {
    HistoryIndex index = HistoryIndex::Build(store);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state, const char* query) {
  const HistoryIndex& index = Index();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = index.Search(query);
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  // Hits of the last iteration, or 0 if the loop never ran.
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(BM_Search, rare_word, "zeppelin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, absent_word, "holiday")->Unit(benchmark::kMillisecond);
// An uppercase query with no accented bytes, set against a vocabulary that holds some.
BENCHMARK_CAPTURE(BM_Search, accent_folded, "RESUME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_words, "training budget")->Unit(benchmark::kMillisecond);
// A word repeated many times in each answer, so the result is as large as a search gets here.
BENCHMARK_CAPTURE(BM_Search, short_common, "the")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
