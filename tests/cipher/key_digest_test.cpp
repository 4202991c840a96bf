// Key digest: known keys computed by hand from the construction's steps, and the properties
// the settings file relies on.
#include "cipher/key_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "cipher/blowfish.h"

namespace duetto::cipher {
namespace {

using Key = TLbBlowfish::KeyBytes;

struct KnownKey {
  std::string passphrase;
  Key key;
};

TEST(KeyDigest, KnownKeys) {
  const KnownKey cases[] = {
      // The settings passphrase shipped by default.
      {"amberWillowsTrumpet",
       {0x2F, 0xCE, 0xE7, 0x4A, 0xA8, 0x81, 0xA4, 0xC9, 0x04, 0x80, 0xAE, 0x7C, 0x56, 0xA4, 0x18, 0x74}},
      // Nothing but the eight padding bytes and one key mixing.
      {"", {0x0B, 0xD1, 0x32, 0xAA, 0x83, 0x1C, 0x56, 0xAC, 0x1F, 0x92, 0xE6, 0x10, 0x84, 0xA3, 0x42, 0xD2}},
  };
  for (const auto& c : cases) {
    TLbBlowfish cipher;
    cipher.GenerateKey(c.passphrase);
    EXPECT_EQ(cipher.Key(), c.key) << '"' << c.passphrase << '"';
  }
}

TEST(KeyDigest, SameKeyEveryTimeAndDifferentKeysForNearPassphrases) {
  // Lengths around the eight-byte mixing boundary and the 256-byte digest wrap, and bytes
  // above 127.
  const std::string passphrases[] = {"a",
                                     "abcdefg",
                                     "abcdefgh",
                                     "abcdefghi",
                                     "\xE9t\xE9",
                                     "\x00\x01",
                                     std::string(257, 'x'),
                                     std::string(256, 'x')};
  std::vector<Key> keys;
  for (const auto& p : passphrases) {
    TLbBlowfish first, second;
    first.GenerateKey(p);
    second.GenerateKey(p);
    second.GenerateKey(p);  // generating again starts afresh
    EXPECT_EQ(first.Key(), second.Key());
    keys.push_back(first.Key());
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]) << i << ' ' << j;
  }
}

TEST(KeyDigest, FinalizeAlwaysEndsWithAMixing) {
  // Whatever the passphrase length, the padding leaves no key bytes pending.
  for (std::size_t length = 0; length <= 17; ++length) {
    auto context = detail::InitKeyDigest();
    const std::string passphrase(length, 'q');
    detail::UpdateKeyDigest(
        context, std::span(reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()));
    EXPECT_EQ(context.keyIndex, static_cast<std::int32_t>(length % 8));
    detail::FinalizeKeyDigest(context);
    EXPECT_EQ(context.keyIndex, 0);
    EXPECT_EQ(context.digestIndex, static_cast<std::int32_t>(length + 8 - length % 8) % 256);
  }
}

TEST(MixCipher, RoundsAreClamped) {
  const detail::Words4 key = {1, 2, 3, 4};
  EXPECT_EQ(detail::InitMixCipher(key, 0, true).rounds, 4);
  EXPECT_EQ(detail::InitMixCipher(key, 8, true).rounds, 8);
  EXPECT_EQ(detail::InitMixCipher(key, 99, true).rounds, 16);
}

}  // namespace
}  // namespace duetto::cipher
