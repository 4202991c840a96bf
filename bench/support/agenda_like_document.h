// The N-page agenda-like document of the writer benchmarks, recorded the same way for every
// writer, the two runs every writer is timed by, and the counters they report.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <ostream>
#include <sstream>

#include "engine/document_engine.h"

namespace duetto::bench {

// A4 in millimetres with the agenda's margins and bands, Arial, a fixed clock, output to `out`.
void SetUpAgendaPage(engine::TgtCustomDocumentEngine& engine, std::ostream& out);

// A footer with a link and a rule, then per page a bold heading and four questions with
// two-line answers holding a file path, an e-mail address, characters that need escaping and
// characters above 127. The engine must have begun its document.
void RecordAgendaLikePages(engine::TgtCustomDocumentEngine& engine, int pages);

// The process's peak resident memory so far, in KiB (VmHWM).
long PeakResidentKb();

// Time per page, file size and peak memory as benchmark counters.
void ReportDocument(benchmark::State& state, int pages, std::size_t fileBytes);

// The whole export of state.range(0) agenda-like pages through a fresh `Engine` writing into
// memory: record, render and write.
template <class Engine>
void WholeDocument(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  std::size_t size = 0;
  int recorded = pages;
  for (auto _ : state) {
    std::ostringstream out;
    Engine engine;
    SetUpAgendaPage(engine, out);
    engine.BeginDoc();
    RecordAgendaLikePages(engine, pages);
    recorded = engine.PageCount();
    engine.EndDoc();
    size = out.str().size();
    benchmark::DoNotOptimize(size);
  }
  ReportDocument(state, recorded, size);
}

// The same document, timing only the writing (EndDoc).
template <class Engine>
void EndDocOnly(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  std::size_t size = 0;
  int recorded = pages;
  for (auto _ : state) {
    state.PauseTiming();
    std::ostringstream out;
    Engine engine;
    SetUpAgendaPage(engine, out);
    engine.BeginDoc();
    RecordAgendaLikePages(engine, pages);
    recorded = engine.PageCount();
    state.ResumeTiming();
    engine.EndDoc();
    size = out.str().size();
    benchmark::DoNotOptimize(size);
  }
  ReportDocument(state, recorded, size);
}

}  // namespace duetto::bench
