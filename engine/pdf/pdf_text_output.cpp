// The PDF writer's text: a text item as one or more text objects (the simple font for
// Windows-1252, composite fonts for every other character), right-to-left runs placed from
// right to left, background, underline and strike-out.
#include <cmath>
#include <numbers>
#include <string_view>

#include "codec/cp1252.h"
#include "engine/pdf/pdf_engine.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

using namespace duetto::engine;
// Literals appended with their length known, not measured again on every append.
using namespace std::string_view_literals;

namespace {

// One text object: render mode, rise, colour, font ("/F<n>" simple, "/C<n>" composite),
// character spacing, position and the shown string: Windows-1252 bytes as an escaped "(...)"
// string, or the hexadecimal codes of a composite font as "<...>".
void appendTextObject(std::string& c, const TgtTextItem& item, std::uint32_t rgb, char fontKind,
                      int fontIndex, double tc, double x, double y, double cosA, double sinA, bool rotated,
                      std::string_view shown, bool hexShown) {
  const int fontSize = item.Font.Size;
  c += "BT\r\n"sv;
  const TgtTextEffects& fx = item.TextEffects;
  c += fx.TextRenderMode == trmStroke ? "1 Tr"sv : fx.TextRenderMode == trmFillStroke ? "2 Tr"sv : "0 Tr"sv;
  if (fx.TextRise == trSuperscript) {
    c += ' ';
    AppendPDFNumber(c, fontSize / 2.0);
    c += " Ts"sv;
  } else if (fx.TextRise == trSubscript) {
    c += ' ';
    AppendPDFNumber(c, -fontSize / 2.0);
    c += " Ts"sv;
  }
  c += "\r\n"sv;
  AppendRGBToPDF(c, rgb);
  c += " rg\r\n/"sv;
  c += fontKind;
  AppendInt(c, fontIndex);
  c += ' ';
  AppendInt(c, fontSize);
  c += " Tf\r\n "sv;
  AppendPDFNumber(c, tc);
  c += " Tc 0 Tw\r\n"sv;
  if (!rotated) {
    AppendPDFNumber(c, x);
    c += ' ';
    AppendPDFNumber(c, y);
    c += " Td\r\n"sv;
  } else {
    for (double v : {cosA, sinA, -sinA, cosA, x, y}) {
      AppendPDFNumber(c, v);
      c += ' ';
    }
    c += "Tm \r\n"sv;
  }
  if (hexShown) {
    c += '<';
    c += shown;
    c += '>';
  } else {
    c += '(';
    AppendEscapedPDFString(c, shown);
    c += ')';
  }
  c += " Tj\r\nET"sv;
}

// A run of right-to-left text on a line: glyphs [begin, end), drawn as `units` (a glyph, or
// a group of digits that keeps its own left-to-right order) placed from right to left.
struct RightToLeftRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::pair<std::size_t, std::size_t>> units;  // glyph ranges, logical order
};

bool strongRightToLeft(char32_t cp) {
  if (cp >= 0x0660 && cp <= 0x0669) return false;  // Arabic-Indic digits are numbers
  if (cp >= 0x06F0 && cp <= 0x06F9) return false;
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
         (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
}

bool digit(char32_t cp) {
  return (cp >= u'0' && cp <= u'9') || (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9);
}

// Characters that take the direction of the text around them: blanks, punctuation, digits.
bool neutral(char32_t cp) {
  return cp < 0x80 ? !((cp >= u'A' && cp <= u'Z') || (cp >= u'a' && cp <= u'z'))
                   : (cp >= 0x2000 && cp <= 0x206F) || cp == 0xA0 || digit(cp);
}

// The right-to-left runs of a left-to-right line, in a simplified form of the bidirectional
// algorithm: a run starts at a right-to-left letter and takes in blanks, punctuation and
// numbers up to the last right-to-left letter before a left-to-right one.
template <class CodePointAt>
std::vector<RightToLeftRun> rightToLeftRuns(std::size_t count, CodePointAt cpAt) {
  std::vector<RightToLeftRun> runs;
  for (std::size_t k = 0; k < count;) {
    if (!strongRightToLeft(cpAt(k))) {
      ++k;
      continue;
    }
    std::size_t last = k;
    std::size_t j = k + 1;
    for (; j < count && (strongRightToLeft(cpAt(j)) || neutral(cpAt(j))); ++j)
      if (strongRightToLeft(cpAt(j))) last = j;
    RightToLeftRun run;
    run.begin = k;
    run.end = last + 1;
    for (std::size_t u = run.begin; u < run.end;) {
      std::size_t v = u + 1;
      if (digit(cpAt(u))) {
        while (v < run.end && (digit(cpAt(v)) || ((cpAt(v) == u'.' || cpAt(v) == u',') && v + 1 < run.end &&
                                                  digit(cpAt(v + 1)))))
          ++v;
      }
      run.units.emplace_back(u, v);
      u = v;
    }
    runs.push_back(std::move(run));
    k = run.end > k ? runs.back().end : k + 1;
  }
  return runs;
}

}  // namespace

