// Arbitrary text, fonts, sizes and styles through the RTF writer into memory. Checks: the
// document is one group that opens with {\rtf1 and closes at its very end, every brace that
// is not escaped is balanced and the depth never drops below one inside. (Text in the
// document's code page is written as its bytes, as RTF allows.) LibreOffice reads a sample of
// the corpus afterwards (README).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/rtf/rtf_engine.h"
#include "fuzz/support/writer_input.h"

using duetto::fuzzing::require;

namespace {

void checkStructure(const std::string& rtf) {
  require(rtf.rfind("{\\rtf1", 0) == 0);
  std::size_t end = rtf.size();
  while (end > 0 && (rtf[end - 1] == '\r' || rtf[end - 1] == '\n')) --end;
  int depth = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(rtf[i]);
    if (c == '\\') {
      ++i;  // an escaped character, or the first letter of a control word
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}') {
      --depth;
      require(depth > 0 || i + 1 == end);
    }
  }
  require(depth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  using namespace duetto;
  rtf::TgtRTFEngine writer;
  std::ostringstream out;
  writer.Preferences().SetOpenAfterCreate(false);
  writer.Preferences().SetShowSetupDialog(false);
  writer.Preferences().SetOutputToUserStream(true);
  writer.SetUserStream(&out);
  writer.SetClock(std::make_shared<engine::TFixedClock>(engine::TLocalDateTime{2024, 3, 7, 9, 5, 0}));
  writer.DocInfo().Title = fuzzing::randomText(input, 40);
  fuzzing::writeRandomDocument(input, writer);
  if (writer.EngineStatus() != engine::esEnded) return 0;
  const std::string bytes = out.str();
  fuzzing::keepOutput(bytes, ".rtf");
  checkStructure(bytes);
  return 0;
}
