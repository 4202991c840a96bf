// Cost of writing N-page agenda-like documents as RTF (N = 10, 100, 1000): the whole export
// (record, render, write) and the writing alone (EndDoc). Counters: time per page, the file
// size and the process's peak resident memory so far.
#include <benchmark/benchmark.h>

#include "bench/support/agenda_like_document.h"
#include "engine/rtf/rtf_engine.h"

namespace {

using duetto::rtf::TgtRTFEngine;
namespace bench = duetto::bench;

void BM_RtfWholeDocument(benchmark::State& state) { bench::WholeDocument<TgtRTFEngine>(state); }
void BM_RtfEndDocOnly(benchmark::State& state) { bench::EndDocOnly<TgtRTFEngine>(state); }

BENCHMARK(BM_RtfWholeDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfEndDocOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
