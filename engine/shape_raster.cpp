// Shape rasterising through cairo's image surface. cairo is opened on the first shape that
// must really be rasterised (the PDF writer draws every shape itself, the RTF writer all but
// arcs, chords, pies and curves), so an agenda export never loads it, nor the pixman, libpng
// and X libraries it brings along.
#include "engine/shape_raster.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>

#include "engine/lazy_library.h"

namespace duetto::engine {

namespace {

// The cairo functions used here, without their "cairo_" prefix.
// clang-format off
#define DUETTO_CAIRO_FUNCTIONS(X)                                                                    \
  X(arc) X(arc_negative) X(close_path) X(create) X(curve_to) X(destroy) X(fill_preserve)             \
  X(image_surface_create) X(image_surface_get_data) X(image_surface_get_stride) X(line_to)           \
  X(move_to) X(new_path) X(new_sub_path) X(paint) X(rectangle) X(restore) X(save) X(scale)           \
  X(set_dash) X(set_line_width) X(set_source_rgb) X(stroke) X(surface_destroy) X(surface_flush)      \
  X(surface_status) X(translate)
// clang-format on

// libcairo.so.2, opened once and closed at exit, with its functions looked up once.
class TCairo {
 public:
#define DUETTO_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
  DUETTO_CAIRO_FUNCTIONS(DUETTO_CAIRO_MEMBER)
#undef DUETTO_CAIRO_MEMBER

  // The library; throws LibraryUnavailable naming it when it cannot be opened. A failed
  // attempt is tried again on the next call.
  static const TCairo& Get() {
    static const TCairo cairo;
    return cairo;
  }

  TCairo(const TCairo&) = delete;
  TCairo& operator=(const TCairo&) = delete;

 private:
  TCairo() : library_({"libcairo.so.2", "graphics library", "libcairo2", "Shapes cannot be drawn"}) {
#define DUETTO_CAIRO_LOOKUP(name) library_.Bind(name, "cairo_" #name);
    DUETTO_CAIRO_FUNCTIONS(DUETTO_CAIRO_LOOKUP)
#undef DUETTO_CAIRO_LOOKUP
  }

  LazyLibrary library_;
};

#undef DUETTO_CAIRO_FUNCTIONS

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSide = 16384;

void SetColor(const TCairo& c, cairo_t* cr, TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);
  c.set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

void SetDash(const TCairo& c, cairo_t* cr, TPenStyle style, double width) {
  const double w = std::max(1.0, width);
  switch (style) {
    case psDash: {
      const double d[] = {6 * w, 2 * w};
      c.set_dash(cr, d, 2, 0);
      break;
    }
    case psDot: {
      const double d[] = {1 * w, 1 * w};
      c.set_dash(cr, d, 2, 0);
      break;
    }
    case psDashDot: {
      const double d[] = {3 * w, 2 * w, 1 * w, 2 * w};
      c.set_dash(cr, d, 4, 0);
      break;
    }
    case psDashDotDot: {
      const double d[] = {3 * w, 1 * w, 1 * w, 1 * w, 1 * w, 1 * w};
      c.set_dash(cr, d, 6, 0);
      break;
    }
    default:
      c.set_dash(cr, nullptr, 0, 0);
      break;
  }
}

// An elliptic arc in the box (x1, y1)-(x2, y2) from the ray towards (x3, y3) to the ray towards
// (x4, y4), counter-clockwise as seen on the page.
void ArcPath(const TCairo& c, cairo_t* cr, const std::vector<TgtPoint>& p, bool moveFirst) {
  const double cx = (p[0].X + p[1].X) / 2;
  const double cy = (p[0].Y + p[1].Y) / 2;
  const double rx = std::max(std::abs(p[1].X - p[0].X) / 2, 0.5);
  const double ry = std::max(std::abs(p[1].Y - p[0].Y) / 2, 0.5);
  const double a1 = std::atan2((p[2].Y - cy) / ry, (p[2].X - cx) / rx);
  const double a2 = std::atan2((p[3].Y - cy) / ry, (p[3].X - cx) / rx);
  c.save(cr);
  c.translate(cr, cx, cy);
  c.scale(cr, rx, ry);
  if (moveFirst) c.new_sub_path(cr);
  c.arc_negative(cr, 0, 0, 1, a1, a2);
  c.restore(cr);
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
      if (points.size() < 2) return std::nullopt;
      boxPoints.assign(points.begin(), points.begin() + 2);
      break;
    default:
      boxPoints = points;
      break;
  }
  double minX = boxPoints[0].X, maxX = boxPoints[0].X, minY = boxPoints[0].Y, maxY = boxPoints[0].Y;
  for (const auto& p : boxPoints) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const bool stroke = pen.Style != psClear;
  const double lineWidth = std::max(1, pen.Width);
  const double grow = stroke ? std::ceil(lineWidth / 2) : 0;
  const double left = std::floor(minX - grow);
  const double top = std::floor(minY - grow);
  const int width = std::max(1, static_cast<int>(std::ceil(maxX + grow) - left));
  const int height = std::max(1, static_cast<int>(std::ceil(maxY + grow) - top));
  if (width > kMaxSide || height > kMaxSide) return std::nullopt;

