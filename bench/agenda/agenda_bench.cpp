// The whole agenda export (details reloaded, answer files read, pages laid out and written) for
// meetings of growing size, as PDF and as RTF. Argument: answer lines per question (ten
// questions); the counter "pages" tells how long the document became.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/agenda_builder.h"
#include "app/core/answer_store.h"
#include "app/core/user_settings.h"
#include "bench/support/export_agenda.h"

namespace {

namespace fs = std::filesystem;
using namespace duetto::workbook;

// A data folder with the ten default questions, `lines` answer lines each, and user details.
class MeetingFolder {
 public:
  explicit MeetingFolder(int lines) {
    std::string pattern = (fs::temp_directory_path() / "duetto-agenda-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    AnswerStore store(dir_);
    store.CreateDefaultQuestions();
    store.LoadQuestions();
    for (int n = 1; n <= store.questionCount(); ++n) {
      std::string answer;
      for (int i = 1; i <= lines; ++i) {
        answer += "Point " + std::to_string(i) +
                  ": progress on the quarterly objectives, with the "
                  "figures for the region and the next steps agreed with the team\n";
      }
      store.WriteAnswer(n, answer);
    }
    SettingsFile settings(dir_);
    settings.CreateDefaultSettings();
    settings.SaveUserDetails({"Ann Example", "Team Leader", "Harbour Freight Ltd", "Bob Manager"});
  }
  ~MeetingFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

void ExportAgendaBench(benchmark::State& state, const char* extension) {
  MeetingFolder meeting(static_cast<int>(state.range(0)));
  const int pages = duetto::bench::ExportAgendaRepeatedly(state, meeting.dir(),
                                                          (meeting.dir() / "out").string(), extension);
  state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK_CAPTURE(ExportAgendaBench, pdf, "pdf")->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgendaBench, rtf, "rtf")->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
