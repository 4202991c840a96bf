// Flate compression: the level table, and every stream read back by zlib's own inflate.
#include "engine/pdf/pdf_compress.h"

#include <zlib.h>

#include <cstdint>

#include <gtest/gtest.h>

namespace duetto::pdf {
namespace {

// Decodes a whole zlib stream into a 1 MiB buffer and cuts the buffer to the size uncompress
// reports. A result larger than the buffer makes uncompress return Z_BUF_ERROR, which fails the
// check. The sources here are about 96 KB and fit.
std::string Inflate(const std::string& packed) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(CompressStream, LevelSelectorsMapToZlibLevels) {
  // The fastest selector maps to zlib level 0, which stores the data without compressing it.
  EXPECT_EQ(DeflateLevel(clFastest), 0);
  EXPECT_EQ(DeflateLevel(clNormal), 1);
  EXPECT_EQ(DeflateLevel(clMaxCompress), 6);
}

TEST(CompressStream, RoundTripsAtEveryLevelAndAppendsToTarget) {
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "BT /F0 12 Tf 72.0000 758.8900 Td (Hello) Tj ET\r\n";
  for (auto level : {clFastest, clNormal, clMaxCompress}) {
    std::string target = "prefix";
    // The last argument turns compression on. The result n counts only the bytes appended, so the
    // target must grow by exactly n past the six-byte "prefix", which stays untouched.
    const std::size_t n = CompressStream(source, target, level, true);
    ASSERT_EQ(target.size(), 6 + n);
    EXPECT_EQ(target.substr(0, 6), "prefix");
    const std::string packed = target.substr(6);
    EXPECT_EQ(Inflate(packed), source) << level;
    // zlib format: the header's low nibble says deflate, and FLEVEL tells the level used.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8);
    // FLEVEL is the top two bits of the second header byte. Standard zlib writes 0 for levels 0
    // and 1 and 2 for level 6, so clFastest and clNormal both expect 0 and clMaxCompress expects
    // 2.
    const int flevel = static_cast<unsigned char>(packed[1]) >> 6;
    EXPECT_EQ(flevel, level == clFastest ? 0 : level == clNormal ? 0 : 2) << level;
    if (level == clFastest) {
      // At level 0 the stream still carries its header, block headers and Adler-32 checksum, so
      // the output is longer than the source.
      EXPECT_GT(n, source.size());  // stored, not compressed
    } else {
      // The 2000 identical lines compress far below a tenth of their size at levels 1 and 6.
      EXPECT_LT(n, source.size() / 10);
    }
  }
}

TEST(CompressStream, IncompressibleAndVaryingSizesRoundTripAtEveryLevel) {
  // Random bytes grow when deflated; sizes that go up and down reuse and grow the output room.
  std::uint32_t seed = 12345;
  // seed is captured by reference, so each call continues the same linear congruential sequence
  // and every run of the test gets the same bytes. Each byte is the top eight bits of the state.
  auto randomBytes = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) {
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>(seed >> 24);
    }
    return s;
  };
  for (auto level : {clFastest, clNormal, clMaxCompress}) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, std::size_t{3},
                          std::size_t{600000}, std::size_t{5000}}) {
      const std::string source = randomBytes(n);
      std::string target;
      CompressStream(source, target, level, true);
      // The decoded data needs only n bytes; the 16 spare bytes let a slightly longer decode reach
      // the comparison below instead of failing on buffer room.
      std::string out(n + 16, '\0');
      uLongf size = out.size();
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(target.data()), target.size()),
                Z_OK)
          << level << " " << n;
      out.resize(size);
      EXPECT_EQ(out, source) << level << " " << n;
    }
  }
}

TEST(CompressStream, DisabledCopiesAndEmptySourceStillMakesAValidStream) {
  std::string target;
  // With compression switched off the source is copied unchanged, and the returned count is its
  // length, 26.
  EXPECT_EQ(CompressStream("q 1.0000 0 0 1.0000 0 0 cm", target, clMaxCompress, false), 26u);
  EXPECT_EQ(target, "q 1.0000 0 0 1.0000 0 0 cm");
  std::string empty;
  // uncompress returns Z_OK only for a complete zlib stream. An empty source must therefore still
  // produce a header, a final block and a checksum, and the returned count must match what was
  // appended.
  const std::size_t n = CompressStream("", empty, clMaxCompress, true);
  EXPECT_EQ(n, empty.size());
  EXPECT_EQ(Inflate(empty), "");
}

}  // namespace
}  // namespace duetto::pdf
