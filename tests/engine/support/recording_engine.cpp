// The recording writer.
#include "tests/engine/support/recording_engine.h"

#include <cstdio>

#include "codec/cp1252.h"

namespace duetto::engine::testing {

// Counts the UTF-16 code units at or above 0x20 and multiplies by charWidth_. A surrogate pair
// therefore counts twice and controls add nothing, and the font and resolution are ignored. With
// the defaults, "a\tb" is 2 × 7 = 14 wide and 16 high.
TSize FixedWidthMeasurer::TextExtent(std::u16string_view text, const TFont&, int) {
  // Empty text returns a value-initialized TSize, so it has no height either. Text made only of
  // controls is different: it is 0 wide but height_ high.
  if (text.empty()) return {};
  int count = 0;
  for (char16_t c : text) {
    if (c >= 0x20) ++count;
  }
  return {count * charWidth_, height_};
}

namespace {
// Formats with %g: six significant digits with trailing zeros dropped, so 75.6 stays "75.6" and
// 1000000 becomes "1e+06". A default std::ostream prints a double the same way, so tests can build
// expected entries with <<.
std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}
}  // namespace

// Installs the fixed-width measurer so text extents come from it. Turns off the setup dialog and
// opening after create, so a run neither waits nor launches anything. Output files get the "rec"
// extension.
TgtRecordingEngine::TgtRecordingEngine() {
  SetTextMeasurer(std::make_shared<FixedWidthMeasurer>());
  Preferences().SetShowSetupDialog(false);
  Preferences().SetOpenAfterCreate(false);
  SetFileExtension("rec");
}

std::vector<std::string> TgtRecordingEngine::HookNames() const {
  std::vector<std::string> names;
  // Keeps each entry up to its first blank, and an entry without one (find gives npos) stays
  // whole. So "Text band=1 'Title' @72,96" becomes "Text" and "Chord" stays "Chord".
  for (const auto& call : Calls) names.push_back(call.substr(0, call.find(' ')));
  return names;
}

void TgtRecordingEngine::BeginDocument() { Calls.push_back("BeginDocument"); }
void TgtRecordingEngine::EndDocument() { Calls.push_back("EndDocument"); }
void TgtRecordingEngine::BeginPage() { Calls.push_back("BeginPage " + std::to_string(CurrentPageNumber())); }
void TgtRecordingEngine::EndPage() { Calls.push_back("EndPage " + std::to_string(CurrentPageNumber())); }

void TgtRecordingEngine::RenderTextItem(TgtTextItem& item) {
  // The base runs first, so Text() and the copy pushed into TextItems reflect the base's
  // preparation of the item.
  TgtCustomPlainsheetEngine::RenderTextItem(item);
  Texts.push_back(item.Text());
  TextItems.push_back(item);
  // The band is printed as its integer value and coordinates go through Num, e.g. "Text band=0 'b'
  // @10,26".
  Calls.push_back("Text band=" + std::to_string(static_cast<int>(BandBeingRendered())) + " '" +
                  codec::utf16ToUtf8(item.Text()) + "' @" + Num(item.X) + "," + Num(item.Y));
}

void TgtRecordingEngine::RenderImageItem(TgtImageItem& item) {
  // Image, other and table items are only recorded; their base hooks are not called.
  Calls.push_back("Image " + std::to_string(item.ImageIndex));
}
void TgtRecordingEngine::RenderOtherItem(TgtDocumentItem&) { Calls.push_back("Other"); }
void TgtRecordingEngine::RenderTableItem(TgtTableItem&) { Calls.push_back("Table"); }

void TgtRecordingEngine::RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) {
  // With UseShapeFallback set, each shape hook here forwards to the base and records no shape
  // entry of its own. Otherwise the pen is ignored and only the band and the four coordinates are
  // kept.
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderLine(pen, x1, y1, x2, y2);
  Calls.push_back("Line band=" + std::to_string(static_cast<int>(BandBeingRendered())) + " " + Num(x1) + "," +
                  Num(y1) + "," + Num(x2) + "," + Num(y2));
}
void TgtRecordingEngine::RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1,
                                         double x2, double y2) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderRectangle(pen, brush, x1, y1, x2, y2);
  Calls.push_back("Rectangle");
}
void TgtRecordingEngine::RenderRoundRect(const TPen& pen, const TBrush& brush, double a, double b, double c,
                                         double d, double e, double f) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderRoundRect(pen, brush, a, b, c, d, e, f);
  Calls.push_back("RoundRect");
}
void TgtRecordingEngine::RenderEllipse(const TPen& pen, const TBrush& brush, double a, double b, double c,
                                       double d) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderEllipse(pen, brush, a, b, c, d);
  Calls.push_back("Ellipse");
}
void TgtRecordingEngine::RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled,
                                       const TPen& pen, const TBrush& brush) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderPolygon(points, count, filled, pen, brush);
  // filled picks between Polygon and PolyLine, and the count argument is recorded rather than
  // points.size().
  Calls.push_back(std::string(filled ? "Polygon" : "PolyLine") + " " + std::to_string(count));
}
void TgtRecordingEngine::RenderArc(const TPen& pen, double a, double b, double c, double d, double e,
                                   double f, double g, double h) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderArc(pen, a, b, c, d, e, f, g, h);
  Calls.push_back("Arc");
}
void TgtRecordingEngine::RenderPie(const TPen& pen, const TBrush& brush, double a, double b, double c,
                                   double d, double e, double f, double g, double h) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderPie(pen, brush, a, b, c, d, e, f, g, h);
  Calls.push_back("Pie");
}
void TgtRecordingEngine::RenderChord(const TPen& pen, const TBrush& brush, double a, double b, double c,
                                     double d, double e, double f, double g, double h) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderChord(pen, brush, a, b, c, d, e, f, g, h);
  Calls.push_back("Chord");
}
void TgtRecordingEngine::RenderPolyBezier(const std::vector<TgtPoint>& points, int count, const TPen& pen) {
  if (UseShapeFallback) return TgtCustomPlainsheetEngine::RenderPolyBezier(points, count, pen);
  Calls.push_back("PolyBezier " + std::to_string(count));
}
void TgtRecordingEngine::RenderShapeBitmap(const TBitmap& bitmap, double left, double top) {
  // Clearing RecordShapeBitmaps drops these entries entirely; otherwise the bitmap's size and
  // placement are recorded.
  if (!RecordShapeBitmaps) return;
  Calls.push_back("ShapeBitmap " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) +
                  " @" + Num(left) + "," + Num(top));
}

}  // namespace duetto::engine::testing
