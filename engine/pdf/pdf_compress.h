// Flate compression of PDF streams (page content, font files) in the zlib format, through
// libdeflate where the build has it and zlib otherwise; the fast level through ISA-L where
// the build has that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duetto::pdf {

// Level selector of the writer's compression settings.
enum TgtCompressionLevel { clFastest = 0, clNormal = 1, clMaxCompress = 2 };

// The zlib level a selector stands for: clFastest stores (0), clNormal is best speed (1),
// clMaxCompress is zlib's default level (6), not 9.
int ZlibLevel(TgtCompressionLevel level);
// The same level as a number 0 to 9 (zlib's default is 6), on the scale both libraries share.
int DeflateLevel(TgtCompressionLevel level);

// Deflates the whole source into target in the zlib format when enabled, or copies it
// unchanged otherwise; returns the number of bytes appended to target.
std::size_t CompressStream(std::string_view source, std::string& target, TgtCompressionLevel level,
                           bool enabled);

}  // namespace duetto::pdf
