// DecryptString on arbitrary text: it may refuse the input with its two errors, but must never
// crash or read out of bounds. Whatever deciphers must also survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cipher/blowfish.h"

using duetto::cipher::Base64Error;
using duetto::cipher::ECipherException;
using duetto::cipher::TLbBlowfish;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TLbBlowfish keyed = [] {
    TLbBlowfish cipher;
    cipher.GenerateKey("amberWillowsTrumpet");
    return cipher;
  }();
  TLbBlowfish cipher = keyed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string plain;
  try {
    plain = cipher.DecryptString(text);
  } catch (const ECipherException&) {
    return 0;
  } catch (const Base64Error&) {
    return 0;
  }
  if (cipher.DecryptString(cipher.EncryptString(plain)) != plain) std::abort();
  return 0;
}
