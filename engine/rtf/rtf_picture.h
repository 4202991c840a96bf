// The "{\pict ...}" contents of the RTF writer: the picture's kind, its size and scale, and its
// bytes as hexadecimal text or raw after "\bin". Bitmaps are encoded as JPEG or PNG, or
// wrapped in a small Windows metafile for the "\wmetafile8" form.
#pragma once

#include <string>

#include "engine/graphics.h"
#include "engine/rtf/rtf_picture_codec.h"
#include "engine/settings.h"

namespace duetto::rtf {

struct TRtfPictureOptions {
  engine::TgtImageFormat format = engine::ifJPEG;
  int jpegQuality = 100;
  bool binary = false;  // raw bytes after "\bin" instead of hexadecimal text
  double twipsPerPixel = 15.0;
  double widthPixels = 0;  // size on the page; 0 = the picture's own size
  double heightPixels = 0;
};

// The text that goes between "{\pict" and its "}". Empty for a graphic it cannot write
// (icons, empty pictures).
std::string PictureData(const engine::TGraphic& graphic, const TRtfPictureOptions& options);

// A Windows metafile that stretches the bitmap over its own size; ends with the end record.
std::string WrapInMetafile(const TRgbImage& image);

}  // namespace duetto::rtf
