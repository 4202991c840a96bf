// Block function: its round function reads the block as it entered, so the rounds cancel and
// both directions come down to XOR with the even and the odd P-words. Checked on the tables a
// real key schedule leaves, for blocks that reach every byte value.
#include "cipher/block_function.h"

#include <gtest/gtest.h>

#include <memory>

#include "cipher/pi_tables.h"

namespace duetto::cipher::detail {
namespace {

std::uint32_t loadLittleEndian(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TEST(BlockFunction, BothDirectionsXorTheEvenAndOddPWords) {
  const std::array<std::uint8_t, 16> keys[] = {
      {},
      {0x2F, 0xCE, 0xE7, 0x4A, 0xA8, 0x81, 0xA4, 0xC9, 0x04, 0x80, 0xAE, 0x7C, 0x56, 0xA4, 0x18, 0x74},
  };
  for (const auto& key : keys) {
    auto context = std::make_unique<BlowfishContext>();
    InitBlowfish(*context, key);
    std::uint32_t even = 0, odd = 0;
    for (std::size_t i = 0; i < 18; i += 2) {
      even ^= context->p[i];
      odd ^= context->p[i + 1];
    }
    for (int seed = 0; seed < 256; ++seed) {
      std::array<std::uint8_t, 8> input{};
      for (std::size_t i = 0; i < 8; ++i) input[i] = static_cast<std::uint8_t>(seed * 31 + i * 97);
      for (const bool encrypt : {true, false}) {
        auto block = input;
        BlowfishBlock(*context, block, encrypt);
        EXPECT_EQ(loadLittleEndian(&block[0]), loadLittleEndian(&input[0]) ^ even);
        EXPECT_EQ(loadLittleEndian(&block[4]), loadLittleEndian(&input[4]) ^ odd);
      }
    }
  }
}

TEST(BlockFunction, KeyScheduleReplayedInClosedForm) {
  // Each schedule step enciphers the previous result, i.e. XORs it with the even/odd P-words
  // as they stand at that moment; results fill P, then S1..S4, pair by pair.
  const std::array<std::uint8_t, 16> key = {0x80, 0x01, 0xFF, 0x10, 5,  6,  7,  8,
                                            9,    10,   11,   12,   13, 14, 15, 0xFE};
  auto actual = std::make_unique<BlowfishContext>();
  InitBlowfish(*actual, key);

  auto replay = std::make_unique<BlowfishContext>();
  replay->p = kInitialP;
  replay->s = kInitialS;
  for (std::size_t i = 0; i < 18; ++i) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) word = word << 8 | key[(4 * i + b) % 16];
    replay->p[i] ^= word;
  }
  std::uint32_t left = 0, right = 0;
  const auto step = [&](std::uint32_t& l, std::uint32_t& r) {
    for (std::size_t i = 0; i < 18; i += 2) {
      left ^= replay->p[i];
      right ^= replay->p[i + 1];
    }
    l = left;
    r = right;
  };
  for (std::size_t i = 0; i < 18; i += 2) step(replay->p[i], replay->p[i + 1]);
  for (auto& box : replay->s) {
    for (std::size_t i = 0; i < 256; i += 2) step(box[i], box[i + 1]);
  }
  EXPECT_EQ(actual->p, replay->p);
  EXPECT_EQ(actual->s, replay->s);
}

}  // namespace
}  // namespace duetto::cipher::detail
