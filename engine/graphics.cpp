// Bitmaps and JPEG images (header read through libjpeg).
#include "engine/graphics.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

namespace duetto::engine {

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
  // Negative sizes clamp to zero, giving an empty bitmap.
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  // Four bytes per pixel, all set to 0xFF; for example, 3 by 2 gives 24 bytes.
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0xFF);
}

std::uint32_t TBitmap::PixelColor(int x, int y) const {
  // Coordinates outside the bitmap read as 0.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* p = Scanline(y) + static_cast<std::size_t>(x) * 4;
  // Bytes 10, 20, 30 give 0x1E140A; the fourth byte is not read.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

namespace {
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  // The cast holds because `base` is the first member and the decompressor's err points at it.
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  // Jumps back to ReadJpegHeader instead of letting the default handler end the process.
  std::longjmp(manager->jump, 1);
}

// RAII owner of a decompressor.
struct JpegDecompressor {
  jpeg_decompress_struct info{};
  JpegErrorManager errors{};
  JpegDecompressor() {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;
};
}  // namespace

namespace {
struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
};

// Reads the header into *out; false when libjpeg cannot read it. Only `d` and `out` live
// across the setjmp, and neither changes after it.
bool ReadJpegHeader(const std::string& bytes, JpegHeader* out) {
  JpegDecompressor d;
  // A libjpeg error lands here with a nonzero value, and `d`'s destructor still runs on return.
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  out->width = static_cast<int>(d.info.image_width);
  out->height = static_cast<int>(d.info.image_height);
  out->components = d.info.num_components;
  return true;
}
}  // namespace

void TJPEGImage::LoadFromBytes(std::string bytes) {
  JpegHeader header;
  // Empty input is refused before libjpeg sees it, and any failure throws without changing the
  // image.
  if (bytes.empty() || !ReadJpegHeader(bytes, &header)) throw std::runtime_error("Not a readable JPEG image");
  // The bytes are stored only after their header has been read.
  data_ = std::move(bytes);
  width_ = header.width;
  height_ = header.height;
  components_ = header.components;
}

void TJPEGImage::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path);
  std::ostringstream buffer;
  // Reads the whole file into memory so it goes through the same header check as LoadFromBytes.
  buffer << in.rdbuf();
  LoadFromBytes(buffer.str());
}

}  // namespace duetto::engine
