// The PDF writer's lines and shapes: paths for rectangles, rounded rectangles, ellipses, arcs,
// pies, chords, polygons and Bézier curves, filled with a solid brush and stroked with a pen.
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/pdf/pdf_engine.h"
#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

using namespace duetto::engine;
// Literals appended with their length known, not measured again on every append.
using namespace std::string_view_literals;

namespace {

// Only solid brushes fill; any other style leaves the fill part out.
bool solidBrush(const TBrush* brush) { return brush && brush->Style == bsSolid; }
bool visiblePen(const TPen* pen) { return pen && pen->Style != psClear; }

}  // namespace

// Returns the dash array and phase for the "d" operator. The empty string tells callers to write
// no "d", which keeps the dash the graphics state already has.
const char* DashPattern(TPenStyle style) {
  switch (style) {
    case psSolid:
      return "[]0";
    case psDash:
      return "[16 8]0";
    case psDot:
      return "[3 4]0";
    case psDashDot:
      return "[8 4 2 4]0";
    case psDashDotDot:
      return "[8 4 2 4 2 8]0";
    case psClear:
    case psInsideFrame:
      return "";
  }
  return "";
}

// ---- Lines and shapes ---------------------------------------------------------------------

void TgtCustomPDFEngine::RenderLine(const TPen& pen, double x1, double y1, double x2, double y2) {
  // A clear pen draws nothing, so the line adds no content at all.
  if (pen.Style == psClear) return;
  std::string& c = doc_->pageContent;
  // The q/Q pair keeps this width, colour and dash from reaching later drawing.
  c += "\r\nq\r\n"sv;
  const char* dash = DashPattern(pen.Style);
  if (*dash) {
    c += dash;
    c += " d "sv;
  }
  // The pen width is in pixels and is scaled to points.
  AppendPDFNumber(c, pen.Width * pointsPerPixel_);
  c += " w "sv;
  AppendRGBToPDF(c, ColorToRGB(pen.Color));
  c += " RG "sv;
  appendPoint(c, x1, y1);
  c += " m "sv;
  appendPoint(c, x2, y2);
  c += " l S\r\nQ"sv;
}

// One frame for every shape: a fill part for a solid brush, a stroke part for a visible pen.
// Hatched brushes need tiling patterns, which are not written; their fill is left out.
void TgtCustomPDFEngine::appendShape(const std::string& path, bool closed, const TPen* pen,
                                     const TBrush* brush) {
  std::string& c = doc_->pageContent;
  c += "\r\nq\r\n"sv;
  // The fill is painted before the stroke so the outline lies on top. The path is appended twice
  // because each painting operator ends the current path.
  if (solidBrush(brush)) {
    AppendRGBToPDF(c, ColorToRGB(brush->Color));
    c += " rg "sv;
    c += path;
    c += " f "sv;
  }
  if (visiblePen(pen)) {
    const char* dash = DashPattern(pen->Style);
    if (*dash) {
      c += dash;
      c += " d "sv;
    }
    AppendPDFNumber(c, pen->Width * pointsPerPixel_);
    c += " w "sv;
    AppendRGBToPDF(c, ColorToRGB(pen->Color));
    c += " RG "sv;
    c += path;
    // "s" closes the path before stroking, while "S" strokes it open.
    c += closed ? " s" : " S";
  }
  c += "\r\nQ"sv;
}

namespace {

// Cubic Bézier control points of an elliptical arc, in pixel coordinates (y down), from visual
// angle t1 to t2 (counter-clockwise on the page), in pieces of at most 90 degrees.
struct EllipseGeometry {
  // Y subtracts the sine because pixel y grows downward, so growing angles turn counter-clockwise
  // on the page.
  double cx, cy, rx, ry;
  double X(double t) const { return cx + rx * std::cos(t); }
  double Y(double t) const { return cy - ry * std::sin(t); }
};

}  // namespace

