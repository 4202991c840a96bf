// JPEG through libjpeg, PNG through zlib. libjpeg reports fatal errors by calling error_exit,
// which must not return: it jumps back to the setjmp point of the one function that drives
// the compressor, which then throws once no libjpeg frame is on the stack.
#include "engine/rtf/rtf_picture_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <zlib.h>

namespace duetto::rtf {
namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

// Runs the compressor; returns false (with the message filled in) when libjpeg failed. Holds
// only trivially destructible locals, so the longjmp skips no destructor.
bool CompressJpeg(const TRgbImage& image, int quality, JpegErrorManager& errors, unsigned char** buffer,
                  unsigned long* size) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegErrorExit;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels + static_cast<std::size_t>(cinfo.next_scanline) *
                                                           static_cast<std::size_t>(image.stride));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

void CheckImage(const TRgbImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr || image.stride < image.width * 3)
    throw EPictureEncodeError("Invalid picture size");
}

void AppendBigEndian(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void AppendPngChunk(std::string& out, const char* type, const std::string& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.append(type, 4);
  out += data;
  uLong crc = crc32(0L, Z_NULL, 0);
  crc =
      crc32(crc, reinterpret_cast<const Bytef*>(out.data() + typeStart), static_cast<uInt>(4 + data.size()));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string EncodeJpeg(const TRgbImage& image, int quality) {
  CheckImage(image);
  JpegErrorManager errors{};
  unsigned char* raw = nullptr;
  unsigned long size = 0;
  const bool ok = CompressJpeg(image, quality, errors, &raw, &size);
  std::unique_ptr<unsigned char, FreeDeleter> buffer(raw);
  if (!ok) throw EPictureEncodeError(errors.message);
  return std::string(reinterpret_cast<const char*>(buffer.get()), size);
}

std::string EncodePng(const TRgbImage& image) {
  CheckImage(image);
  // Filter type 0 (none) in front of every row.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
  std::string raw;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(image.pixels + static_cast<std::size_t>(y) * image.stride),
               rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw EPictureEncodeError("PNG compression failed");
  packed.resize(packedSize);

  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(image.width));
  AppendBigEndian(header, static_cast<std::uint32_t>(image.height));
  header += '\x08';                // bit depth
  header += '\x02';                // truecolour
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(out, "IHDR", header);
  AppendPngChunk(out, "IDAT", packed);
  AppendPngChunk(out, "IEND", std::string());
  return out;
}

}  // namespace duetto::rtf
