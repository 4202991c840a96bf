// Rasterises one shape into a bitmap through cairo's image surface: the base shape hooks'
// fallback for writers without shapes of their own. Internal to the engine.
#pragma once

#include <optional>
#include <vector>

#include "engine/graphics.h"
#include "engine/items.h"
#include "engine/types.h"

namespace duetto::engine {

struct TgtShapeRaster {
  TBitmap Bitmap;
  double Left = 0;
  double Top = 0;
};

// Points as recorded for the kind (internal units, page coordinates). The bitmap covers the
// shape's bounding box grown by half the pen width, so a straight line is not lost to a box of
// zero height. Nothing when the shape has no points or the box is absurdly large.
std::optional<TgtShapeRaster> RasteriseShape(TgtShapeKind kind, const TPen& pen, const TBrush* brush,
                                             const std::vector<TgtPoint>& points);

}  // namespace duetto::engine
