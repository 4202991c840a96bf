// The agenda export (details reloaded, answer files read, pages laid out and written) on the
// comparison corpus (agenda_corpus.h) of 10, 100 and 1,000 questions, as PDF and as RTF. The
// counter "pages" tells how long the document became and "per_page" the time of one page, the
// figure to set beside the reference writers of the comparison script (see README.md).
//
// `export_bench --write-data N DIR` only writes the data folder of N questions, for measuring
// the command-line export from outside.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "agenda_corpus.h"
#include "app/core/agenda_builder.h"
#include "app/core/agenda_content.h"
#include "app/core/answer_store.h"
#include "app/core/user_settings.h"
#include "bench/support/export_agenda.h"

namespace {

namespace fs = std::filesystem;
using namespace duetto::workbook;

class CorpusFolder {
 public:
  explicit CorpusFolder(int questions) {
    std::string pattern = (fs::temp_directory_path() / "duetto-export-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    duetto::bench::WriteAgendaCorpus(questions, dir_);
  }
  ~CorpusFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

void ExportCorpus(benchmark::State& state, const char* extension) {
  CorpusFolder corpus(static_cast<int>(state.range(0)));
  const int pages = duetto::bench::ExportAgendaRepeatedly(state, corpus.dir(),
                                                          (corpus.dir() / "agenda").string(), extension);
  state.counters["pages"] = pages;
  state.counters["per_page"] =
      benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reading the data folder alone: the question list and every answer file decoded and split
// into the agenda's lines, as the export does before its first page.
void ReadCorpus(benchmark::State& state) {
  CorpusFolder corpus(static_cast<int>(state.range(0)));
  std::vector<fs::path> answerFiles;
  for (int n = 1; n <= state.range(0); ++n) {
    answerFiles.push_back(corpus.dir() / ("answer" + std::to_string(n) + "_this.txt"));
  }
  for (auto _ : state) {
    AnswerStore store(corpus.dir());
    store.LoadQuestionsOrThrow();
    benchmark::DoNotOptimize(agendaContent(store.questionList(), answerFiles, UserDetailsValues{}, "", 2026));
  }
}

}  // namespace

BENCHMARK(ReadCorpus)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportCorpus, pdf, "pdf")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportCorpus, rtf, "rtf")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--write-data") == 0) {
    if (argc != 4 || std::atoi(argv[2]) < 1) {
      std::cerr << "usage: " << argv[0] << " --write-data N DIR\n";
      return 2;
    }
    duetto::bench::WriteAgendaCorpus(std::atoi(argv[2]), argv[3]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
