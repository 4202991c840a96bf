// Which installed face draws a character that a font's own face has no glyph for. The own face
// draws every Windows-1252 character, as it always did, so such text measures and prints
// exactly as before; any other character it has no glyph for is drawn by the face fontconfig
// offers for that character in the font's style (Liberation Sans has no Chinese, so Chinese
// in "Arial" comes from a CJK face). The text measurer and the PDF writer ask the same
// question here, so what is measured is what is drawn.
#pragma once

#include <memory>

#include "engine/text_measure.h"
#include "engine/types.h"

namespace duetto::engine {

// Whether a character always belongs to the font's own face: the Windows-1252 characters.
bool AlwaysOwnFace(char32_t cp);

class TFontFallback {
 public:
  TFontFallback();
  ~TFontFallback();
  TFontFallback(const TFontFallback&) = delete;
  TFontFallback& operator=(const TFontFallback&) = delete;

  // The face that draws `cp` instead of the font's own face, or nullptr when the own face
  // draws it: a Windows-1252 character, a character the own face has a glyph for, or one that
  // no installed face has (the own face's missing-glyph box then stands for it). Answers are
  // cached for the object's lifetime.
  const TFontFileMatch* FallbackFor(const TFont& font, char32_t cp);
  // As above, with the own face's coverage known to the caller (a face pinned to a file).
  const TFontFileMatch* FallbackFor(const TFont& font, char32_t cp, bool ownFaceHasGlyph);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace duetto::engine
