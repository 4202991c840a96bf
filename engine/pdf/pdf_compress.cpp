// The deflate library stays behind this file; the rest of the writer only sees byte strings.
// libdeflate writes the zlib format at a fraction of zlib's cost for whole in-memory buffers,
// which is all a page or a font file is; a build without it uses zlib.
#include "engine/pdf/pdf_compress.h"

#include <memory>
#include <stdexcept>

#include <zlib.h>

#ifdef DUETTO_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace duetto::pdf {

namespace {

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
  const std::size_t start = target.size();
  const std::size_t bound = libdeflate_zlib_compress_bound(&c, source.size());
  target.resize(start + bound);
  const std::size_t n =
      libdeflate_zlib_compress(&c, source.data(), source.size(), target.data() + start, bound);
  if (n == 0) {
    target.resize(start);
    throw std::runtime_error("libdeflate: deflate failed");
  }
  target.resize(start + n);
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
  return Deflate(source, target, DeflateLevel(level));
}

}  // namespace duetto::pdf
