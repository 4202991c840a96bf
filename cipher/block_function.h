// The Blowfish-based block function on 8-byte blocks and its key schedule. The round function
// reads the block as it entered, so the rounds cancel and each direction comes down to a fixed
// XOR pad per key; the stored settings were made that way and must stay readable.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace duetto::cipher::detail {

struct BlowfishContext {
  std::array<std::uint32_t, 18> p{};
  std::array<std::array<std::uint32_t, 256>, 4> s{};
};

// Key schedule from a 16-byte key (the key bytes are used cyclically).
void InitBlowfish(BlowfishContext& context, std::span<const std::uint8_t, 16> key) noexcept;

// Enciphers or deciphers one 8-byte block in place (halves little-endian, not exchanged).
void BlowfishBlock(const BlowfishContext& context, std::span<std::uint8_t, 8> block, bool encrypt) noexcept;

}  // namespace duetto::cipher::detail