  const TCairo& c = TCairo::Get();
  std::unique_ptr<cairo_surface_t, decltype(c.surface_destroy)> surface(
      c.image_surface_create(CAIRO_FORMAT_ARGB32, width, height), c.surface_destroy);
  if (c.surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  std::unique_ptr<cairo_t, decltype(c.destroy)> context(c.create(surface.get()), c.destroy);
  cairo_t* cr = context.get();
  c.set_source_rgb(cr, 1, 1, 1);
  c.paint(cr);
  c.translate(cr, -left, -top);

  c.new_path(cr);
  const auto& p = points;
  switch (kind) {
    case skLine:
      c.move_to(cr, p[0].X, p[0].Y);
      if (p.size() > 1) c.line_to(cr, p[1].X, p[1].Y);
      break;
    case skRectangle:
      c.rectangle(cr, minX, minY, maxX - minX, maxY - minY);
      break;
    case skRoundRect: {
      const double rx = p.size() > 2 ? std::min(std::abs(p[2].X) / 2, (maxX - minX) / 2) : 0;
      const double ry = p.size() > 2 ? std::min(std::abs(p[2].Y) / 2, (maxY - minY) / 2) : 0;
      if (rx <= 0 || ry <= 0) {
        c.rectangle(cr, minX, minY, maxX - minX, maxY - minY);
        break;
      }
      auto corner = [&](double cx, double cy, double a1, double a2) {
        c.save(cr);
        c.translate(cr, cx, cy);
        c.scale(cr, rx, ry);
        c.arc(cr, 0, 0, 1, a1, a2);
        c.restore(cr);
      };
      c.new_sub_path(cr);
      corner(maxX - rx, minY + ry, -kPi / 2, 0);
      corner(maxX - rx, maxY - ry, 0, kPi / 2);
      corner(minX + rx, maxY - ry, kPi / 2, kPi);
      corner(minX + rx, minY + ry, kPi, 3 * kPi / 2);
      c.close_path(cr);
      break;
    }
    case skEllipse:
      c.save(cr);
      c.translate(cr, (minX + maxX) / 2, (minY + maxY) / 2);
      c.scale(cr, std::max((maxX - minX) / 2, 0.5), std::max((maxY - minY) / 2, 0.5));
      c.new_sub_path(cr);
      c.arc(cr, 0, 0, 1, 0, 2 * kPi);
      c.restore(cr);
      break;
    case skPolygon:
    case skPolyLine:
      c.move_to(cr, p[0].X, p[0].Y);
      for (std::size_t i = 1; i < p.size(); ++i) c.line_to(cr, p[i].X, p[i].Y);
      if (kind == skPolygon) c.close_path(cr);
      break;
    case skArc:
    case skChord:
    case skPie:
      if (p.size() < 4) return std::nullopt;
      ArcPath(c, cr, p, true);
      if (kind == skPie) c.line_to(cr, (p[0].X + p[1].X) / 2, (p[0].Y + p[1].Y) / 2);
      if (kind != skArc) c.close_path(cr);
      break;
    case skPolyBezier:
      c.move_to(cr, p[0].X, p[0].Y);
      for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
        c.curve_to(cr, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      }
      break;
  }
  if (brush && brush->Style != bsClear) {
    SetColor(c, cr, brush->Color);
    c.fill_preserve(cr);
  }
  if (stroke) {
    SetColor(c, cr, pen.Color);
    c.set_line_width(cr, lineWidth);
    SetDash(c, cr, pen.Style, lineWidth);
    c.stroke(cr);
  }
  c.new_path(cr);
  c.surface_flush(surface.get());

  TgtShapeRaster raster;
  raster.Left = left;
  raster.Top = top;
  raster.Bitmap.SetSize(width, height);
  const unsigned char* data = c.image_surface_get_data(surface.get());
  const int stride = c.image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = raster.Bitmap.Scanline(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t px = src[x];  // opaque: premultiplied equals straight
      dst[x * 4 + 0] = static_cast<std::uint8_t>((px >> 16) & 0xFF);
      dst[x * 4 + 1] = static_cast<std::uint8_t>((px >> 8) & 0xFF);
      dst[x * 4 + 2] = static_cast<std::uint8_t>(px & 0xFF);
      dst[x * 4 + 3] = 0xFF;
    }
  }
  return raster;
}

}  // namespace duetto::engine
