// Picture encoders for the RTF writer's "\jpegblip" and "\pngblip" data: 8-bit RGB pixels in,
// the bytes of a JPEG (through libjpeg) or PNG (through zlib) file out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace duetto::rtf {

// Rows of 3 bytes per pixel (R, G, B), top row first; `stride` bytes from one row to the next.
struct TRgbImage {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class EPictureEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Baseline JPEG, quality 1..100. Throws EPictureEncodeError when libjpeg reports a failure.
std::string EncodeJpeg(const TRgbImage& image, int quality = 90);

// PNG, 8-bit truecolour, no interlace.
std::string EncodePng(const TRgbImage& image);

}  // namespace duetto::rtf