std::string TgtCustomPDFEngine::ellipsePath(double x1, double y1, double x2, double y2) const {
  const EllipseGeometry e{(x1 + x2) / 2, (y1 + y2) / 2, std::abs(x2 - x1) / 2, std::abs(y2 - y1) / 2};
  std::string s;
  appendPoint(s, e.X(0), e.Y(0));
  s += " m"sv;
  // This is the control-point distance for a quarter arc, about 0.5523 of the radius.
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
  // The four quarters start at angle 0, the point (cx + rx, cy), and return there.
  for (int q = 0; q < 4; ++q) {
    const double t1 = q * std::numbers::pi / 2, t2 = (q + 1) * std::numbers::pi / 2;
    // Control points lie along the tangent, whose derivative is (-rx sin t, -ry cos t). For q = 0
    // these are (cx + rx, cy - k ry) and (cx + k rx, cy - ry), ending at the top point (cx, cy -
    // ry).
    const double c1x = e.X(t1) - k * e.rx * std::sin(t1), c1y = e.Y(t1) - k * e.ry * std::cos(t1);
    const double c2x = e.X(t2) + k * e.rx * std::sin(t2), c2y = e.Y(t2) + k * e.ry * std::cos(t2);
    s += ' ';
    appendPoint(s, c1x, c1y);
    s += ' ';
    appendPoint(s, c2x, c2y);
    s += ' ';
    appendPoint(s, e.X(t2), e.Y(t2));
    s += " c"sv;
  }
  return s;
}

std::string TgtCustomPDFEngine::arcPath(double x1, double y1, double x2, double y2, double x3, double y3,
                                        double x4, double y4, bool moveTo, double* startX,
                                        double* startY) const {
  const EllipseGeometry e{(x1 + x2) / 2, (y1 + y2) / 2, std::abs(x2 - x1) / 2, std::abs(y2 - y1) / 2};
  // Angles of the radial points, measured on the page (y up), in the ellipse's own scale.
  auto angleOf = [&](double x, double y) {
    // A zero radius gives a zero component, so there is no division by zero. Using cy - y turns
    // pixel y into page-up y.
    const double dx = e.rx > 0 ? (x - e.cx) / e.rx : 0, dy = e.ry > 0 ? (e.cy - y) / e.ry : 0;
    return std::atan2(dy, dx);
  };
  const double t1 = angleOf(x3, y3);
  double sweep = angleOf(x4, y4) - t1;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;  // counter-clockwise, a full turn when equal
  // The sweep is split into pieces of at most 90 degrees. The 1e-9 keeps a sweep of exactly a
  // quarter from rounding up to two pieces. For example, 3π/2 gives 3 pieces and a full turn gives
  // 4.
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // This is the general form of ellipsePath's constant. With step π/2 it gives the same value.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  std::string s;
  // The start point is reported only to callers that ask for it.
  if (startX) *startX = e.X(t1);
  if (startY) *startY = e.Y(t1);
  appendPoint(s, e.X(t1), e.Y(t1));
  // With moveTo false, the arc is joined by a line from the current point. RenderPie relies on
  // this to draw from the centre.
  s += moveTo ? " m" : " l";
  for (int i = 0; i < pieces; ++i) {
    const double a = t1 + i * step, b = a + step;
    s += ' ';
    appendPoint(s, e.X(a) - k * e.rx * std::sin(a), e.Y(a) - k * e.ry * std::cos(a));
    s += ' ';
    appendPoint(s, e.X(b) + k * e.rx * std::sin(b), e.Y(b) + k * e.ry * std::cos(b));
    s += ' ';
    appendPoint(s, e.X(b), e.Y(b));
    s += " c"sv;
  }
  return s;
}

