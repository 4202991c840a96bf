// The committed pi tables, checked against digits found independently: fixed anchors, and a
// spread of words recomputed with the Bailey-Borwein-Plouffe digit formula.
#include "cipher/pi_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace duetto::cipher::detail {
namespace {

std::uint64_t powMod16(std::uint64_t exponent, std::uint64_t modulus) {
  std::uint64_t result = 1 % modulus, base = 16 % modulus;
  for (; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result = result * base % modulus;
    base = base * base % modulus;
  }
  return result;
}

// Fractional part of 16^position * sum 1 / (16^k (8k + j)).
double bbpSeries(std::uint64_t position, std::uint64_t j) {
  double sum = 0;
  for (std::uint64_t k = 0; k <= position; ++k) {
    const std::uint64_t m = 8 * k + j;
    sum += static_cast<double>(powMod16(position - k, m)) / static_cast<double>(m);
    sum -= std::floor(sum);
  }
  for (std::uint64_t k = position + 1; k <= position + 16; ++k) {
    sum += std::pow(16.0, static_cast<double>(position) - static_cast<double>(k)) /
           static_cast<double>(8 * k + j);
  }
  return sum - std::floor(sum);
}

// Four hexadecimal digits of pi's fraction starting at digit `position` (0 = first after the
// point); four is far inside what double precision carries at these positions.
std::uint32_t piHexDigits4(std::uint64_t position) {
  double x = 4 * bbpSeries(position, 1) - 2 * bbpSeries(position, 4) - bbpSeries(position, 5) -
             bbpSeries(position, 6);
  x -= std::floor(x);
  return static_cast<std::uint32_t>(x * 65536.0);
}

std::uint32_t piWord(std::size_t index) {
  return piHexDigits4(8 * index) << 16 | piHexDigits4(8 * index + 4);
}

std::uint32_t tableWord(std::size_t index) {
  return index < 18 ? kInitialP[index] : kInitialS[(index - 18) / 256][(index - 18) % 256];
}

TEST(PiTables, Anchors) {
  EXPECT_EQ(kInitialP.front(), 0x243F6A88u);
  EXPECT_EQ(kInitialP.back(), 0x8979FB1Bu);
  EXPECT_EQ(kInitialS[0].front(), 0xD1310BA6u);
  EXPECT_EQ(kInitialS[3].back(), 0x3AC372E6u);
  const std::vector<std::uint8_t> digestStart(kInitialDigest.begin(), kInitialDigest.begin() + 8);
  EXPECT_EQ(digestStart, (std::vector<std::uint8_t>{0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3}));
}

TEST(PiTables, DigestIsPArrayThenFirst46WordsOfS1MostSignificantByteFirst) {
  for (std::size_t word = 0; word < 64; ++word) {
    const std::uint32_t w = tableWord(word);
    for (std::size_t b = 0; b < 4; ++b) {
      EXPECT_EQ(kInitialDigest[4 * word + b], static_cast<std::uint8_t>(w >> (24 - 8 * b)))
          << "digest byte " << 4 * word + b;
    }
  }
}

TEST(PiTables, WordsMatchIndependentlyComputedDigits) {
  constexpr std::size_t kWords = 18 + 4 * 256;
  std::vector<std::size_t> sample;
  for (std::size_t i = 0; i < kWords; i += 7) sample.push_back(i);
  for (std::size_t i = kWords - 4; i < kWords; ++i) sample.push_back(i);  // the deepest digits
  for (const std::size_t index : sample) {
    EXPECT_EQ(tableWord(index), piWord(index)) << "word " << index;
  }
}

}  // namespace
}  // namespace duetto::cipher::detail
