// Record and render N pages of 10-point paragraphs of ordinary words through a writer that
// draws nothing, with the real FreeType measurement. Reports time per page. Also an answer
// of 1 MB and 10 MB, one word or many, laid out as one line (one paragraph running over
// hundreds of pages) and as the same text in short lines: the time per page should not depend
// on the length of the lines.
#include <benchmark/benchmark.h>

#include <algorithm>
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
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["items/page"] = static_cast<double>(items) / pages;
}
BENCHMARK(RecordAndRender)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The agenda's page: A4 in millimetres with its margins and bands, 10-point text.
void AgendaPage(NullWriter& engine) {
  engine.Page().SetPaperSize(TgtPaperSize::A4);
  engine.SetMeasurementUnit(muMM);
  engine.Page().SetHeaderHeight(10);
  engine.Page().SetFooterHeight(10);
  engine.Page().SetLeftMargin(20);
  engine.Page().SetRightMargin(20);
  engine.Page().SetTopMargin(10);
  engine.Page().SetBottomMargin(10);
  engine.Font().Size = 10;
  engine.TextFormatting().SetBeforeSpace(1);
}

// `bytes` characters: ordinary words and blanks, or one word without any blank.
std::u16string AnswerText(std::size_t bytes, bool words) {
  static const std::u16string kWords[] = {u"the ", u"quarter ",   u"delivered ", u"colleagues ",
                                          u"a ",   u"programme ", u"reduced ",   u"requests ",
                                          u"on ",  u"support "};
  std::u16string text;
  text.reserve(bytes);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (words) {
      text += kWords[(i * 7) % 10];
    } else {
      text += static_cast<char16_t>(u'a' + (i * 7) % 26);
    }
  }
  text.resize(bytes);
  return text;
}

// range(0): megabytes; range(1): 1 = many words, 0 = one word; range(2): 1 = one line (one
// paragraph), 0 = the same text in lines of about 90 characters (a paragraph each).
void LongAnswer(benchmark::State& state) {
  const std::u16string text = AnswerText(static_cast<std::size_t>(state.range(0)) << 20, state.range(1) != 0);
  const bool oneLine = state.range(2) != 0;
  int pages = 0;
  for (auto _ : state) {
    NullWriter engine;
    AgendaPage(engine);
    engine.BeginDoc();
    if (oneLine) {
      engine.BeginPara();
      engine.WriteParaText(text);
      engine.EndPara();
    } else {
      for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + 90);
        std::size_t blank = end;
        while (blank > at && text[blank - 1] != u' ') --blank;
        if (blank > at && end < text.size()) end = blank;
        engine.BeginPara();
        const double room = engine.WriteParaText(std::u16string_view(text).substr(at, end - at));
        engine.EndPara();
        if (room < 10) engine.NewPage();
        at = end;
      }
    }
    pages = engine.PageCount();
    engine.EndDoc();
  }
  state.counters["pages"] = pages;
  state.counters["time/page"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(LongAnswer)
    ->ArgNames({"MB", "words", "oneLine"})
    ->ArgsProduct({{1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LongAnswer)
    ->ArgNames({"MB", "words", "oneLine"})
    ->ArgsProduct({{10}, {0, 1}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void MeasureText(benchmark::State& state) {
  NullWriter engine;
  for (auto _ : state) benchmark::DoNotOptimize(engine.MeasureText(Sentence(), engine.Font()));
  state.SetBytesProcessed(static_cast<long>(state.iterations() * Sentence().size()));
}
BENCHMARK(MeasureText);

}  // namespace

BENCHMARK_MAIN();
