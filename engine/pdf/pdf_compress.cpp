// zlib stays behind this file; the rest of the writer only sees byte strings.
#include "engine/pdf/pdf_compress.h"

#include <stdexcept>

#include <zlib.h>

namespace duetto::pdf {

namespace {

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

}  // namespace

int ZlibLevel(TgtCompressionLevel level) {
    switch (level) {
        case clFastest: return 0;
        case clNormal: return 1;
        case clMaxCompress: return Z_DEFAULT_COMPRESSION;
    }
    return Z_DEFAULT_COMPRESSION;
}

std::size_t CompressStream(std::string_view source, std::string& target, TgtCompressionLevel level,
                           bool enabled) {
    const std::size_t start = target.size();
    if (!enabled) {
        target.append(source);
        return source.size();
    }
    Deflater deflater(ZlibLevel(level));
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

}  // namespace duetto::pdf
