// Control-word strings for character and paragraph formatting: font, shading, alignment,
// borders and drawing-object pens and fills. Font and colour numbers come from the registries,
// which grow as the strings are built.
#pragma once

#include <cstdint>
#include <string>

#include "engine/rtf/rtf_registry.h"
#include "engine/types.h"

namespace duetto::rtf {

// The registries of one document and the scale from engine pixels to twips.
struct TRtfContext {
  TRtfFontRegistry fonts;
  TRtfColorRegistry colors;
  double twipsPerPixel = 15.0;

  int FontNumber(const engine::TFont& font);
  int ColorNumber(engine::TColor color);
  std::int64_t Twips(double pixels) const;
};

// "\f" n "\cf" c "\fs" 2 x size, then " \b", " \i", " \strike", " \ul" as the style has them.
std::string FontSpec(TRtfContext& context, const engine::TFont& font);

// Character shading of a text background; empty for a white or clear brush.
std::string ShadingSpec(TRtfContext& context, const engine::TBrush& brush);

// "\ql", "\qr", "\qc" or "\qj" for the alignment byte (0 left, 1 right, 2 centre, 3 justify).
const char* AlignmentSpec(std::uint8_t alignment);

// Border style, "\brdrw" width in twips and "\brdrcf" colour number.
std::string BorderSpec(TRtfContext& context, engine::TPenStyle style, double widthPixels,
                       engine::TColor color);

// Line style, RGB and width of a drawing object's pen, ending in a blank.
std::string DrawingPenSpec(const TRtfContext& context, const engine::TPen& pen);

// Fill of a drawing object: white foreground, the brush colour as background, pattern by style.
std::string DrawingFillSpec(const engine::TBrush& brush);

}  // namespace duetto::rtf
