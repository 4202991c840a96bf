// The key digest that turns a passphrase into the 16-byte cipher key, and the mixing cipher it
// finishes with. Both are this product's own constructions; every stored cipher text depends
// on them bit for bit, so the steps below are fixed, odd corners included.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace duetto::cipher::detail {

using Words4 = std::array<std::uint32_t, 4>;

// Eight add-xor-shift steps over four words. Step 7 deliberately shifts D, not C.
void Mix128(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) noexcept;

// Mixing cipher over 16-byte blocks (enciphering direction only; nothing deciphers with it).
struct MixCipherContext {
  bool encrypt = true;
  std::int32_t rounds = 8;
  std::array<std::array<std::uint32_t, 2>, 16> subkeys{};
};

// Builds the subkeys from four key words; `rounds` is clamped to 4..16.
MixCipherContext InitMixCipher(const Words4& key, std::int32_t rounds, bool encrypt);
// Enciphers one 16-byte block in place.
void MixCipherBlock(const MixCipherContext& context, std::span<std::uint8_t, 16> block) noexcept;

// Digest state: a 256-byte pool seeded from pi and 16 key bytes (4 little-endian words), of
// which only bytes 0..7 ever take input; they are mixed after every eight input bytes.
struct KeyDigestContext {
  std::int32_t digestIndex = 0;
  std::array<std::uint8_t, 256> digest{};
  std::int32_t keyIndex = 0;
  Words4 keyWords{};
};

KeyDigestContext InitKeyDigest() noexcept;
void UpdateKeyDigest(KeyDigestContext& context, std::span<const std::uint8_t> bytes) noexcept;
// Pads, enciphers the pool with the mixed key words and returns it; the caller takes the
// first bytes it needs (the cipher key takes 16).
std::array<std::uint8_t, 256> FinalizeKeyDigest(KeyDigestContext& context);

// Init + one update over the passphrase's bytes + finalize, cut to the 16-byte cipher key.
std::array<std::uint8_t, 16> DigestPassphrase(std::string_view passphrase);

}  // namespace duetto::cipher::detail
