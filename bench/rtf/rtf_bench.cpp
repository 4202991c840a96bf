// Cost of writing N-page agenda-like documents as RTF (N = 10, 100, 1000): the whole export
// (record, render, write) and the writing alone (EndDoc). Counters: time per page, the file
// size and the process's peak resident memory so far.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench/support/agenda_like_document.h"
#include "engine/rtf/rtf_engine.h"

namespace {

using duetto::rtf::TgtRTFEngine;
namespace bench = duetto::bench;

void BM_RtfWholeDocument(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  std::size_t size = 0;
  int recorded = pages;
  for (auto _ : state) {
    std::ostringstream out;
    TgtRTFEngine engine;
    bench::SetUpAgendaPage(engine, out);
    engine.BeginDoc();
    bench::RecordAgendaLikePages(engine, pages);
    recorded = engine.PageCount();
    engine.EndDoc();
    size = out.str().size();
    benchmark::DoNotOptimize(size);
  }
  bench::ReportDocument(state, recorded, size);
}

void BM_RtfEndDocOnly(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  std::size_t size = 0;
  int recorded = pages;
  for (auto _ : state) {
    state.PauseTiming();
    std::ostringstream out;
    TgtRTFEngine engine;
    bench::SetUpAgendaPage(engine, out);
    engine.BeginDoc();
    bench::RecordAgendaLikePages(engine, pages);
    recorded = engine.PageCount();
    state.ResumeTiming();
    engine.EndDoc();
    size = out.str().size();
    benchmark::DoNotOptimize(size);
  }
  bench::ReportDocument(state, recorded, size);
}

BENCHMARK(BM_RtfWholeDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfEndDocOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
