// Key digest and mixing cipher (see key_digest.h).
#include "cipher/key_digest.h"

#include <algorithm>

#include "cipher/byte_order.h"
#include "cipher/pi_tables.h"

namespace duetto::cipher::detail {
namespace {

// The four round constants. InitMixCipher interleaves constant j with the four key words to build
// subkeys 4j to 4j+3, so each constant seeds one group of four subkeys.
constexpr std::array<std::uint32_t, 4> kRoundConstants = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};

// The key words addressed bytewise: byte i is byte (i % 4) of word (i / 4), low byte first.
void xorKeyByte(Words4& words, int index, std::uint8_t b) noexcept {
  // Worked example: index 5 is byte 1 of word 1, so b is shifted left by 8 and xored into
  // words[1]. UpdateKeyDigest only passes indices 0..7, so input bytes only ever reach words 0 and
  // 1.
  words[static_cast<std::size_t>(index / 4)] ^= std::uint32_t{b} << (8 * (index % 4));
}

// Eight-word mix of the mixing cipher's key schedule.
void mix256(std::array<std::uint32_t, 8>& w) noexcept {
  // The structured binding refers to the array's own elements, so every step below updates w in
  // place. Each step feeds one word into the next, so a change in any input word spreads through
  // all eight within one call.
  auto& [a, b, c, d, e, f, g, h] = w;
  a ^= b << 11;
  d += a;
  b += c;
  b ^= c >> 2;
  e += b;
  c += d;
  c ^= d << 8;
  f += c;
  d += e;
  d ^= e >> 16;
  g += d;
  e += f;
  e ^= f << 10;
  h += e;
  f += g;
  f ^= g >> 4;
  a += f;
  g += h;
  g ^= h << 8;
  b += g;
  h += a;
  h ^= a >> 9;
  c += h;
  a += b;
}

}  // namespace

// Each step adds or xors one word into another, and the words are changed through the references.
// Callers load their values into local variables, call this, and read the mixed values back out.
void Mix128(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) noexcept {
  a += d;
  d += a;
  a ^= a >> 7;
  b += a;
  a += b;
  b ^= b << 13;
  c += b;
  b += c;
  c ^= c >> 17;
  d += c;
  c += d;
  d ^= d << 9;
  a += d;
  d += a;
  a ^= a >> 3;
  b += a;
  a += b;
  b ^= b << 7;
  c += b;
  b += c;
  c ^= d >> 15;  // D, not C: the stored form was made this way
  d += c;
  c += d;
  d ^= d << 11;
}

// For each round constant, the four key words and four copies of the constant are mixed eight
// times. The four adjacent word pairs of the result become that constant's four subkeys, so all
// sixteen subkeys depend on the whole key.
MixCipherContext InitMixCipher(const Words4& key, std::int32_t rounds, bool encrypt) {
  MixCipherContext context;
  context.encrypt = encrypt;
  // The clamp keeps MixCipherBlock from indexing past the sixteenth subkey, and keeps it from
  // running fewer than four rounds: a request of 20 gives 16, and 0 gives 4.
  context.rounds = std::clamp(rounds, 4, 16);
  for (std::size_t j = 0; j < 4; ++j) {
    const std::uint32_t k = kRoundConstants[j];
    std::array<std::uint32_t, 8> w = {key[0], k, key[1], k, key[2], k, key[3], k};
    for (int i = 0; i < 8; ++i) mix256(w);
    // Subkey 4j+i takes words 2i and 2i+1 of group j's mixed array.
    for (std::size_t i = 0; i < 4; ++i) context.subkeys[4 * j + i] = {w[2 * i], w[2 * i + 1]};
  }
  // Deciphering would use the first `rounds` subkeys in reverse order; nothing here needs it.
  return context;
}

