// The benchmark loop over a whole agenda export of a data folder, shared by the export
// benchmarks so they time the same thing: the builder, the engine and the writer.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/agenda_builder.h"
#include "app/core/answer_store.h"
#include "app/core/user_settings.h"

namespace duetto::bench {

// Exports the agenda of `folder` to `target` once per iteration; returns the page count of the
// last export (0 when an export failed, which also ends the benchmark with its error).
inline int ExportAgendaRepeatedly(benchmark::State& state, const std::filesystem::path& folder,
                                  const std::string& target, const char* extension) {
  using namespace duetto::workbook;
  AnswerStore store(folder);
  store.LoadQuestions();
  SettingsFile settingsFile(folder);
  UserSettings userSettings;
  int pages = 0;
  for (auto _ : state) {
    const AgendaResult result = ExportAgenda(
        extension, AgendaSources{store, settingsFile, userSettings},
        [&](const SaveFileRequest&) { return std::optional<std::string>(target); },
        [&](duetto::engine::TgtCustomDocumentEngine& engine) {
          engine.OnBeforeEndDoc = [&](duetto::engine::TgtCustomDocumentEngine& e) { pages = e.PageCount(); };
        });
    if (result.outcome != AgendaOutcome::kWritten) {
      state.SkipWithError(result.errorDetail.c_str());
      return 0;
    }
  }
  return pages;
}

}  // namespace duetto::bench
