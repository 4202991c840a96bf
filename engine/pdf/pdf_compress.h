// Flate compression of PDF streams (page content, font files) in the zlib format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duetto::pdf {

// Level selector of the writer's compression settings.
enum TgtCompressionLevel { clFastest = 0, clNormal = 1, clMaxCompress = 2 };

// The deflate level, 0 to 9 as zlib counts, a selector stands for: clFastest stores (0),
// clNormal is best speed (1), clMaxCompress is zlib's default level (6), not 9.
int DeflateLevel(TgtCompressionLevel level);

// Deflates the whole source into target in the zlib format when enabled, or copies it
// unchanged otherwise; returns the number of bytes appended to target.
std::size_t CompressStream(std::string_view source, std::string& target, TgtCompressionLevel level,
                           bool enabled);

}  // namespace duetto::pdf