// ---- Text ---------------------------------------------------------------------------------

void TgtCustomPDFEngine::RenderTextItem(TgtTextItem& item) { renderText(item, {}); }

void TgtCustomPDFEngine::renderText(TgtTextItem& item, const LineLinks& links) {
  if (item.Lines.empty()) item.Lines.emplace_back();
  // Variables are filled in for the drawing only; the item keeps its text. A line without
  // any (nearly every line) is drawn from where it stands, without a copy.
  const std::u16string& line = item.Lines.front();
  std::u16string substituted;
  const bool hasVariables = HoldsVariableMark(line);
  if (hasVariables) substituted = SubstituteVariables(line, true);
  const bool unchanged = !hasVariables || substituted == line;

  std::u16string_view text = hasVariables ? std::u16string_view(substituted) : std::u16string_view(line);
  if (text.ends_with(u"\r\n")) text.remove_suffix(2);
  // Tabs and other control characters are drawn as the blanks they were measured as, so a
  // viewer cannot give them a width of its own.
  std::u16string blanked;
  if (HasBlankedControls(text)) {
    blanked = BlankControls(text);
    text = blanked;
  }

  const int fontIndex = findOrAddFont(item.Font);
  const TgtPDFFont& pdfFont = documentFont(fontIndex);
  bool mixed = false;  // characters outside Windows-1252: composite fonts show them
  const std::string ansi = codec::encodeCp1252(text, &mixed);
  const TSize measured = MeasureText(text, item.Font);
  const double P = PixelsPerInch();
  const double w = measured.cx * pointsPerPixel_;
  const double h = measured.cy * pointsPerPixel_;
  const int fontSize = item.Font.Size;

  // Character spacing that makes the text span the width the engine measured.
  long long sum = 0;
  for (unsigned char c : ansi) sum += pdfFont.Info.Width(c);
  const double pdfWidth = static_cast<double>(sum) * fontSize / 1000.0;
  const double diff = measured.cx / P * 72.0 - pdfWidth;
  const double tc = (diff != 0 && !ansi.empty()) ? diff / static_cast<double>(ansi.size()) : 0.0;

  // Geometry: the item's point is the top-left corner of the text cell.
  const double x0 = ToPointsX(item.X);
  const double top = ToPointsY(item.Y);
  const double d = fontSize - pdfFont.Info.UnderscoreSize;
  const int angle = item.Rotation;
  const double a = angle * std::numbers::pi / 180.0;
  // Nearly every line is upright: its sine and cosine are exactly 0 and 1 without asking libm.
  const double sinA = angle == 0 ? 0.0 : std::sin(a), cosA = angle == 0 ? 1.0 : std::cos(a);
  const double tx = x0 + d * sinA, ty = top - d * cosA;

  std::string& c = doc_->pageContent;
  c += "\r\n"sv;
  if (item.Brush.Style == bsSolid) {
    // Path: bottom-left, bottom-right, top-right, top-left.
    const double pts[4][2] = {{x0 + h * sinA, top - h * cosA},
                              {x0 + w * cosA + h * sinA, top + w * sinA - h * cosA},
                              {x0 + w * cosA, top + w * sinA},
                              {x0, top}};
    c += "\r\nq\r\n"sv;
    AppendRGBToPDF(c, ColorToRGB(item.Brush.Color));
    c += " rg "sv;
    for (int i = 0; i < 4; ++i) {
      AppendPDFNumber(c, pts[i][0]);
      c += ' ';
      AppendPDFNumber(c, pts[i][1]);
      c += i == 0 ? " m " : " l ";
    }
    c += " f\r\nQ"sv;
  }
  c += "\r\n"sv;

  c += "\r\n q "sv;
  if (item.Clipped) {
    const TgtRect& r = item.ClipRect;
    appendPoint(c, r.Left, r.Bottom);
    c += ' ';
    AppendPDFNumber(c, (r.Right - r.Left) * pointsPerPixel_);
    c += ' ';
    AppendPDFNumber(c, (r.Bottom - r.Top) * pointsPerPixel_);
    c += " re W n\r\n"sv;
  }
  const bool rotated = !(angle == 0 || angle == 360);
  if (mixed) {
    appendMixedText(c, item, text, fontIndex, tx, ty, cosA, sinA, rotated);
  } else {
    appendTextObject(c, item, ColorToRGB(item.Font.Color), 'F', fontIndex, tc, tx, ty, cosA, sinA, rotated,
                     ansi, false);
  }
  c += " Q "sv;

  if (!mixed) registerSubsetChars(fontIndex, item.Font, ansi);

  // Underline and strike-out, with the metrics of the item's own size.
  if (item.Font.Style.Underline || item.Font.Style.StrikeOut) {
    const TgtPDFFont own(item.Font, false, 0, face(item.Font), PixelsPerInch());
    auto decoration = [&](int thickness, int position) {
      const double u = d - position;  // below the top: top - (baseline + position)
      const double lx = x0 + u * sinA, ly = top - u * cosA;
      c += "\r\nq\r\n"sv;
      AppendRGBToPDF(c, ColorToRGB(item.Font.Color));
      c += " RG "sv;
      AppendPDFNumber(c, thickness);
      c += " w "sv;
      AppendPDFNumber(c, lx);
      c += ' ';
      AppendPDFNumber(c, ly);
      c += " m "sv;
      AppendPDFNumber(c, lx + w * cosA);
      c += ' ';
      AppendPDFNumber(c, ly + w * sinA);
      c += " l S\r\nQ"sv;
    };
    if (item.Font.Style.Underline) decoration(own.Info.UnderscoreSize, own.Info.UnderscorePosition);
    if (item.Font.Style.StrikeOut) decoration(own.Info.StrikeoutSize, own.Info.StrikeoutPosition);
  }
  c += "\r\n"sv;

  if (PlainSheetPreferences().ActiveHyperLinks() && angle % 360 == 0) {
    // Pieces of a wrapped address hold for the text as the paragraph gave it; a text that
    // changed on the way (a page variable) is scanned on its own.
    if (links.pieces && unchanged)
      writeLinkPieces(text, *links.pieces, item.Font, x0, top, h);
    else if (!(links.linkFree && unchanged))
      writeLinkAnnotations(text, item.Font, x0, top, h);
  }
}

