// Cost of writing N-page agenda-like documents as PDF (N = 10, 100, 1000): the whole export
// (record, render, write) and the writing alone (EndDoc). Counters: time per page, the file
// size and the process's peak resident memory so far.
#include <benchmark/benchmark.h>

#include "bench/support/agenda_like_document.h"
#include "engine/pdf/pdf_engine.h"

namespace {

using duetto::pdf::TgtPDFEngine;
namespace bench = duetto::bench;

void BM_PdfWholeDocument(benchmark::State& state) { bench::WholeDocument<TgtPDFEngine>(state); }
void BM_PdfEndDocOnly(benchmark::State& state) { bench::EndDocOnly<TgtPDFEngine>(state); }

BENCHMARK(BM_PdfWholeDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfEndDocOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
