// Constant tables of the string cipher, all digits of pi (generated into pi_tables.cpp by
// tools/pi-digits/generate_pi_tables.py).
#pragma once

#include <array>
#include <cstdint>

namespace duetto::cipher::detail {

// Initial P-array and S-boxes S1..S4 of the block function.
extern const std::array<std::uint32_t, 18> kInitialP;
extern const std::array<std::array<std::uint32_t, 256>, 4> kInitialS;

// Initial state of the key digest: the first 2048 bits of pi's fraction, most significant
// byte first (the same digits as kInitialP followed by the first 46 words of S1).
extern const std::array<std::uint8_t, 256> kInitialDigest;

}  // namespace duetto::cipher::detail
