// The deflate libraries stay behind this file; the rest of the writer only sees byte strings.
// libdeflate writes the zlib format at a fraction of zlib's cost for whole in-memory buffers,
// which is all a page or a font file is; a build without it uses zlib. The fast level that
// page contents use goes through ISA-L's deflate where the build has it: about the same
// size as libdeflate's fast level in half the time.
#include "engine/pdf/pdf_compress.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <zlib.h>

#ifdef DUETTO_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef DUETTO_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace duetto::pdf {

namespace {

// Output room for one stream, kept per thread and grown as needed: compressing into it and
// appending the result costs less than zero-filling the target's worst case every time.
char* Scratch(std::size_t size) {
  thread_local std::unique_ptr<char[]> buffer;
  thread_local std::size_t capacity = 0;
  if (size > capacity) {
    buffer.reset(new char[size]);
    capacity = size;
  }
  return buffer.get();
}

#ifdef DUETTO_HAVE_ISAL

// One stateless pass at ISA-L's level 1 into the scratch buffer; false when the output does
// not fit the room given (the caller then takes the other library).
bool FastDeflate(std::string_view source, std::string& target) {
  if (source.size() > UINT32_MAX / 2) return false;
  thread_local std::unique_ptr<std::uint8_t[]> levelBuffer(new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]);
  // Incompressible input grows by a few bytes per stored block; this leaves ample room.
  const std::size_t room = source.size() + source.size() / 8 + 1024;
  char* out = Scratch(room);
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(source.data()));
  stream.avail_in = static_cast<std::uint32_t>(source.size());
  stream.next_out = reinterpret_cast<std::uint8_t*>(out);
  stream.avail_out = static_cast<std::uint32_t>(room);
  stream.level = 1;
  stream.level_buf = levelBuffer.get();
  stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  stream.gzip_flag = IGZIP_ZLIB;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  if (isal_deflate_stateless(&stream) != COMP_OK) return false;
  target.append(out, stream.total_out);
  return true;
}

#endif

#ifdef DUETTO_HAVE_LIBDEFLATE

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using CompressorPtr = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// One compressor per level and thread, made on first use: allocating one costs more than
// compressing a page.
libdeflate_compressor& Compressor(int level) {
  thread_local CompressorPtr compressors[10];
  CompressorPtr& slot = compressors[level];
  if (!slot) {
    slot.reset(libdeflate_alloc_compressor(level));
    if (!slot) throw std::runtime_error("libdeflate: no compressor");
  }
  return *slot;
}

std::size_t Deflate(std::string_view source, std::string& target, int level) {
  libdeflate_compressor& c = Compressor(level);
  const std::size_t bound = libdeflate_zlib_compress_bound(&c, source.size());
  char* out = Scratch(bound);
  const std::size_t n = libdeflate_zlib_compress(&c, source.data(), source.size(), out, bound);
  if (n == 0) throw std::runtime_error("libdeflate: deflate failed");
  target.append(out, n);
  return n;
}

#else

// Owns a deflate stream for one call; ends it on every path.
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit(&stream_, level) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  z_stream& get() { return stream_; }

 private:
  z_stream stream_{};
};

std::size_t Deflate(std::string_view source, std::string& target, int level) {
  const std::size_t start = target.size();
  Deflater deflater(level);
  z_stream& zs = deflater.get();
  // One pass with an output bound large enough for the whole result.
  const uLong bound = deflateBound(&zs, static_cast<uLong>(source.size()));
  target.resize(start + bound);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data()));
  zs.avail_in = static_cast<uInt>(source.size());
  zs.next_out = reinterpret_cast<Bytef*>(target.data() + start);
  zs.avail_out = static_cast<uInt>(bound);
  const int rc = deflate(&zs, Z_FINISH);
  if (rc != Z_STREAM_END) {
    target.resize(start);
    throw std::runtime_error("zlib: deflate failed");
  }
  target.resize(start + zs.total_out);
  return zs.total_out;
}

#endif

}  // namespace

int ZlibLevel(TgtCompressionLevel level) {
  switch (level) {
    case clFastest:
      return 0;
    case clNormal:
      return 1;
    case clMaxCompress:
      return Z_DEFAULT_COMPRESSION;
  }
  return Z_DEFAULT_COMPRESSION;
}

int DeflateLevel(TgtCompressionLevel level) {
  const int zlibLevel = ZlibLevel(level);
  return zlibLevel == Z_DEFAULT_COMPRESSION ? 6 : zlibLevel;
}

std::size_t CompressStream(std::string_view source, std::string& target, TgtCompressionLevel level,
                           bool enabled) {
  if (!enabled) {
    target.append(source);
    return source.size();
  }
  const int deflateLevel = DeflateLevel(level);
#ifdef DUETTO_HAVE_ISAL
  const std::size_t start = target.size();
  if (deflateLevel == 1 && FastDeflate(source, target)) return target.size() - start;
#endif
  return Deflate(source, target, deflateLevel);
}

}  // namespace duetto::pdf
