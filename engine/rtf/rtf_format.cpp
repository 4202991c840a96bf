// Control-word strings for formatting.
#include "engine/rtf/rtf_format.h"

#include "codec/cp1252.h"
#include "engine/rtf/rtf_text.h"

namespace duetto::rtf {

using engine::TBrush;
using engine::TBrushStyle;
using engine::TPen;
using engine::TPenStyle;

// Font names arrive as UTF-8 and are converted to Windows-1252 before lookup; the name and the
// charset together are passed to the font registry, which supplies the font-table number.
int TRtfContext::FontNumber(const engine::TFont& font) {
  // Names are held as UTF-8; the font table is written in the ANSI code page.
  return fonts.Number(codec::encodeCp1252FromUtf8(font.Name), font.Charset);
}

// The colour is turned into its RGB value before registration, and the colour-table number is
// looked up from that value.
int TRtfContext::ColorNumber(engine::TColor color) { return colors.Number(engine::ColorToRGB(color)); }

std::int64_t TRtfContext::Twips(double pixels) const { return PixelsToTwips(pixels, twipsPerPixel); }

// "\fs" counts half-points, and the size is truncated before doubling. A size of 10.5 becomes 10,
// giving "\fs20". The style words each carry a leading blank that ends the previous number, but
// the string has no trailing delimiter, so the caller must supply one.
std::string FontSpec(TRtfContext& context, const engine::TFont& font) {
  std::string out = "\\f";
  AppendInt(out, context.FontNumber(font));
  out += "\\cf";
  AppendInt(out, context.ColorNumber(font.Color));
  out += "\\fs";
  AppendInt(out, static_cast<std::int64_t>(font.Size) * 2);
  if (font.Style.Bold) out += " \\b";
  if (font.Style.Italic) out += " \\i";
  if (font.Style.StrikeOut) out += " \\strike";
  if (font.Style.Underline) out += " \\ul";
  return out;
}

std::string ShadingSpec(TRtfContext& context, const TBrush& brush) {
  // A white brush, compared on its RGB value, or a clear brush produces no shading at all, so no
  // colour-table entry is created for it.
  if (engine::ColorToRGB(brush.Color) == 0xFFFFFF || brush.Style == engine::bsClear) return {};
  std::string out;
  switch (brush.Style) {
    case engine::bsSolid:
      out = "\\chshdng10000";
      break;
    case engine::bsHorizontal:
      out = "\\chbgdkhoriz";
      break;
    case engine::bsVertical:
      out = "\\chbgdkvert";
      break;
    case engine::bsFDiagonal:
      out = "\\chbgdkbdiag";
      break;
    case engine::bsBDiagonal:
      out = "\\chbgdkfdiag";
      break;
    case engine::bsCross:
      out = "\\chbgdkcross";
      break;
    case engine::bsDiagCross:
      out = "\\chbgdkdcross";
      break;
    case engine::bsClear:
      break;
  }
  // Every style that reaches this point also gets the brush colour as the pattern colour. A red
  // horizontal brush, for example, gives "\chbgdkhoriz\chcfpat" followed by red's table number.
  out += "\\chcfpat";
  AppendInt(out, context.ColorNumber(brush.Color));
  return out;
}

// Any byte above 3 falls through to left alignment.
const char* AlignmentSpec(std::uint8_t alignment) {
  switch (alignment) {
    case 1:
      return "\\qr";
    case 2:
      return "\\qc";
    case 3:
      return "\\qj";
    default:
      return "\\ql";
  }
}

// psClear, and any style not listed, produce no style word, only the width and the colour. The
// width goes through Twips, so 1 pixel at 15 twips per pixel gives "\brdrw15".
std::string BorderSpec(TRtfContext& context, TPenStyle style, double widthPixels, engine::TColor color) {
  std::string out;
  switch (style) {
    case engine::psSolid:
    case engine::psInsideFrame:
      out = "\\brdrs";
      break;
    case engine::psDash:
      out = "\\brdrdash";
      break;
    case engine::psDot:
      out = "\\brdrdot";
      break;
    case engine::psDashDot:
      out = "\\brdrdashd";
      break;
    case engine::psDashDotDot:
      out = "\\brdrdashdd";
      break;
    case engine::psClear:
      break;
  }
  out += "\\brdrw";
  AppendInt(out, context.Twips(widthPixels));
  out += "\\brdrcf";
  AppendInt(out, context.ColorNumber(color));
  return out;
}

// The pen colour is written as three RGB components instead of a colour-table number, so the
// registries are untouched and the context can stay const. A 2-pixel pen gives "\dplinew30".
std::string DrawingPenSpec(const TRtfContext& context, const TPen& pen) {
  std::string out;
  switch (pen.Style) {
    case engine::psDash:
      out = "\\dplinedash";
      break;
    case engine::psDot:
      out = "\\dplinedot";
      break;
    case engine::psDashDot:
      out = "\\dplinedado";
      break;
    case engine::psDashDotDot:
      out = "\\dplinedadodo";
      break;
    case engine::psClear:
      out = "\\dplinehollow";
      break;
    default:
      out = "\\dplinesolid";
      break;
  }
  const std::uint32_t rgb = engine::ColorToRGB(pen.Color);
  out += "\\dplinecor";
  AppendInt(out, engine::GetRValue(rgb));
  out += "\\dplinecog";
  AppendInt(out, engine::GetGValue(rgb));
  out += "\\dplinecob";
  AppendInt(out, engine::GetBValue(rgb));
  out += "\\dplinew";
  AppendInt(out, context.Twips(pen.Width));
  out += ' ';
  return out;
}

// A style not listed keeps pattern 1, the same as solid. The foreground is always white and the
// brush colour becomes the background; bsClear gives pattern 0.
std::string DrawingFillSpec(const TBrush& brush) {
  int pattern = 1;
  switch (brush.Style) {
    case engine::bsSolid:
      pattern = 1;
      break;
    case engine::bsClear:
      pattern = 0;
      break;
    case engine::bsHorizontal:
      pattern = 14;
      break;
    case engine::bsVertical:
      pattern = 15;
      break;
    case engine::bsFDiagonal:
      pattern = 16;
      break;
    case engine::bsBDiagonal:
      pattern = 17;
      break;
    case engine::bsCross:
      pattern = 18;
      break;
    case engine::bsDiagCross:
      pattern = 19;
      break;
  }
  const std::uint32_t rgb = engine::ColorToRGB(brush.Color);
  std::string out = "\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr";
  AppendInt(out, engine::GetRValue(rgb));
  out += "\\dpfillbgcg";
  AppendInt(out, engine::GetGValue(rgb));
  out += "\\dpfillbgcb";
  AppendInt(out, engine::GetBValue(rgb));
  out += "\\dpfillpat";
  AppendInt(out, pattern);
  out += ' ';
  return out;
}

}  // namespace duetto::rtf