void TgtCustomPDFEngine::RenderRectangle(const TPen& pen, const TBrush& brush, double x1, double y1,
                                         double x2, double y2) {
  std::string path;
  // The "re" origin is the corner with the larger pixel y. Width and height are given as
  // magnitudes in points.
  appendPoint(path, std::min(x1, x2), std::max(y1, y2));
  path += ' ';
  AppendPDFNumber(path, std::abs(x2 - x1) * pointsPerPixel_);
  path += ' ';
  AppendPDFNumber(path, std::abs(y2 - y1) * pointsPerPixel_);
  path += " re"sv;
  appendShape(path, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderRoundRect(const TPen& pen, const TBrush& brush, double x1, double y1,
                                         double x2, double y2, double x3, double y3) {
  const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  // The radii are half the corner ellipse, capped at half the box so opposite corners meet without
  // overlapping. For example, a box 100 wide with x3 = 300 gives rx = min(150, 50) = 50.
  const double rx = std::min(std::abs(x3) / 2, (r - l) / 2), ry = std::min(std::abs(y3) / 2, (b - t) / 2);
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
  std::string s;
  auto pt = [&](double x, double y) {
    s += ' ';
    appendPoint(s, x, y);
  };
  // The path starts just right of the top-left corner. It runs top edge, top-right corner, right
  // edge and so on in screen clockwise order, ending where it started.
  appendPoint(s, l + rx, t);
  s += " m"sv;
  pt(r - rx, t);
  s += " l"sv;
  pt(r - rx + k * rx, t), pt(r, t + ry - k * ry), pt(r, t + ry);
  s += " c"sv;
  pt(r, b - ry);
  s += " l"sv;
  pt(r, b - ry + k * ry), pt(r - rx + k * rx, b), pt(r - rx, b);
  s += " c"sv;
  pt(l + rx, b);
  s += " l"sv;
  pt(l + rx - k * rx, b), pt(l, b - ry + k * ry), pt(l, b - ry);
  s += " c"sv;
  pt(l, t + ry);
  s += " l"sv;
  pt(l, t + ry - k * ry), pt(l + rx - k * rx, t), pt(l + rx, t);
  s += " c"sv;
  appendShape(s, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderEllipse(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                       double y2) {
  appendShape(ellipsePath(x1, y1, x2, y2), true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderPolygon(const std::vector<TgtPoint>& points, int count, bool filled,
                                       const TPen& pen, const TBrush& brush) {
  // A negative count counts as 0, and a count above points.size() is capped at it. Fewer than two
  // points draws nothing.
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  if (n < 2) return;
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    appendPoint(s, points[i].X, points[i].Y);
    s += i == 0 ? " m" : " l";
  }
  // An unfilled polygon stays open and gets no brush, so only its outline is stroked.
  appendShape(s, filled, &pen, filled ? &brush : nullptr);
}

void TgtCustomPDFEngine::RenderPolyShape(TgtPolyShapeItem& item, bool filled) {
  // Null shapes are skipped, and each shape draws with its own pen and brush.
  for (const auto& shape : item.Shapes)
    if (shape) RenderPolygon(shape->Points, shape->PointCount, filled, shape->Pen, shape->Brush);
}

void TgtCustomPDFEngine::RenderArc(const TPen& pen, double x1, double y1, double x2, double y2, double x3,
                                   double y3, double x4, double y4) {
  // An arc is open and only stroked, with no brush.
  appendShape(arcPath(x1, y1, x2, y2, x3, y3, x4, y4, true, nullptr, nullptr), false, &pen, nullptr);
}

void TgtCustomPDFEngine::RenderPie(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                   double y2, double x3, double y3, double x4, double y4) {
  std::string s;
  // The path moves to the centre first. arcPath then draws a line to the arc's start, and closing
  // returns to the centre.
  appendPoint(s, (x1 + x2) / 2, (y1 + y2) / 2);
  s += " m "sv;
  s += arcPath(x1, y1, x2, y2, x3, y3, x4, y4, false, nullptr, nullptr);
  appendShape(s, true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderChord(const TPen& pen, const TBrush& brush, double x1, double y1, double x2,
                                     double y2, double x3, double y3, double x4, double y4) {
  // Closing the arc path joins its two ends with a straight chord.
  appendShape(arcPath(x1, y1, x2, y2, x3, y3, x4, y4, true, nullptr, nullptr), true, &pen, &brush);
}

void TgtCustomPDFEngine::RenderPolyBezier(const std::vector<TgtPoint>& points, int count, const TPen& pen) {
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  // A cubic needs the start point plus three more points. Only complete triples are drawn: with n
  // = 6, points 1 to 3 form one curve and points 4 and 5 are left out.
  if (n < 4) return;
  std::string s;
  appendPoint(s, points[0].X, points[0].Y);
  s += " m"sv;
  for (std::size_t i = 1; i + 2 < n; i += 3) {
    for (std::size_t j = 0; j < 3; ++j) {
      s += ' ';
      appendPoint(s, points[i + j].X, points[i + j].Y);
    }
    s += " c"sv;
  }
  // Béziers are open and stroked only.
  appendShape(s, false, &pen, nullptr);
}

}  // namespace duetto::pdf
