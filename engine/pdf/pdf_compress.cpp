// Flate compression of PDF streams through libdeflate, which writes the zlib format from a whole
// in-memory buffer (all a page or a font file is) in one call; the rest of the writer only sees
// byte strings. Why this library and not zlib or ISA-L: bench/README.md.
#include "engine/pdf/pdf_compress.h"

#include <libdeflate.h>

#include <memory>
#include <stdexcept>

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
  if (!enabled) {
    target.append(source);
    return source.size();
  }
  libdeflate_compressor& c = Compressor(DeflateLevel(level));
  const std::size_t bound = libdeflate_zlib_compress_bound(&c, source.size());
  char* out = Scratch(bound);
  const std::size_t n = libdeflate_zlib_compress(&c, source.data(), source.size(), out, bound);
  if (n == 0) throw std::runtime_error("libdeflate: deflate failed");
  target.append(out, n);
  return n;
}

}  // namespace duetto::pdf
