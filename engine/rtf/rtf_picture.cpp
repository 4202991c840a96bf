// Picture data for "{\pict ...}".
#include "engine/rtf/rtf_picture.h"

#include <vector>

#include "engine/rtf/rtf_text.h"

namespace duetto::rtf {
namespace {

using engine::TgtImageFormat;

// RGB rows of a bitmap laid over white (its alpha is straight).
std::vector<std::uint8_t> OpaqueRgb(const engine::TBitmap& bitmap) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* in = bitmap.Scanline(y);
    for (int x = 0; x < bitmap.Width(); ++x, in += 4) {
      const unsigned alpha = in[3];
      for (int c = 0; c < 3; ++c)
        *out++ = static_cast<std::uint8_t>((in[c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
    }
  }
  return rgb;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
}

}  // namespace

std::string WrapInMetafile(const TRgbImage& image) {
  // Device-independent bitmap: 24 bits, rows bottom-up in B, G, R, each padded to 4 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
  std::string dib;
  Put32(dib, 40);
  Put32(dib, static_cast<std::uint32_t>(image.width));
  Put32(dib, static_cast<std::uint32_t>(image.height));
  Put16(dib, 1);   // planes
  Put16(dib, 24);  // bits per pixel
  Put32(dib, 0);   // no compression
  Put32(dib, static_cast<std::uint32_t>(rowBytes * image.height));
  Put32(dib, 2835);  // 72 dpi in pixels per metre; readers size the picture by \picw and \pich
  Put32(dib, 2835);
  Put32(dib, 0);
  Put32(dib, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.pixels + static_cast<std::size_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      dib += static_cast<char>(row[x * 3 + 2]);
      dib += static_cast<char>(row[x * 3 + 1]);
      dib += static_cast<char>(row[x * 3]);
    }
    dib.append(rowBytes - static_cast<std::size_t>(image.width) * 3, '\0');
  }
  if (dib.size() % 2) dib += '\0';

  const auto w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
  const std::uint32_t stretchWords = static_cast<std::uint32_t>(3 + 2 + 1 + 8 + dib.size() / 2);
  const std::uint32_t totalWords = 9 + 5 + 5 + stretchWords + 3;

  std::string wmf;
  Put16(wmf, 1);       // memory metafile
  Put16(wmf, 9);       // header size in words
  Put16(wmf, 0x0300);  // version
  Put32(wmf, totalWords);
  Put16(wmf, 0);  // objects
  Put32(wmf, stretchWords);
  Put16(wmf, 0);
  Put32(wmf, 5), Put16(wmf, 0x020B), Put16(wmf, 0), Put16(wmf, 0);  // SetWindowOrg(0, 0)
  Put32(wmf, 5), Put16(wmf, 0x020C), Put16(wmf, h), Put16(wmf, w);  // SetWindowExt
  Put32(wmf, stretchWords);
  Put16(wmf, 0x0F43);                                          // StretchDIB
  Put32(wmf, 0x00CC0020);                                      // SRCCOPY
  Put16(wmf, 0);                                               // RGB colours
  Put16(wmf, h), Put16(wmf, w), Put16(wmf, 0), Put16(wmf, 0);  // source height, width, y, x
  Put16(wmf, h), Put16(wmf, w), Put16(wmf, 0), Put16(wmf, 0);  // destination height, width, y, x
  wmf += dib;
  return wmf;  // the end record follows as the picture's trailer
}

std::string PictureData(const engine::TGraphic& graphic, const TRtfPictureOptions& options) {
  if (graphic.Empty()) return {};
  std::string bytes;
  std::string kind;
  std::string trailer;
  TgtImageFormat format = options.format;

  if (graphic.GraphicClass() == engine::TGraphicClass::JPEG) {
    // A JPEG picture goes in as it is, whatever the output format.
    bytes = static_cast<const engine::TJPEGImage&>(graphic).Data();
    format = engine::ifJPEG;
  } else if (graphic.GraphicClass() == engine::TGraphicClass::Metafile) {
    const auto& metafile = static_cast<const engine::TMetafile&>(graphic);
    if (metafile.Data().empty()) return {};
    bytes = metafile.Data();
    format = engine::ifEMF;
  } else if (graphic.GraphicClass() == engine::TGraphicClass::Bitmap) {
    const auto& bitmap = static_cast<const engine::TBitmap&>(graphic);
    const std::vector<std::uint8_t> rgb = OpaqueRgb(bitmap);
    const TRgbImage image{rgb.data(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 3};
    if (format == engine::ifJPEG) {
      bytes = EncodeJpeg(image, options.jpegQuality);
    } else if (format == engine::ifPNG) {
      bytes = EncodePng(image);
    } else {
      // Bitmaps cannot be an enhanced metafile here; they take the Windows metafile form.
      if (format == engine::ifEMF) format = engine::ifWMF;
      bytes = WrapInMetafile(image);
      trailer = std::string("\x03\0\0\0\0\0", 6);
    }
  } else {
    return {};
  }

  switch (format) {
    case engine::ifJPEG:
      kind = "\\jpegblip";
      break;
    case engine::ifPNG:
      kind = "\\pngblip";
      break;
    case engine::ifEMF:
      kind = "\\emfblip";
      break;
    default:
      kind = "\\wmetafile8";
      break;
  }

  const double pictureWidth = graphic.Width(), pictureHeight = graphic.Height();
  const double width = options.widthPixels > 0 ? options.widthPixels : pictureWidth;
  const double height = options.heightPixels > 0 ? options.heightPixels : pictureHeight;
  const std::int64_t picw = PixelsToTwips(pictureWidth, options.twipsPerPixel);
  const std::int64_t pich = PixelsToTwips(pictureHeight, options.twipsPerPixel);

  std::string out = kind;
  out += "\\picw";
  AppendInt(out, picw);
  out += "\\pich";
  AppendInt(out, pich);
  // The goal size tells readers the picture's size in twips; the scale stretches it to the item.
  out += "\\picwgoal";
  AppendInt(out, picw);
  out += "\\pichgoal";
  AppendInt(out, pich);
  out += "\\picscalex";
  AppendInt(out, RoundHalfEven(width / pictureWidth * 100.0));
  out += "\\picscaley";
  AppendInt(out, RoundHalfEven(height / pictureHeight * 100.0));
  out += "\\picbmp\\picbpp4 ";
  if (options.binary && options.format != engine::ifBMP) {
    out += "\\bin";
    AppendInt(out, static_cast<std::int64_t>(bytes.size() + trailer.size()));
    out += ' ';
    out += bytes;
    out += trailer;
  } else {
    AppendHex(out, bytes);
    AppendHex(out, trailer);
  }
  return out;
}

}  // namespace duetto::rtf
