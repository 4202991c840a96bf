// Random text and formatting through BeginPara / WriteParaText / EndPara and the render walk.
// Checks: no crash, no line wider than its paragraph (a single character excepted), and no
// visible character lost across wrapping and continuation pages. At a continuation join the
// engine keeps the blank that ended a moved line, so words stay apart; blanks and line breaks
// themselves are not counted as visible.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document_engine.h"

using namespace duetto::engine;

namespace {

// Widths that differ from character to character (controls 0), lines 16 pixels high, so that
// no installed font is needed and cuts fall unevenly.
class VariedWidths : public ITextMeasurer {
 public:
  TSize TextExtent(std::u16string_view text, const TFont&, int) override {
    if (text.empty()) return {};
    int width = 0;
    for (char16_t c : text) width += c < 0x20 ? 0 : 2 + (c * 7) % 9;
    return {width, 16};
  }
};

// Records the visible text the render walk hands over; draws nothing.
class Checker : public TgtCustomPlainsheetEngine {
 public:
  Checker() {
    SetTextMeasurer(std::make_shared<VariedWidths>());
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }
  std::u16string visible;
  void RenderParagraphItem(TgtParagraphItem& item) override {
    for (std::size_t i = 0; i < item.Lines.size(); ++i) {
      std::u16string text = item.Lines[i];
      while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
      while (!text.empty() && text.front() == u' ') text.erase(0, 1);
      const double limit = item.Width - (i == 0 ? item.TextFormatting.FirstLineIndentPx() : 0.0);
      if (text.size() > 1 && MeasureText(text, item.Font).cx > limit + 1e-6 && limit > 0) std::abort();
    }
    TgtCustomPlainsheetEngine::RenderParagraphItem(item);
  }
  void RenderTextItem(TgtTextItem& item) override {
    for (char16_t c : item.Text()) {
      if (c > 0x20) visible += c;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  Checker engine;
  engine.SetMeasurementUnit(muPixels);
  engine.Page().SetPaperSize(TgtPaperSize::Custom);
  engine.Page().SetWidth(40 + data[0] * 3);
  engine.Page().SetHeight(20 + data[1] * 4);
  engine.Page().SetTopMargin(data[2] % 16);
  engine.TextFormatting().SetFirstLineIndent(data[3] % 40);
  engine.TextFormatting().SetLineSpacing(0.5 + (data[4] % 8) * 0.25);
  engine.TextFormatting().Alignment = data[5] % 4;
  engine.BeginDoc();
  engine.BeginPara();
  std::u16string written;
  // The rest is text; a 0xFF byte ends one WriteParaText call and starts the next.
  std::u16string chunk;
  auto flush = [&] {
    engine.WriteParaText(chunk);
    written += chunk;
    chunk.clear();
  };
  static const char16_t kAlphabet[] =
      u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  \r\n.,-éü";
  for (std::size_t i = 6; i < size; ++i) {
    if (data[i] == 0xFF) {
      flush();
      continue;
    }
    chunk += kAlphabet[data[i] % (sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1)];
  }
  flush();
  engine.EndPara();
  engine.EndDoc();

  std::u16string expected;
  for (char16_t c : written) {
    if (c > 0x20) expected += c;
  }
  if (engine.visible != expected) {
    // Text may only be missing when the region could not hold a single line.
    const double region = engine.Page().HeightPx() - engine.Page().TopMarginPx();
    if (region >= 16 * engine.TextFormatting().LineSpacing()) std::abort();
  }
  return 0;
}
