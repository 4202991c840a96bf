// A random data folder (questions.txt, answer files, userSettings.ini, each present or not)
// through the agenda export to PDF or RTF, as the command-line tool runs it. Checks: the export
// ends as written or as failed with a message, never otherwise; a written file is a whole
// document of its kind; the data files are left exactly as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "app/core/agenda_builder.h"
#include "app/core/data_file.h"
#include "fuzz/support/writer_input.h"
#include "fuzz/workbook/fuzz_support.h"

using namespace duetto::workbook;
using duetto::workbook::fuzzing::readBytes;
using duetto::workbook::fuzzing::require;
using duetto::workbook::fuzzing::writeBytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const fuzzing::ScratchFolder folder;
  std::map<std::string, std::string> files;
  if (input.ConsumeBool()) files["questions.txt"] = input.ConsumeRandomLengthString(600);
  const int settings = input.ConsumeIntegralInRange(0, 3);  // 0 none, 1 random bytes, 2-3 the default
  if (settings == 1) files["userSettings.ini"] = input.ConsumeRandomLengthString(400);
  for (int n = 1; n <= 4; ++n) {
    if (input.ConsumeBool())
      files["answer" + std::to_string(n) + "_this.txt"] = input.ConsumeRandomLengthString(900);
    if (input.ConsumeBool())
      files["answer" + std::to_string(n) + "_last.txt"] = input.ConsumeRandomLengthString(80);
  }
  if (settings >= 2) {
    SettingsFile(folder.path()).CreateDefaultSettings();
    files["userSettings.ini"] = readBytes(folder.path() / "userSettings.ini");
  }
  for (const auto& [name, bytes] : files) writeBytes(folder.path() / name, bytes);
  const bool pdf = input.ConsumeBool();
  const std::string output = (folder.path() / (pdf ? "agenda.pdf" : "agenda.rtf")).string();

  AnswerStore store(folder.path());
  store.LoadQuestions();
  const SettingsFile settingsFile(folder.path());
  UserSettings userSettings;
  const AgendaResult result =
      ExportAgenda(pdf ? "pdf" : "rtf", AgendaSources{store, settingsFile, userSettings},
                   [&](const SaveFileRequest&) -> std::optional<std::string> { return output; });
  require(result.outcome == AgendaOutcome::kWritten || result.outcome == AgendaOutcome::kFailed);
  if (result.outcome == AgendaOutcome::kFailed) {
    require(!result.errorDetail.empty());
  } else {
    const std::string written = readBytes(output);
    require(written.rfind(pdf ? "%PDF-1.4" : "{\\rtf1", 0) == 0);
    require(written.find(pdf ? "%%EOF" : "}", written.size() - 8) != std::string::npos);
    duetto::fuzzing::keepOutput(written, pdf ? ".pdf" : ".rtf");
  }
  for (const auto& [name, bytes] : files) require(readBytes(folder.path() / name) == bytes);
  return 0;
}
