// Pictures as PDF image objects: a JPEG file is passed through for the viewer to decode
// (DCTDecode); a bitmap becomes 8-bit RGB samples, deflated (FlateDecode).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/graphics.h"
#include "engine/settings.h"

namespace duetto::pdf {

// The entries of an image object's dictionary (without /Length) and its stream bytes.
struct TPdfImage {
  std::string Dictionary;  // "/Type /XObject/Subtype /Image/Width ..."
  std::string Data;
};

// The image object of a graphic; nothing for a class the writer cannot draw (icons,
// metafiles) or an empty graphic.
std::optional<TPdfImage> PdfImageOf(const engine::TGraphic& graphic);

// The image object of the bytes of a file in `format`: JPEG, or a Windows bitmap file with
// 1, 4, 8, 24 or 32 bits per pixel and no compression. Nothing for another format or data
// that cannot be read.
std::optional<TPdfImage> PdfImageOfFile(std::string_view bytes, engine::TgtImageFormat format);

// Reads an uncompressed Windows bitmap file into a bitmap; nothing when it cannot.
std::optional<engine::TBitmap> ReadBmp(std::string_view bytes);

}  // namespace duetto::pdf
