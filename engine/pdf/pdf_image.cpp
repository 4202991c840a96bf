// Image objects for JPEG files and bitmaps, and the small bitmap file reader they need.
#include "engine/pdf/pdf_image.h"

#include <cstdint>
#include <stdexcept>

#include "engine/pdf/pdf_compress.h"

namespace duetto::pdf {

using namespace duetto::engine;

namespace {

// Dictionary entries shared by JPEG and bitmap images; samples are always 8 bits per component.
std::string Head(int width, int height, const char* colorSpace, const char* filter) {
  return "/Type /XObject/Subtype /Image/Width " + std::to_string(width) + "/Height " +
         std::to_string(height) + "/ColorSpace /" + colorSpace + "/BitsPerComponent 8/Filter /" + filter;
}

// The colour space follows the component count: 1 is gray, 4 is CMYK, and any other count is RGB;
// the file bytes go into the stream unchanged.
TPdfImage JpegImage(const TJPEGImage& jpeg) {
  const int components = jpeg.Components();
  TPdfImage image;
  image.Dictionary = Head(jpeg.Width(), jpeg.Height(),
                          components == 1   ? "DeviceGray"
                          : components == 4 ? "DeviceCMYK"
                                            : "DeviceRGB",
                          "DCTDecode");
  // CMYK JPEG files as photo programs write them store the inks inverted.
  if (components == 4) image.Dictionary += "/Decode [1 0 1 0 1 0 1 0]";
  image.Data = jpeg.Data();
  return image;
}

// RGB samples, each pixel laid over white by its alpha, deflated.
TPdfImage BitmapImage(const TBitmap& bitmap) {
  std::string samples;
  // The width is widened to size_t before multiplying, so large images cannot overflow int; three
  // bytes are reserved per pixel.
  samples.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.Scanline(y);
    for (int x = 0; x < bitmap.Width(); ++x, p += 4) {
      const int a = p[3];
      // Rounded blend over white: with a=255 a channel keeps its value; with a=0 it becomes 255;
      // with c=0 and a=128 it becomes (0+32385+127)/255 = 127.
      for (int c = 0; c < 3; ++c) samples += static_cast<char>((p[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  TPdfImage image;
  image.Dictionary = Head(bitmap.Width(), bitmap.Height(), "DeviceRGB", "FlateDecode");
  CompressStream(samples, image.Data, clMaxCompress, true);
  return image;
}

// Little-endian reads; the caller must make sure the bytes at `at` through `at+3` (or `at+1`)
// exist.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1])
                                                                           << 8);
}

}  // namespace

// Reads the 14-byte file header and the info header after it, then copies each pixel as RGB with
// alpha 255 into four bytes of the bitmap.
std::optional<TBitmap> ReadBmp(std::string_view b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const std::uint32_t dataOffset = U32(b, 10);
  const std::uint32_t headerSize = U32(b, 14);
  // Requires at least a 40-byte info header that lies wholly inside the data; the palette starts
  // right after it.
  if (headerSize < 40 || 14 + headerSize > b.size()) return std::nullopt;
  const auto width = static_cast<std::int32_t>(U32(b, 18));
  const auto rawHeight = static_cast<std::int32_t>(U32(b, 22));
  const int bits = U16(b, 28);
  const std::uint32_t compression = U32(b, 30);
  std::uint32_t colours = U32(b, 46);
  // The 32768 limits keep stride times height small, and a negative height marks rows stored
  // top-down.
  if (width <= 0 || rawHeight == 0 || width > 32768 || rawHeight > 32768 || rawHeight < -32768)
    return std::nullopt;
  // Bit-field compression is accepted only at 32 bits, and its channels are then read from fixed
  // byte positions.
  if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;  // RLE is not read
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;
  // Rows are padded to 4 bytes, e.g. width 3 at 24 bits gives (72+31)/32*4 = 12, and width 10 at 1
  // bit gives 4.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // The size is compared by subtraction, so the check itself cannot overflow.
  if (dataOffset > b.size() || stride * height > b.size() - dataOffset) return std::nullopt;
  // A palette count of 0 means a full palette of 2^bits entries, each 4 bytes in blue, green, red
  // order.
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  const std::size_t palette = 14 + headerSize;
  if (bits <= 8 && palette + colours * 4 > b.size()) return std::nullopt;

  TBitmap bitmap(width, height);
  for (int row = 0; row < height; ++row) {
    const std::size_t line =
        dataOffset + stride * static_cast<std::size_t>(bottomUp ? height - 1 - row : row);
    std::uint8_t* out = bitmap.Scanline(row);
    for (int x = 0; x < width; ++x, out += 4) {
      std::size_t entry = 0;
      if (bits >= 24) {
        const std::size_t at = line + static_cast<std::size_t>(x) * (bits / 8);
        out[0] = static_cast<std::uint8_t>(b[at + 2]);
        out[1] = static_cast<std::uint8_t>(b[at + 1]);
        out[2] = static_cast<std::uint8_t>(b[at]);
        out[3] = 255;  // the fourth byte of 32-bit files is unused as often as not
        continue;
      }
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      const auto byte = static_cast<std::uint8_t>(b[line + bit / 8]);
      // Pixels fill a byte from its high bits, e.g. 4 bits at x=3 gives bit 12, the second byte,
      // shift 0, the low nibble.
      entry = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      // An index past the palette falls back to entry 0, so the read stays inside the checked
      // palette.
      if (entry >= colours) entry = 0;
      const std::size_t at = palette + entry * 4;
      out[0] = static_cast<std::uint8_t>(b[at + 2]);
      out[1] = static_cast<std::uint8_t>(b[at + 1]);
      out[2] = static_cast<std::uint8_t>(b[at]);
      out[3] = 255;
    }
  }
  return bitmap;
}

std::optional<TPdfImage> PdfImageOf(const TGraphic& graphic) {
  if (graphic.Empty()) return std::nullopt;
  switch (graphic.GraphicClass()) {
    case TGraphicClass::JPEG:
      // The static casts rely on GraphicClass matching the graphic's actual type.
      return JpegImage(static_cast<const TJPEGImage&>(graphic));
    case TGraphicClass::Bitmap:
      return BitmapImage(static_cast<const TBitmap&>(graphic));
    default:
      return std::nullopt;
  }
}

std::optional<TPdfImage> PdfImageOfFile(std::string_view bytes, TgtImageFormat format) {
  if (format == ifJPEG) {
    TJPEGImage jpeg;
    // Only std::runtime_error from loading becomes nothing; other exceptions pass to the caller.
    try {
      jpeg.LoadFromBytes(std::string(bytes));
    } catch (const std::runtime_error&) {
      return std::nullopt;
    }
    return PdfImageOf(jpeg);
  }
  if (format == ifBMP) {
    const auto bitmap = ReadBmp(bytes);
    if (!bitmap) return std::nullopt;
    return PdfImageOf(*bitmap);
  }
  return std::nullopt;
}

}  // namespace duetto::pdf
