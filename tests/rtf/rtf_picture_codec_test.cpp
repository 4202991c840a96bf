// The picture encoders give files that a decoder reads back with the same size and colours.
#include "engine/rtf/rtf_picture_codec.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace duetto::rtf {
namespace {

// A 16 x 8 picture: left half red, right half blue.
std::vector<std::uint8_t> TwoColourPixels() {
  // Sixteen by eight pixels at three bytes each; green is never set, so it stays at the vector's
  // zero fill.
  std::vector<std::uint8_t> px(16 * 8 * 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // Pixel (x, y) starts at byte (y * 16 + x) * 3; for example, x = 9 and y = 1 gives byte 75.
      std::uint8_t* p = &px[(y * 16 + x) * 3];
      p[0] = x < 8 ? 255 : 0;
      p[2] = x < 8 ? 0 : 255;
    }
  return px;
}

// Reads four bytes starting at `at` as an unsigned big-endian number, the order PNG uses for chunk
// lengths, sizes and CRCs.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint8_t(s[at + 3]);
}

TEST(RtfPictureCodec, JpegDecodesToSameSizeAndColours) {
  const auto px = TwoColourPixels();
  // The stride is 48 because each row holds 16 pixels of 3 bytes.
  const std::string jpeg = EncodeJpeg({px.data(), 16, 8, 48});
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");

  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_width, 16u);
  EXPECT_EQ(cinfo.output_height, 8u);
  std::vector<std::uint8_t> row(16 * 3);
  JSAMPROW rowPtr = row.data();
  jpeg_read_scanlines(&cinfo, &rowPtr, 1);
  // JPEG is lossy, so the colours are checked against loose bounds, not exact values.
  EXPECT_GT(row[0], 200);  // red on the left
  EXPECT_LT(row[2], 60);
  EXPECT_GT(row[15 * 3 + 2], 200);  // blue on the right
  // Only one of the eight scanlines was read, so decompression is aborted rather than finished.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

TEST(RtfPictureCodec, PngHoldsHeaderAndRowsExactly) {
  const auto px = TwoColourPixels();
  const std::string png = EncodePng({px.data(), 16, 8, 48});
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width sits at byte 16: 8 signature bytes, 4 length bytes and 4 type bytes come first. Height
  // follows at byte 20.
  EXPECT_EQ(BigEndian(png, 16), 16u);
  EXPECT_EQ(BigEndian(png, 20), 8u);
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  // The IHDR checksum is the CRC of type and data.
  EXPECT_EQ(BigEndian(png, 29), crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));

  // 8 signature bytes plus the 25-byte IHDR chunk (length, type, 13 data bytes, CRC). This assumes
  // IDAT comes directly after IHDR.
  const std::size_t idat = 8 + 25;
  ASSERT_EQ(png.substr(idat + 4, 4), "IDAT");
  const std::uint32_t length = BigEndian(png, idat);
  // 8 rows of 1 filter byte plus 48 pixel bytes make 392 bytes. The 0x7F fill makes any unwritten
  // byte stand out.
  std::string raw(8 * 49, '\x7F');
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(png.data() + idat + 8), length),
            Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  for (int y = 0; y < 8; ++y) {
    // Filter type 0 leaves the row's bytes as the pixels themselves, so they compare directly.
    EXPECT_EQ(raw[y * 49], '\0');  // filter byte
    EXPECT_EQ(raw.compare(y * 49 + 1, 48, reinterpret_cast<const char*>(px.data() + y * 48), 48), 0);
  }
}

// Zero width, a stride of 2 that is below one pixel's 3 bytes, and null pixels must each throw.
TEST(RtfPictureCodec, RefusesEmptyPicture) {
  const std::uint8_t px[3] = {};
  EXPECT_THROW(EncodeJpeg({px, 0, 1, 3}), EPictureEncodeError);
  EXPECT_THROW(EncodePng({px, 1, 1, 2}), EPictureEncodeError);
  EXPECT_THROW(EncodePng({nullptr, 1, 1, 3}), EPictureEncodeError);
}

}  // namespace
}  // namespace duetto::rtf
