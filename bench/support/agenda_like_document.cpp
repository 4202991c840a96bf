// The shared benchmark document and counters.
#include "bench/support/agenda_like_document.h"

#include <fstream>
#include <memory>
#include <string>

namespace duetto::bench {

using namespace duetto::engine;

namespace {

void Paragraph(TgtCustomDocumentEngine& engine, std::u16string_view text) {
  engine.BeginPara();
  engine.WriteParaText(text);
  engine.EndPara();
}

}  // namespace

void SetUpAgendaPage(TgtCustomDocumentEngine& engine, std::ostream& out) {
  // A fixed clock instead of the system time, so whatever time the engine reads is the same in
  // every iteration and run.
  engine.SetClock(std::make_shared<TFixedClock>(TLocalDateTime{2024, 3, 7, 9, 5, 0}));
  // No viewer, no setup dialog and output into `out`, so runs need no user and write only to that
  // stream.
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.Page().SetPaperSize(TgtPaperSize::A4);
  // The unit is set before the sizes below, which are then millimetres.
  engine.SetMeasurementUnit(muMM);
  engine.Page().SetHeaderHeight(10);
  engine.Page().SetFooterHeight(10);
  engine.Page().SetLeftMargin(20);
  engine.Page().SetRightMargin(20);
  engine.Page().SetTopMargin(10);
  engine.Page().SetBottomMargin(10);
  engine.Font().Name = "Arial";
}

void RecordAgendaLikePages(TgtCustomDocumentEngine& engine, int pages) {
  engine.BeginFooter();
  Paragraph(engine, u"Prepared with Duetto Meetings - www.velmora.example");
  // 170 mm is the A4 width of 210 less the 20 mm left and right margins, so the rule spans the
  // text width.
  engine.Line(0, 0, 170, 0);
  engine.EndFooter();
  for (int page = 0; page < pages; ++page) {
    // A break only between pages, so N pages take N - 1 breaks.
    if (page > 0) engine.NewPage();
    engine.Font().Style.Bold = true;
    Paragraph(engine, u"Meeting agenda - Anna Example, Team Lead, with Bob Manager");
    engine.Font().Style.Bold = false;
    for (int q = 0; q < 4; ++q) {
      Paragraph(engine, u"What went well since our last meeting, and what would you change?");
      Paragraph(engine,
                u"We shipped the release on time; the review of C:\\work\\notes.txt showed two open points. "
                u"Mail anna@velmora.example with questions about {scope} (and) the \\ budget.\r\n"
                u"Next: plan the training, agree on the caf\u00E9 budget, check the \u20AC figures.");
    }
  }
}

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void ReportDocument(benchmark::State& state, int pages, std::size_t fileBytes) {
  state.counters["pages"] = pages;
  // Iterations times pages over elapsed time gives pages per second, and kInvert turns that into
  // time per page: 100 pages in 50 ms gives 0.5 ms.
  state.counters["per_page"] =
      benchmark::Counter(static_cast<double>(pages),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
  // A process-wide high-water mark, so it also holds whatever earlier benchmarks in the same
  // process used.
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

}  // namespace duetto::bench
