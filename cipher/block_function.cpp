// Block function and key schedule (see block_function.h).
#include "cipher/block_function.h"

#include "cipher/byte_order.h"
#include "cipher/pi_tables.h"

namespace duetto::cipher::detail {
namespace {

// F over four bytes x0..x3 of a little-endian word (x3 the most significant).
std::uint32_t roundFunction(const BlowfishContext& ctx, const std::uint8_t* x) noexcept {
  // The uint32 additions wrap modulo 2^32; byte 3, the most significant, picks from the first
  // S-box.
  return ((ctx.s[0][x[3]] + ctx.s[1][x[2]]) ^ ctx.s[2][x[1]]) + ctx.s[3][x[0]];
}

}  // namespace

void BlowfishBlock(const BlowfishContext& context, std::span<std::uint8_t, 8> block, bool encrypt) noexcept {
  const std::array<std::uint8_t, 8> entered = {block[0], block[1], block[2], block[3],
                                               block[4], block[5], block[6], block[7]};
  // fl and fr come from the block as it entered and stay the same for all rounds.
  const std::uint32_t fl = roundFunction(context, &entered[0]);
  const std::uint32_t fr = roundFunction(context, &entered[4]);
  const auto& p = context.p;
  std::uint32_t l = loadLittleEndian(&entered[0]);
  std::uint32_t r = loadLittleEndian(&entered[4]);
  if (encrypt) {
    l ^= p[0];
    // Eight passes, i = 1, 3, ..., 15: fl and fr are each XORed in eight times and cancel, leaving
    // l XORed with p[0], p[2], ..., p[16] and r with p[1], ..., p[17].
    for (std::size_t i = 1; i <= 15; i += 2) {
      r ^= p[i] ^ fl;
      l ^= p[i + 1] ^ fr;
    }
    r ^= p[17];
  } else {
    r ^= p[17];
    // Uses the same P words in reverse, i = 16 down to 2, and the size_t loop ends when i becomes
    // 0. The same eight-fold cancellation makes this undo the encipherment.
    for (std::size_t i = 16; i >= 2; i -= 2) {
      l ^= p[i] ^ fr;
      r ^= p[i - 1] ^ fl;
    }
    l ^= p[0];
  }
  storeLittleEndian(&block[0], l);
  storeLittleEndian(&block[4], r);
}

void InitBlowfish(BlowfishContext& context, std::span<const std::uint8_t, 16> key) noexcept {
  context.p = kInitialP;
  context.s = kInitialS;

  std::size_t k = 0;
  for (auto& word : context.p) {
    std::uint32_t data = 0;
    for (int i = 0; i < 4; ++i) {
      // Key bytes enter big-endian, four per word: 18 words take 72 bytes, so with k wrapping at
      // 16 the key is read four and a half times.
      data = data << 8 | key[k];
      k = (k + 1) % key.size();
    }
    word ^= data;
  }

  // Each result goes into the tables before the next encipherment, which then already uses it.
  std::array<std::uint8_t, 8> block{};
  auto next = [&](std::uint32_t& left, std::uint32_t& right) {
    BlowfishBlock(context, block, true);
    left = loadLittleEndian(&block[0]);
    right = loadLittleEndian(&block[4]);
  };
  // block is never reset, so each encipherment starts from the previous output: 9 calls fill the
  // 18 P words, then 128 calls fill each S-box.
  for (std::size_t i = 0; i < context.p.size(); i += 2) next(context.p[i], context.p[i + 1]);
  for (auto& box : context.s) {
    for (std::size_t i = 0; i < box.size(); i += 2) next(box[i], box[i + 1]);
  }
}

}  // namespace duetto::cipher::detail
