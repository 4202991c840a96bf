// Flate compression of PDF streams through ISA-L's one-shot deflate, which writes a whole
// in-memory buffer (all a page or a font file is) in one call; the rest of the writer only sees
// byte strings. Why this library and not zlib or libdeflate: bench/README.md.
#include "engine/pdf/pdf_compress.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace duetto::pdf {

namespace {

// Output room for one stream, kept per thread and grown as needed: compressing into it and
// appending the result costs less than zero-filling the target's worst case every time.
std::uint8_t* Scratch(std::size_t size) {
  thread_local std::unique_ptr<std::uint8_t[]> buffer;
  thread_local std::size_t capacity = 0;
  if (size > capacity) {
    buffer.reset(new std::uint8_t[size]);
    capacity = size;
  }
  return buffer.get();
}

void AppendBigEndian32(std::string& target, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) target += static_cast<char>((value >> shift) & 0xFF);
}

// Level 0: the source in stored blocks of at most 65,535 bytes, with the zlib header and the
// Adler-32 trailer, as zlib writes it at that level.
void AppendStored(std::string_view source, std::string& target) {
  target += "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(source.size() - at, 0xFFFF);
    const bool last = at + length == source.size();
    const char header[5] = {static_cast<char>(last ? 1 : 0), static_cast<char>(length & 0xFF),
                            static_cast<char>(length >> 8), static_cast<char>(~length & 0xFF),
                            static_cast<char>((~length >> 8) & 0xFF)};
    target.append(header, 5);
    target.append(source.substr(at, length));
    at += length;
  } while (at < source.size());
  AppendBigEndian32(target,
                    isal_adler32(1, reinterpret_cast<const unsigned char*>(source.data()), source.size()));
}

// Levels 1 and 6: one stateless pass at ISA-L's level 1 or its best, 3. The zlib header is
// written here, naming the level as zlib would (fastest, or default); ISA-L adds the trailer.
void AppendDeflated(std::string_view source, std::string& target, int level) {
  if (source.size() > UINT32_MAX / 2) throw std::runtime_error("deflate: stream too large");
  const int isalLevel = level == 1 ? 1 : 3;
  constexpr std::size_t kLevelBufferSize = ISAL_DEF_LVL3_DEFAULT;  // the largest the two need
  thread_local std::unique_ptr<std::uint8_t[]> levelBuffer(new std::uint8_t[kLevelBufferSize]);
  // Stored blocks, ISA-L's fallback for incompressible input, add five bytes per 64 KiB.
  const std::size_t room = source.size() + source.size() / 8 + 1024;
  std::uint8_t* out = Scratch(room);
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(source.data()));
  stream.avail_in = static_cast<std::uint32_t>(source.size());
  stream.next_out = out;
  stream.avail_out = static_cast<std::uint32_t>(room);
  stream.level = static_cast<std::uint32_t>(isalLevel);
  stream.level_buf = levelBuffer.get();
  stream.level_buf_size = kLevelBufferSize;
  stream.gzip_flag = IGZIP_ZLIB_NO_HDR;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  if (isal_deflate_stateless(&stream) != COMP_OK) throw std::runtime_error("deflate: compression failed");
  target += level == 1 ? "\x78\x01" : "\x78\x9C";
  target.append(reinterpret_cast<const char*>(out), stream.total_out);
}

}  // namespace

int DeflateLevel(TgtCompressionLevel level) {
  switch (level) {
    case clFastest:
      return 0;
    case clNormal:
      return 1;
    case clMaxCompress:
      return 6;
  }
  return 6;
}

std::size_t CompressStream(std::string_view source, std::string& target, TgtCompressionLevel level,
                           bool enabled) {
  const std::size_t start = target.size();
  if (!enabled) {
    target.append(source);
  } else if (const int deflateLevel = DeflateLevel(level); deflateLevel == 0) {
    AppendStored(source, target);
  } else {
    AppendDeflated(source, target, deflateLevel);
  }
  return target.size() - start;
}

}  // namespace duetto::pdf
