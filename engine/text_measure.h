// Text measurement: the extent of a text in a font, in whole screen pixels, as the platform's
// text extent function gives it. The default measurer takes the installed font's metrics
// through fontconfig and FreeType; tests may inject their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace duetto::engine {

// Control characters in text. A tab advances as far as kTabBlanks blanks; every other character
// below 32 except CR and LF (1 to 8, 11, 12, 14 to 31, and NUL) counts as one blank. The engine
// measures text this way and the writers draw it this way, so a line is as wide on paper as it
// was when it was wrapped, whatever a viewer would make of the raw byte.
inline constexpr int kTabBlanks = 4;
inline bool IsBlankedControl(char16_t c) { return c < 0x20 && c != u'\r' && c != u'\n'; }
bool HasBlankedControls(std::u16string_view text);
// The text with each tab as kTabBlanks blanks and every other such control as one blank.
std::u16string BlankControls(std::u16string_view text);

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // Width = sum of the characters' advances in whole pixels; height = ascent + descent of the
  // font in whole pixels (whatever the text). An empty text measures (0, 0).
  virtual TSize TextExtent(std::u16string_view text, const TFont& font, int pixelsPerInch) = 0;
  // The advance of each code unit of `text` in whole pixels, into `advances` (resized to the
  // text's length); their sum is TextExtent's width. Layout measures every character through
  // here once, so a measurer changes a character's width in one place. The default measures
  // each character alone with TextExtent.
  virtual void CharAdvances(std::u16string_view text, const TFont& font, int pixelsPerInch,
                            std::vector<int>& advances);
  // True when TextExtent and CharAdvances measure the controls of HasBlankedControls as the
  // blanks they are shown as, so that a caller need not replace them first.
  virtual bool MeasuresControlsAsBlanks() const { return false; }
};

// Whole-pixel metrics of a font at one size, as the platform reports them.
struct TFontPixelMetrics {
  int EmPixels = 0;  // point size × pixels per inch / 72, rounded
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};

// A font file found for a family name and style.
struct TFontFileMatch {
  std::string Path;
  int FaceIndex = 0;
  std::string Family;  // the family actually found (e.g. "Liberation Sans" for "Arial")
};

// Looks a family up through fontconfig, following its aliases ("Arial" → Liberation Sans).
// Returns nothing when fontconfig knows no font at all.
std::optional<TFontFileMatch> FindFontFile(const std::string& family, bool bold, bool italic);

// The fontconfig + FreeType measurer. Faces and each size's advances are cached, so a
// measurement costs time proportional to the text's length. Not thread-safe (the engine
// runs on one thread).
class TFreeTypeTextMeasurer : public ITextMeasurer {
 public:
  TFreeTypeTextMeasurer();
  ~TFreeTypeTextMeasurer() override;
  TFreeTypeTextMeasurer(const TFreeTypeTextMeasurer&) = delete;
  TFreeTypeTextMeasurer& operator=(const TFreeTypeTextMeasurer&) = delete;

  TSize TextExtent(std::u16string_view text, const TFont& font, int pixelsPerInch) override;
  TFontPixelMetrics Metrics(const TFont& font, int pixelsPerInch);
  int CharAdvance(char16_t ch, const TFont& font, int pixelsPerInch);
  void CharAdvances(std::u16string_view text, const TFont& font, int pixelsPerInch,
                    std::vector<int>& advances) override;
  // A tab measures as kTabBlanks blanks and every other blanked control as one.
  bool MeasuresControlsAsBlanks() const override { return true; }
  // Use this file for every family (tests pin a font this way).
  void PinFontFile(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide default measurer, created on first use.
std::shared_ptr<ITextMeasurer> DefaultTextMeasurer();

}  // namespace duetto::engine