void TgtCustomPDFEngine::registerSubsetChars(int fontIndex, const TFont& font, std::string_view ansi) {
  TgtPDFFont& pdfFont = *doc_->fonts[static_cast<std::size_t>(fontIndex)];
  if (PDFPreferences().EmbedTrueTypeFonts() == etfSubset && pdfFont.Info.Kind == 0 &&
      !IsExcludedFromEmbedding(font.Name, fontEmbedExcludeList_))
    pdfFont.RegisterUsedChars(ansi);
}

TgtPDFCompositeFont* TgtCustomPDFEngine::compositeFontFor(const TFont& font, char32_t cp) {
  const TFontFileMatch* file = fallback_.FallbackFor(font, cp);
  if (!file) {
    // The own face draws it (or stands in with its missing-glyph box).
    const FaceMetrics& own = face(font);
    if (!own.found) return nullptr;
    file = &own.file;
  }
  auto& fonts = doc_->compositeFonts;
  for (const auto& f : fonts)
    if (f->File().Path == file->Path && f->File().FaceIndex == file->FaceIndex) return f.get();
  fonts.push_back(
      std::make_unique<TgtPDFCompositeFont>(*file, NextObjectNumber(), static_cast<int>(fonts.size())));
  return fonts.back().get();
}

void TgtCustomPDFEngine::appendMixedText(std::string& c, const TgtTextItem& item, std::u16string_view text,
                                         int fontIndex, double tx, double ty, double cosA, double sinA,
                                         bool rotated) {
  const TgtPDFFont& simple = documentFont(fontIndex);
  const std::uint32_t rgb = ColorToRGB(item.Font.Color);
  const double fontSize = item.Font.Size;

  // The characters with their advances as the engine measures them, in logical order.
  struct Glyph {
    char32_t cp;
    double advance;                  // points
    TgtPDFCompositeFont* composite;  // nullptr: the simple font (or nothing to draw with)
    bool inCodePage;
    double x = 0;  // left edge on the line, points
  };
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    char32_t cp = text[i++];
    if (cp >= 0xD800 && cp < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
    const bool inCodePage = AlwaysOwnFace(cp);
    const double advance =
        MeasureText(std::u16string_view(text).substr(at, i - at), item.Font).cx * pointsPerPixel_;
    glyphs.push_back({cp, advance, inCodePage ? nullptr : compositeFontFor(item.Font, cp), inCodePage});
  }
  double x = 0;
  for (Glyph& g : glyphs) {
    g.x = x;
    x += g.advance;
  }
  // Right-to-left runs are placed from right to left (digit groups inside them keep their
  // order); the content keeps the logical order, so extraction gives back the typed text.
  const std::vector<RightToLeftRun> runs =
      rightToLeftRuns(glyphs.size(), [&](std::size_t k) { return glyphs[k].cp; });
  for (const RightToLeftRun& run : runs) {
    double right = glyphs[run.begin].x;
    for (std::size_t k = run.begin; k < run.end; ++k) right += glyphs[k].advance;
    for (const auto& [first, last] : run.units) {
      double width = 0;
      for (std::size_t k = first; k < last; ++k) width += glyphs[k].advance;
      right -= width;
      double left = right;
      for (std::size_t k = first; k < last; ++k) {
        glyphs[k].x = left;
        left += glyphs[k].advance;
      }
    }
  }
  std::vector<bool> unitStart(glyphs.size() + 1, false);
  for (const RightToLeftRun& run : runs) {
    for (const auto& unit : run.units) {
      unitStart[unit.first] = true;
      unitStart[unit.second] = true;
    }
  }

  // Segments: consecutive glyphs of one font, placed one after the other.
  bool first = true;
  for (std::size_t i = 0; i < glyphs.size();) {
    const Glyph& head = glyphs[i];
    std::size_t end = i + 1;
    while (end < glyphs.size() && !unitStart[end] && glyphs[end].inCodePage == head.inCodePage &&
           glyphs[end].composite == head.composite &&
           std::abs(glyphs[end].x - (glyphs[end - 1].x + glyphs[end - 1].advance)) < 1e-9)
      ++end;
    std::string shown;
    long long widthSum = 0;
    double measured = 0;
    for (std::size_t k = i; k < end; ++k) {
      measured += glyphs[k].advance;
      if (head.inCodePage) {
        const auto byte = *codec::unicodeToCp1252(glyphs[k].cp);
        shown += static_cast<char>(byte);
        widthSum += simple.Info.Width(byte);
      } else if (head.composite) {
        widthSum += head.composite->AppendCode(shown, glyphs[k].cp);
      }
    }
    const int codes = static_cast<int>(end - i);
    const double offset = head.x;
    i = end;
    if (head.inCodePage) registerSubsetChars(fontIndex, item.Font, shown);
    if (!head.inCodePage && !head.composite) continue;  // no installed face at all

    // Spaced so that the segment spans the width the engine measured for it.
    const double pdfWidth = static_cast<double>(widthSum) * fontSize / 1000.0;
    const double tc = codes > 0 ? (measured - pdfWidth) / codes : 0.0;
    if (!first) c += "\r\n"sv;
    first = false;
    appendTextObject(c, item, rgb, head.inCodePage ? 'F' : 'C',
                     head.inCodePage ? fontIndex : head.composite->Index(), tc, tx + offset * cosA,
                     ty + offset * sinA, cosA, sinA, rotated, shown, !head.inCodePage);
  }
}

}  // namespace duetto::pdf
