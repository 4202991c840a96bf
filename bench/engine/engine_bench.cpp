// Record and render N pages of 10-point paragraphs of ordinary words through a writer that
// draws nothing, with the real FreeType measurement. Reports time per page.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/document_engine.h"

namespace {

using namespace duetto::engine;

class NullWriter : public TgtCustomPlainsheetEngine {
 public:
  NullWriter() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }
  void RenderTextItem(TgtTextItem& item) override {
    TgtCustomPlainsheetEngine::RenderTextItem(item);
    ++items;
  }
  void RenderLine(const TPen&, double, double, double, double) override { ++items; }
  long items = 0;
};

const std::u16string& Sentence() {
  static const std::u16string text =
      u"During the last quarter the team delivered the planned release on time, reduced the number of "
      u"open support requests and started the training programme for new colleagues. ";
  return text;
}

void RecordAndRender(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  long items = 0;
  for (auto _ : state) {
    NullWriter engine;
    engine.Page().SetPaperSize(TgtPaperSize::A4);
    engine.SetMeasurementUnit(muMM);
    engine.Page().SetHeaderHeight(10);
    engine.Page().SetFooterHeight(10);
    engine.Page().SetLeftMargin(20);
    engine.Page().SetRightMargin(20);
    engine.Page().SetTopMargin(10);
    engine.Page().SetBottomMargin(10);
    engine.Font().Size = 10;
    engine.BeginDoc();
    engine.BeginFooter();
    engine.BeginPara();
    engine.WriteParaText(u"Page <%Pg#%> of <%PgCnt%> - www.velmora.example");
    engine.EndPara();
    engine.Line(0, 0, 170, 0);
    engine.EndFooter();
    engine.TextFormatting().SetBeforeSpace(2);
    while (engine.PageCount() < pages) {
      engine.BeginPara();
      double room = 0;
      for (int s = 0; s < 3; ++s) room = engine.WriteParaText(Sentence());
      engine.EndPara();
      if (room < 20) engine.NewPage();
    }
    engine.EndDoc();
    items = engine.items;
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["items/page"] = static_cast<double>(items) / pages;
}
BENCHMARK(RecordAndRender)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void MeasureText(benchmark::State& state) {
  NullWriter engine;
  for (auto _ : state) benchmark::DoNotOptimize(engine.MeasureText(Sentence(), engine.Font()));
  state.SetBytesProcessed(static_cast<long>(state.iterations() * Sentence().size()));
}
BENCHMARK(MeasureText);

}  // namespace

BENCHMARK_MAIN();
