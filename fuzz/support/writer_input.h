// Shared by the writer fuzzers: a document of arbitrary text, fonts and sizes driven through a
// writer's engine from the fuzzer's bytes, and a place to keep a sample of what it wrote.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "engine/document_engine.h"

namespace duetto::fuzzing {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// Text of up to `limit` code units: mostly printable, with blanks, line breaks, controls,
// Latin-1, other planes and lone surrogate halves.
inline std::u16string randomText(FuzzedDataProvider& input, std::size_t limit) {
  std::u16string text;
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, limit);
  for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
    const std::uint8_t b = input.ConsumeIntegral<std::uint8_t>();
    if (b < 0xA0) {
      text += static_cast<char16_t>(b < 0x20 && b % 4 != 0 ? 0x20 + b * 3 : b);
    } else if (b < 0xF0) {
      text += static_cast<char16_t>(0x80 + (b - 0xA0) * 5);
    } else {
      static const char16_t kOthers[] = {u'\u20ac', u'\u0416', u'\u4e2d', u'\ufffd', 0xD83D, 0xDE00,
                                         u'\u2013', u'(',      u')',      u'\\',     u'\r',  u'\n',
                                         u'<',      u'%',      u'{',      u'}'};
      text += kOthers[b - 0xF0];
    }
  }
  return text;
}

// Sets up a page and writes text with changing fonts, sizes, styles and alignments: single
// positions, paragraphs (that may run over pages), lines, new pages, header and footer text.
inline void writeRandomDocument(FuzzedDataProvider& input, engine::TgtCustomDocumentEngine& doc) {
  using namespace duetto::engine;
  doc.SetMeasurementUnit(muPoints);
  doc.Page().SetPaperSize(TgtPaperSize::Custom);
  doc.Page().SetWidth(input.ConsumeIntegralInRange(20, 1200));
  doc.Page().SetHeight(input.ConsumeIntegralInRange(20, 1200));
  doc.Page().SetLeftMargin(input.ConsumeIntegralInRange(0, 60));
  doc.Page().SetTopMargin(input.ConsumeIntegralInRange(0, 60));
  doc.Page().SetHeaderHeight(input.ConsumeIntegralInRange(0, 40));
  doc.Page().SetFooterHeight(input.ConsumeIntegralInRange(0, 40));
  doc.BeginDoc();
  if (!doc.DocumentActive()) return;
  static const char* kFamilies[] = {
      "Arial", "Times New Roman", "Courier New", "DejaVu Sans", "Liberation Serif", "No Such Family", ""};
  for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
    TFont& font = doc.Font();
    switch (input.ConsumeIntegralInRange(0, 9)) {
      case 0:
        font.Name = kFamilies[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kFamilies) - 1)];
        break;
      case 1:
        font.Size = input.ConsumeIntegralInRange(-4, 300);
        font.Style.Bold = input.ConsumeBool();
        font.Style.Italic = input.ConsumeBool();
        font.Style.Underline = input.ConsumeBool();
        break;
      case 2:
        doc.TextOut(input.ConsumeIntegralInRange(-50, 1300), input.ConsumeIntegralInRange(-50, 1300),
                    randomText(input, 200));
        break;
      case 3:
      case 4: {
        doc.TextFormatting().Alignment = input.ConsumeIntegralInRange(0, 3);
        doc.TextFormatting().SetFirstLineIndent(input.ConsumeIntegralInRange(0, 40));
        doc.BeginPara();
        doc.WriteParaText(randomText(input, 600));
        if (input.ConsumeBool()) doc.WriteParaText(randomText(input, 100));
        doc.EndPara();
        break;
      }
      case 5:
        doc.Line(input.ConsumeIntegralInRange(-50, 1300), input.ConsumeIntegralInRange(-50, 1300),
                 input.ConsumeIntegralInRange(-50, 1300), input.ConsumeIntegralInRange(-50, 1300));
        break;
      case 6:
        if (doc.PageCount() < 8) doc.NewPage();
        break;
      case 7:
        doc.BeginHeader();
        doc.TextOut(0, 0, randomText(input, 60));
        doc.EndHeader();
        break;
      case 8:
        doc.BeginFooter();
        doc.BeginPara();
        doc.WriteParaText(randomText(input, 80));
        doc.EndPara();
        doc.EndFooter();
        break;
      default:
        font.Color = static_cast<TColor>(input.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF);
        break;
    }
  }
  doc.EndDoc();
}

// With DUETTO_FUZZ_KEEP=<folder>, every output is also written there (for checks by outside
// tools on a sample of the corpus: run the fuzzer on the corpus files with this set).
inline void keepOutput(const std::string& bytes, const char* suffix) {
  const char* folder = std::getenv("DUETTO_FUZZ_KEEP");
  if (!folder) return;
  const std::string name =
      std::string(folder) + "/" + std::to_string(std::hash<std::string>{}(bytes)) + suffix;
  std::ofstream(name, std::ios::binary) << bytes;
}

}  // namespace duetto::fuzzing