void MixCipherBlock(const MixCipherContext& context, std::span<std::uint8_t, 16> block) noexcept {
  std::uint32_t x0 = loadLittleEndian(&block[0]);
  std::uint32_t x1 = loadLittleEndian(&block[4]);
  std::uint32_t x2 = loadLittleEndian(&block[8]);
  std::uint32_t x3 = loadLittleEndian(&block[12]);
  // Each round runs the left half (x0, x1) and the round's subkey through two Mix128 calls, with
  // the words swapped between the calls. It xors the result into the right half (x2, x3), then
  // exchanges the halves. Round r uses subkey r.
  for (std::int32_t r = 0; r < context.rounds; ++r) {
    const auto& subkey = context.subkeys[static_cast<std::size_t>(r)];
    std::uint32_t a = x0, b = subkey[0], c = x1, d = subkey[1];
    Mix128(a, b, c, d);
    std::swap(a, c);
    std::swap(b, d);
    Mix128(a, b, c, d);
    const std::uint32_t t0 = b ^ a ^ x2;
    const std::uint32_t t1 = d ^ c ^ x3;
    x2 = x0;
    x3 = x1;
    x0 = t0;
    x1 = t1;
  }
  // The halves are written out in exchanged order, with the last round's right half first.
  storeLittleEndian(&block[0], x2);
  storeLittleEndian(&block[4], x3);
  storeLittleEndian(&block[8], x0);
  storeLittleEndian(&block[12], x1);
}

KeyDigestContext InitKeyDigest() noexcept {
  KeyDigestContext context;
  // Seeds the pool with the constant digits. Input bytes are only ever xored in, so the starting
  // value decides everything that follows.
  context.digest = kInitialDigest;
  context.keyWords = {0x55555555u, 0x55555555u, 0x55555555u, 0x55555555u};
  return context;
}

void UpdateKeyDigest(KeyDigestContext& context, std::span<const std::uint8_t> bytes) noexcept {
  for (const std::uint8_t b : bytes) {
    // The pool position wraps at 256. The 257th input byte is xored into pool byte 0 again, so
    // input of any length folds into the 256 bytes.
    context.digest[static_cast<std::size_t>(context.digestIndex)] ^= b;
    if (++context.digestIndex == 256) context.digestIndex = 0;

    xorKeyByte(context.keyWords, context.keyIndex, b);
    // After every eighth byte, the two input words are folded into all four key words by four
    // Mix128 calls, and input starts again at key byte 0.
    if (++context.keyIndex == 8) {
      auto& w = context.keyWords;
      std::uint32_t a = w[3], bb = w[2], c = w[1], d = w[0];  // loaded in reverse...
      for (int i = 0; i < 4; ++i) Mix128(a, bb, c, d);
      w = {a, bb, c, d};  // ...stored in forward order
      context.keyIndex = 0;
    }
  }
}

std::array<std::uint8_t, 256> FinalizeKeyDigest(KeyDigestContext& context) {
  // Padding is a 1 followed by zeros, and 8 - keyIndex of its bytes are taken. At keyIndex 3, the
  // five bytes {1,0,0,0,0} are taken. At keyIndex 0, all eight are taken, so even an empty
  // passphrase gets one key mixing. The padding also passes through the pool like any input byte.
  static constexpr std::array<std::uint8_t, 8> kPadding = {1, 0, 0, 0, 0, 0, 0, 0};
  // 8 - keyIndex bytes always bring keyIndex to 8, so the update ends with a key mixing.
  UpdateKeyDigest(context, std::span(kPadding).first(static_cast<std::size_t>(8 - context.keyIndex)));

  // Eight rounds with the mixed key words, applied to the pool in sixteen consecutive 16-byte
  // blocks, each enciphered in place.
  const MixCipherContext mix = InitMixCipher(context.keyWords, 8, true);
  for (std::size_t offset = 0; offset < context.digest.size(); offset += 16) {
    MixCipherBlock(mix, std::span<std::uint8_t, 16>(context.digest.data() + offset, 16));
  }
  return context.digest;
}

// An empty passphrase is valid: the update adds nothing, and finalising still pads and mixes as
// described there.
std::array<std::uint8_t, 16> DigestPassphrase(std::string_view passphrase) {
  KeyDigestContext context = InitKeyDigest();
  UpdateKeyDigest(context,
                  std::span(reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()));
  const std::array<std::uint8_t, 256> digest = FinalizeKeyDigest(context);
  std::array<std::uint8_t, 16> key{};
  // The cipher key is the first 16 bytes of the enciphered pool, which is the first block
  // MixCipherBlock wrote.
  std::copy_n(digest.begin(), key.size(), key.begin());
  return key;
}

}  // namespace duetto::cipher::detail
