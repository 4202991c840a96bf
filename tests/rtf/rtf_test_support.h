// Shared pieces of the RTF writer tests: an engine with fixed metrics and clock that writes
// into a string, and golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/rtf/rtf_engine.h"

namespace duetto::rtf::testing {

// Every character is 6 pixels wide (scaled by the font size against 10 pt), every line 15.
class FixedMeasurer : public engine::ITextMeasurer {
 public:
  engine::TSize TextExtent(std::u16string_view text, const engine::TFont& font, int) override {
    if (text.empty()) return {0, 0};
    return {static_cast<int>(text.size()) * 6 * font.Size / 10, 15 * font.Size / 10};
  }
};

// An RTF engine on an A4 page in millimetres with 20 mm side and 10 mm top and bottom
// margins, 10 mm header and footer bands, Arial 10 pt, a fixed clock, writing into `Output()`.
class TestEngine {
 public:
  TestEngine() {
    using namespace duetto::engine;
    engine.SetClock(std::make_shared<TFixedClock>(TLocalDateTime{2024, 3, 7, 9, 5, 0}));
    engine.SetTextMeasurer(std::make_shared<FixedMeasurer>());
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    engine.Page().SetPaperSize(TgtPaperSize::A4);
    engine.SetMeasurementUnit(muMM);
    engine.Page().SetLeftMargin(20);
    engine.Page().SetRightMargin(20);
    engine.Page().SetTopMargin(10);
    engine.Page().SetBottomMargin(10);
    engine.Page().SetHeaderHeight(10);
    engine.Page().SetFooterHeight(10);
    engine.Font().Name = "Arial";
    engine.Font().Size = 10;
  }
  std::string Output() const { return out.str(); }
  void Paragraph(std::u16string_view text) {
    engine.BeginPara();
    engine.WriteParaText(text);
    engine.EndPara();
  }

  TgtRTFEngine engine;
  std::ostringstream out;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares with tests/rtf/data/<name>.rtf byte for byte. On a mismatch the actual output is
// written beside it as <name>.actual.rtf. DUETTO_UPDATE_GOLDEN=1 rewrites the golden file.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(DUETTO_RTF_TEST_DATA) + "/" + name + ".rtf";
  if (const char* update = std::getenv("DUETTO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = ReadFile(path);
  if (expected == actual) return;
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ofstream(std::string(DUETTO_RTF_TEST_DATA) + "/" + name + ".actual.rtf", std::ios::binary) << actual;
  ADD_FAILURE() << name << ": first difference at byte " << at << " (expected " << expected.size()
                << " bytes, got " << actual.size() << "); actual written to " << name << ".actual.rtf\n"
                << "expected: ..." << expected.substr(at, 60) << "\nactual:   ..." << actual.substr(at, 60);
}

}  // namespace duetto::rtf::testing
