// Shape rasterising through cairo's image surface, for the shapes a writer cannot draw itself
// (the PDF writer draws every shape, the RTF writer all but arcs, chords, pies and curves).
#include "engine/shape_raster.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>

namespace duetto::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bitmaps wider or taller than this many pixels are refused; at this side an ARGB32 surface
// already takes 16384 × 16384 × 4 bytes, that is 1 GiB.
constexpr int kMaxSide = 16384;

// ColorToRGB gives 0–255 channels, which are scaled to cairo's 0–1 range, so 255 becomes 1.0.
void SetColor(cairo_t* cr, TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);
  cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

// Dash lengths scale with the pen width, floored at 1; a 3-pixel psDash pen draws 18 on and 6 off.
// Any other style, solid among them, gets no dash pattern.
void SetDash(cairo_t* cr, TPenStyle style, double width) {
  const double w = std::max(1.0, width);
  switch (style) {
    case psDash: {
      const double d[] = {6 * w, 2 * w};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case psDot: {
      const double d[] = {1 * w, 1 * w};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case psDashDot: {
      const double d[] = {3 * w, 2 * w, 1 * w, 2 * w};
      cairo_set_dash(cr, d, 4, 0);
      break;
    }
    case psDashDotDot: {
      const double d[] = {3 * w, 1 * w, 1 * w, 1 * w, 1 * w, 1 * w};
      cairo_set_dash(cr, d, 6, 0);
      break;
    }
    default:
      cairo_set_dash(cr, nullptr, 0, 0);
      break;
  }
}

// An elliptic arc in the box (x1, y1)-(x2, y2) from the ray towards (x3, y3) to the ray towards
// (x4, y4), counter-clockwise as seen on the page.
void ArcPath(cairo_t* cr, const std::vector<TgtPoint>& p, bool moveFirst) {
  // The ray angles are taken after dividing by rx and ry, in the unit circle that the scaled
  // matrix below turns into the ellipse. The radii are floored at 0.5 so a flat box never scales
  // by zero. The arc is added to the path in device space, so restoring the matrix afterwards
  // keeps it.
  const double cx = (p[0].X + p[1].X) / 2;
  const double cy = (p[0].Y + p[1].Y) / 2;
  const double rx = std::max(std::abs(p[1].X - p[0].X) / 2, 0.5);
  const double ry = std::max(std::abs(p[1].Y - p[0].Y) / 2, 0.5);
  const double a1 = std::atan2((p[2].Y - cy) / ry, (p[2].X - cx) / rx);
  const double a2 = std::atan2((p[3].Y - cy) / ry, (p[3].X - cx) / rx);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (moveFirst) cairo_new_sub_path(cr);
  // Decreasing angles in cairo's y-down space run counter-clockwise on the page.
  cairo_arc_negative(cr, 0, 0, 1, a1, a2);
  cairo_restore(cr);
}

}  // namespace

std::optional<TgtShapeRaster> RasteriseShape(TgtShapeKind kind, const TPen& pen, const TBrush* brush,
                                             const std::vector<TgtPoint>& points) {
  if (points.empty()) return std::nullopt;
  // Bounding box: the first two points for boxes, arcs, chords and pies; all points otherwise.
  std::vector<TgtPoint> boxPoints;
  switch (kind) {
    case skRectangle:
    case skRoundRect:
    case skEllipse:
    case skArc:
    case skChord:
    case skPie:
      // Box, arc, chord and pie kinds need both corners; with one point there is nothing to draw.
      if (points.size() < 2) return std::nullopt;
      boxPoints.assign(points.begin(), points.begin() + 2);
      break;
    default:
      boxPoints = points;
      break;
  }
  double minX = boxPoints[0].X, maxX = boxPoints[0].X, minY = boxPoints[0].Y, maxY = boxPoints[0].Y;
  for (const auto& p : boxPoints) {
    // Infinite or NaN coordinates would reach the int casts below through floor and ceil, so the
    // shape is refused.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const bool stroke = pen.Style != psClear;
  const double lineWidth = std::max(1, pen.Width);
  // Half the pen width, rounded up; a 3-pixel pen grows the box by 2 on each side, and no pen
  // grows it by 0.
  const double grow = stroke ? std::ceil(lineWidth / 2) : 0;
  const double left = std::floor(minX - grow);
  const double top = std::floor(minY - grow);
  // Example: a 1-pixel line from (10.5, 20) to (30.2, 20) gives grow 1, left 9 and top 19, so
  // width ceil(31.2) − 9 = 23 and height ceil(21) − 19 = 2.
  const int width = std::max(1, static_cast<int>(std::ceil(maxX + grow) - left));
  const int height = std::max(1, static_cast<int>(std::ceil(maxY + grow) - top));
  if (width > kMaxSide || height > kMaxSide) return std::nullopt;

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  // A failed cairo_image_surface_create returns an error surface rather than null, so the status
  // is what tells.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cr = context.get();
  // An opaque white background leaves every pixel opaque, which the conversion at the end relies
  // on.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Page coordinates map into the bitmap with (left, top) at pixel (0, 0).
  cairo_translate(cr, -left, -top);

  cairo_new_path(cr);
  const auto& p = points;
  switch (kind) {
    case skLine:
      cairo_move_to(cr, p[0].X, p[0].Y);
      if (p.size() > 1) cairo_line_to(cr, p[1].X, p[1].Y);
      break;
    case skRectangle:
      cairo_rectangle(cr, minX, minY, maxX - minX, maxY - minY);
      break;
    case skRoundRect: {
      // p[2] holds the corner ellipse's full size, which is halved and capped at half the box
      // side; a 100×40 box with p[2] = (20, 60) gives rx 10 and ry 20.
      const double rx = p.size() > 2 ? std::min(std::abs(p[2].X) / 2, (maxX - minX) / 2) : 0;
      const double ry = p.size() > 2 ? std::min(std::abs(p[2].Y) / 2, (maxY - minY) / 2) : 0;
      if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, minX, minY, maxX - minX, maxY - minY);
        break;
      }
      // Each cairo_arc joins the previous corner's end with a straight line, and these lines form
      // the sides.
      auto corner = [&](double cx, double cy, double a1, double a2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
      };
      cairo_new_sub_path(cr);
      corner(maxX - rx, minY + ry, -kPi / 2, 0);
      corner(maxX - rx, maxY - ry, 0, kPi / 2);
      corner(minX + rx, maxY - ry, kPi / 2, kPi);
      corner(minX + rx, minY + ry, kPi, 3 * kPi / 2);
      cairo_close_path(cr);
      break;
    }
    case skEllipse:
      cairo_save(cr);
      cairo_translate(cr, (minX + maxX) / 2, (minY + maxY) / 2);
      cairo_scale(cr, std::max((maxX - minX) / 2, 0.5), std::max((maxY - minY) / 2, 0.5));
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      break;
    case skPolygon:
    case skPolyLine:
      cairo_move_to(cr, p[0].X, p[0].Y);
      for (std::size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].X, p[i].Y);
      if (kind == skPolygon) cairo_close_path(cr);
      break;
    case skArc:
    case skChord:
    case skPie:
      if (p.size() < 4) return std::nullopt;
      ArcPath(cr, p, true);
      // A pie runs from the arc's end to the box centre, and closing the path returns it to the
      // arc's start. A chord closes straight across.
      if (kind == skPie) cairo_line_to(cr, (p[0].X + p[1].X) / 2, (p[0].Y + p[1].Y) / 2);
      if (kind != skArc) cairo_close_path(cr);
      break;
    case skPolyBezier:
      cairo_move_to(cr, p[0].X, p[0].Y);
      // Each curve takes the three points after the current end. 7 points give 2 curves; with 6
      // points the last two are dropped.
      for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
        cairo_curve_to(cr, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      }
      break;
  }
  if (brush && brush->Style != bsClear) {
    SetColor(cr, brush->Color);
    // Preserving the path lets the stroke below reuse it. Filling first keeps the outline on top
    // of the fill.
    cairo_fill_preserve(cr);
  }
  if (stroke) {
    SetColor(cr, pen.Color);
    cairo_set_line_width(cr, lineWidth);
    SetDash(cr, pen.Style, lineWidth);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  // The flush ensures all drawing has reached the pixel memory that is read next.
  cairo_surface_flush(surface.get());

  TgtShapeRaster raster;
  raster.Left = left;
  raster.Top = top;
  raster.Bitmap.SetSize(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // Rows are addressed through cairo's stride, which may exceed width × 4.
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = raster.Bitmap.Scanline(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t px = src[x];  // opaque: premultiplied equals straight
      // Each ARGB32 pixel is read as a native-endian word: red in bits 16–23, green in 8–15, blue
      // in 0–7. They are written as red, green and blue bytes, then an opaque alpha byte.
      dst[x * 4 + 0] = static_cast<std::uint8_t>((px >> 16) & 0xFF);
      dst[x * 4 + 1] = static_cast<std::uint8_t>((px >> 8) & 0xFF);
      dst[x * 4 + 2] = static_cast<std::uint8_t>(px & 0xFF);
      dst[x * 4 + 3] = 0xFF;
    }
  }
  return raster;
}

}  // namespace duetto::engine
