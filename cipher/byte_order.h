// Little-endian 32-bit words in byte arrays: the one byte order every stored cipher text uses,
// whatever the machine's own.
#pragma once

#include <cstdint>

namespace duetto::cipher::detail {

inline std::uint32_t loadLittleEndian(const std::uint8_t* p) noexcept {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline void storeLittleEndian(std::uint8_t* p, std::uint32_t w) noexcept {
  p[0] = static_cast<std::uint8_t>(w);
  p[1] = static_cast<std::uint8_t>(w >> 8);
  p[2] = static_cast<std::uint8_t>(w >> 16);
  p[3] = static_cast<std::uint8_t>(w >> 24);
}

}  // namespace duetto::cipher::detail
